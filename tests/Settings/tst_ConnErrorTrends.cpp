#include "Charts/TimeChart.h"
#include "Charts/TimeChartPlot.h"
#include "Panes/PaneState.h"
#include "Panes/RunnerPane.h"
#include "Settings/Connect/AnalyticsPane.h"
#include "Settings/Connect/ConnErrorTrendsModel.h"
#include "Settings/Connect/ConnErrorTrendsView.h"
#include "SettingsFixture.h"
#include "TestRegistry.h"
#include "Widgets/Cards.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <ctime>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

const QString errTrendsPath = u"/api/analytics/error-trends"_s;

void errTrendsSetZone(const QByteArray &zone)
{
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

QStringList errTrendsTileValues(const ConnErrorTrendsModel &model)
{
    QStringList out;
    for (const auto &tile : model.tiles())
        out.append(tile.value);
    return out;
}

struct ErrTrendsRunner
{
    Test::SettingsFixture f;
    ErrTrendsRunner()
    {
        QCoro::waitFor(f.supervisor().start());
        if (!f.makeReady())
            qFatal("runner not ready");
    }
    // The error-trend requests sent without a query (the view sends no window or paging).
    int requests() const
    {
        int count = 0;
        for (const auto &r : f.runner.requests())
            count += r.method == "GET" && r.path == errTrendsPath && !r.hasQuery;
        return count;
    }
};

} // namespace

