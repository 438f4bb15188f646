/*
 * Checks the timeline tab of a run: how steps become bars on a time axis, how the chart paints and
 * scrolls them, and how the step list follows live changes. The first tests call the `RunTimeline`
 * functions with a fixed clock and need no server. The others load a model from a fake server and
 * then change it with `upsertStep`; the list model gathers such changes and passes them on later
 * from the event loop, which is why those tests wait with `QTRY_` macros and count signals. The
 * pacer that spaces repeated refreshes is tested alone.
 */
#include "JsonFixture.h"
#include "RunDetailFixture.h"
#include "TestRegistry.h"

#include "RunDetail/RunTimelinePane.h"
#include "Shared/RunStatus.h"
#include "Widgets/Theme.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using RunTimeline::Bar;

namespace {

// The zero point for the steps' times. Being fixed and in UTC, it gives the same bars in any time
// zone.
const QDateTime timelineT0(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

// Start and end are seconds after `timelineT0`, the duration is in milliseconds. Fractions work to
// the millisecond: 0.05 becomes 50 ms. A time left out stays an invalid `QDateTime`, which stands
// for a step that hasn't started or ended.
RunStepItem timelineStep(qint64 index, std::optional<double> startS, std::optional<double> endS,
    std::optional<double> durationMs = std::nullopt, const QString &type = QStringLiteral("click"))
{
    RunStepItem step;
    step.stepIndex = index;
    step.stepType = Outside(type);
    step.status = Outside(QStringLiteral("completed"));
    if (startS)
        step.startedAt = timelineT0.addMSecs(qint64(*startS * 1000));
    if (endS)
        step.completedAt = timelineT0.addMSecs(qint64(*endS * 1000));
    step.durationMs = durationMs;
    return step;
}

} // namespace

class tst_RunTimeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bars_data();
    void bars();
    void chartHeightAndTexts();
    void chartPaintsEachStatusInItsColour();
    void paneEmptyStates();
    void aShortPaneScrollsTheChart();
    void rowsExpandToTheirDetails();
    void burstsReachTheRowsOnceWithEachStepsLastState();
    void pacerSpacesItsRuns();
    void rowTextsAreMadeOnceWhenTheStepsAreSet();
    void aKindOfTheRunnersOwnShowsItsStart();
};

// The expected lists hold one entry per bar, not per step, so they are shorter than `steps` where
// a step gets no bar. Values are seconds from the origin, which is the run's start or, without
// one, the earliest step's start.
void tst_RunTimeline::bars_data()
{
    QTest::addColumn<bool>("runStart");
    QTest::addColumn<QList<RunStepItem>>("steps");
    QTest::addColumn<QList<double>>("starts");
    QTest::addColumn<QList<double>>("ends");
    const QDateTime now = timelineT0.addSecs(100);
    Q_UNUSED(now)
    QTest::newRow("from the run's start")
        << true << QList<RunStepItem> { timelineStep(0, 2, 5), timelineStep(1, 5, 9) }
        << QList<double> { 2, 5 } << QList<double> { 5, 9 };
    // The earliest start, 2, becomes zero, so 3 to 4 reads 1 to 2, and 2 to 6 reads 0 to 4. The
    // bars keep the order of the steps and are not sorted by time.
    QTest::newRow("no run start: earliest step")
        << false << QList<RunStepItem> { timelineStep(0, 3, 4), timelineStep(1, 2, 6) }
        << QList<double> { 1, 0 } << QList<double> { 2, 4 };
    // An end alone is not enough for a bar. The remaining bar is the second step's, so a bar's
    // position need not match its step's.
    QTest::newRow("steps without a start have no bar")
        << true << QList<RunStepItem> { timelineStep(0, std::nullopt, 4), timelineStep(1, 1, 2) }
        << QList<double> { 1 } << QList<double> { 2 };
    // A step that began before the run keeps its negative start; it is not clamped to 0.
    QTest::newRow("negative start") << true << QList<RunStepItem> { timelineStep(0, -2, 10) }
                                    << QList<double> { -2 } << QList<double> { 10 };
    // A bar from 5 to 5 would have no width. Beside a step 1000 seconds long it is stretched to
    // end at 10, and its start doesn't move.
    QTest::newRow("equal start and end: minimum width")
        << true << QList<RunStepItem> { timelineStep(0, 5, 5), timelineStep(1, 0, 1000) }
        << QList<double> { 5, 0 } << QList<double> { 10, 1000 };
    // An end of 0.05 lies before the start of 0.1, so the bar ends one millisecond after its
    // start, at 0.101.
    QTest::newRow("end before start: at least a millisecond")
        << true << QList<RunStepItem> { timelineStep(0, 0.1, 0.05) } << QList<double> { 0.1 }
        << QList<double> { 0.101 };
    // The end comes from the duration: 1 + 2500 / 1000 = 3.5.
    QTest::newRow("duration without end")
        << true << QList<RunStepItem> { timelineStep(0, 1, std::nullopt, 2500) } << QList<double> { 1 }
        << QList<double> { 3.5 };
    // Neither end nor duration: the bar reaches to the moment passed as now, 100 seconds after the
    // zero point.
    QTest::newRow("running: to now") << true << QList<RunStepItem> { timelineStep(0, 90, std::nullopt) }
                                     << QList<double> { 90 } << QList<double> { 100 };
    // Neither the run nor any step has a start, so there is no origin and the result is empty.
    QTest::newRow("nothing to measure from")
        << false << QList<RunStepItem> { timelineStep(0, std::nullopt, 2) } << QList<double> {}
        << QList<double> {};
}

