#include "BetaTesting/BetaFindingInspector.h"
#include "BetaTesting/BetaFindingInspectorModel.h"
#include "BetaTesting/BetaFindingsModel.h"
#include "BetaTestingFixture.h"
#include "JsonFixture.h"
#include "TestRegistry.h"
#include "TestingKit/TestingToastText.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace InspectorTest {

BetaFinding findingOf(const QByteArray &json)
{
    return BetaFinding::fromJSON(Test::json(json));
}

QStringList idsOf(const QList<BetaFinding> &findings)
{
    QStringList list;
    for (const BetaFinding &f : findings)
        list.append(f.id);
    return list;
}

// One finding "f/1" of webapp "w" in a findings model, and its inspector.
struct Inspecting : Test::BetaTestingFixture
{
    BetaFindingsModel findings { {}, {} };
    std::unique_ptr<BetaFindingInspectorModel> inspector;

    explicit Inspecting(const QByteArray &json = R"({"id":"f/1","projectId":"w","labels":["ui"]})")
    {
        makeReady();
        findings.setFindings({ findingOf(json), findingOf(R"({"id":"other"})") });
        inspector = std::make_unique<BetaFindingInspectorModel>(*model, findings, u"f/1"_s);
    }
    const BetaFinding &shown() const { return *findings.finding(u"f/1"_s); }
    // The body of the last request to `rawPath`.
    JSONValue sent(const QByteArray &rawPath) const
    {
        const QList<Test::FakeRequest> all = runner.requests();
        for (qsizetype i = all.size() - 1; i >= 0; --i) {
            if (all[i].rawPath == rawPath)
                return Test::json(all[i].body);
        }
        return {};
    }
};

inline const QString findingBase = u"/api/beta-testing/findings/f%2F1/"_s;
QString findingKey(const char *method, const char *tail)
{
    return QString::fromLatin1(method) + u' ' + findingBase + QString::fromLatin1(tail);
}

} // namespace InspectorTest

using namespace InspectorTest;

