/*
 * Puts the run detail page, its header, result pane, dry-run preview and notes editor through
 * canned JSON and checks what each shows. A page test queues replies on the fixture, calls
 * makeReady, builds the page and then waits with the QTRY macros, because loads and rebuilds
 * finish on later turns of the event loop. A request with no queued reply fails as not found,
 * which some tests use as their failure. Tests of a single header, result or preview build that
 * widget directly from decoded data. Many cases feed in overlong or right-to-left runner text and
 * check that it stays bounded, isolated and within the page's width.
 */
#include "AppModel/AppModel.h"
#include "AppModel/DeepLinks.h"
#include "AppTesting/AppTestReportView.h"
#include "AppTesting/AppTestRunDetailModel.h"
#include "AppTesting/AppTestRunDetailView.h"
#include "AppTesting/AppTestRunParts.h"
#include "AppTesting/AppTestRunTables.h"
#include "AppTesting/AppTestRunsView.h"
#include "AppTesting/AppTestingView.h"
#include "AppTestingFixture.h"
#include "JsonFixture.h"
#include "PageWidths.h"
#include "Shared/OutsideText.h"
#include "ShownTitle.h"
#include "TestRegistry.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/NavStack.h"
#include "Widgets/PageFrame.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::json;

namespace {

// The fixture finds a reply by method and path in one string and counts requests by the same
// string, so these keys serve both f.reply and f.count.
const QString pageRunKey = u"GET /api/app-testing/runs/r1"_s;
const QString pageResultsKey = u"GET /api/app-testing/runs/r1/results"_s;

// Holds a shown page together with what it writes to: the navigation path its buttons push onto
// and the texts it copies. The destructor's body deletes the view before the members go, so path
// and copied outlive it. The copy callback captures this, so an instance has to stay where it was
// built.
struct RunPage
{
    NavPath path;
    QStringList copied;
    AppTestRunDetailView *view;

    // Without a title the page has to find its own, from the run's project or a general one; with
    // a title it shows that.
    explicit RunPage(Test::AppTestingFixture &f, std::optional<Outside> title = {})
    {
        AppTestFiles files;
        files.copyText = [this](const QString &text) { copied.append(text); };
        view = new AppTestRunDetailView(
            new AppTestRunDetailModel(*f.model, path, u"r1"_s, title, std::nullopt, files));
        // A fixed size keeps the width checks from depending on the platform's default window
        // size.
        view->resize(1100, 760);
        view->show();
    }
    ~RunPage() { delete view; }
    // Lets a test write page-> for the view, while page. reaches the path, the copied texts and
    // the raw view pointer.
    AppTestRunDetailView *operator->() const { return view; }
};

// Wraps the given JSON in the envelopes of the run and results replies, so run has to be a whole
// object and results a whole array. It also names project p1 "Shop", which becomes the page title
// of a run with that projectId. It may be called again later to replace the replies, as after a
// failed load.
void answer(Test::AppTestingFixture &f, const QByteArray &run, const QByteArray &results = "[]")
{
    f.reply(pageRunKey, "{\"run\":" + run + "}");
    f.reply(pageResultsKey, "{\"results\":" + results + "}");
    f.reply(u"GET /api/app-testing/projects"_s, R"({"projects":[{"id":"p1","name":"Shop"}]})");
}

// Collects the texts of the labels that would show if root did. isVisibleTo asks only whether
// something between the label and root is hidden, so this also works on a widget that was never
// shown. Callers' contains() then compares whole label texts, not parts of them.
QStringList labels(QWidget *root)
{
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

} // namespace

class tst_AppTestRunDetailView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aFailedFirstLoadOffersTryAgain()
    {
        Test::AppTestingFixture f;
        f.makeReady();
        // No reply is queued yet, so the first load fails and the page has no earlier run to fall
        // back on.
        RunPage page(f);
        QTRY_COMPARE(page->stage(), AppTestRunDetailView::Stage::Failure);
        QCOMPARE(page->failureView()->title(), u"Couldn't load run"_s);
        QCOMPARE(page->failureView()->message(), u"Not Found"_s);
        // With neither a route title nor a loaded project, the frame shows the general title.
        QCOMPARE(page->frame()->titleLabel()->text(), u"App Test Run"_s);
        answer(f, R"({"scenarioName":"S","id":"r1","projectId":"p1","status":"completed"})");
        page->failureView()->actionButton()->click();
        QTRY_COMPARE(page->stage(), AppTestRunDetailView::Stage::Run);
        // The name comes from the projects reply, not the run's, so the title is waited for
        // separately from the stage.
        QTRY_COMPARE(page->frame()->titleLabel()->text(), u"Shop"_s);
        // The run's JSON gives neither part of the subtitle, so each is a dash. The first stands
        // in an isolate (U+2068 to U+2069), the second does not.
        QCOMPARE(page->frame()->subtitleLabel()->text(), u"\u2068\u2014\u2069 \u00B7 \u2014"_s);
        // A failed reload keeps the run on screen and ends the busy refresh.
        f.reply(pageRunKey, R"({"error":"Down"})", 500);
        page->refreshButton()->click();
        // Only the run's reply was replaced by an error; the results still load. The message
        // therefore names the run alone, followed by the server's own error text.
        QTRY_COMPARE(page->model().loadState(),
            LoadState::failed(OutsideText::lines(
                { ShownText::ours(u"Couldn't load: the run."_s), Outside(u"Down"_s).shown() })));
        QCOMPARE(page->stage(), AppTestRunDetailView::Stage::Run);
        QVERIFY(!page->refreshButton()->isLoading());
    }