void tst_RunTimeline::bars()
{
    QFETCH(bool, runStart);
    QFETCH(QList<RunStepItem>, steps);
    QFETCH(QList<double>, starts);
    QFETCH(QList<double>, ends);
    WorkflowRun run;
    if (runStart)
        run.startedAt = timelineT0;
    // The current time is an argument, so a running step's bar has a fixed end here.
    const QList<Bar> bars = RunTimeline::bars(run, steps, timelineT0.addSecs(100));
    // Must come before the loop, which indexes `starts` and `ends` by the number of bars.
    QCOMPARE(bars.size(), starts.size());
    for (qsizetype i = 0; i < bars.size(); ++i) {
        // Compared with a tolerance, as values such as 0.101 have no exact binary form.
        QVERIFY2(qAbs(bars.at(i).start - starts.at(i)) < 1e-6, qPrintable(QString::number(bars.at(i).start)));
        QVERIFY2(qAbs(bars.at(i).end - ends.at(i)) < 1e-6, qPrintable(QString::number(bars.at(i).end)));
    }
}

void tst_RunTimeline::chartHeightAndTexts()
{
    // No bars and one bar share the least height, 66. A second bar adds 26; at that rate 15 bars
    // would take 66 + 14 × 26 = 430, which is over the cap of 420.
    QCOMPARE(RunTimeline::chartHeight(0), 66);
    QCOMPARE(RunTimeline::chartHeight(1), 66);
    QCOMPARE(RunTimeline::chartHeight(2), 92);
    QCOMPARE(RunTimeline::chartHeight(15), 420);
    QCOMPARE(RunTimeline::chartHeight(5000), 420);
    WorkflowRun run;
    run.startedAt = timelineT0;
    // The first step has both an end and a duration that disagree, 4 seconds against 1500 ms. The
    // second is still running at 10 seconds and has a kind that isn't known.
    const QList<Bar> bars = RunTimeline::bars(run,
        { timelineStep(0, 0, 4, 1500),
            timelineStep(1, 0, std::nullopt, std::nullopt, QStringLiteral("frobnicate")) },
        timelineT0.addSecs(10));
    QCOMPARE(bars.at(0).label, QStringLiteral("1 · Click"));
    QCOMPARE(bars.at(0).ms, 1500.0); // the recorded duration, though the bar ends at the end time
    QCOMPARE(bars.at(0).end, 4.0);
    // An unknown kind is shown in the runner's own spelling, where `click` became `Click`.
    QCOMPARE(bars.at(1).label, QStringLiteral("2 · frobnicate"));
    // With no recorded duration the time is measured: from 0 to now is 10 seconds, or 10000 ms.
    QCOMPARE(bars.at(1).ms, 10000.0);
    // Bars made again lend their labels only where step and kind still match: an inserted step, a
    // kind that changed (to one whose label ends the same) and negative numbers read as made anew.
    const QList<RunStepItem> later { timelineStep(-12, 0, 1), timelineStep(0, 0, 4, 1500),
        timelineStep(1, 0, 2, std::nullopt, QStringLiteral("Xfrobnicate")), timelineStep(7, 0, 1) };
    // The old bars are passed in as a source of labels. The inserted step moves the others by one
    // place, so taking labels by position alone would give step -12 the label of step 0.
    const QList<Bar> again = RunTimeline::bars(run, later, timelineT0.addSecs(10), bars);
    QCOMPARE(again, RunTimeline::bars(run, later, timelineT0.addSecs(10)));
    // The shown number is the index plus one also below zero: -12 + 1 = -11.
    QCOMPARE(again.at(0).label, QStringLiteral("-11 · Click"));
    QList<Bar> refilled = bars; // a list that held other bars is filled anew
    // The target starts with two bars and must end with four, with nothing of its former content
    // left.
    RunTimeline::fillBars(refilled, run, later, timelineT0.addSecs(10), again);
    QCOMPARE(refilled, again);
    QCOMPARE(again.at(2).label, QStringLiteral("2 · Xfrobnicate"));
    // A kind without a symbol of its own falls back to the square.
    QCOMPARE(RunTimeline::kindSymbol(Outside(QStringLiteral("frobnicate"))), QStringLiteral("square"));
    // The title depends on the run's status: a waiting run can still get steps, a timed-out one is
    // over.
    run.status = Outside(QStringLiteral("waiting"));
    QCOMPARE(RunTimeline::emptyTitle(run), QStringLiteral("Waiting for the First Step"));
    run.status = Outside(QStringLiteral("timed_out"));
    QCOMPARE(RunTimeline::emptyTitle(run), QStringLiteral("No Step Data"));
}