class tst_BetaFindingInspector : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void findingsModelKeepsRowsIndexAndOrder()
    {
        BetaFindingsModel model({ { u"Title"_s, 0, 0, 1,
                                    [](const BetaFinding &f, int role, const QDateTime &) {
                                        return role == Qt::DisplayRole ? QVariant(f.title) : QVariant();
                                    } } },
            {});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setFilter([](const BetaFinding &f) { return f.severity != u"info"; });
        model.setLess(
            [](const BetaFinding &a, const BetaFinding &b) { return a.severityRank() < b.severityRank(); });
        // A repeated id keeps its first finding as the one reached by id; both stay listed.
        model.setFindings({ findingOf(R"({"id":"a","severity":"low"})"),
            findingOf(R"({"id":"b","severity":"high"})"),
            findingOf(R"({"id":"a","severity":"critical","title":"second"})"), findingOf(R"({"id":"i"})") });
        QVERIFY(model.isConsistent());
        QCOMPARE(idsOf(model.shown()), (QStringList { u"a"_s, u"b"_s, u"a"_s }));
        QCOMPARE(model.finding(u"a"_s)->severity, u"low"_s);
        QCOMPARE(model.rowOf(u"a"_s), 2);
        QCOMPARE(model.rowOf(u"i"_s), -1);

        // Appended findings take their sorted place, after their equals; a known id is refused.
        QVERIFY(model.append(findingOf(R"({"id":"c","severity":"high"})")));
        QVERIFY(!model.append(findingOf(R"({"id":"b","severity":"critical"})")));
        QCOMPARE(idsOf(model.shown()), (QStringList { u"a"_s, u"b"_s, u"c"_s, u"a"_s }));

        // An edit moves its row, hides it, or shows it again; the id cannot change.
        const auto severity = [](const char *word) {
            return [word](BetaFinding &f) {
                f.severity = QString::fromLatin1(word);
                f.id = u"renamed"_s;
            };
        };
        QVERIFY(model.update(u"a"_s, severity("medium")));
        QCOMPARE(idsOf(model.shown()), (QStringList { u"a"_s, u"b"_s, u"c"_s, u"a"_s }));
        QCOMPARE(model.rowOf(u"a"_s), 3);
        QVERIFY(model.update(u"c"_s, severity("critical")));
        QCOMPARE(idsOf(model.shown()), (QStringList { u"a"_s, u"c"_s, u"b"_s, u"a"_s }));
        QVERIFY(model.update(u"c"_s, severity("info")));
        QCOMPARE(model.rowOf(u"c"_s), -1);
        QVERIFY(model.update(u"i"_s, severity("low")));
        QCOMPARE(idsOf(model.shown()), (QStringList { u"a"_s, u"b"_s, u"a"_s, u"i"_s }));
        QVERIFY(model.isConsistent());

        QVERIFY(!model.update(u"gone"_s, severity("low")));
        QCOMPARE(model.index(1, 0).data().toString(), u"Finding"_s);
        QSignalSpy sorts(&model, &BetaFindingsModel::sortRequested);
        model.sort(0, Qt::DescendingOrder);
        QCOMPARE(sorts.value(0), (QVariantList { 1, QVariant::fromValue(Qt::DescendingOrder) }));
    }

    void triageEditsAtOnceAndSendsItsBody()
    {
        Inspecting f(R"({"id":"f/1","confirmed":1,"assigneeId":"Bo","labels":["ui"]})");
        QSignalSpy changed(f.inspector.get(), &BetaFindingInspectorModel::findingChanged);
        QCoro::waitFor(f.inspector->confirm(1)); // confirming a confirmed finding clears the review
        QCOMPARE(f.shown().confirmed, 0);
        QCOMPARE(f.sent((findingBase + u"confirm"_s).toUtf8())["confirmed"], JSONValue(0));
        QCoro::waitFor(f.inspector->confirm(-1));
        QCOMPARE(f.shown().confirmed, -1);
        QVERIFY(changed.count() >= 2);

        f.runner.clearRequests();
        QCoro::waitFor(f.inspector->setStatus(u"open"_s)); // the status it has: nothing sent
        QCoro::waitFor(f.inspector->assign(u" Bo\t"_s)); // the same assignee: nothing sent
        QCOMPARE(f.runner.requestCount(), 0);
        QCoro::waitFor(f.inspector->assign(u"   "_s));
        QVERIFY(!f.shown().assigneeId);
        QVERIFY(f.sent((findingBase + u"assign"_s).toUtf8())["assigneeId"].isNull());

        QCoro::waitFor(f.inspector->setPR(u"github.com/pull/1"_s));
        QCOMPARE(f.inspector->error(), u"Enter a full pull request URL."_s);
        QVERIFY(!f.shown().prLink);
        QCoro::waitFor(f.inspector->setPR(u""_s));
        QVERIFY(f.sent((findingBase + u"pr-link"_s).toUtf8())["prLink"].isNull());
        QCoro::waitFor(f.inspector->setLabels({}));
        QCOMPARE(
            f.sent((findingBase + u"labels"_s).toUtf8())["labels"], JSONValue::array(QList<JSONValue> {}));
        QCOMPARE(f.inspector->error(), u"Enter a full pull request URL."_s); // successes keep it
    }

    void failedTriageRollsBackOnlyItsOwnField()
    {
        Inspecting f;
        // A failing upvote during a status change: the vote comes back, the status stays.
        f.held.insert(findingKey("POST", "upvote"));
        detach(f.inspector->upvote());
        QTRY_COMPARE(f.runner.heldCount(), 1);
        QCOMPARE(f.shown().upvotes, 1);
        QCoro::waitFor(f.inspector->setStatus(u"fixed"_s));
        f.runner.release(0, FakeResponse::json(R"({"error":"vote store down"})", 500));
        QTRY_COMPARE(f.shown().upvotes, 0);
        QCOMPARE(f.shown().workflowStatus, u"fixed"_s);
        QCOMPARE(f.inspector->error(), u"vote store down"_s);

        // A rollback after a reload leaves the reloaded value.
        f.held = { findingKey("PATCH", "status") };
        detach(f.inspector->setStatus(u"verified"_s));
        QTRY_COMPARE(f.runner.heldCount(), 2);
        f.findings.setFindings({ findingOf(R"({"id":"f/1","workflowStatus":"duplicate"})") });
        f.runner.release(1, FakeResponse::json(R"({"error":"no"})", 400));
        QTRY_COMPARE(f.inspector->error(), u"no"_s);
        QCOMPARE(f.shown().workflowStatus, u"duplicate"_s);

        // A rollback for a finding that is gone, from an inspector that is gone, writes nothing.
        f.held = { findingKey("PATCH", "labels") };
        detach(f.inspector->setLabels({ u"x"_s }));
        QTRY_COMPARE(f.runner.heldCount(), 3);
        f.inspector.reset();
        f.findings.setFindings({ findingOf(R"({"id":"other"})") });
        f.runner.release(2, FakeResponse::json(R"({"error":"no"})", 500));
        QTRY_VERIFY(f.findings.isConsistent());
        QCOMPARE(idsOf(f.findings.findings()), (QStringList { u"other"_s }));

        // An unreachable runner gives its own sentence.
        Inspecting down;
        down.runner.close();
        QCoro::waitFor(down.inspector->upvote());
        QCOMPARE(down.shown().upvotes, 0);
        QCOMPARE(down.inspector->error(),
            u"The runner isn't responding. It may be restarting; try again in a moment."_s);
    }

    void draftsAndLabels()
    {
        Inspecting f(R"({"id":"f/1","assigneeId":"Bo","prLink":"not a link","labels":["ui","x","ui"]})");
        QCOMPARE(f.inspector->assigneeDraft(), u"Bo"_s);
        QCOMPARE(f.inspector->prDraft(), u"not a link"_s);

        f.inspector->setLabelDraft(u"  x\t"_s); // there already, once trimmed
        f.inspector->submitLabel();
        QCOMPARE(f.inspector->labelDraft(), QString());
        f.inspector->setLabelDraft(u"X, y"_s);
        f.inspector->submitLabel();
        QTRY_COMPARE(f.shown().labels, (QStringList { u"ui"_s, u"x"_s, u"ui"_s, u"X, y"_s }));
        f.inspector->removeLabel(u"ui"_s);
        QTRY_COMPARE(f.shown().labels, (QStringList { u"x"_s, u"X, y"_s }));

        f.inspector->setFullName([] { return u"Ada Lovelace"_s; });
        f.inspector->setAssigneeDraft(u"typed"_s);
        f.inspector->assignMe();
        QCOMPARE(f.inspector->assigneeDraft(), u"Ada Lovelace"_s);
        QTRY_COMPARE(f.shown().assigneeId, u"Ada Lovelace"_s);

        // Another finding: the drafts follow it, the error stays.
        f.inspector->setError(u"earlier"_s);
        f.inspector->setFindingId(u"other"_s);
        QCOMPARE(f.inspector->assigneeDraft(), QString());
        QCOMPARE(f.inspector->error(), u"earlier"_s);
    }

    void headerShowsTheFindingAndStartsItsActions()
    {
        Inspecting f(R"({"id":"f/1","confirmed":2,"workflowStatus":"triaged","labels":["a","b"]})");
        BetaFindingInspector view(*f.model, f.findings, u"f/1"_s, std::nullopt);
        view.resize(480, 640);
        view.show();
        QCOMPARE(view.reviewLabel()->text(), u"Unreviewed"_s);
        QCOMPARE(view.statusPicker()->currentIndex(), -1); // a word outside the six
        QVERIFY(view.pageLink()->isHidden());
        QVERIFY(view.prLinkButton()->isHidden());

        view.upvoteButton()->click();
        QCOMPARE(f.shown().upvotes, 1); // at once, in the owner's list
        QCOMPARE(view.upvoteButton()->text(), u"1"_s);
        Q_EMIT view.statusPicker()->activated(0);
        QTRY_COMPARE(f.shown().workflowStatus, u"open"_s);
        QCOMPARE(view.statusPicker()->currentIndex(), 0);

        QCOMPARE(view.labelRemoveButtons().size(), 2);
        view.labelRemoveButtons().first()->click();
        QTRY_COMPARE(f.shown().labels, QStringList { u"b"_s });
        QTRY_COMPARE(view.labelRemoveButtons().size(), 1);

        // Another finding: fields follow it.
        f.findings.update(u"other"_s, [](BetaFinding &x) { x.assigneeId = u"Cy"_s; });
        view.setFinding(u"other"_s);
        QCOMPARE(view.assigneeField()->text(), u"Cy"_s);
        f.findings.setFindings({});
        QVERIFY(!view.isEnabled()); // gone: nothing to act on
    }

    void tabIsStored()
    {
        Test::BetaTestingFixture app;
        app.defaults->set(Setting<QString> { "beta.findingTab" }, u"Bogus"_s);
        BetaFindingsModel findings({}, {});
        BetaFindingInspectorModel first(*app.model, findings, u"x"_s);
        QCOMPARE(first.tab(), BetaFindingInspectorModel::Tab::Details);
        first.setTab(BetaFindingInspectorModel::Tab::Comments);
        QCOMPARE(app.defaults->get(Setting<QString> { "beta.findingTab" }), u"Comments"_s);
        BetaFindingInspectorModel second(*app.model, findings, u"x"_s);
        QCOMPARE(second.tab(), BetaFindingInspectorModel::Tab::Comments);
    }
};

PELORIN_TEST(tst_BetaFindingInspector)
#include "tst_BetaFindingInspector.moc"
