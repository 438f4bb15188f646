/*
 * Drives a run's detail page against a fake runner and checks what the page shows on screen. Each
 * test starts a fixture, sets the answers its HTTP routes give, then builds the view, which loads
 * run r1 through those routes. The checks read the view's labels, tiles and panes, mostly with
 * QTRY macros because answers arrive through the event loop. Time comes from the fixture's clock,
 * so durations move only when a test advances it. The fixture has to outlive the view, so it is
 * declared first in each test.
 */
#include "PageWidths.h"
#include "RunDetailFixture.h"
#include "TestRegistry.h"

#include "Approvals/WorkflowConfirmationCenter.h"
#include "PelorinKit/Fmt.h"
#include "RunDetail/RunCollaboratePane.h"
#include "RunDetail/RunDetailHeader.h"
#include "RunDetail/RunDetailView.h"
#include "Shared/EditGuard.h"
#include "Widgets/Cards.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NavStack.h"
#include "Widgets/RefreshButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>

using namespace Pelorin;
using Test::FakeResponse;

namespace {

// Builds the page for run r1 on the fixture's runner, stream and clock. The copy callback keeps a
// reference to `f`, so the returned view must be destroyed before the fixture. Without
// `confirmations` the page gets a null center.
std::unique_ptr<RunDetailView> detailView(
    Test::RunDetailFixture &f, bool embedded, WorkflowConfirmationCenter *confirmations = nullptr)
{
    auto view = std::make_unique<RunDetailView>(
        RunDetailDependencies {
            .runner = { *f.runner.supervisor, f.runner.auth },
            .events = *f.stream,
            .confirmations = confirmations,
            .navigation = f.navigation,
            .clock = f.clock,
            .copyText = [&f](const QString &text) { f.copied.append(text); },
        },
        RunDetailViewHooks { [](const QUrl &) {}, [](const QString &) {} }, QStringLiteral("r1"), embedded);
    view->resize(1100, 800);
    // Shown here because Qt's isVisible() is false for a child of a hidden window, and many checks
    // below rest on it.
    view->show();
    return view;
}

// How much of `widget` its ancestors leave in view: a child laid out past its parent's edge is cut there.
QRect inView(const QWidget *widget)
{
    // Works in the widget's own coordinates: each ancestor's rect is moved back by the offset
    // gathered so far and cut with what is left. A widget 100 high at y 560 in a parent 619 high
    // keeps 59 of its height.
    QRect shown = widget->rect();
    QPoint offset;
    // The walk ends at the window, which has no parent widget. Its rect is the last one cut with,
    // and its position on the screen is never added.
    for (const QWidget *at = widget; at->parentWidget(); at = at->parentWidget()) {
        offset += at->pos();
        shown &= at->parentWidget()->rect().translated(-offset);
    }
    return shown;
}

// The tests read the tiles by position: 0 is the run's status, 1 its steps, 2 its duration and 3
// how long ago it started.
QString tileValue(RunDetailHeader *header, int index)
{
    return header->tile(index)->valueLabel()->text();
}

// A hidden detail label reads as an empty string, so text left in it can't pass for something the
// user sees. This also means the page must be on screen before the call.
QString tileDetail(RunDetailHeader *header, int index)
{
    return header->tile(index)->detailLabel()->isVisible() ? header->tile(index)->detailLabel()->text()
                                                           : QString();
}

} // namespace

// Qt Test runs the slots in the order they are declared and finds a test's table by its name plus
// `_data`, so a table may stand apart from its test. No state is shared between slots: each makes
// its own fixture and view.
class tst_RunDetailView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullPageBeforeAndAfterTheLoad();
    void firstLoadFailureOffersTryAgain();
    void embeddedPageHasTitleRowAndNoTopBar();
    void failedRunShowsErrorBannerAndResume();
    void tabCountsFollowLiveEvents();
    void stopShortcutIsOffWhileBusy();
    void refreshLoadsTheTabsOwnResourceAgain_data();
    void refreshLoadsTheTabsOwnResourceAgain();
    void refreshEndsAFailedAIOrCollaborateRead_data();
    void longTextsKeepThePageInsideItsWindow_data();
    void longTextsKeepThePageInsideItsWindow();
    void refreshEndsAFailedAIOrCollaborateRead();
    void aCommentTypedOutlivesATabSwitch();
    void theCardsKeepTheirHeightWhileAnApprovalWaits();
};