void tst_RunTimeline::chartPaintsEachStatusInItsColour()
{
    // A few bars with rounded corners, then thousands in one pass per colour, painted twice each:
    // every status keeps its colour however many colours came before it.
    const QStringList statuses { "completed", "failed", "running", "pending" };
    // Both ways of painting are covered, few bars and many. The height is capped at 420, so 4000
    // bars lie closer than one per pixel row.
    for (const int count : { 8, 4000 }) {
        QList<Bar> bars;
        // The statuses come in four equal blocks. With 8 bars, i = 5 gives 5 × 4 / 8 = 2, which is
        // `running`; the highest i gives 3, so the index stays in range.
        for (int i = 0; i < count; ++i)
            bars.append({ .id = i,
                .label = QString::number(i),
                .start = 0,
                .end = 10,
                .status = statuses.at(i * statuses.size() / count) });
        RunTimelineChart chart;
        chart.resize(600, RunTimeline::chartHeight(count));
        chart.setBars(bars);
        // The second grab has no new bars set before it, so it shows whether a repaint gives the
        // same colours as the first.
        for (int paint = 0; paint < 2; ++paint) {
            const QImage image = chart.grab().toImage();
            // Gathers the exact pixel values. A status passes when at least one pixel has its pure
            // colour, so blended edges don't matter.
            QSet<QRgb> colours;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    colours.insert(image.pixel(x, y));
            for (const QString &status : statuses)
                QVERIFY2(colours.contains(Theme::color(RunStatus::color(status)).rgb()), qPrintable(status));
        }
    }
}