class tst_ConnErrorTrends : public QObject
{
    Q_OBJECT
    QByteArray m_zone;

private Q_SLOTS:
    // West of UTC for the whole class, before the chart's date formatting first reads the zone: a
    // day shifted to the previous evening would be labelled with the day before.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_zone = qgetenv("TZ");
        errTrendsSetZone("America/Los_Angeles");
    }
    void cleanupTestCase() { errTrendsSetZone(m_zone); }

    void dayForms_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QDate>("day");
        QTest::newRow("plain") << QByteArray(R"("2024-03-07")") << QDate(2024, 3, 7);
        QTest::newRow("single-digit month and day") << QByteArray(R"("2024-3-7")") << QDate(2024, 3, 7);
        QTest::newRow("two-digit year before 70") << QByteArray(R"("24-03-07")") << QDate(2024, 3, 7);
        QTest::newRow("two-digit year from 70") << QByteArray(R"("70-01-02")") << QDate(1970, 1, 2);
        QTest::newRow("long year") << QByteArray(R"("12024-12-31")") << QDate(12024, 12, 31);
        QTest::newRow("no date at all") << QByteArray(R"("n/a")") << QDate();
        QTest::newRow("empty text") << QByteArray(R"("")") << QDate();
        QTest::newRow("no such day") << QByteArray(R"("2024-02-30")") << QDate();
        QTest::newRow("with a time") << QByteArray(R"("2024-03-07T00:00:00Z")") << QDate();
        QTest::newRow("other digits") << QByteArray(R"("٢٠٢٤-03-07")") << QDate();
        QTest::newRow("a number") << QByteArray("20240307") << QDate();
        QTest::newRow("null") << QByteArray("null") << QDate();
    }
    void dayForms()
    {
        QFETCH(QByteArray, json);
        QFETCH(QDate, day);
        QCOMPARE(ConnErrorTrendsModel::day(*JSONValue::parse(json)).value_or(QDate()), day);
    }

    void totals_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("tiles");
        QList<JSONValue> month;
        for (int d = 1; d <= 30; ++d)
            month.append(JSONValue::object({ { u"date"_s, QDate(2024, 3, d).toString(Qt::ISODate) },
                { u"totalRuns"_s, 10 }, { u"errorCount"_s, 1 }, { u"errorRate"_s, 25 } }));
        QTest::newRow("thirty days") << *JSONValue::array(month).serialize()
                                     << QStringList { u"300"_s, u"30"_s, u"10%"_s };
        QTest::newRow("no runs") << QByteArray(R"([{"date":"2024-03-07","totalRuns":0,"errorCount":0}])")
                                 << QStringList { u"0"_s, u"0"_s, u"—"_s };
        QTest::newRow("empty") << QByteArray("[]") << QStringList { u"0"_s, u"0"_s, u"—"_s };
        QTest::newRow("not an array")
            << QByteArray(R"({"totalRuns":5})") << QStringList { u"0"_s, u"0"_s, u"—"_s };
        QTest::newRow("undated rows count") << QByteArray(
            R"([{"date":"n/a","totalRuns":40,"errorCount":4},{"totalRuns":10},{"errorCount":null}])")
                                            << QStringList { u"50"_s, u"4"_s, u"8%"_s };
        // A list of the wrong items is no list of days.
        QTest::newRow("wrong items") << QByteArray(R"([1,"two",null])")
                                     << QStringList { u"0"_s, u"0"_s, u"—"_s };
        // A count no day gave is not a zero.
        QTest::newRow("no counts") << QByteArray(R"([{"date":"2024-03-07"}])")
                                   << QStringList { u"—"_s, u"—"_s, u"—"_s };
        QTest::newRow("no failure counts") << QByteArray(R"([{"date":"2024-03-07","totalRuns":5}])")
                                           << QStringList { u"5"_s, u"—"_s, u"—"_s };
        QTest::newRow("more failures than runs")
            << QByteArray(R"([{"totalRuns":2,"errorCount":3}])") << QStringList { u"2"_s, u"3"_s, u"150%"_s };
        QTest::newRow("sums stop at the ends")
            << QByteArray(R"([{"totalRuns":9e18,"errorCount":-9e18},{"totalRuns":9e18,"errorCount":-9e18}])")
            << QStringList { u"9223372036854775807"_s, u"-9223372036854775808"_s, u"-100%"_s };
    }
    void totals()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, tiles);
        Test::SettingsFixture f(Test::SettingsFixture::Runner::None);
        ConnErrorTrendsModel model(*f.model);
        model.apply(*JSONValue::parse(reply));
        QCOMPARE(errTrendsTileValues(model), tiles);
    }

    // A day's figures in the runner's other forms count as the figures they stand for.
    void totalsInTheRunnersForms()
    {
        const std::pair<const char *, const char *> pairs[] = {
            { R"([{"totalRuns":"40"}])", R"([{"totalRuns":40}])" },
            { R"([{"errorCount":3.9}])", R"([{"errorCount":3}])" },
            { R"([{"totalRuns":10,"errorCount":true}])", R"([{"totalRuns":10,"errorCount":1}])" },
            { R"([{"date":5,"totalRuns":2}])", R"([{"date":"1970-01-01T00:00:05Z","totalRuns":2}])" },
        };
        for (const auto &[form, plain] : pairs) {
            Test::SettingsFixture f(Test::SettingsFixture::Runner::None);
            ConnErrorTrendsModel read(*f.model), expected(*f.model);
            QVERIFY2(read.apply(*JSONValue::parse(form)), form);
            QVERIFY(expected.apply(*JSONValue::parse(plain)));
            QCOMPARE(errTrendsTileValues(read), errTrendsTileValues(expected));
        }
    }

    void daysDrawWhatTheRunnerSays()
    {
        Test::SettingsFixture f(Test::SettingsFixture::Runner::None);
        ConnErrorTrendsModel model(*f.model);
        QVERIFY(model.apply(
            *JSONValue::parse(R"([{"date":"2024-03-09","totalRuns":10,"errorCount":1,"errorRate":35},
            {"date":"n/a","errorCount":8},{"date":"2024-03-07","errorCount":3,"errorRate":12.5},
            {"date":"2024-03-08"}])")));
        const auto days = model.days();
        QCOMPARE(days.starts.size(), 3);
        QCOMPARE(days.starts.at(0).date(), QDate(2024, 3, 9)); // reply order, not sorted
        // A figure the runner left out draws nothing, never a zero.
        QCOMPARE(days.failures, (QList<std::optional<double>> { 1.0, 3.0, std::nullopt }));
        QCOMPARE(days.rates, (QList<std::optional<double>> { 35.0, 12.5, std::nullopt })); // 35, not 1 of 10
        QVERIFY(!model.apply(*JSONValue::parse(R"([1])")));
        QCOMPARE(model.days().starts.size(), 3);
        QVERIFY(model.apply(*JSONValue::parse(R"([{"date":"2024-03-09","errorRate":"12.5"}])")));
        QCOMPARE(model.days().rates, (QList<std::optional<double>> { 12.5 }));
    }

    void dayStaysOnItsDateInEveryZone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("west") << QByteArray("America/Los_Angeles");
        QTest::newRow("east") << QByteArray("Asia/Tokyo");
        QTest::newRow("utc") << QByteArray("UTC");
    }
    void dayStaysOnItsDateInEveryZone()
    {
        QFETCH(QByteArray, zone);
        const auto restore = qScopeGuard([] { errTrendsSetZone("America/Los_Angeles"); });
        errTrendsSetZone(zone);
        Test::SettingsFixture f(Test::SettingsFixture::Runner::None);
        ConnErrorTrendsModel model(*f.model);
        model.apply(*JSONValue::parse(R"([{"date":"2024-03-07"}])"));
        const QDateTime start = model.days().starts.value(0).toLocalTime();
        QCOMPARE(start.date(), QDate(2024, 3, 7));
        QCOMPARE(start.time(), QTime(0, 0));
    }

    void viewLoadsAndDraws()
    {
        ErrTrendsRunner r;
        QVERIFY(QDateTime(QDate(2024, 3, 7), QTime(0, 0)).offsetFromUtc() < 0); // the zone took
        r.f.runner.route("GET", errTrendsPath,
            FakeResponse::json(R"([{"date":"2024-03-07","totalRuns":50,"errorCount":2,"errorRate":35},
                {"date":"2024-03-08","totalRuns":0,"errorCount":0,"errorRate":0},{"date":"x","totalRuns":1}])"));
        ConnErrorTrendsView view(*r.f.model);
        view.resize(800, 700);
        view.show();
        QTRY_COMPARE(view.model().state().phase().kind, LoadState::Kind::Loaded);
        QCOMPARE(r.requests(), 1);
        QStringList shown;
        for (auto *tile : view.tiles())
            shown.append(tile->valueLabel()->text());
        QCOMPARE(shown, (QStringList { u"51"_s, u"2"_s, u"4%"_s }));

        TimeChart *chart = view.chart();
        QVERIFY(chart->plot()->isVisible());
        QVERIFY(!chart->emptyText()->isVisible());
        QVERIFY(!chart->legend()->isVisible());
        QCOMPARE(chart->model().bucketCount(), 2);
        QCOMPARE(chart->model().tickLabel(0), u"Mar 7"_s); // on its date, not the evening before
        const auto &series = chart->model().inputs().series;
        QCOMPARE(series.size(), 2);
        QCOMPARE(chart->model().kindOf(series.at(0)), ChartKind::StackedBar);
        QCOMPARE(series.at(0).values, (QList<std::optional<double>> { 2.0, 0.0 }));
        QCOMPARE(chart->model().kindOf(series.at(1)), ChartKind::Line);
        QCOMPARE(series.at(1).values, (QList<std::optional<double>> { 35.0, 0.0 }));

        // A failed reload keeps the rows and tells the banner.
        r.f.runner.route("GET", errTrendsPath, FakeResponse::json(R"({"error":"database locked"})", 500));
        QCoro::waitFor(view.model().load());
        QCOMPARE(view.model().state().error(), std::optional(u"database locked"_s));
        QCOMPARE(view.model().rows().size(), 3);
        QCOMPARE(view.model().state().phase().kind, LoadState::Kind::Loaded);
    }

    void zeroDaysDrawnOnlyNoRowsIsEmpty_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("empty");
        QTest::newRow("empty array") << QByteArray("[]") << true;
        QTest::newRow("not an array") << QByteArray(R"({"rows":[]})") << true;
        QTest::newRow("days without runs") << QByteArray(R"([{"date":"2024-03-07","totalRuns":0},
            {"date":"2024-03-08","totalRuns":0}])")
                                           << false;
        QTest::newRow("rows without a day") << QByteArray(R"([{"date":"n/a","totalRuns":0}])") << false;
    }
    void zeroDaysDrawnOnlyNoRowsIsEmpty()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, empty);
        Test::SettingsFixture f(Test::SettingsFixture::Runner::None);
        ConnErrorTrendsView view(*f.model);
        view.model().apply(*JSONValue::parse(reply));
        TimeChart *chart = view.chart();
        QCOMPARE(chart->model().isEmpty(), empty);
        QCOMPARE(chart->emptyText()->text(), u"No runs in the last 30 days"_s);
    }

    void firstLoadFailureThenRetry()
    {
        ErrTrendsRunner r;
        r.f.runner.route("GET", errTrendsPath, FakeResponse::json(R"({"error":"Not Found"})", 404));
        ConnErrorTrendsView view(*r.f.model);
        view.show();
        QTRY_COMPARE(view.model().state().phase().kind, LoadState::Kind::Failed);
        QVERIFY(view.gate()->failureText()->text().startsWith(u"This runner doesn't support that yet"_s));
        r.f.runner.route(
            "GET", errTrendsPath, FakeResponse::json(R"([{"date":"2024-03-07","totalRuns":4}])"));
        QTest::mouseClick(view.gate()->tryAgainButton(), Qt::LeftButton);
        QTRY_COMPARE(view.model().state().phase().kind, LoadState::Kind::Loaded);
        QCOMPARE(view.tiles().first()->valueLabel()->text(), u"4"_s);
        QCOMPARE(r.requests(), 2);
    }

    void paneOpensTheErrorsTab()
    {
        Test::SettingsFixture f(Test::SettingsFixture::Runner::None);
        f.defaults->set(AnalyticsPane::tabKey, u"Errors"_s);
        AnalyticsPane pane(*f.model);
        QCOMPARE(pane.tab(), AnalyticsPane::Tab::Errors);
        QVERIFY(qobject_cast<ConnErrorTrendsView *>(pane.tabView()));
    }
};

PELORIN_TEST(tst_ConnErrorTrends)
#include "tst_ConnErrorTrends.moc"
