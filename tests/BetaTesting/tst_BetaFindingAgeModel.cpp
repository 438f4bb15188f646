#include "BetaInsightsFixture.h"
#include "BetaTesting/BetaFindingAgeModel.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTestingFixture.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

const QString ageKey = u"GET /api/beta-testing/findings/age-report"_s;

// A finding discovered `seconds` before the fixture's now (2026-01-01T00:00:00Z).
QByteArray finding(const QByteArray &id, qint64 seconds, const QByteArray &rest = {})
{
    const QDateTime at = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(-seconds);
    return "{\"id\":\"" + id + "\",\"discoveredAt\":\"" + at.toString(Qt::ISODate).toLatin1() + "\""
        + (rest.isEmpty() ? QByteArray() : "," + rest) + "}";
}

QByteArray reply(const QList<QByteArray> &findings)
{
    return "{\"findings\":[" + findings.join(',') + "]}";
}

constexpr qint64 day = 86400;

struct AgeReady : Test::BetaTestingFixture
{
    std::unique_ptr<BetaTestingModel> page;
    std::unique_ptr<BetaFindingAgeModel> pane;
    explicit AgeReady(const QByteArray &webapps = R"({"projects":[
        {"id":"old","name":"Old","lastTestedAt":"2025-01-01T00:00:00Z"},
        {"id":"new","name":"New","lastTestedAt":"2025-12-01T00:00:00Z"},
        {"id":"tie","name":"Tie","lastTestedAt":"2025-12-01T00:00:00Z"}]})")
    {
        projects = FakeResponse::json(webapps);
        makeReady();
        page = std::make_unique<BetaTestingModel>(*model);
        page->start();
        QTRY_COMPARE(page->loadState(), LoadState::loaded());
        runner.clearRequests();
        pane = std::make_unique<BetaFindingAgeModel>(*page);
    }
    void load(const QByteArray &findings)
    {
        actions.insert(ageKey, FakeResponse::json(findings));
        pane->start();
        QTRY_COMPARE(pane->loadState(), LoadState::loaded());
    }
    // The bucket the single open finding is counted in, or "none".
    QString bucketOfCounted() const
    {
        for (const BetaFindingAgeModel::AgePoint &point : pane->agePoints())
            if (point.count > 0)
                return point.bucket;
        return u"none"_s;
    }
};

} // namespace