// The run is completed and its timeline empty, which calls for the title `No Step Data` and not
// the one about waiting for a first step.
void tst_RunTimeline::paneEmptyStates()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start(QStringLiteral("completed")));
    f.runner.server.route("GET", "/api/runs/r1/timeline", Test::FakeResponse::json(R"({"timeline":[]})"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunTimelinePane pane(model, *f.runner.supervisor);
    pane.resize(900, 700);
    pane.show();
    QVERIFY(pane.emptyView()->isVisible());
    QCOMPARE(pane.emptyView()->findChild<QLabel *>(QStringLiteral("unavailableTitle"))->text(),
        QStringLiteral("No Step Data"));
    // A step that arrives after loading must replace the empty view with both the chart and the
    // list.
    model.upsertStep(0, QStringLiteral("running"), QStringLiteral("click"), std::nullopt, std::nullopt);
    QTRY_VERIFY(!pane.emptyView()->isVisible());
    QCOMPARE(pane.chart()->bars().size(), 1);
    // The list is awaited on its own, as its rows may arrive later than the chart's bars.
    QTRY_COMPARE(pane.stepList()->model()->rowCount(), 1);
}

// In a short pane (the split view's) the chart scrolls within its card: every bar can be brought
// into sight, and the card itself is not cut by the pane.
void tst_RunTimeline::aShortPaneScrollsTheChart()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start(QStringLiteral("completed")));
    QByteArray steps;
    // Builds ten steps three seconds apart. The seconds are padded to two digits to keep the
    // timestamps valid: index 1 gives 03 and index 9 gives 27. A comma goes before every step
    // except the first.
    for (int index = 0; index < 10; ++index) {
        steps += (index ? "," : "")
            + QStringLiteral("{\"stepIndex\":%1,\"stepType\":\"click\",\"status\":\"completed\","
                             "\"startedAt\":\"2026-01-01T11:59:%2Z\",\"durationMs\":1500}")
                  .arg(index)
                  .arg(index * 3, 2, 10, QLatin1Char('0'))
                  .toUtf8();
    }
    f.runner.server.route(
        "GET", "/api/runs/r1/timeline", Test::FakeResponse::json("{\"timeline\":[" + steps + "]}"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunTimelinePane pane(model, *f.runner.supervisor);
    // Made too low on purpose, so that the chart needs more height than its viewport gets.
    pane.resize(420, 460);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QTRY_COMPARE(pane.chart()->bars().size(), 10);
    // The chart keeps its full height and is not squeezed into the pane; the scroll area shows a
    // part of it.
    QTRY_COMPARE(pane.chart()->height(), RunTimeline::chartHeight(10));
    QScrollArea *scroll = pane.chartScroll();
    QVERIFY(scroll->viewport()->height() < pane.chart()->height()); // the pane is short
    // The scroll area's rectangle is mapped to the pane's coordinates before the check, since its
    // own position is relative to its parent.
    QVERIFY(
        QRect(QPoint(0, 0), pane.size()).contains(QRect(scroll->mapTo(&pane, QPoint(0, 0)), scroll->size())));
    // Scrolled to its end, the chart's last row is in the viewport.
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // Maps the chart's bottom pixel row into the viewport. For a chart of height H in a viewport
    // of height V, scrolled by H − V, it lands at (H − 1) − (H − V) = V − 1, just inside.
    const int lastRow = pane.chart()->mapTo(scroll->viewport(), QPoint(0, pane.chart()->height() - 1)).y();
    QVERIFY(lastRow < scroll->viewport()->height());
}

void tst_RunTimeline::rowsExpandToTheirDetails()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    f.runner.server.route("GET", "/api/runs/r1/timeline",
        Test::FakeResponse::json(R"({"timeline":[{"stepIndex":0,"stepType":"click","status":"completed",)"
                                 R"("stepConfig":{"type":"click","x":1},"result":{"ok":true}},)"
                                 R"({"stepIndex":1,"stepType":"wait","status":"running"}]})"));
    // The event belongs to step 0, so it must turn up in that step's detail.
    f.runner.server.route("GET", "/api/runs/r1/events",
        Test::FakeResponse::json(
            R"({"events":[{"type":"step_completed","stepIndex":0,"payload":{"message":"done"}}]})"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunTimelinePane pane(model, *f.runner.supervisor);
    // Watches the model for the whole test and fails it when a signal or index breaks the rules of
    // Qt's item models.
    QAbstractItemModelTester tester(&pane.steps());
    pane.resize(900, 700);
    pane.show();
    QVERIFY(!pane.detailOf(0));
    // The click goes to the viewport, because that is the widget which receives an item view's
    // mouse events and whose coordinates `visualRect` uses.
    QTest::mouseClick(pane.stepList()->viewport(), Qt::LeftButton, {},
        pane.stepList()->visualRect(pane.steps().index(0)).center());
    QVERIFY(pane.detailOf(0));
    QCOMPARE(pane.detailOf(0)->findChildren<QLabel *>().first()->text(), QStringLiteral("Configuration"));
    bool sawEvent = false;
    // The event type `step_completed` is shown with a space in place of the underscore.
    for (QLabel *label : pane.detailOf(0)->findChildren<QLabel *>())
        sawEvent = sawEvent || label->text() == u"step completed";
    QVERIFY(sawEvent);
    // Opening one row must leave the other closed.
    QVERIFY(!pane.detailOf(1));
    // A live insert keeps the expanded step expanded.
    model.upsertStep(5, QStringLiteral("running"), std::nullopt, std::nullopt, std::nullopt);
    QTRY_COMPARE(pane.steps().rowCount(), 3);
    // Inserts reach the views as a model reset, and a view forgets its own per-index state then.
    // The step therefore has to be remembered as expanded by the list model.
    QVERIFY(pane.steps().isExpanded(0));
    QVERIFY(pane.detailOf(0));
    pane.steps().toggle(0);
    QVERIFY(!pane.detailOf(0));
}

// Covers how the list model turns many changes into few signals: ranges for changed rows, a single
// reset once rows are inserted. The signal counts add up over the whole test.
void tst_RunTimeline::burstsReachTheRowsOnceWithEachStepsLastState()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    f.runner.server.route("GET", "/api/runs/r1/timeline",
        Test::FakeResponse::json(
            R"({"timeline":[{"stepIndex":0,"status":"completed"},)"
            R"({"stepIndex":1,"status":"pending"},{"stepIndex":2,"status":"pending"}]})"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunStepsListModel rows(model);
    QAbstractItemModelTester tester(&rows);
    // The spies are attached after the model has its first rows, so the initial fill isn't
    // counted.
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);

    // Changes only: one range per run of adjacent rows touched, each showing its last state.
    model.upsertStep(1, QStringLiteral("running"), std::nullopt, std::nullopt, std::nullopt);
    model.upsertStep(2, QStringLiteral("running"), std::nullopt, std::nullopt, std::nullopt);
    model.upsertStep(1, QStringLiteral("completed"), std::nullopt, 10.0, std::nullopt);
    // Rows 1 and 2 have now changed twice each, in mixed order, all before the event loop runs.
    model.upsertStep(
        2, QStringLiteral("failed"), std::nullopt, std::nullopt, Outside(QStringLiteral("boom")));
    // Nothing is sent while the changes are being made; the one signal comes with a later turn of
    // the event loop.
    QCOMPARE(changed.size(), 0);
    QTRY_COMPARE(changed.size(), 1);
    // The signal's first two arguments are the first and last index of the range, here rows 1 to
    // 2.
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>().row(), 2);
    QCOMPARE(rows.step(1)->status, QStringLiteral("completed"));
    QCOMPARE(rows.step(1)->durationMs, 10.0);
    QCOMPARE(rows.step(2)->status, QStringLiteral("failed"));
    QCOMPARE(rows.step(2)->error, std::optional(Outside(QStringLiteral("boom"))));
    // Rows apart make ranges apart, so a view repaints neither the rows between nor those on screen.
    model.upsertStep(2, QStringLiteral("failed"), std::nullopt, std::nullopt, std::nullopt);
    model.upsertStep(0, QStringLiteral("failed"), std::nullopt, std::nullopt, std::nullopt);
    // Two more signals on top of the first. Row 1 is untouched and splits the range.
    QTRY_COMPARE(changed.size(), 3);
    // The ranges come in row order, 0 and then 2, though step 2 was changed first.
    QCOMPARE(changed.at(1).at(0).value<QModelIndex>().row(), 0);
    QCOMPARE(changed.at(1).at(1).value<QModelIndex>().row(), 0);
    QCOMPARE(changed.at(2).at(0).value<QModelIndex>().row(), 2);
    QCOMPARE(changed.at(2).at(1).value<QModelIndex>().row(), 2);

    // Inserts among changes: one reset to the page's rows; no change names a row the view lacks.
    model.upsertStep(9, QStringLiteral("running"), QStringLiteral("wait"), std::nullopt, std::nullopt);
    model.upsertStep(9, QStringLiteral("completed"), std::nullopt, std::nullopt, std::nullopt);
    model.upsertStep(5, QStringLiteral("running"), std::nullopt, std::nullopt, std::nullopt);
    // Steps 9 and 5 are both new, and step 9 also changes before delivery, yet one reset carries
    // it all.
    QTRY_COMPARE(reset.size(), 1);
    // Still the three from before: the change to step 9 is contained in the reset.
    QCOMPARE(changed.size(), 3);
    QCOMPARE(rows.rowCount(), 5);
    // Rows are ordered by step index and not by arrival: step 5 came after step 9 but takes row 3,
    // with step 9 in row 4.
    QCOMPARE(rows.step(3)->stepIndex, 5);
    QCOMPARE(rows.step(4)->status, QStringLiteral("completed"));
    // The second call for step 9 passed no type, which leaves the earlier `wait` in place.
    QCOMPARE(rows.step(4)->stepType, QStringLiteral("wait"));
    QVERIFY(model.isConsistent());
}

// Covers three rules: asks made together share one run, paced runs keep a minimum distance, and an
// urgent ask needn't wait for it.
void tst_RunTimeline::pacerSpacesItsRuns()
{
    QObject owner;
    QElapsedTimer clock;
    clock.start();
    QList<qint64> runs;
    // Each run records its time. The callback refers to `clock` and `runs`, so both are declared
    // before the pacer and outlive it.
    RunRefreshPacer pacer(&owner, [&] { runs.append(clock.nsecsElapsed()); });
    pacer.request();
    pacer.request();
    // The two asks were made before the event loop turned, so they give one run.
    QTRY_COMPARE(runs.size(), 1);
    // Asked again at once: not before the spacing is up, and once for many asks.
    pacer.request();
    pacer.request();
    QVERIFY(pacer.isPending());
    QTRY_COMPARE(runs.size(), 2);
    // The bound is in nanoseconds, as the clock readings are: 95 ms between the two runs.
    QVERIFY(runs.at(1) - runs.at(0) >= 95'000'000);
    QVERIFY(!pacer.isPending());
    // An ask the user made runs at the next turn, a pending paced run with it.
    pacer.request();
    pacer.requestSoon();
    QTRY_COMPARE(runs.size(), 3);
    // Nothing is left pending, so the urgent run has also answered the paced ask made just before
    // it.
    QVERIFY(!pacer.isPending());
}

// The rows' summaries and errors are made when the steps are set, bounded, and handed out as made:
// a delegate that described the step and cut a megabyte's error at each paint held the list.
void tst_RunTimeline::rowTextsAreMadeOnceWhenTheStepsAreSet()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    const QString huge(1 << 20, u'x');
    // Serializing adds the quotes and any escapes, so the text goes into the template below as a
    // complete JSON value. `arg` replaces both places marked `%1`, the error and the description.
    const QString hugeJson = QString::fromUtf8(*JSONValue(huge).serialize());
    f.runner.server.route("GET", "/api/runs/r1/timeline",
        Test::FakeResponse::json(QStringLiteral(R"({"timeline":[)"
                                                R"({"stepIndex":0,"status":"failed","error":%1,)"
                                                R"("stepConfig":{"type":"aiClick","description":%1}},)"
                                                R"({"stepIndex":1,"status":"completed",)"
                                                R"("stepConfig":{"type":"aiClick","description":"Buy"}}]})")
                                     .arg(hugeJson)
                                     .toUtf8()));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunStepsListModel rows(model);
    QAbstractItemModelTester tester(&rows);
    QCOMPARE(rows.rowCount(), 2);
    const auto text = [&](int row, int role) { return rows.data(rows.index(row), role).toString(); };
    // The long text sits in the description and in the error, so both roles must be cut.
    for (const int role : { int(RunStepsListModel::SummaryRole), int(RunStepsListModel::ErrorRole) }) {
        const QString first = text(0, role);
        QVERIFY2(first.startsWith(u"xxxx"), qPrintable(first.left(40)));
        QVERIFY2(first.size() <= OutsideText::rowLimit + 2, qPrintable(QString::number(first.size())));
        // Strings share their buffer when copied, so equal addresses mean the stored text was
        // handed out. `first` is still alive and holds its buffer, so a new string couldn't have
        // got the same address by chance.
        QCOMPARE(text(0, role).constData(), first.constData()); // the same text, not made anew
    }
    // For this kind of step the summary is the configured description, and a short one comes
    // through whole.
    QCOMPARE(text(1, RunStepsListModel::SummaryRole), QStringLiteral("Buy"));
    QCOMPARE(text(1, RunStepsListModel::ErrorRole), QString());

    // A live error reaches its row, and a step inserted live gets its own.
    model.upsertStep(
        1, QStringLiteral("failed"), std::nullopt, std::nullopt, Outside(QStringLiteral("boom")));
    // Step 7 is inserted and fails before the event loop runs, so its row has to be made with the
    // error already in it.
    model.upsertStep(7, QStringLiteral("running"), QStringLiteral("wait"), std::nullopt, std::nullopt);
    model.upsertStep(
        7, QStringLiteral("failed"), std::nullopt, std::nullopt, Outside(QStringLiteral("gone")));
    QTRY_COMPARE(rows.rowCount(), 3);
    // Row 1 was there before and was changed, so its stored error has to be made again. Row 2 is
    // step 7, the new one.
    QCOMPARE(text(1, RunStepsListModel::ErrorRole), QStringLiteral("boom"));
    QCOMPARE(text(2, RunStepsListModel::ErrorRole), QStringLiteral("gone"));
    // Step 7 has no configuration to describe, so its summary is empty.
    QCOMPARE(text(2, RunStepsListModel::SummaryRole), QString());
    model.upsertStep(
        7, QStringLiteral("failed"), std::nullopt, std::nullopt, Outside(QStringLiteral("again")));
    // Changing the error of a row that already has one must replace the stored text.
    QTRY_COMPARE(text(2, RunStepsListModel::ErrorRole), QStringLiteral("again"));
}