    // Each row gives a run, its results and the expected state of three buttons. Stop belongs to
    // an active run, the report to a finished one, and rerun to a finished one that has failures.
    void theToolbarFollowsTheRunsStage_data()
    {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QByteArray>("results");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("rerun");
        QTest::addColumn<bool>("report");
        // Two failures are already counted, yet rerun stays hidden because the run is still going.
        QTest::newRow("running") << QByteArray(
            R"({"scenarioName":"S","id":"r1","status":"running","scenariosFailed":2})")
                                 << QByteArray("[]") << true << false << false;
        QTest::newRow("all passed") << QByteArray(R"({"scenarioName":"S","id":"r1","status":"completed"})")
                                    << QByteArray(R"([{"scenarioName":"S","id":"a","status":"passed"}])")
                                    << false << false << true;
        // The run itself carries no failure count here: the single result with status "error" is
        // enough to offer a rerun.
        QTest::newRow("one errored")
            << QByteArray(R"({"scenarioName":"S","id":"r1","status":"completed"})")
            << QByteArray(
                   R"([{"scenarioName":"S","id":"a","status":"passed"},{"scenarioName":"S","id":"b","status":"error"}])")
            << false << true << true;
        QTest::newRow("cancelled with failures")
            << QByteArray(R"({"scenarioName":"S","id":"r1","status":"cancelled","scenariosFailed":1})")
            << QByteArray(R"([{"scenarioName":"S","id":"a","status":"failed"}])") << false << true << true;
        // A timed-out run with no results has nothing failed to rerun, but its report is still
        // available.
        QTest::newRow("timed out") << QByteArray(R"({"scenarioName":"S","id":"r1","status":"timed_out"})")
                                   << QByteArray("[]") << false << false << true;
    }
    void theToolbarFollowsTheRunsStage()
    {
        QFETCH(QByteArray, run);
        QFETCH(QByteArray, results);
        QFETCH(bool, stop);
        QFETCH(bool, rerun);
        QFETCH(bool, report);
        Test::AppTestingFixture f;
        answer(f, run, results);
        f.makeReady();
        RunPage page(f, Outside(u"Nightly"_s));
        QTRY_COMPARE(page->stage(), AppTestRunDetailView::Stage::Run);
        // Stop and rerun are hidden when they don't apply, while the report button is checked for
        // being disabled.
        QCOMPARE(page->stopButton()->isVisibleTo(page.view), stop);
        QCOMPARE(page->rerunButton()->isVisibleTo(page.view), rerun);
        QCOMPARE(page->reportButton()->isEnabled(), report);
        QCOMPARE(page->frame()->titleLabel()->text(), u"Nightly"_s);
        if (report) {
            page->reportButton()->click();
            // The click pushes the route at once, so no wait is needed. The route carries the
            // run's id and the title the page was opened with.
            QCOMPARE(AppTestRoute::fromVariant(page.path.top()),
                AppTestRoute::report(u"r1"_s, Outside(u"Nightly"_s)));
        }
    }