class tst_BetaFindingAgeModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void agesFallInTheirBuckets_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("bucket");
        QTest::newRow("0 days") << qint64(0) << u"< 1 day"_s;
        QTest::newRow("23 hours") << qint64(23 * 3600) << u"< 1 day"_s;
        QTest::newRow("7 days 23 hours") << 7 * day + 23 * 3600 << u"1–7 days"_s;
        QTest::newRow("exactly 8 days") << 8 * day << u"8–30 days"_s;
        QTest::newRow("30 days 23 hours") << 30 * day + 23 * 3600 << u"8–30 days"_s;
        QTest::newRow("31 days") << 31 * day << u"31–90 days"_s;
        QTest::newRow("90 days") << 90 * day << u"31–90 days"_s;
        QTest::newRow("91 days") << 91 * day << u"> 90 days"_s;
        QTest::newRow("half a day ahead") << -day / 2 << u"< 1 day"_s;
        QTest::newRow("two days ahead") << -2 * day << u"none"_s;
    }
    void agesFallInTheirBuckets()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, bucket);
        AgeReady f;
        f.load(reply({ finding("a", seconds, R"("severity":"high")") }));
        QCOMPARE(f.bucketOfCounted(), bucket);
        QCOMPARE(f.pane->agePoints().size(), 25);
        // Unnarrowed, the row is listed whatever its bucket.
        QCOMPARE(f.pane->rows().size(), 1);
        if (bucket != u"none") {
            f.pane->setBucket(bucket);
            QCOMPARE(f.pane->rows().size(), 1);
        }
    }

    void choosesTheLatestTestedWebappAndKeepsIt()
    {
        AgeReady f;
        f.load(reply({}));
        QCOMPARE(f.pane->projectId(), u"new"_s); // ties go to the earlier one
        QCOMPARE(f.runner.requests().first().queryValue(u"projectId"_s), u"new"_s);
        f.projects = FakeResponse::json(R"({"projects":[{"id":"other"}]})");
        QCoro::waitFor(f.page->reload());
        QCOMPARE(f.pane->projectId(), u"new"_s); // a chosen one stays, even gone from the list
    }

    void withoutWebappsNothingIsAskedUntilTheListFills()
    {
        AgeReady f(R"({"projects":[]})");
        f.actions.insert(ageKey, FakeResponse::json(reply({})));
        f.pane->start();
        QCOMPARE(f.pane->projectId(), QString());
        QCOMPARE(f.pane->loadState(), LoadState::idle());
        QCOMPARE(f.runner.requests().size(), 0);
        f.projects = FakeResponse::json(
            R"({"projects":[{"id":"b","lastTestedAt":"2020-01-01T00:00:00Z"},{"id":"a","lastTestedAt":"2025-01-01T00:00:00Z"}]})");
        QCoro::waitFor(f.page->reload());
        QCOMPARE(f.pane->projectId(), u"b"_s); // the first of the new list
        QTRY_COMPARE(f.pane->loadState(), LoadState::loaded());
    }

    void openFindingsChartAndSlaFollowTheFilters()
    {
        AgeReady f;
        f.load(reply({
            finding("open", 2 * day, R"("severity":"critical","slaBreached":true)"),
            finding("fixed", 2 * day, R"("severity":"critical","workflowStatus":"fixed","slaBreached":true)"),
            finding("dup", 40 * day, R"("severity":"low","workflowStatus":"duplicate")"),
            finding(
                "Fixed", 40 * day, R"("severity":"Critical","workflowStatus":"Fixed","slaBreached":true)"),
            finding("fp", 2 * day, R"("severity":"high","confirmed":-1,"workflowStatus":"fixed")"),
            finding("warn", 100 * day, R"("severity":"warning")"),
        }));
        QCOMPARE(Test::findingIds(f.pane->open()), QStringList({ u"open"_s, u"Fixed"_s, u"warn"_s }));
        QCOMPARE(f.pane->slaCount(), 2); // "Critical" counts here, yet in no chart point
        const auto count = [&f](const QString &bucket, const QString &severity) {
            for (const BetaFindingAgeModel::AgePoint &p : f.pane->agePoints())
                if (p.id() == bucket + severity)
                    return p.count;
            return -1;
        };
        QCOMPARE(count(u"1–7 days"_s, u"Critical"_s), 1);
        QCOMPARE(count(u"31–90 days"_s, u"Critical"_s), 0);
        QCOMPARE(count(u"> 90 days"_s, u"Info"_s), 0);

        f.pane->setIncludeResolved(true); // no new request
        QCOMPARE(Test::findingIds(f.pane->open()),
            QStringList({ u"open"_s, u"fixed"_s, u"dup"_s, u"Fixed"_s, u"warn"_s }));
        QCOMPARE(count(u"1–7 days"_s, u"Critical"_s), 2);
        QCOMPARE(count(u"31–90 days"_s, u"Low"_s), 1);
        QCOMPARE(f.pane->slaCount(), 3);
        QCOMPARE(f.runner.requests().size(), 1);

        // Oldest first; a bucket narrows the rows and stays through a change of webapp.
        QCOMPARE(Test::findingIds(f.pane->rows()),
            QStringList({ u"warn"_s, u"dup"_s, u"Fixed"_s, u"open"_s, u"fixed"_s }));
        f.pane->setBucket(u"31–90 days"_s);
        QCOMPARE(Test::findingIds(f.pane->rows()), QStringList({ u"dup"_s, u"Fixed"_s }));
        f.pane->setBucket(u"no such bucket"_s);
        QCOMPARE(f.pane->rows().size(), 5);
        f.pane->setBucket(u"31–90 days"_s);
        f.actions.insert(ageKey, FakeResponse::json(reply({ finding("later", 60 * day) })));
        f.pane->setProjectId(u"old"_s);
        QTRY_COMPARE(Test::findingIds(f.pane->rows()), QStringList({ u"later"_s }));
        QCOMPARE(f.pane->bucket(), std::optional(u"31–90 days"_s));
        QVERIFY(f.pane->includeResolved());
    }

    void undatedFindingsAreZeroDaysOldYetSortFirst()
    {
        AgeReady f;
        f.load(reply({ finding("dated", 5 * day), R"({"id":"undated"})" }));
        QCOMPARE(Test::findingIds(f.pane->rows()), QStringList({ u"undated"_s, u"dated"_s }));
        f.pane->setBucket(u"< 1 day"_s);
        QCOMPARE(Test::findingIds(f.pane->rows()), QStringList({ u"undated"_s }));
    }

    // A failed load of the next webapp shows nothing of the one before (its findings, its count
    // past SLA), and a reply without its list is a failure, never "No open findings".
    void aFailedLoadOfTheNextWebappShowsNothingOfTheFirst_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        const QString unreadable = u"The runner's reply couldn't be read."_s;
        QTest::newRow("500") << FakeResponse::json(R"({"error":"report broke"})", 500) << u"report broke"_s;
        QTest::newRow("no findings") << FakeResponse::json(R"({})") << unreadable;
        QTest::newRow("findings an object") << FakeResponse::json(R"({"findings":{}})") << unreadable;
        QTest::newRow("not an object") << FakeResponse::json(R"("findings")") << unreadable;
    }
    void aFailedLoadOfTheNextWebappShowsNothingOfTheFirst()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        AgeReady f;
        f.load(reply({ finding("first", 40 * day, R"("severity":"high","slaBreached":true)") }));
        QCOMPARE(f.pane->slaCount(), 1);
        f.actions.insert(ageKey, answer);
        f.pane->setProjectId(u"old"_s);
        QTRY_COMPARE(f.pane->loadState(), LoadState::failed(Outside(message).shown()));
        QCOMPARE(f.pane->findings().size(), 0);
        QCOMPARE(f.pane->table().rowCount(), 0);
        QCOMPARE(f.pane->slaCount(), 0);
        QCOMPARE(f.bucketOfCounted(), u"none"_s);
    }

    void failuresKeepRowsAndTheNewestChoiceWins()
    {
        AgeReady f;
        f.load(reply({ finding("kept", day) }));
        f.actions.insert(ageKey, FakeResponse::json(R"({"error":"report broke"})", 500));
        QCoro::waitFor(f.pane->reload());
        QCOMPARE(f.pane->loadState(), LoadState::failed(Outside(u"report broke"_s).shown()));
        QCOMPARE(Test::findingIds(f.pane->rows()), QStringList({ u"kept"_s }));

        // A reply for a webapp no longer chosen is dropped.
        f.held.insert(ageKey);
        f.pane->setProjectId(u"old"_s);
        QTRY_COMPARE(f.runner.heldCount(), 1);
        f.held.clear();
        f.actions.insert(ageKey, FakeResponse::json(reply({ finding("tie", day) })));
        f.pane->setProjectId(u"tie"_s);
        QTRY_COMPARE(f.pane->loadState(), LoadState::loaded());
        f.runner.release(0, FakeResponse::json(reply({ finding("old", day) })));
        QCOMPARE(Test::findingIds(f.pane->rows()), QStringList({ u"tie"_s }));
    }
};

PELORIN_TEST(tst_BetaFindingAgeModel)
#include "tst_BetaFindingAgeModel.moc"