// A step kind and an event type of the runner's own show as their bounded start in the step's row
// and its open detail, where a megabyte one went whole to the row at each paint and to a caption.
void tst_RunTimeline::aKindOfTheRunnersOwnShowsItsStart()
{
    // The same megabyte word serves as the step's type and as the type of its event, so the closed
    // row and the open detail are both tested.
    const QByteArray word(1 << 20, 'q');
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    f.runner.server.route("GET", "/api/runs/r1/timeline",
        Test::FakeResponse::json(
            "{\"timeline\":[{\"stepIndex\":0,\"stepType\":\"" + word + "\",\"status\":\"completed\"}]}"));
    f.runner.server.route("GET", "/api/runs/r1/events",
        Test::FakeResponse::json("{\"events\":[{\"type\":\"" + word + "\",\"stepIndex\":0}]}"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunTimelinePane pane(model, *f.runner.supervisor);
    pane.resize(900, 700);
    pane.show();
    QCOMPARE(pane.steps().rowCount(), 1);
    // Called without a role, `data` returns the display text, which is what the row shows.
    const QString row = pane.steps().index(0).data().toString();
    QVERIFY2(row.size() <= OutsideText::rowLimit + 1, qPrintable(QString::number(row.size())));
    QVERIFY(row.startsWith(u"qqq"_s));
    // Opens the detail through the model; no mouse click is needed.
    pane.steps().toggle(0);
    QVERIFY(pane.detailOf(0));
    bool sawType = false;
    for (QLabel *label : pane.detailOf(0)->findChildren<QLabel *>()) {
        // The detail has its own limit, `shownLimit`, apart from the row's. The check covers all
        // labels of the detail, and a failure prints no more than 20 characters of the text.
        QVERIFY2(label->text().size() <= OutsideText::shownLimit + 1, qPrintable(label->text().left(20)));
        sawType = sawType || label->text().startsWith(u"qqq"_s);
    }
    // The length check would also pass if the word were missing from the detail; this makes sure
    // that its start is there.
    QVERIFY(sawType);
}

// As the test class is declared in this source file, its moc output has to be included after it.
PELORIN_TEST(tst_RunTimeline)
#include "tst_RunTimeline.moc"