    // A phase and a result status of the runner's own, a megabyte long: the status cell shows its
    // bounded start, and the header's phase line its start without widening the page.
    void unknownWordsShowTheirStart()
    {
        Test::AppTestingFixture f;
        // 1 << 20 is 1,048,576 characters, so a single copy of the whole word into a cell or label
        // would be caught by the size checks.
        const QString word(1 << 20, u'p');
        answer(f, QStringLiteral(R"({"id":"r1","status":"running","phase":"%1"})").arg(word).toUtf8(),
            QStringLiteral(R"([{"id":"a","scenarioName":"Checkout","status":"%1"}])").arg(word).toUtf8());
        f.makeReady();
        RunPage page(f);
        QTRY_COMPARE(page->rows()->rowCount(), 1);
        const QString status
            = page->rows()->index(0, AppTestResultsTableModel::StatusColumn).data().toString();
        // The start alone would also match the uncut word, so the length is checked with it.
        QVERIFY2(status.startsWith(u"ppp") && status.size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(status.size())));
        // Looks the label up afresh on each call and returns null while there is none, so that
        // QTRY_VERIFY can poll it without holding a pointer across a rebuild of the header.
        const auto phaseLine = [&page]() -> QLabel * {
            for (QLabel *label : page.view->findChildren<QLabel *>())
                if (label->text().startsWith(u"ppp"))
                    return label;
            return nullptr;
        };
        QTRY_VERIFY(phaseLine());
        // The helper returns a description of what is too wide, or an empty string when all fits,
        // so its result doubles as the failure message.
        const QString wide = Test::tooWide(page.view, page.view->width());
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // Walks the pane through a failed result, a passed one and the repository analysis. The hint,
    // which needs a run with neither, is checked in aRunWithoutSelectionOrAnalysisAsksToSelect.
    void theDetailPaneShowsTheSelectionTheAnalysisOrAHint()
    {
        Test::AppTestingFixture f;
        answer(f, R"({"id":"r1","status":"completed","repoAnalysis":"Routes live under app/.",
            "videoPaths":{"Checkout":"runs/r1/checkout-scenario-recording-with-a-long-file-name.webm"}})",
            R"([{"id":"a","scenarioName":"Checkout","status":"failed","flakyCount":2,"retryCount":1,
                 "errorMessage":"Button not found","screenshotPath":"runs/r1/a.png",
                 "steps":[{"action":"click button[data-test=checkout-submit-primary-button-for-guests]",
                           "description":"Submit","status":"failed","screenshotPath":"runs/r1/a.png"}],
                 "performanceMetrics":{"ttfb":120,"fcp":300,"lcp":900,"domContentLoaded":1200},
                 "aiConfidence":87,"aiExplanation":"It moved."},
                {"id":"b","scenarioName":"Login","status":"passed","viewport":"mobile"}])");
        f.makeReady();
        RunPage page(f);
        QTRY_COMPARE(page->rows()->rowCount(), 2);
        AppTestResultDetail *detail = nullptr;
        // The test has selected nothing, yet the pane opens on result "a". The assignment sits
        // inside the polled expression so that each try reads the current pane.
        QTRY_VERIFY((detail = qobject_cast<AppTestResultDetail *>(page->detailPane())));
        // The video is found in the run's videoPaths under the scenario's name, "Checkout". The
        // result and its step name the same screenshot file, which counts once, hence "Screenshots
        // (1)".
        QCOMPARE(detail->cardTitles(),
            (QStringList { "AI analysis", "Steps", "Performance", "Video", "Screenshots (1)" }));
        QVERIFY(detail->issueButton());
        QCOMPARE(detail->explainButton()->text(), u"Explain Again"_s);
        // aiConfidence is already a percentage: 87 shows as 87%, with no scaling.
        QVERIFY(labels(detail).contains(u"Confidence 87%"_s));
        QVERIFY(labels(detail).contains(u"1 retries"_s));
        // Beside the list in the smallest window: the header wraps, and neither a long step, the
        // metrics nor a long video name makes the pane scroll sideways.
        page->resize(730, 570);
        // Waits for the pane to become narrow first. Otherwise the scroll bar's maximum of 0 could
        // be read from the old, wide layout and prove nothing.
        QTRY_VERIFY(detail->viewport()->width() < 400);
        QTRY_COMPARE(detail->horizontalScrollBar()->maximum(), 0);
        page->resize(1100, 760);
        // flakyCount 2 reaches the user through the tooltip of the status cell.
        QCOMPARE(
            page->rows()->index(0, AppTestResultsTableModel::StatusColumn).data(Qt::ToolTipRole).toString(),
            u"Flaky: 2 flips"_s);
        // A passed result without an explanation: no AI card, no issue button.
        page->table()->selectRow(1);
        QCOMPARE(page->model().selection(), u"b"_s);
        // The previous result's pane may still be there for a moment and is of the same type, so
        // type and cards are tested together in one poll. "Login" has no entry in videoPaths and
        // no metrics, which leaves the steps card alone.
        QTRY_VERIFY((detail = qobject_cast<AppTestResultDetail *>(page->detailPane()))
            && detail->cardTitles() == QStringList { "Steps" });
        QVERIFY(!detail->issueButton());
        QVERIFY(!detail->explainButton());
        // A selection no longer listed shows the repository analysis.
        page->model().setSelection(u"gone"_s);
        // No result has this id. The pane has to exist and be something other than a result, since
        // a null pane would also fail the cast.
        QTRY_VERIFY(page->detailPane() && !qobject_cast<AppTestResultDetail *>(page->detailPane()));
        QVERIFY(labels(page->detailPane()).contains(u"Routes live under app/."_s));
        // The filter's counts are over all results.
        QCOMPARE(page->filter()->options(), (QStringList { "All (2)", "Failing (1)", "Passed" }));
        // Explaining and opening an issue are offered for the failed result only; the export and
        // the copied name are there for both.
        QCOMPARE(page->rowMenuTitles(u"b"_s),
            (QStringList { "Export Playwright Script\u2026", "", "Copy Scenario Name" }));
        QCOMPARE(page->rowMenuTitles(u"a"_s),
            (QStringList { "Explain Failure with AI", "Create GitHub Issue", "Export Playwright Script\u2026",
                "", "Copy Scenario Name" }));
    }

    // The run's and its results' texts are the runner's: with a 300-character word planted in each
    // that a run detail shows, the page and its selected result fit the window at both sizes.
    void longRunnerTextsFitTheWindow()
    {
        const QByteArray word(300, 'w');
        QByteArray run
            = R"({"id":"r1","status":"failed","environment":"W","environmentUrl":"https:\/\/W.test\/W",
            "branch":"W","prNumber":4,"prTitle":"W","viewports":[{"name":"W"},{"name":"W"}],"phaseDetail":"W",
            "error":"W","notes":"W"})";
        QByteArray results = R"([{"id":"a","scenarioName":"W","scenarioDescription":"W","status":"failed",
            "viewport":"W","errorMessage":"W","consoleErrors":["W","W"],
            "networkErrors":[{"status":500,"method":"GET","url":"https:\/\/W.test\/W"}],
            "steps":[{"action":"W","description":"W","status":"failed","errorMessage":"W"}],
            "aiExplanation":"W","aiSuggestedFix":"W","aiConfidence":50}])";
        // Each capital W in the two templates is a placeholder for the 300-character word, so no
        // other capital W may appear in them. In the addresses it fills both the host and the
        // path.
        run.replace("W", word);
        results.replace("W", word);
        Test::AppTestingFixture f;
        answer(f, run, results);
        f.makeReady();
        RunPage page(f);
        QTRY_COMPARE(page->rows()->rowCount(), 1);
        // Selects the row explicitly so that the result's texts are on screen when the widths are
        // measured.
        page->table()->selectRow(0);
        QTRY_VERIFY(qobject_cast<AppTestResultDetail *>(page->detailPane()));
        const QString wide = Test::tooWideAtEitherSize(*page.view);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
        // The pane is fetched again after the measuring has resized the page, rather than kept
        // from before.
        auto *detail = qobject_cast<AppTestResultDetail *>(page->detailPane());
        QVERIFY(detail);
        QTRY_COMPARE(detail->horizontalScrollBar()->maximum(), 0);
    }

    // The header's live line shows the runner's phase detail while the run goes: an unbroken one
    // ends in "…" within the row, whole in its tooltip.
    void aLongPhaseDetailFitsTheWindow()
    {
        const QString word(300, u'w');
        Test::AppTestingFixture f;
        answer(f,
            R"({"id":"r1","status":"running","phase":"testing","phaseDetail":")" + word.toUtf8() + R"("})");
        f.makeReady();
        RunPage page(f);
        // The header's row is built again as the run changes, and what it adds shows on the next turn.
        const auto shownDetail = [&]() -> QLabel * {
            for (QLabel *label : page->header()->findChildren<QLabel *>())
                if (label->isVisibleTo(page.view) && label->text().startsWith(u"www"))
                    return label;
            return nullptr;
        };
        // Has to come before the measuring: without the long line on screen the width check would
        // pass with nothing to measure.
        QTRY_VERIFY(shownDetail());
        const QString wide = Test::tooWideAtEitherSize(*page.view);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
        QTRY_VERIFY(shownDetail() && shownDetail()->toolTip().contains(word));
    }

    // With no results there is nothing to select, and with no repoAnalysis nothing to show
    // instead, so the pane falls through to its last choice, the hint.
    void aRunWithoutSelectionOrAnalysisAsksToSelect()
    {
        Test::AppTestingFixture f;
        answer(f, R"({"scenarioName":"S","id":"r1","status":"running","environmentUrl":"not a url"})");
        f.makeReady();
        RunPage page(f);
        QTRY_COMPARE(page->stage(), AppTestRunDetailView::Stage::Run);
        EmptyState *empty = nullptr;
        QTRY_VERIFY((empty = qobject_cast<EmptyState *>(page->detailPane())));
        QCOMPARE(empty->title(), u"Select a scenario"_s);
        QCOMPARE(page->tableEmpty()->title(), u"Waiting for results"_s);
        // The titles are compared in full, so this also shows that an environmentUrl that is no
        // address adds no entry of its own.
        QCOMPARE(page->moreTitles(),
            (QStringList { "Copy Run ID", "", "Export Markdown Report\u2026", "Copy Share Link" }));
        QCOMPARE(page->header()->durationText(), u"\u2014"_s); // active, no start
    }

    void liveStepsShowWhileTheRunIsActive()
    {
        Test::AppTestingFixture f;
        answer(f,
            R"({"scenarioName":"S","id":"r1","status":"running","scenariosTotal":4,"scenariosPassed":1,"phaseDetail":"Scenario 2"})");
        f.makeReady();
        RunPage page(f);
        QTRY_COMPARE(page->stage(), AppTestRunDetailView::Stage::Run);
        // An active run is not enough to show the live steps; they wait for the first step event.
        QVERIFY(!page->liveSteps()->isVisibleTo(page.view));
        QVERIFY(page->header()->progress()->isVisibleTo(page.view));
        QVERIFY(page->header()->statusLine().contains(u"Scenario 2"_s));
        // The indexes in the event count from zero and the text from one: scenarioIndex 0 and
        // stepIndex 0 read "Scenario 1" and "step 1" below.
        f.pushEvent(R"({"type":"app_test_step_progress","runId":"r1","scenarioIndex":0,"stepIndex":0,
            "stepAction":"goto","errorMessage":"Slow"})");
        QTRY_VERIFY(page->liveSteps()->isVisibleTo(page.view));
        const QModelIndex first = page->liveSteps()->list()->model()->index(0, 0);
        QCOMPARE(first.data().toString(), u"goto"_s);
        // The scenario and the action each stand in an isolate of their own, so the direction of
        // one can't reorder the rest of the line.
        QCOMPARE(first.data(AppTestLiveStepsModel::DetailRole).toString(),
            u"\u2068Scenario 1\u2069 \u00B7 step 1 \u00B7 \u2068goto\u2069"_s);
        // Queued before the event, so that a reload following it finds the completed run and not
        // the running one. This reply has no phaseDetail, which is why "Scenario 2" has to leave
        // the status line.
        f.reply(
            pageRunKey, R"({"run":{"scenarioName":"S","id":"r1","status":"completed","scenariosTotal":4}})");
        f.pushEvent(R"({"type":"app_test_progress","runId":"r1","status":"completed"})");
        QTRY_VERIFY(!page->liveSteps()->isVisibleTo(page.view));
        QVERIFY(!page->header()->progress()->isVisibleTo(page.view));
        QVERIFY(!page->header()->statusLine().contains(u"Scenario 2"_s));
        // The list is hidden because the run ended, not because it was emptied: the model still
        // holds the one step.
        QCOMPARE(page->model().liveSteps().size(), 1); // kept
    }

    void theHeaderSumsUpTheRun_data()
    {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QStringList>("line");
        QTest::addColumn<QString>("duration");
        // The duration is taken from durationMs: 1500 milliseconds read "1.5s". With no title the
        // pull request shows its number alone.
        QTest::newRow("pull request") << QByteArray(
            R"({"scenarioName":"S","id":"r1","status":"completed","prNumber":42,"durationMs":1500})")
                                      << QStringList { "Completed", "PR #42" } << u"1.5s"_s;
        // No durationMs here, so the duration is the span from startedAt to completedAt: 65
        // seconds, shown as "1m 5s". The dry run mark stands between the status and the pull
        // request, and only the title is isolated, as only it is free text.
        QTest::newRow("titled pull request, dry run") << QByteArray(
            R"({"scenarioName":"S","id":"r1","status":"passed","prNumber":42,"prTitle":"Fix login","isDryRun":true,
                "startedAt":"2026-01-01T00:00:00Z","completedAt":"2026-01-01T00:01:05Z"})")
                                                      << QStringList { "Passed", "Dry run",
                                                             "PR #42 \u00B7 \u2068Fix login\u2069" }
                                                      << u"1m 5s"_s;
    }
    void theHeaderSumsUpTheRun()
    {
        QFETCH(QByteArray, run);
        QFETCH(QStringList, line);
        QFETCH(QString, duration);
        AppTestRunHeader header({});
        // The second argument is the current time. Both runs have a fixed duration, so the
        // expected texts don't depend on when the test runs.
        header.setRun(Test::decoded<AppTestRun>(json(run)), QDateTime::currentDateTimeUtc());
        QCOMPARE(header.statusLine(), line);
        QCOMPARE(header.durationText(), duration);
    }

    // Viewport names are the runner's: one starting right to left keeps the others after it in order.
    void viewportNamesStandInTheirOwnIsolates()
    {
        AppTestRunHeader header({});
        header.setRun(Test::decoded<AppTestRun>(json(R"({"id":"r1","status":"completed",
            "viewports":[{"name":"\u05E2\u05E9\u05DF"},{"name":"desktop"}]})")),
            QDateTime::currentDateTimeUtc());
        QStringList details;
        // Gathers the detail line of each tile, so the test doesn't depend on which tile holds the
        // viewports or where it stands.
        for (StatTile *tile : header.findChildren<StatTile *>())
            details.append(tile->detailLabel()->text());
        QVERIFY2(details.contains(u"\u2068\u05E2\u05E9\u05DF\u2069, \u2068desktop\u2069"_s),
            qPrintable(details.join(u" | ")));
    }

    void consoleAndNetworkErrorsAreCapped()
    {
        QByteArray console = "[";
        // Numbers the errors from 0 to 34, with a comma before each but the first, so that a text
        // tells its place in the list.
        for (int i = 0; i < 35; ++i)
            console += (i ? "," : "") + QByteArray("\"err ") + QByteArray::number(i) + "\"";
        console += "]";
        Test::AppTestingFixture f;
        const AppTestResult result = Test::decoded<AppTestResult>(json(
            "{\"status\":\"failed\",\"scenarioName\":\"S\",\"consoleErrors\":" + console
            + R"(,"networkErrors":[{"status":404,"url":"a"},{"status":502,"method":"POST","url":"b"}]})"));
        // The fourth argument says an explanation is under way: it turns the button to
        // "Explaining…", disables it and adds the line about what the AI is reading.
        AppTestResultDetail detail(f.model->supervisor(), result, std::nullopt, true, {});
        QVERIFY(detail.cardTitles().contains(u"Console & network"_s));
        const QStringList texts = labels(detail.widget());
        // The first 30 errors are kept: "err 29" is the thirtieth and "err 30" the first one
        // dropped.
        QVERIFY(texts.contains(u"err 29"_s));
        QVERIFY(!texts.contains(u"err 30"_s));
        QVERIFY(texts.contains(u"502"_s));
        QCOMPARE(detail.explainButton()->text(), u"Explaining\u2026"_s);
        QVERIFY(!detail.explainButton()->isEnabled());
        QVERIFY(texts.contains(u"The AI is reading the failing step, error and screenshot\u2026"_s));
    }

    // A failed request's address is the runner's: cut in its middle, where its own override may
    // open before the cut and close after it, it stays in an isolate of its own.
    void aNetworkAddressStandsInItsOwnIsolate()
    {
        Test::AppTestingFixture f;
        // The right-to-left override U+202E comes right after the host and its closing U+202C just
        // before "/end", with 400 characters between them, so a cut in the middle falls between
        // the two.
        const QString url = u"https://a.test/\u202E"_s + QString(400, u'x') + u"\u202C/end"_s;
        const AppTestResult result = Test::decoded<AppTestResult>(
            json(R"({"status":"failed","scenarioName":"S","networkErrors":[{"status":502,"url":")"
                + url.toUtf8() + R"("}]})"));
        AppTestResultDetail detail(f.model->supervisor(), result, std::nullopt, false, {});
        QStringList shown;
        for (const QString &text : labels(detail.widget()))
            if (text.contains(u"a.test"_s))
                shown.append(text);
        // Exactly one label may show the address, so the checks on the first entry cover each
        // place it appears.
        QCOMPARE(shown.size(), 1);
        // The closing U+2069 also ends an override opened inside the isolate, so the text after
        // the address keeps its order even if the U+202C were cut away.
        QVERIFY2(
            shown[0].startsWith(u'\u2068') && shown[0].endsWith(u'\u2069'), qPrintable(shown[0].right(8)));
        QVERIFY(shown[0].contains(u'\u2026'));
    }

    // A request method is the runner's word: its line holds the bounded start of a megabyte one.
    void aHugeNetworkMethodIsHeldByItsStart()
    {
        Test::AppTestingFixture f;
        const QByteArray method(1 << 20, 'M');
        const AppTestResult result = Test::decoded<AppTestResult>(
            json(R"({"status":"failed","scenarioName":"S","networkErrors":[{"status":502,"method":")" + method
                + R"(","url":"b"}]})"));
        AppTestResultDetail detail(f.model->supervisor(), result, std::nullopt, false, {});
        QVERIFY(detail.cardTitles().contains(u"Console & network"_s));
        // Without this flag the test would pass when no label starts with the method, as the
        // length check would then never run.
        bool found = false;
        for (const QString &text : labels(detail.widget())) {
            if (!text.startsWith(u"MMM"_s))
                continue;
            found = true;
            QVERIFY2(text.size() <= OutsideText::shownLimit, qPrintable(QString::number(text.size())));
        }
        QVERIFY(found);
    }

    // A video's path is the runner's: its card holds a bounded start of a megabyte file name.
    void aHugeVideoNameIsHeldByItsStart()
    {
        Test::AppTestingFixture f;
        f.makeReady();
        const AppTestResult result
            = Test::decoded<AppTestResult>(json(R"({"status":"passed","scenarioName":"S"})"));
        // The name is shown without its folder, so the label looked for below starts with the v's
        // and not with "runs/".
        const QString video = u"runs/r1/"_s + QString(1'000'000, u'v') + u".webm"_s;
        AppTestResultDetail detail(f.model->supervisor(), result, video, false, {});
        QVERIFY(detail.cardTitles().contains(u"Video"_s));
        bool named = false;
        for (QLabel *label : detail.widget()->findChildren<QLabel *>()) {
            // The bound is checked on each label of the pane, not just the one with the name, so
            // the long path can't hide in another one.
            QVERIFY2(label->text().size() < 2000, qPrintable(QString::number(label->text().size())));
            named = named || label->text().startsWith(u"vvv");
        }
        QVERIFY(named);
    }

    void dryRunPreviewShowsEightScenarios()
    {
        QList<AppTestPlannedScenario> planned;
        for (int i = 1; i <= 9; ++i)
            planned.append({ Outside(u"S"_s + QString::number(i)), Outside(u"critical"_s) });
        AppTestDryRunPreview nine(planned);
        // Nine scenarios give ten lines: the heading, eight names and "+1 more".
        QCOMPARE(nine.lines().size(), 10);
        QCOMPARE(nine.lines().first(), u"Dry run \u2014 9 scenarios would run"_s);
        QCOMPARE(nine.lines().last(), u"+1 more"_s);
        planned.removeLast();
        AppTestDryRunPreview eight(planned);
        // Eight scenarios fit exactly: the heading and eight names make nine lines, with no line
        // for the rest.
        QCOMPARE(eight.lines().size(), 9);
        QCOMPARE(eight.lines().last(), u"S8"_s);
        // A 300-character name ends in an ellipsis instead of widening the preview.
        AppTestDryRunPreview wide({ { Outside(QString(300, u'w')), Outside(u"high"_s) } });
        const QString tooWide = Test::tooWide(&wide, 480);
        QVERIFY2(tooWide.isEmpty(), qPrintable(tooWide));
    }

    void notesOpenFromTheRunAndSaveIntoIt()
    {
        Test::AppTestingFixture f;
        answer(f, R"({"scenarioName":"S","id":"r1","status":"completed"})");
        // The save is answered with an empty object and the run's own reply holds no notes, so the
        // notes found on the run afterwards can only be the ones typed here.
        f.reply(u"PUT /api/app-testing/runs/r1/notes"_s, "{}");
        f.makeReady();
        RunPage page(f);
        QTRY_COMPARE(page->stage(), AppTestRunDetailView::Stage::Run);
        page->notesButton()->click();
        AppTestRunNotesEditor *editor = page->notesEditor();
        QVERIFY(editor);
        QCOMPARE(editor->editor()->toPlainText(), QString());
        // Save is enabled only while the text differs from the stored notes. It is off on opening,
        // on after the text is set, and off again once the save has made both equal.
        QVERIFY(!editor->saveButton()->isEnabled());
        QCOMPARE(editor->counter()->text(), u"0/65536"_s);
        editor->editor()->setPlainText(u"Login is flaky"_s);
        QVERIFY(editor->saveButton()->isEnabled());
        editor->saveButton()->click();
        QTRY_COMPARE(page->model().run()->notes, Outside(u"Login is flaky"_s));
        QCOMPARE(page->model().toast().text(), u"Notes saved"_s);
        QVERIFY(!editor->saveButton()->isEnabled());
    }

    // Notes stored with a megabyte on one line open their start, read-only, and the run's notes stay
    // as stored.
    void longStoredNotesOpenTheirStart()
    {
        Test::AppTestingFixture f;
        const QByteArray mega(1 << 20, 'n');
        answer(f, R"({"scenarioName":"S","id":"r1","status":"completed","notes":")" + mega + R"("})");
        f.makeReady();
        RunPage page(f);
        QTRY_COMPARE(page->stage(), AppTestRunDetailView::Stage::Run);
        page->notesButton()->click();
        AppTestRunNotesEditor *editor = page->notesEditor();
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        // Only the start of the notes is in the editor, and saving it would drop the rest, so it
        // can't be edited or saved.
        QVERIFY(editor->editor()->isReadOnly());
        QVERIFY2(editor->editor()->toPlainText().size() <= OutsideText::detailLimit + 1,
            qPrintable(QString::number(editor->editor()->toPlainText().size())));
        QVERIFY(!editor->saveButton()->isEnabled());
        QVERIFY(page->model().run());
        // The model keeps the full text; only what the editor shows is cut.
        QCOMPARE(page->model().run()->notes, Outside(QString::fromLatin1(mega)));
    }

    // Notes typed before a failed save come back when the popover opens again, the page asks
    // before it leaves them, and at the window's default size the popover, Save included, fits
    // inside the window.
    void unsavedNotesStayAndThePopoverFitsTheWindow()
    {
        Test::AppTestingFixture f;
        answer(f, R"({"scenarioName":"S","id":"r1","status":"completed","notes":"stored"})");
        f.reply(u"PUT /api/app-testing/runs/r1/notes"_s, R"({"error":"down"})", 500);
        f.makeReady();
        RunPage page(f);
        page->resize(1280, 820);
        f.model->edits().addPlace(EditGuard::Place::Page, page.view); // as the window's page
        QTRY_COMPARE(page->stage(), AppTestRunDetailView::Stage::Run);
        page->notesButton()->click();
        AppTestRunNotesEditor *editor = page->notesEditor();
        QTRY_VERIFY(editor && editor->isVisible());
        // The page's rectangle in screen coordinates, to match frameGeometry of the popover, which
        // is a window of its own.
        const QRect window(page->mapToGlobal(QPoint(0, 0)), page->size());
        const QWidget *popover = editor->window();
        QVERIFY2(window.contains(popover->frameGeometry()), "the popover reaches past the window");
        QVERIFY(window.contains(
            QRect(editor->saveButton()->mapToGlobal(QPoint(0, 0)), editor->saveButton()->size())));

        // Opening the notes without typing doesn't count as an edit, so leaving now would ask
        // nothing.
        QVERIFY(f.model->edits().edited(EditGuard::Scope::everything()).isEmpty());
        // The cursor goes to the end first, so that the typed words follow "stored" rather than
        // precede it.
        editor->editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor->editor(), u" and typed"_s);
        editor->saveButton()->click();
        // The save is answered with status 500. The error label shows that the attempt is over and
        // the typed text has not been stored.
        QTRY_VERIFY(editor->errorLabel()->isVisible());
        page->notesButton()->click(); // closes it
        QTRY_VERIFY(!editor->isVisible());
        page->notesButton()->click();
        QTRY_VERIFY(editor->isVisible());
        QCOMPARE(editor->editor()->toPlainText(), u"stored and typed"_s);
        QVERIFY(editor->saveButton()->isEnabled());

        // Leaving the page asks; "Discard Changes" lets the notes go back to the run's.
        bool left = false;
        // leavePage returns false when it has to ask first, and holds the callback until the user
        // agrees to discard.
        QVERIFY(!f.model->leavePage([&] { left = true; }));
        QMessageBox *question = nullptr;
        QTRY_VERIFY((question = page->findChild<QMessageBox *>()));
        QCOMPARE(question->text(), u"Discard unsaved changes?"_s);
        // The popover is closed while the question is up, though its text is still unsaved.
        QVERIFY(!editor->isVisible());
        for (QAbstractButton *button : question->buttons()) {
            if (button->text() == u"Discard Changes")
                button->click();
        }
        QTRY_VERIFY(left);
        // Discarding puts the stored notes back in the editor, so the typed words don't return.
        QCOMPARE(editor->notes().text(), u"stored"_s);
    }

    // The id contains a slash, which has to travel as %2F. Sent plain it would split into two path
    // segments, match none of the replies here and leave the page in its failure stage.
    void aDeepLinkOpensTheRunAndAProjectItsRuns()
    {
        Test::AppTestingFixture f;
        answer(f, R"({"scenarioName":"S","id":"r/1","projectId":"p1","status":"completed"})");
        f.reply(u"GET /api/app-testing/runs/r%2F1"_s,
            R"({"run":{"scenarioName":"S","id":"r/1","status":"completed"}})");
        f.reply(u"GET /api/app-testing/runs/r%2F1/results"_s, R"({"results":[]})");
        f.reply(u"GET /api/app-testing/projects/p1/runs"_s, R"({"runs":[]})");
        f.makeReady();
        // The link is set before the view is built, and the view has to open the run from it
        // without a click.
        f.model->deepLinks().setId(DeepLinks::Target::AppTestRun, u"r/1"_s);
        AppTestingView page(*f.model);
        page.resize(1100, 700);
        page.show();
        QTRY_COMPARE(page.stack()->depth(), 1);
        auto *run = qobject_cast<AppTestRunDetailView *>(page.stack()->page(0));
        QVERIFY(run);
        QCOMPARE(run->model().runId(), u"r/1"_s);
        QTRY_COMPARE(run->stage(), AppTestRunDetailView::Stage::Run); // the id went in as one segment
        // Going back from a linked run empties the stack, so the project opened next is again the
        // first page.
        run->frame()->backButton()->click();
        QTRY_COMPARE(page.stack()->depth(), 0);
        page.model().open(Test::decoded<AppTestProject>(Test::json(R"({"id":"p1","name":"Shop"})")));
        QTRY_COMPARE(page.stack()->depth(), 1);
        auto *runs = qobject_cast<AppTestRunsView *>(page.stack()->page(0));
        QVERIFY(runs);
        // Opening the project's page asks for its runs once, not a second time as the page is
        // shown.
        QTRY_COMPARE(f.count(u"GET /api/app-testing/projects/p1/runs"_s), 1);
    }

    // A project's name rides the run's route and the report's as it came: the header shows it with
    // its ampersand and bounded, and Report carries the same characters on.
    void theRoutesTitleShowsAsItCameAndBounded_data() { Test::addShownTitleRows(); }
    // The rows give a name as it arrives and the form in which it should show; the same pair is
    // checked on the run page and on the report.
    void theRoutesTitleShowsAsItCameAndBounded()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        Test::AppTestingFixture f;
        answer(f, R"({"scenarioName":"S","id":"r1","projectId":"p1","status":"completed"})");
        f.makeReady();
        AppTestingView page(*f.model);
        page.resize(1100, 700);
        page.show();
        // Pushing onto the path is all it takes: the stack follows it and builds the page.
        page.model().path().push(AppTestRoute::run(u"r1"_s, Outside(name), u"p1"_s).toVariant());
        QTRY_COMPARE(page.stack()->depth(), 1);
        auto *run = qobject_cast<AppTestRunDetailView *>(page.stack()->page(0));
        QVERIFY(run);
        const auto check = [&](const QString &text) { return Test::showsTitle(text, name, shown); };
        QVERIFY2(check(run->frame()->titleLabel()->text()), qPrintable(run->frame()->titleLabel()->text()));
        QTRY_COMPARE(run->stage(), AppTestRunDetailView::Stage::Run);
        // Checked again after the load, because the run belongs to p1, which the projects reply
        // names "Shop", and that name must not replace the route's title.
        QVERIFY2(check(run->frame()->titleLabel()->text()), qPrintable(run->frame()->titleLabel()->text()));

        run->reportButton()->click();
        // The route carries the name itself and not the shortened form on screen, so the report
        // applies its own bound to the full text.
        QCOMPARE(AppTestRoute::fromVariant(page.model().path().top()),
            AppTestRoute::report(u"r1"_s, Outside(name)));
        QTRY_COMPARE(page.stack()->depth(), 2);
        auto *report = qobject_cast<AppTestReportView *>(page.stack()->page(1));
        QVERIFY(report);
        // The report page shows the carried title as its subtitle, unlike the run page.
        QVERIFY2(check(report->frame()->subtitleLabel()->text()),
            qPrintable(report->frame()->subtitleLabel()->text()));
    }

    void theBannersRetryStopsAgain()
    {
        const QString stopKey = u"POST /api/app-testing/runs/r1/stop"_s;
        Test::AppTestingFixture f;
        answer(f, R"({"scenarioName":"S","id":"r1","status":"running"})");
        f.makeReady();
        RunPage page(f);
        QTRY_COMPARE(page->stage(), AppTestRunDetailView::Stage::Run);
        page->stopButton()->click(); // 404
        QTRY_VERIFY(page->banner()->isVisibleTo(page.view));
        // One request from the first load and one from the reload that follows even a failed stop.
        QTRY_COMPARE(f.count(pageRunKey), 2); // the stop's reload
        // Lets that reload finish before the retry, so that the counts below belong to the retry
        // alone.
        QTRY_COMPARE(page->model().loadState(), LoadState::loaded());
        f.reply(stopKey, "{}");
        page->banner()->retryButton()->click();
        // The banner goes as soon as the retry is clicked, before any answer has come.
        QVERIFY(!page->banner()->isVisibleTo(page.view));
        QTRY_COMPARE(f.count(stopKey), 2);
        // The successful stop reloads the run too, and the banner has to stay away after it.
        QTRY_COMPARE(f.count(pageRunKey), 3);
        QVERIFY(!page->banner()->isVisibleTo(page.view));
    }
};

PELORIN_TEST(tst_AppTestRunDetailView)
#include "tst_AppTestRunDetailView.moc"