// Looks at the same page twice, with the first answer held back and after it is released, then
// moves the clock to see which tiles follow it.
void tst_RunDetailView::fullPageBeforeAndAfterTheLoad()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    // Held, so the page stays in its loading state for as long as the checks need. An immediate
    // answer could replace the spinner before they run.
    f.runner.server.route("GET", "/api/runs/r1", FakeResponse::held());
    auto view = detailView(f, false);
    QCOMPARE(view->pages()->currentIndex(), 0); // the spinner
    QCOMPARE(view->titleLabel()->text(), QStringLiteral("Workflow Run"));
    QCOMPARE(view->subtitleLabel()->text(), QStringLiteral("r1"));
    QVERIFY(view->toolbarActions()->isHidden());
    QTRY_VERIFY(view->refreshButton()->isLoading());
    // The request has to reach the server before it can be released: index 0 below names the first
    // held one.
    QTRY_COMPARE(f.runner.server.heldCount(), 1);
    f.runner.server.release(
        0, FakeResponse::json(Test::detailRun(QStringLiteral("running"), R"("dryRun":true)")));
    QTRY_COMPARE(view->pages()->currentIndex(), 2);
    QCOMPARE(view->titleLabel()->text(), QStringLiteral("Checkout"));
    QVERIFY(!view->refreshButton()->isLoading());
    RunDetailHeader *header = view->header();
    // The full page has its title in the top bar, so its header makes no title label and returns
    // null. The embedded page is the other way round.
    QVERIFY(!header->titleLabel());
    QCOMPARE(tileValue(header, 0), QStringLiteral("Running"));
    QCOMPARE(tileDetail(header, 0), QStringLiteral("Dry run"));
    QCOMPARE(tileValue(header, 1), QStringLiteral("1/4"));
    QCOMPARE(tileValue(header, 2), QStringLiteral("1m 0s"));
    QCOMPARE(tileDetail(header, 2), QStringLiteral("Running"));
    QVERIFY(header->progressBar()->isVisible());
    QCOMPARE(header->progressBar()->value(), 1);
    QCOMPARE(header->progressBar()->maximum(), 4);
    QVERIFY(view->toolbarActions()->stopButton()->isVisible());
    QVERIFY(!view->toolbarActions()->runAgainButton()->isVisible());
    QVERIFY(!header->errorBanner()->isVisible());
    QVERIFY(!header->noticeLine()->isVisible());
    QVERIFY(!header->approvalBanner()->isVisible());
    // 61,000 ms on top of the 1m 0s already shown gives 2m 1s, without the test waiting a minute.
    f.clock.advance(61'000);
    QTRY_COMPARE(tileValue(header, 2), QStringLiteral("2m 1s")); // a ticking tile
    // The start's relative time follows the clock too, not only the run's events.
    QCOMPARE(tileValue(header, 3), Fmt::relative(f.clock.now().addSecs(-121), f.clock.now()));
    // The run now started 121 seconds ago. A text left over from the load would still say 60
    // seconds, and this rules that out.
    QVERIFY(tileValue(header, 3) != Fmt::relative(f.clock.now().addSecs(-60), f.clock.now()));
}

