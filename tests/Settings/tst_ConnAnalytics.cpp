/*
 * Checks the analytics pane and its tabs for live metrics, performance, SLA targets and log search
 * against a fake runner and a fake clock. Rules about reading replies are tested by handing parsed
 * JSON straight to a model, without a runner. Loading, saving, polling and layout go through
 * SlaRunner: a test sets the routes first, then calls load() or shows a view, which starts its own
 * load, and waits for the phase or the rows before it checks anything. The replies mix wrong
 * shapes, which must change nothing, with odd but readable forms, which must be taken.
 */
#include "PageWidths.h"
#include "Panes/PaneState.h"
#include "Settings/Connect/AnalyticsPane.h"
#include "Settings/Connect/ConnLiveMetricsModel.h"
#include "Settings/Connect/ConnLiveMetricsView.h"
#include "Settings/Connect/ConnLogSearchModel.h"
#include "Settings/Connect/ConnLogSearchView.h"
#include "Settings/Connect/ConnPerformanceModel.h"
#include "Settings/Connect/ConnPerformanceView.h"
#include "Settings/Connect/ConnSlaModel.h"
#include "Settings/Connect/ConnSlaView.h"
#include "SettingsFixture.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"

#include "Widgets/Cards.h"
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <QUuid>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// A settings fixture whose runner is already up when the constructor returns. The live,
// performance and log tests use it too and set their own routes; serve() is only for the three
// replies that the SLA tab loads together.
struct SlaRunner
{
    Test::SettingsFixture f;
    SlaRunner()
    {
        QCoro::waitFor(f.supervisor().start());
        // A constructor can't use QVERIFY, which returns from its function, so a runner that
        // doesn't come up ends the whole run here.
        if (!f.makeReady())
            qFatal("runner not ready");
    }
    // The performance reply is where the SLA tab gets its list of workflows. A test can route one
    // of the three again later to make just that request fail.
    void serve(const QByteArray &config, const QByteArray &sla, const QByteArray &performance)
    {
        f.runner.route("GET", u"/api/analytics/config"_s, FakeResponse::json(config));
        f.runner.route("GET", u"/api/analytics/sla"_s, FakeResponse::json(sla));
        f.runner.route("GET", u"/api/analytics/performance"_s, FakeResponse::json(performance));
    }
    // Compares the path without its query, so a performance request with days=90 is found under
    // the bare path and its query is read through queryValue().
    QList<Test::FakeRequest> requests(const QByteArray &method, const QString &path) const
    {
        QList<Test::FakeRequest> out;
        for (const auto &r : f.runner.requests()) {
            if (r.method == method && r.path == path)
                out.append(r);
        }
        return out;
    }
};

} // namespace