// A 404 on the first load leads to page 1 with the runner's own reason, and Try Again leads from
// there to page 2, the loaded run.
void tst_RunDetailView::firstLoadFailureOffersTryAgain()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    const QString reason
        = QStringLiteral("No run has this id on this runner: it may have been deleted, or the "
                         "link names a run of another computer. Check the link and try again.");
    f.runner.server.route("GET", "/api/runs/r1",
        FakeResponse::json(QJsonDocument(QJsonObject { { QStringLiteral("error"), reason } }).toJson(), 404));
    auto view = detailView(f, false);
    QTRY_COMPARE(view->pages()->currentIndex(), 1);
    QCOMPARE(view->failureText()->text(), reason);
    // The whole reason shows, in a narrow window too.
    for (const int width : { 1000, 420 }) {
        // The narrower the label, the more lines the reason wraps to, so the height needed is
        // asked anew for the width the label really has. The wait is there because the layout
        // follows the resize later.
        view->resize(width, 600);
        QLabel *text = view->failureText();
        QTRY_VERIFY2(text->isVisible() && text->height() >= text->heightForWidth(text->width()),
            qPrintable(QStringLiteral("%1 px at %2").arg(text->height()).arg(text->width())));
    }
    // The good answer has to be in place before the click, since the click sends the request
    // again.
    f.route(Test::detailRun(QStringLiteral("completed")));
    QTest::mouseClick(view->tryAgainButton(), Qt::LeftButton);
    QTRY_COMPARE(view->pages()->currentIndex(), 2);
    QVERIFY(view->toolbarActions()->runAgainButton()->isVisible());
    QVERIFY(!view->toolbarActions()->stopButton()->isVisible());
    QVERIFY(!view->header()->progressBar()->isVisible());
}

// Embedded in another view, the page has no top bar and no stack of its own: those getters return
// null, and the title and actions sit in the header instead.
void tst_RunDetailView::embeddedPageHasTitleRowAndNoTopBar()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    auto view = detailView(f, true);
    QTRY_COMPARE(view->pages()->currentIndex(), 2);
    QVERIFY(!view->titleLabel());
    QVERIFY(!view->refreshButton());
    QVERIFY(!view->stack());
    QCOMPARE(view->header()->titleLabel()->text(), QStringLiteral("Checkout"));
    QVERIFY(view->header()->actions()->stopButton()->isVisible());

    // The split view's pane is narrow: the tabs go on to a second row with their whole labels.
    view->setFixedWidth(420);
    const auto tabs = view->header()->tabPicker()->findChildren<QAbstractButton *>();
    QCOMPARE(tabs.size(), 7);
    // Two things are asked of each tab: it is at least as wide as its size hint, so its label
    // isn't cut, and its right edge is at 420 or less. The wait gives the tabs time to wrap to the
    // new width.
    QTRY_VERIFY(std::ranges::all_of(tabs, [](QAbstractButton *tab) {
        return tab->width() >= tab->sizeHint().width() && tab->x() + tab->width() <= 420;
    }));
}

// Checks the error banner of a failed run, then resumes the run from the banner's button and
// follows the page to the new one.
void tst_RunDetailView::failedRunShowsErrorBannerAndResume()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start(QStringLiteral("failed")));
    // The error holds markup on purpose. It must come out letter by letter, tags included, which
    // is why the label's format is checked along with its text.
    f.route(
        Test::detailRun(QStringLiteral("failed"), R"("error":"<b>Element</b> not found","priority":"HIGH")"));
    f.runner.server.route("POST", "/api/runs/r1/resume", FakeResponse::json(R"({"runId":"r2"})"));
    // The resumed run never answers, so its page stays in loading. The test needs only that it was
    // pushed, not what it shows.
    f.runner.server.route("GET", "/api/runs/r2", FakeResponse::neverAnswer());
    auto view = detailView(f, false);
    QTRY_COMPARE(view->pages()->currentIndex(), 2);
    RunDetailHeader *header = view->header();
    // U+2068 and U+2069 are invisible marks that keep the direction of the text between them from
    // affecting the words around it. They are part of the string, so a comparison without them
    // fails.
    QCOMPARE(tileDetail(header, 0), QStringLiteral(u"\u2068High\u2069 priority")); // isolated in our words
    QVERIFY(header->errorBanner()->isVisible());
    QCOMPARE(header->errorText()->text(), QStringLiteral("<b>Element</b> not found"));
    QCOMPARE(header->errorText()->textFormat(), Qt::PlainText);
    QCOMPARE(header->resumeStepButton()->text(), QStringLiteral("Resume from Step 2"));
    QVERIFY(view->toolbarActions()->resumeButton()->isVisible());
    // The run can be on screen before its checkpoint is known. The click waits for the checkpoint,
    // and for the second entry of the resume menu to be enabled.
    QTRY_VERIFY(view->model().checkpoint().has_value());
    QTRY_VERIFY(view->toolbarActions()->resumeMenu()->actions().at(1)->isEnabled());
    QTest::mouseClick(header->resumeStepButton(), Qt::LeftButton);
    QTRY_COMPARE(view->stack()->depth(), 1); // the new run is pushed
    QCOMPARE(view->model().newRunId(), QStringLiteral("r2"));
}

void tst_RunDetailView::tabCountsFollowLiveEvents()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    auto view = detailView(f, true);
    QTRY_COMPARE(view->pages()->currentIndex(), 2);
    // The push below has to wait for the page's subscription: an event sent with no subscriber has
    // nobody to count it.
    QTRY_COMPARE(f.stream->subscriberCount(), 1);
    RunDetailTabPicker *tabs = view->header()->tabPicker();
    QCOMPARE(tabs->options().at(1), QStringLiteral("Events (2)"));
    f.push(R"({"type":"log","runId":"r1"})");
    QTRY_COMPARE(tabs->options().at(1), QStringLiteral("Events (3)"));
    QWidget *timeline = view->pane();
    // Emits the picker's signal directly instead of clicking a tab, so this covers the page's
    // answer to the signal and not the button. Index 4 is Network.
    Q_EMIT tabs->activated(4);
    QCOMPARE(view->model().tab(), RunDetailTab::Network);
    // `timeline` is only compared, never read through, because the switch may already have deleted
    // that pane.
    QTRY_VERIFY(view->pane() != timeline);
}

// While a stop is under way the same shortcut must not send another. The route is held, so the
// model stays busy until the test releases the answer.
void tst_RunDetailView::stopShortcutIsOffWhileBusy()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    f.runner.server.route("POST", "/api/runs/r1/stop", FakeResponse::held());
    auto view = detailView(f, false);
    QTRY_COMPARE(view->pages()->currentIndex(), 2);
    // Qt gives a window's shortcuts to the active window only, so the view is made active and
    // focused before the key press.
    view->activateWindow();
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Period, Qt::ControlModifier);
    QTRY_COMPARE(f.runner.server.heldCount(), 1);
    QVERIFY(view->model().busy());
    QVERIFY(!view->toolbarActions()->stopButton()->isEnabled());
    // A QTRY check on a count of 1 would pass at once, before a wrong second request could arrive.
    // The fixed wait gives such a request time to show up.
    QTest::keyClick(view.get(), Qt::Key_Period, Qt::ControlModifier);
    QTest::qWait(50); // no second stop is sent meanwhile
    QCOMPARE(f.requestsTo(QStringLiteral("/api/runs/r1/stop")), 1);
    f.runner.server.release(0, FakeResponse::json(R"({"success":true})"));
    QTRY_VERIFY(!view->model().busy());
}

// `good` is the body sent once the runner has recovered, and each tab needs the shape its own path
// returns. The tab goes through the table as an int and is cast back in the test.
void tst_RunDetailView::refreshLoadsTheTabsOwnResourceAgain_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("good");
    QTest::newRow("Variables") << int(RunDetailTab::Variables) << "/api/runs/r1/variables"
                               << QByteArray(R"({"variables":[{"key":"total","value":3}]})");
    QTest::newRow("Network") << int(RunDetailTab::Network) << "/api/runs/r1/network"
                             << QByteArray(R"({"requests":[{"url":"https://a.test/x","status":200}]})");
}