class tst_ConnAnalytics : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void labelsNormalise_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        // Split at the commas, the parts are empty, "critical", empty, "nightly" and blank; the
        // trimmed ones that aren't empty are joined again with a comma and one space.
        QTest::newRow("messy") << u",  critical,,nightly, \t"_s << u"critical, nightly"_s;
        QTest::newRow("only separators") << u" , ,\t,"_s << QString();
        // Labels are the user's own words: "A" and "a" stay apart and the second "A" isn't
        // dropped.
        QTest::newRow("case and repeats kept") << u"A,a, A"_s << u"A, a, A"_s;
        QTest::newRow("nbsp trimmed") << u"\u00a0x\u00a0"_s << u"x"_s;
    }
    void labelsNormalise()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(ConnSlaModel::normalizedLabels(typed), sent);
    }

    void clampTable()
    {
        // Values inside 0 to 100 pass unrounded, so 99.95 stays 99.95. NaN compares false with
        // both limits and needs its own case; it becomes 0, and JSON has no way to write it.
        const QList<std::pair<double, double>> cases { { 150, 100 }, { -5, 0 }, { 99.95, 99.95 }, { 0, 0 },
            { 100, 100 }, { qQNaN(), 0 } };
        for (const auto &[in, out] : cases)
            QCOMPARE(ConnSlaModel::clamp(in), out);
    }

    // Goes once through the SLA tab: load, add a target, edit, save, reload. The ids are chosen to
    // differ: a1 and b2 have a target and a workflow, z9 has a target but no workflow, c3 has only
    // a label, and d4 is a workflow without a target.
    void loadReadsAndSavesTheConfigAsSent()
    {
        SlaRunner r;
        r.serve(R"({"slaTargets":{"b2":95,"a1":1,"z9":150},
                    "workflowLabels":{"a1":"5","b2":"2.5","c3":"false","z9":" , "},
                    "anomalyDetection":{"enabled":true,"sensitivity":"high"},"other":1})",
            R"([{"workflowId":"b2","actualUptimePercent":97,"totalRuns":12,"met":true},
                {"workflowId":"z9","workflowName":"Old one"}])",
            R"([{"workflowId":"b2","name":"Alpha"},{"workflowId":"a1","name":"Zulu"},{"workflowId":"d4"},
                {"workflowId":null}])");
        ConnSlaModel model(*r.f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase().kind, LoadState::Kind::Loaded);
        QCOMPARE(r.requests("GET", u"/api/analytics/performance"_s).first().queryValue(u"days"_s), u"90"_s);
        // ordered by id, not by name; stored 150 kept as is; a workflow without an id takes no target
        QCOMPARE(model.targets().keys(), (QStringList { u"a1"_s, u"b2"_s, u"z9"_s }));
        // The target is the number 1 and must not be read as a flag.
        QCOMPARE(model.targets().value(u"a1"_s), 1.0);
        // Only edits are clamped. Clamping at load would change a stored target that the user
        // never touched at the next save.
        QCOMPARE(model.targets().value(u"z9"_s), 150.0);
        QCOMPARE(model.labels().value(u"c3"_s), u"false"_s);
        // Four rows came; the one with a null id is left out because nothing could be stored under
        // it.
        QCOMPARE(model.workflows().size(), 3);
        // The name comes from the performance row, then from the SLA row, and last from the id: d4
        // has no name anywhere, z9 is named only by its SLA row, and q is unknown to both.
        QCOMPARE(model.name(u"d4"_s).wire(), u"d4"_s);
        QCOMPARE(model.name(u"z9"_s).wire(), u"Old one"_s);
        QCOMPARE(model.name(u"q"_s).wire(), u"q"_s);
        QVERIFY(model.anomalyOn());
        QCOMPARE(model.sensitivity(), u"high"_s);
        QVERIFY(model.status(u"b2"_s)->met);
        // Only the end is compared; the uptime figure before it is left out.
        QVERIFY(model.status(u"b2"_s)->text.text().endsWith(u" over 12 runs in 30 days · met"_s));
        // z9's row has no uptime, run count or verdict. Each reads as a dash or "unknown", since a
        // zero or "not met" would claim something the runner never said.
        QVERIFY(
            model.status(u"z9"_s)->text.text().endsWith(u"\u2014 over \u2014 runs in 30 days · unknown"_s));
        // a1 has a target but no SLA row, so there is no status at all, which differs from a row
        // with nothing in it.
        QVERIFY(!model.status(u"a1"_s));

        // add: only workflows without a target; the picker resets, the value stays
        QCOMPARE(model.candidates(), (QList<ConnSlaModel::Workflow> { { u"d4"_s, Outside(u"d4"_s) } }));
        // Nothing is picked yet, and a target needs a workflow to belong to.
        QVERIFY(!model.canAdd());
        model.setNewWorkflow(u"d4"_s);
        model.setNewTarget(120);
        model.add();
        QCOMPARE(model.targets().value(u"d4"_s), 100.0);
        QVERIFY(model.newWorkflow().isEmpty());
        // 120 was clamped to 100 on its way in, and the field keeps that value so that several
        // workflows can be given the same target in a row.
        QCOMPARE(model.newTarget(), 100.0);
        // d4 was the only workflow without a target, so the picker has nothing left to offer.
        QVERIFY(model.candidates().isEmpty());
        model.setTarget(u"a1"_s, -5);
        QCOMPARE(model.targets().value(u"a1"_s), 0.0);
        model.setAnomalyOn(false);

        r.f.runner.route("PUT", u"/api/analytics/config"_s, FakeResponse::json("{}"));
        model.save();
        // save() isn't waited for directly. The second read of the configuration comes after the
        // PUT has succeeded, so by now its body is there to look at.
        QTRY_COMPARE(r.requests("GET", u"/api/analytics/config"_s).size(), 2); // reloaded
        // The edits are checked in the request and not in the model, because the reload has
        // brought back the configuration served at the start.
        const auto puts = r.requests("PUT", u"/api/analytics/config"_s);
        QCOMPARE(puts.size(), 1);
        const JSONValue body = *JSONValue::parse(puts.first().body);
        // What the runner sent goes back with the edits applied; the labels left alone as they came.
        QCOMPARE(body.keys().size(), 4);
        // A key the app doesn't know has to survive the round trip, or saving here would delete a
        // setting that belongs to something else.
        QCOMPARE(body["other"], JSONValue(1));
        // The keys are sorted so that the bytes can be compared. a1 was clamped to 0, d4 was
        // added, and z9 still has its 150.
        QCOMPARE(*body["slaTargets"].serialize(JSONValue::Format::Compact, JSONValue::KeyOrder::Sorted),
            QByteArray(R"({"a1":0,"b2":95,"d4":100,"z9":150})"));
        // z9's label " , " would normalise to an empty text; it goes back as it came because
        // nobody edited it.
        QCOMPARE(*body["workflowLabels"].serialize(JSONValue::Format::Compact, JSONValue::KeyOrder::Sorted),
            QByteArray(R"({"a1":"5","b2":"2.5","c3":"false","z9":" , "})"));
        // Only the switch changed; the sensitivity beside it is sent along, or the runner would
        // lose it.
        QCOMPARE(*body["anomalyDetection"].serialize(JSONValue::Format::Compact, JSONValue::KeyOrder::Sorted),
            QByteArray(R"({"enabled":false,"sensitivity":"high"})"));
    }

    // Three failures in a row on one model: the workflow request, the save and the SLA request.
    // After each of them the values already on screen have to be there still.
    void failuresKeepWhatTheyShould()
    {
        SlaRunner r;
        r.serve(R"({"slaTargets":{"a":90}})", "[]", R"([{"workflowId":"a"}])");
        ConnSlaModel model(*r.f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.workflows().size(), 1);

        // a failed performance request is named; the workflows read before stay
        r.f.runner.route("GET", u"/api/analytics/performance"_s, FakeResponse::json(R"({"error":"x"})", 500));
        QCoro::waitFor(model.load());
        // The line names the part that failed, and the runner's own text follows on the next line.
        QCOMPARE(model.state().error(), u"Couldn't load: workflows.\nx"_s);
        QCOMPARE(model.workflows().size(), 1);
        // The configuration was read in the same load and is applied although the workflows
        // failed.
        QCOMPARE(model.targets().size(), 1);

        // a rejected save keeps the edits and does not reload
        model.setTarget(u"b"_s, 50);
        r.f.runner.route("PUT", u"/api/analytics/config"_s, FakeResponse::json(R"({"error":"nope"})", 400));
        // Counted just before the save, so a reload after the rejected PUT would show as one more.
        const int gets = int(r.requests("GET", u"/api/analytics/config"_s).size());
        model.save();
        QTRY_VERIFY(model.state().error());
        QCOMPARE(model.targets().value(u"b"_s), 50.0);
        QCOMPARE(r.requests("GET", u"/api/analytics/config"_s).size(), gets);

        // a failed SLA request fails the load; the edited values stay
        r.f.runner.route("GET", u"/api/analytics/sla"_s, FakeResponse::json(R"({"error":"down"})", 500));
        // Clears the error left by the rejected save, so that the one checked after the load is
        // the load's own.
        model.state().setError(std::nullopt);
        QCoro::waitFor(model.load());
        QVERIFY(model.state().error());
        QCOMPARE(model.targets().value(u"b"_s), 50.0);
    }

    // A configuration or status list of the wrong shape fails the load, never the defaults; the
    // members of a configuration stay lenient, and workflows of the wrong shape are named.
    void wrongShapesFailOrAreNamed()
    {
        const ShownText unreadable = RunnerError::unreadable().errorDescription();
        // In the third to fifth pairs only the configuration is at fault: an empty object, one
        // with an unknown key alone, and one whose known key holds a list. None has a member that
        // can be read, and taking them as defaults would let the next save overwrite the real
        // settings.
        for (const auto &[config, sla] :
            { std::pair("[]", "[]"), std::pair("{}", R"({"x":1})"), std::pair("{}", "[]"),
                std::pair(R"({"other":1})", "[]"), std::pair(R"({"anomalyDetection":[]})", "[]"),
                std::pair(R"({"slaTargets":{}})", R"([1,"two",null])"),
                std::pair(R"({"slaTargets":{}})", R"([{"workflowId":true}])") }) {
            // A new runner and view for each pair, so a phase left from the pair before can't
            // satisfy the wait.
            SlaRunner r;
            r.serve(config, sla, "[]");
            ConnSlaView view(*r.f.model);
            view.show();
            QTRY_COMPARE(view.model().state().phase(), LoadState::failed(unreadable));
        }
        SlaRunner r;
        // An empty anomalyDetection object is enough to make this a configuration, unlike the list
        // above; only the workflows are unreadable.
        r.serve(R"({"anomalyDetection":{}})", "[]", R"([1,"two",null])");
        ConnSlaView view(*r.f.model);
        view.show();
        QTRY_COMPARE(view.model().state().phase().kind, LoadState::Kind::Loaded);
        // What the file leaves out falls back: no targets, detection off, medium sensitivity.
        QVERIFY(view.model().targets().isEmpty());
        QVERIFY(!view.model().anomalyOn());
        QCOMPARE(view.model().sensitivity(), u"medium"_s);
        QVERIFY(!view.anomalyToggle()->isChecked());
        QCOMPARE(view.model().state().error(), u"Couldn't load: workflows.\n"_s + unreadable.text());
        // Tells a workflow list that couldn't be read from one that was read and is empty.
        QVERIFY(!view.model().workflowsRead());

        // The runner's other forms: a target as text, a label of a number, a verdict as a word.
        SlaRunner other;
        // The text "95" becomes the number 95, the number 5 the label "5", and "yes" a true flag.
        other.serve(
            R"({"slaTargets":{"a":"95"},"workflowLabels":{"a":5},"anomalyDetection":{"enabled":"yes"}})",
            R"([{"workflowId":"a","met":"yes"}])", "[]");
        ConnSlaView otherView(*other.f.model);
        otherView.show();
        QTRY_COMPARE(otherView.model().state().phase().kind, LoadState::Kind::Loaded);
        QCOMPARE(otherView.model().targets().value(u"a"_s), 95.0);
        QCOMPARE(otherView.model().labels().value(u"a"_s), u"5"_s);
        QVERIFY(otherView.model().anomalyOn());
    }

    void liveTilesReadStrictly_data()
    {
        QTest::addColumn<QByteArray>("metrics");
        QTest::addColumn<QStringList>("values");
        // The failed runs are the third tile, the success rate the fourth and the average duration
        // the fifth. A figure that wasn't sent shows a dash and not 0, which would be a claim.
        QTest::newRow("one figure") << QByteArray(R"({"failedRuns":2})")
                                    << QStringList { u"—"_s, u"—"_s, u"2"_s, u"—"_s, u"—"_s };
        // 1500 milliseconds read as 1.5s, and a whole rate has no decimals.
        QTest::newRow("every figure") << QByteArray(
            R"({"totalRuns":12,"activeRuns":12,"failedRuns":1,"successRate":100,"avgDurationMs":1500})")
                                      << QStringList { u"12"_s, u"12"_s, u"1"_s, u"100%"_s, u"1.5s"_s };
        // The runner's other forms: a count as text or a fraction, a flag as 1, a rate as text.
        QTest::newRow("figures as the runner writes them")
            << QByteArray(R"({"totalRuns":"12","activeRuns":12.9,"failedRuns":true,"successRate":"95"})")
            << QStringList { u"12"_s, u"12"_s, u"1"_s, u"95%"_s, u"—"_s };
    }
    // One readable figure is enough for a reply to be taken. In the last row 12.9 runs are cut to
    // 12 and not rounded up, true counts as 1, and the rate "95" gets its percent sign from the
    // tile.
    void liveTilesReadStrictly()
    {
        QFETCH(QByteArray, metrics);
        QFETCH(QStringList, values);
        Test::SettingsFixture f(Test::SettingsFixture::Runner::None);
        ConnLiveMetricsModel model(*f.model);
        QVERIFY(model.applyMetrics(*JSONValue::parse(metrics)));
        // Unreadable, or of no figure that reads: the tiles stay.
        for (const char *unreadable :
            { "[1]", "{}", R"({"total":3})", R"({"successRate":"100%"})", R"({"failedRuns":[2]})" })
            QVERIFY2(!model.applyMetrics(*JSONValue::parse(unreadable)), unreadable);
        // Read after all the refused replies, so the comparison also proves that none of them
        // touched the tiles. "100%" was refused because the sign keeps it from being a number,
        // while "95" is one.
        QStringList got;
        for (const auto &tile : model.tiles())
            got.append(tile.value);
        QCOMPARE(got, values);
    }

    void liveHistoryAndEmptyState()
    {
        Test::SettingsFixture f(Test::SettingsFixture::Runner::None);
        ConnLiveMetricsModel model(*f.model);
        // Three forms of an hour: an ISO date with no runs, no hour at all, and seconds since
        // 1970, where 1735729200 is 11:00 UTC on the same day.
        QVERIFY(model.applyHistory(*JSONValue::parse(R"([{"hour":"2025-01-01T10:00:00Z","runs":0},{"runs":3},
            {"hour":1735729200,"runs":2,"failures":1}])")));
        QVERIFY(!model.noRuns()); // an hour left out still counts
        const auto hours = model.hours();
        // Only the two entries with a readable hour can be placed on the time axis; the history
        // itself keeps all three.
        QCOMPARE(hours.hours.size(), 2);
        QCOMPARE(hours.runs, (QList<std::optional<double>> { 0.0, 2.0 }));
        // The first hour sent no failures figure, and that stays apart from a failure count of 0.
        QCOMPARE(hours.failures, (QList<std::optional<double>> { std::nullopt, 1.0 }));
        // A history that isn't a list of hours is unreadable and changes nothing; an empty one has no runs.
        for (const char *bad : { R"({"hour":1})", R"([1,"two",null])" })
            QVERIFY2(!model.applyHistory(*JSONValue::parse(bad)), bad);
        QCOMPARE(model.history().size(), 3);
        // An hour that isn't a date still counts its runs; counts as text read as counts.
        QVERIFY(model.applyHistory(*JSONValue::parse(R"([{"hour":"x","runs":3}])")));
        QVERIFY(!model.noRuns());
        // The two answers differ on purpose: there were runs, so the empty state must not show,
        // but there is no hour to chart them at.
        QVERIFY(model.hours().hours.isEmpty());
        QVERIFY(model.applyHistory(*JSONValue::parse(R"([{"hour":1735729200,"runs":"2","failures":"1"}])")));
        QCOMPARE(model.hours().runs, (QList<std::optional<double>> { 2.0 }));
        QCOMPARE(model.hours().failures, (QList<std::optional<double>> { 1.0 }));
        // An empty list is a valid answer and replaces the history before it, unlike the
        // unreadable ones.
        QVERIFY(model.applyHistory(*JSONValue::parse("[]")));
        QVERIFY(model.noRuns());
    }

    void liveRefreshesEvery15SecondsWhileLoaded()
    {
        SlaRunner r;
        int metrics = 0;
        // The handler counts its calls, so the test sees each refresh even though every reply is
        // the same.
        r.f.runner.route("GET", u"/api/analytics/metrics"_s, [&](const Test::FakeRequest &) {
            ++metrics;
            return FakeResponse::json(R"({"totalRuns":4})");
        });
        r.f.runner.route("GET", u"/api/analytics/metrics/history"_s, FakeResponse::json("[]"));
        ConnLiveMetricsView view(*r.f.model);
        view.show();
        QTRY_COMPARE(view.model().state().phase().kind, LoadState::Kind::Loaded);
        // Showing the view loads once; the timer must not add a request of its own at the start.
        QCOMPARE(metrics, 1);
        QCOMPARE(view.tiles().first()->valueLabel()->text(), u"4"_s);
        // Exactly one interval of virtual time. The request it sets off still needs the event
        // loop, so the next check waits.
        r.f.clock.advance(15'000);
        QTRY_COMPARE(metrics, 2);
        view.hide();
        // Two intervals pass while the view is hidden; events are then handled once, so that a
        // request sent anyway would be counted.
        r.f.clock.advance(30'000);
        QCoreApplication::processEvents();
        QCOMPARE(metrics, 2);
    }

    // Full figures and a day of hours fit the narrowest the pane is given beside the agent.
    void liveMetricsFitTheNarrowestPane()
    {
        SlaRunner r;
        // Long figures on purpose: nine digits of runs, a rate with two decimals, and a duration
        // one millisecond short of a day.
        r.f.runner.route("GET", u"/api/analytics/metrics"_s,
            FakeResponse::json(R"({"totalRuns":123456789,"activeRuns":98765,"failedRuns":4321,)"
                               R"("successRate":99.95,"avgDurationMs":86399999})"));
        QJsonArray hours;
        // Hourly entries from 00:00 to 23:00 UTC on 1 January 2025, with runs rising to 23000 and
        // failures to 230, which gives the chart its full width of labels.
        for (int i = 0; i < 24; ++i)
            hours.append(QJsonObject {
                { u"hour"_s, 1735689600 + 3600 * i }, { u"runs"_s, 1000 * i }, { u"failures"_s, 10 * i } });
        r.f.runner.route(
            "GET", u"/api/analytics/metrics/history"_s, FakeResponse::json(QJsonDocument(hours).toJson()));
        ConnLiveMetricsView view(*r.f.model);
        view.resize(418, 600);
        view.show();
        QTRY_COMPARE(view.model().state().phase().kind, LoadState::Kind::Loaded);
        // Lets the layout settle after the data has arrived; measuring earlier could see the old
        // sizes.
        QCoreApplication::processEvents();
        const QString wide = Test::tooWide(&view, 418);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    void perfRowsAndTints()
    {
        const auto bare = JSONDecoder::decode<ConnPerfRow>(*JSONValue::parse("{}"));
        QVERIFY(bare);
        // Rows need an id to be told apart, so one is made when the runner sends none. isMade()
        // marks it, and the title shows a dash in place of the made id.
        QVERIFY(bare->id.isMade());
        QCOMPARE(bare->title(), u"\u2014"_s);
        QCOMPARE(
            JSONDecoder::decode<ConnPerfRow>(*JSONValue::parse(R"({"workflowId":"w"})"))->title(), u"w"_s);
        // Rows are read more strictly than the live tiles: a count sent as the text "3" is taken
        // there and refused here.
        for (const char *bad :
            { "5", R"({"workflowId":true})", R"({"totalRuns":"3"})", R"({"p90ms":"1s"})", R"({"name":5})" })
            QVERIFY2(!JSONDecoder::decode<ConnPerfRow>(*JSONValue::parse(QByteArray(bad))), bad);
        using T = ConnPerformanceModel::Tint;
        // The limits belong to the better colour: 95 is still green and 80 still orange, while
        // 94.9 and 79.9 fall to the next one.
        const QList<std::pair<double, T>> tints { { 95, T::Green }, { 94.9, T::Orange }, { 80, T::Orange },
            { 79.9, T::Red }, { 0, T::Red } };
        for (const auto &[rate, tint] : tints)
            QCOMPARE(ConnPerformanceModel::tint(rate), tint);
    }

    void perfSortsByRawValuesAndNewestWindowWins()
    {
        SlaRunner r;
        // The reply depends on the window asked for: 7 days is empty, 90 days fails, and the
        // window the view starts with gets three rows.
        r.f.runner.route("GET", u"/api/analytics/performance"_s, [](const Test::FakeRequest &request) {
            if (request.queryValue(u"days"_s) == u"7"_s)
                return FakeResponse::json("[]");
            if (request.queryValue(u"days"_s) == u"90"_s)
                return FakeResponse::json(R"({"error":"Window too wide"})", 500);
            return FakeResponse::json(R"([{"workflowId":"a","name":"A","p90ms":61000,"minMs":1,"maxMs":5},
                {"workflowId":"b","name":"B","p90ms":999,"minMs":900,"maxMs":2},{"workflowId":"c","name":"C","p90ms":1500}])");
        });
        ConnPerformanceView view(*r.f.model);
        view.show();
        QTRY_COMPARE(view.model().rows().size(), 3);
        QVERIFY(view.table()->isVisible());
        // Reads the names through the sorting proxy, so they come in the order the table shows and
        // not in the order sent.
        auto names = [&] {
            QStringList out;
            for (int i = 0; i < view.sorted()->rowCount(); ++i)
                out.append(view.sorted()->index(i, 0).data().toString());
            return out;
        };
        // 999, 1500 and 61000 in order. Sorted as text, 999 would come last.
        QCOMPARE(names(), (QStringList { u"B"_s, u"C"_s, u"A"_s })); // p90 ascending, numerically
        QCOMPARE(view.sorted()->index(0, ConnPerformanceModel::P90).data().toString(), u"999ms"_s);
        view.table()->sortByColumn(ConnPerformanceModel::Range, Qt::AscendingOrder);
        // C has no range and comes first; then B with a maximum of 2, then A with 5. By minimum
        // A's 1 would come before B's 900, so the order shows which end is used.
        QCOMPARE(names(), (QStringList { u"C"_s, u"B"_s, u"A"_s })); // by max only
        QCOMPARE(view.sorted()->index(2, ConnPerformanceModel::Range).data().toString(), u"1ms \u2013 5ms"_s);

        // an older window's late answer does not replace the newest one
        view.model().apply(JSONValue::array({}), 0);
        // The number 0 given to apply() is older than the view's own load. The empty list it
        // carried would have cleared the table.
        QCOMPARE(view.model().rows().size(), 3);
        view.model().setDays(7);
        QTRY_VERIFY(view.model().rows().isEmpty());
        QVERIFY(view.emptyView()->isVisible());
        // Each comparison adds 0 or 1, so this is the number of requests for the 7-day window so
        // far.
        int sevens = 0;
        for (const auto &request : r.f.runner.requests())
            sevens += request.queryValue(u"days"_s) == u"7"_s;
        view.model().setDays(7); // the same window sends nothing
        QCoreApplication::processEvents();
        int again = 0;
        for (const auto &request : r.f.runner.requests())
            again += request.queryValue(u"days"_s) == u"7"_s;
        QCOMPARE(again, sevens);

        // A window that fails keeps the rows under the window they are for.
        view.model().setDays(90);
        // The picker has to go back to 7 days together with the model. Left at 90, it would name a
        // window that the rows on screen don't belong to.
        QTRY_COMPARE(view.model().state().error(), std::optional(u"Window too wide"_s));
        QTRY_COMPARE(view.model().days(), 7);
        QCOMPARE(view.windowPicker()->currentIndex(), 0);
    }

    void logQueryItems()
    {
        Test::SettingsFixture f(Test::SettingsFixture::Runner::None);
        ConnLogSearchModel model(*f.model);
        using Items = QList<std::pair<QString, QString>>;
        // Untouched, a search sends only its limit; the filters that aren't set are left out, not
        // sent empty.
        QCOMPARE(model.searchQuery(), (Items { { u"limit"_s, u"200"_s } }));
        model.query = u" \tboom x\t "_s;
        model.level = u"warn"_s;
        model.limit = 1000;
        model.useRange = true;
        // The 250 milliseconds are dropped on the way out: the query says 20:26:30Z, and the end,
        // 60 seconds later, 20:27:30Z.
        model.from = QDateTime::fromString(u"2026-12-15T20:26:30.250Z"_s, Qt::ISODateWithMs);
        model.to = model.from.addSecs(60);
        // The items are compared as a list, so their order counts as well. The query's outer
        // spaces and tabs are gone, the one inside "boom x" stays.
        QCOMPARE(model.searchQuery(),
            (Items { { u"from"_s, u"2026-12-15T20:26:30Z"_s }, { u"to"_s, u"2026-12-15T20:27:30Z"_s },
                { u"limit"_s, u"1000"_s }, { u"level"_s, u"warn"_s }, { u"q"_s, u"boom x"_s } }));
        model.query = u" \t "_s;
        // A query of blanks alone counts as none. Sent empty, it would be a fifth item beside
        // from, to, limit and level.
        QVERIFY(!model.searchQuery().contains(std::pair(u"q"_s, QString())));
        QCOMPARE(model.searchQuery().size(), 4);
        // Only the date goes into the file name, so it has no colons, which Windows doesn't allow
        // there.
        QCOMPARE(ConnLogSearchModel::exportName(model.from), u"pelorin-logs-2026-12-15.log"_s);
    }

    void logRepliesAndTones()
    {
        Test::SettingsFixture f(Test::SettingsFixture::Runner::None);
        ConnLogSearchModel model(*f.model);
        // The second argument says which search an answer belongs to. This model hasn't searched
        // yet, so 0 is the newest.
        QVERIFY(model.apply(*JSONValue::parse(R"({"lines":["a","b","c"]})"), 0));
        QCOMPARE(model.lines().size(), 3);
        QCOMPARE(model.total(), 3); // without a total the lines count
        QCOMPARE(model.caption(), u"3 matches"_s);
        model.apply(*JSONValue::parse(R"({"lines":["a"],"total":40})"), 0);
        // With a total above the number of lines, the caption says that the list was cut;
        // otherwise it only counts, with a singular for one.
        QCOMPARE(model.caption(), u"Showing 1 of 40 matches"_s);
        model.apply(*JSONValue::parse(R"({"lines":["a"],"total":1})"), 0);
        QCOMPARE(model.caption(), u"1 match"_s);
        // Unreadable: nothing changes.
        for (const char *bad : { "[1]", R"({"total":1})", R"({"lines":"a"})" })
            QVERIFY2(!model.apply(*JSONValue::parse(bad), 0), bad);
        QCOMPARE(model.lines(), QList<Outside> { Outside(u"a"_s) });
        QCOMPARE(model.total(), 1);
        // The runner's other forms: lines of numbers and flags as their text, a total as text.
        QVERIFY(model.apply(*JSONValue::parse(R"({"lines":["b",2,true],"total":"9"})"), 0));
        QCOMPARE(model.lines(), (QList<Outside> { Outside(u"b"_s), Outside(u"2"_s), Outside(u"true"_s) }));
        QCOMPARE(model.total(), 9);
        QVERIFY(model.apply(*JSONValue::parse(R"({"lines":["a"],"total":1})"), 0));
        // A late answer returns true because it could be read, yet it changes nothing: the check
        // after it still finds "a". The return value speaks of the shape, not of whether the lines
        // were used.
        QVERIFY(model.apply(*JSONValue::parse(R"({"lines":["old"]})"), 7)); // not the newest search
        QCOMPARE(model.lines(), QList<Outside> { Outside(u"a"_s) });
        using T = ConnLogSearchModel::Tone;
        // The most severe tag decides, wherever it stands in the line: error before warn before
        // debug. The tags match in upper case only, so "[error]" stays plain.
        QCOMPARE(ConnLogSearchModel::tone(u"x [ERROR] [WARN]"_s), T::Error);
        QCOMPARE(ConnLogSearchModel::tone(u"[WARN] [DEBUG]"_s), T::Warn);
        QCOMPARE(ConnLogSearchModel::tone(u"[DEBUG]"_s), T::Debug);
        QCOMPARE(ConnLogSearchModel::tone(u"[error]"_s), T::Plain);
    }

    void logSearchThenExportFailureGoesToBanner()
    {
        SlaRunner r;
        // Answers by the level in the query, so the second search can be told from the first by
        // its lines.
        r.f.runner.route("GET", u"/api/analytics/logs/search"_s, [](const Test::FakeRequest &request) {
            return FakeResponse::json(request.queryValue(u"level"_s) == u"error"_s
                    ? R"({"lines":["[ERROR] x"],"total":1})"
                    : R"({"lines":["[INFO] a","[WARN] b"],"total":2})");
        });
        r.f.runner.route(
            "GET", u"/api/analytics/logs/export"_s, FakeResponse::json(R"({"error":"disk"})", 500));
        ConnLogSearchModel model(*r.f.model);
        QCoro::waitFor(model.search());
        QCOMPARE(model.lines().size(), 2);
        model.level = u"error"_s;
        QCoro::waitFor(model.search());
        // The new result replaces the old lines; it isn't added to them.
        QCOMPARE(model.lines(), QList<Outside> { Outside(u"[ERROR] x"_s) });
        QVERIFY(!model.searching());
        const auto bytes = QCoro::waitFor(model.fetchExport());
        // A failed export gives no bytes at all, so a caller has nothing to write, and the reason
        // goes to the state that the banner reads.
        QVERIFY(!bytes);
        QVERIFY(model.state().error());
    }

    // A megabyte log line: its row holds a bounded start, made once, while the model keeps the
    // line whole for export; a row laid out the whole line at every paint.
    void logRowHoldsABoundedLine()
    {
        SlaRunner r;
        // The tag takes 8 characters, so the line is 1,000,008 long.
        const QString line = u"[ERROR] "_s + QString(1'000'000, u'x');
        r.f.runner.route("GET", u"/api/analytics/logs/search"_s,
            FakeResponse::json(QJsonDocument(
                QJsonObject { { u"lines"_s, QJsonArray { line, u"[INFO] b"_s } }, { u"total"_s, 2 } })
                                   .toJson()));
        ConnLogSearchView view(*r.f.model);
        view.resize(600, 500);
        view.show();
        QTRY_COMPARE(view.results()->model()->rowCount(), 2);
        const QString shown = view.results()->model()->index(0, 0).data().toString();
        // The shown text may be one character longer than the limit, and no more.
        QVERIFY2(shown.size() <= OutsideText::shownLimit + 1, qPrintable(QString::number(shown.size())));
        QVERIFY(shown.startsWith(u"[ERROR] xxx"_s));
        // The row's colour follows its tag, so cutting the line must not lose the tone.
        QCOMPARE(view.results()->model()->index(0, 0).data(Qt::ForegroundRole),
            QVariant(Theme::color(NamedColor::Red)));
        QCOMPARE(view.model().lines().value(0).wire(), line);
    }

    // A 300-character workflow name: the performance tab stays inside the 600 of the smallest
    // settings window, its cell holding the row's bounded start.
    void perfLongNameKeepsTheTabInsideTheWindow()
    {
        const QString m(300, u'm');
        SlaRunner r;
        r.f.runner.route("GET", u"/api/analytics/performance"_s,
            FakeResponse::json(
                QJsonDocument(QJsonArray { QJsonObject { { u"workflowId"_s, u"a"_s }, { u"name"_s, m } } })
                    .toJson()));
        ConnPerformanceView view(*r.f.model);
        view.resize(600, 500);
        view.show();
        // The name comes with the row; measured before that, the empty table would fit in any
        // case.
        QTRY_COMPARE(view.model().rows().size(), 1);
        const QString wide = Test::tooWide(&view, 600);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // 300 characters without a space in a workflow's name: the SLA tab, in its target row, its
    // picker and its label row, stays inside the 600 of the smallest settings window.
    void slaLongNamesKeepTheTabInsideTheWindow()
    {
        // The letter m is among the widest, and without a space the name can't wrap, so it has to
        // be cut or elided wherever it appears.
        const QString m(300, u'm');
        SlaRunner r;
        // Only workflow a has a target. It fills the target row, while b, without one, is what the
        // picker offers.
        r.serve(R"({"slaTargets":{"a":99}})",
            QJsonDocument(
                QJsonArray { QJsonObject { { u"workflowId"_s, u"a"_s }, { u"workflowName"_s, m },
                    { u"met"_s, true }, { u"actualUptimePercent"_s, 99.5 }, { u"totalRuns"_s, 4 } } })
                .toJson(),
            QJsonDocument(QJsonArray { QJsonObject { { u"workflowId"_s, u"a"_s }, { u"name"_s, m } },
                              QJsonObject { { u"workflowId"_s, u"b"_s }, { u"name"_s, m } } })
                .toJson());
        ConnSlaView view(*r.f.model);
        view.resize(600, 900);
        view.show();
        QTRY_COMPARE(view.model().state().phase().kind, LoadState::Kind::Loaded);
        // Waits for b to reach the picker, so that the long name is in all the places to be
        // measured.
        QTRY_COMPARE(view.model().candidates().size(), 1);
        const QString wide = Test::tooWide(&view, 600);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // A workflow's labels longer than their field holds show their start read-only: typing there
    // leaves them, and Save sends them as they came.
    void labelsTooLongForTheirFieldAreSavedAsTheyCame()
    {
        // Seven characters 6,000 times, 42,000 in all. The text ends in a comma and a space, which
        // normalising would remove, so the comparison at the end also shows that it was never
        // normalised.
        const QString labels = u"smoke, "_s.repeated(6'000);
        SlaRunner r;
        // The labels are the only member sent, and that is enough for the configuration to load.
        r.serve(QJsonDocument(QJsonObject { { u"workflowLabels"_s, QJsonObject { { u"a"_s, labels } } } })
                    .toJson(),
            "[]", R"([{"workflowId":"a","name":"Nightly"}])");
        ConnSlaView view(*r.f.model);
        view.resize(600, 900);
        view.show();
        QTRY_COMPARE(view.model().workflows().size(), 1);
        // The field has no name to look for, so it is found by its placeholder. It is looked up
        // again at each try because the row appears only once the workflows are in.
        const auto labelField = [&view]() -> QLineEdit * {
            for (QLineEdit *edit : view.findChildren<QLineEdit *>())
                if (edit->placeholderText() == u"e.g. critical, nightly"_s && edit->isVisibleTo(&view))
                    return edit;
            return nullptr;
        };
        QTRY_VERIFY(labelField());
        QLineEdit *field = labelField();
        // The field holds only the start of the labels. If it could be edited, one key press would
        // replace the full text with that shortened start.
        QVERIFY(field->isReadOnly());
        QVERIFY2(field->text().size() < labels.size(), qPrintable(QString::number(field->text().size())));
        QTest::keyClicks(field, u"x"_s);
        QCOMPARE(view.model().labels().value(u"a"_s), labels);
        r.f.runner.route("PUT", u"/api/analytics/config"_s, FakeResponse::json("{}"));
        view.model().save();
        QTRY_COMPARE(r.requests("PUT", u"/api/analytics/config"_s).size(), 1);
        const JSONValue body = *JSONValue::parse(r.requests("PUT", u"/api/analytics/config"_s).first().body);
        QCOMPARE(body["workflowLabels"]["a"], JSONValue(labels));
    }

    void paneRemembersTheTabByTitle()
    {
        Test::SettingsFixture f(Test::SettingsFixture::Runner::None);
        // The tab is stored under its visible title, so changing a title makes the pane forget the
        // choice saved under the old one.
        f.defaults->set(AnalyticsPane::tabKey, u"SLA & Labels"_s);
        {
            // The inner block ends this pane before the setting changes, so the second pane is
            // made with only the new value to read.
            AnalyticsPane pane(*f.model);
            QCOMPARE(pane.tab(), AnalyticsPane::Tab::Sla);
            QVERIFY(qobject_cast<ConnSlaView *>(pane.tabView()));
        }
        f.defaults->set(AnalyticsPane::tabKey, u"sla"_s);
        AnalyticsPane pane(*f.model);
        // "sla" is no tab's title. A stored value that matches none opens the live tab instead of
        // leaving the pane without one.
        QCOMPARE(pane.tab(), AnalyticsPane::Tab::Live);
    }
};

PELORIN_TEST(tst_ConnAnalytics)
#include "tst_ConnAnalytics.moc"