// Takes one tab through four loads: a first failure that covers it, a Refresh that succeeds, a
// Refresh that fails over loaded rows, and a Retry that succeeds.
void tst_RunDetailView::refreshLoadsTheTabsOwnResourceAgain()
{
    QFETCH(int, tab);
    QFETCH(QString, path);
    QFETCH(QByteArray, good);
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    bool fails = true;
    // The handler reads `fails` by reference at each request, so flipping the flag changes the
    // next answer without setting the route again.
    f.runner.server.route("GET", path, [&](const Test::FakeRequest &) {
        return fails ? FakeResponse::json(R"({"error":"boom"})", 500) : FakeResponse::json(good);
    });
    auto view = detailView(f, false);
    QTRY_COMPARE(view->pages()->currentIndex(), 2);
    view->model().setTab(RunDetailTab(tab));
    QTRY_VERIFY(view->pane() && view->pane()->findChild<LoadingOverlay *>());
    auto *overlay = view->pane()->findChild<LoadingOverlay *>();
    QTRY_COMPARE(overlay->showing(), LoadingOverlay::Showing::Failure);
    // The page's Refresh, the runner answering again: the tab's failure goes.
    fails = false;
    // Counted just before the click, so the difference is what Refresh itself caused. A page that
    // reloads only the run leaves this count as it was.
    const int asked = f.requestsTo(path);
    view->refreshButton()->click();
    QTRY_COMPARE(f.requestsTo(path), asked + 1);
    QTRY_COMPARE(overlay->showing(), LoadingOverlay::Showing::Nothing);
    // Failing again on a refresh: the rows stay, the failure is said above them with Retry.
    fails = true;
    view->refreshButton()->click();
    ErrorBanner *banner = nullptr;
    // The banner is looked up again on each try, because it may not exist yet when the click
    // returns. The same expression keeps the pointer for the checks below.
    QTRY_VERIFY((banner = view->pane()->findChild<ErrorBanner *>()) && banner->isVisible());
    QVERIFY2(banner->message().contains(u"boom"), qPrintable(banner->message()));
    QCOMPARE(overlay->showing(), LoadingOverlay::Showing::Nothing);
    QVERIFY(banner->retryButton()->isVisible());
    fails = false;
    banner->retryButton()->click();
    QTRY_VERIFY(!banner->isVisible());
}

void tst_RunDetailView::longTextsKeepThePageInsideItsWindow_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("Timeline") << int(RunDetailTab::Timeline);
    QTest::newRow("Events") << int(RunDetailTab::Events);
    QTest::newRow("Collaborate") << int(RunDetailTab::Collaborate);
}

// A 300-character word as the run's workflow name and error, a step's error, an event's message,
// a comment and a tag: each tab's page stays inside its window at both sizes.
void tst_RunDetailView::longTextsKeepThePageInsideItsWindow()
{
    QFETCH(int, tab);
    // One word without a space gives word wrap no place to break, so a label that can't break
    // inside a word or shorten its text would push the page wider.
    const QByteArray word(300, 'W');
    Test::RunDetailFixture f;
    QVERIFY(f.start(QStringLiteral("failed")));
    f.route(R"({"id":"r1","workflowId":"wf-1","status":"failed","totalSteps":2,"currentStepIndex":1,)"
            R"("startedAt":"2026-01-01T11:59:00Z","workflowName":")"
        + word + R"(","error":")" + word + R"("})");
    f.runner.server.route("GET", "/api/runs/r1/timeline",
        FakeResponse::json(R"({"timeline":[{"stepIndex":0,"stepType":"click","status":"failed","error":")"
            + word + R"("}]})"));
    f.runner.server.route("GET", "/api/runs/r1/events",
        FakeResponse::json(
            R"({"events":[{"type":"step_failed","stepIndex":0,"payload":{"error":")" + word + R"("}}]})"));
    f.runner.server.route("GET", "/api/runs/r1/comments",
        FakeResponse::json(R"([{"id":"c1","userId":"default","content":")" + word + R"("}])"));
    // The same list answers both for the run's tags and for the list of all tags, so the long name
    // reaches the page by either path.
    const QByteArray tag = R"([{"id":"t1","name":")" + word + R"("}])";
    f.runner.server.route("GET", "/api/runs/r1/tags", FakeResponse::json(tag));
    f.runner.server.route("GET", "/api/tags", FakeResponse::json(tag));
    auto view = detailView(f, false);
    QTRY_COMPARE(view->pages()->currentIndex(), 2);
    view->model().setTab(RunDetailTab(tab));
    QTRY_VERIFY(view->pane());
    QTRY_VERIFY(view->model().state().kind == LoadState::Kind::Loaded);
    // Layout changes travel as posted events, and handling one can post another. Several rounds
    // let the page settle before it is measured.
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
    // Widths only: a failed run's timeline asks more height than the smaller window has, whatever
    // its texts.
    for (const int width : { 1280, 960 }) {
        // The height is 820 at width 1280 and 619 at 960, raised to the page's minimum where that
        // is more. A window doesn't go below its minimum, so a smaller height would never be
        // taken.
        const QSize size(width, std::max(width == 1280 ? 820 : 619, view->minimumSizeHint().height()));
        view->resize(size);
        // The result is kept and checked last. A page that is too wide can also refuse the size,
        // and then the message saying what is too wide comes before a bare failure here.
        const bool taken = QTest::qWaitFor([&] { return view->size() == size; });
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        const QString wide = Test::tooWide(view.get(), width);
        QVERIFY2(wide.isEmpty(), qPrintable(QString::number(width) + u": " + wide));
        QVERIFY(taken);
    }
}

void tst_RunDetailView::refreshEndsAFailedAIOrCollaborateRead_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("good");
    QTest::newRow("AI") << int(RunDetailTab::AI) << "/api/runs/r1/ai/quality"
                        << QByteArray(R"({"score":85})");
    QTest::newRow("Collaborate") << int(RunDetailTab::Collaborate) << "/api/runs/r1/comments"
                                 << QByteArray("[]");
}

// The tabs that read on their own: the page's Refresh (and Ctrl+R, which clicks it) reads them again,
// so a failure they show goes once the runner answers.
void tst_RunDetailView::refreshEndsAFailedAIOrCollaborateRead()
{
    QFETCH(int, tab);
    QFETCH(QString, path);
    QFETCH(QByteArray, good);
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    f.runner.server.route("GET", "/api/runs/r1/tags", FakeResponse::json("[]"));
    f.runner.server.route("GET", "/api/tags", FakeResponse::json("[]"));
    f.runner.server.route("GET", "/api/runs/r1/comments", FakeResponse::json("[]"));
    bool fails = true;
    // Set after the plain comments route on purpose: in the Collaborate row `path` is that same
    // route, and this handler has to replace it.
    f.runner.server.route("GET", path, [&](const Test::FakeRequest &) {
        return fails ? FakeResponse::json(R"({"error":"boom"})", 500) : FakeResponse::json(good);
    });
    auto view = detailView(f, false);
    QTRY_COMPARE(view->pages()->currentIndex(), 2);
    view->model().setTab(RunDetailTab(tab));
    // Searches the visible labels of whatever pane is current at the moment of the call. During a
    // switch there may be no pane, which counts as not saying it.
    const auto saysBoom = [&] {
        if (!view->pane())
            return false;
        for (QLabel *label : view->pane()->findChildren<QLabel *>())
            if (label->isVisible() && label->text().contains(u"boom"))
                return true;
        return false;
    };
    QTRY_VERIFY(saysBoom());
    fails = false;
    const int asked = f.requestsTo(path);
    view->refreshButton()->click();
    QTRY_COMPARE(f.requestsTo(path), asked + 1);
    QTRY_VERIFY(!saysBoom());
}

// A comment typed in Collaborate is the page's edit: another tab keeps the pane, hidden, with what
// was typed, and the guard knows of it (a 401 or sign-out asks before it goes); a pane left with
// nothing typed is made afresh.
void tst_RunDetailView::aCommentTypedOutlivesATabSwitch()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start(QStringLiteral("completed")));
    f.runner.server.route("GET", "/api/runs/r1/comments", FakeResponse::json("[]"));
    f.runner.server.route("GET", "/api/runs/r1/tags", FakeResponse::json("[]"));
    f.runner.server.route("GET", "/api/tags", FakeResponse::json("[]"));
    // Declared before the view, so the guard is still there when the view it watches is destroyed.
    EditGuard guard;
    auto view = detailView(f, false);
    guard.attach(view.get());
    QTRY_COMPARE(view->pages()->currentIndex(), 2);

    view->model().setTab(RunDetailTab::Collaborate);
    QTRY_VERIFY(qobject_cast<RunCollaboratePane *>(view->pane()));
    // A QPointer turns null when its widget is deleted, so it can tell a pane that was thrown away
    // from one that is only hidden. A plain pointer would stay set in both cases.
    QPointer<QWidget> untouched = view->pane();
    view->model().setTab(RunDetailTab::Timeline);
    QTRY_VERIFY(!untouched); // nothing typed: made afresh next time

    view->model().setTab(RunDetailTab::Collaborate);
    QTRY_VERIFY(qobject_cast<RunCollaboratePane *>(view->pane()));
    auto *pane = qobject_cast<RunCollaboratePane *>(view->pane());
    QPointer<QWidget> typedIn = pane;
    pane->composer()->setFocus();
    QTest::keyClicks(pane->composer(), QStringLiteral("Looks flaky"));
    QCOMPARE(guard.edited(EditGuard::Scope::within(view.get())).size(), 1);

    view->model().setTab(RunDetailTab::Events);
    QTRY_VERIFY(view->pane() != typedIn);
    // The pane is no longer the current one, yet it is alive and hidden, and the guard still
    // counts its edit.
    QVERIFY(typedIn);
    QVERIFY(!typedIn->isVisible());
    QCOMPARE(guard.edited(EditGuard::Scope::within(view.get())).size(), 1);

    view->model().setTab(RunDetailTab::Collaborate);
    // The very same object has to come back. A new pane filled with the saved text would fail
    // here.
    QTRY_COMPARE(view->pane(), typedIn.data());
    QVERIFY(typedIn->isVisible());
    QCOMPARE(pane->composer()->toPlainText(), QStringLiteral("Looks flaky"));

    // Put back as it was, the pane holds nothing and goes with the next switch.
    pane->composer()->selectAll();
    QTest::keyClick(pane->composer(), Qt::Key_Delete);
    QVERIFY(guard.edited(EditGuard::Scope::within(view.get())).isEmpty());
    view->model().setTab(RunDetailTab::Timeline);
    QTRY_VERIFY(!typedIn);
}

// A run waiting for an approval shows its banner over the cards. In the smallest window (619 high)
// the page column is the window's width or less (beside the sidebar, and the agent too), where the
// cards wrap to two rows: each card keeps the height it needs, and the page scrolls to the rest.
void tst_RunDetailView::theCardsKeepTheirHeightWhileAnApprovalWaits()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    WorkflowConfirmationCenter confirmations;
    // The pending confirmation names run r1, the run the page shows, and is in the center before
    // the view is built.
    WFPendingConfirmation waiting;
    waiting.runId = QStringLiteral("r1");
    waiting.since = f.clock.now();
    confirmations.add(waiting);
    auto view = detailView(f, false, &confirmations);
    QTRY_COMPARE(view->pages()->currentIndex(), 2);
    RunDetailHeader *header = view->header();
    QTRY_VERIFY(header->approvalBanner()->isVisible());
    // The page as the window's column holds it: given the column's height, whatever it asks.
    QWidget window;
    // setParent() turns the view from a window into a child and hides it, so it is shown again
    // below. With no layout in `window`, the test sets its geometry by hand for each size.
    view->setParent(&window);
    view->setMinimumSize(0, 0); // the one its layout set while it was a window of its own
    // `window` deletes its children, and the unique_ptr would then delete the view a second time.
    // This guard is declared after `window`, so it runs first and leaves the view to its parent.
    const auto release = qScopeGuard([&] { view.release(); });
    window.show();
    view->show();
    for (const QSize size : { QSize(960, 619), QSize(645, 619), QSize(515, 619), QSize(1280, 820) }) {
        window.resize(size);
        view->setGeometry(QRect(QPoint(), size));
        QTRY_COMPARE(view->size(), size);
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        // With PELORIN_SHOTS set to a folder, each size is also saved as a picture. The file name
        // holds only the width, which differs for all four sizes.
        if (const QString folder = qEnvironmentVariable("PELORIN_SHOTS"); !folder.isEmpty())
            window.grab().save(folder + QStringLiteral("/run-detail-approval-%1.png").arg(size.width()));
        for (int index = 0; index < 4; ++index) {
            StatTile *tile = header->tile(index);
            // Measures what the ancestors leave in view, not the tile's own height: a tile can
            // have its full height and still be cut by a parent that was squeezed.
            QTRY_VERIFY2(inView(tile).height() >= tile->minimumSizeHint().height(),
                qPrintable(QStringLiteral("%1: card %2 shows %3 of its %4")
                               .arg(size.width())
                               .arg(index)
                               .arg(inView(tile).height())
                               .arg(tile->minimumSizeHint().height())));
        }
    }
}

// The moc include that follows is needed because the Q_OBJECT class is defined in this .cpp and
// not in a header.
PELORIN_TEST(tst_RunDetailView)
#include "tst_RunDetailView.moc"
