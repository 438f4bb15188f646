/*
 * Opens the run detail page on a fixture with scripted HTTP replies and checks what the page shows
 * as a run loads, streams frames, waits for a code, finishes or fails. A test sets replies by
 * route, lets the page load them, then pushes runner events or advances the fixture's clock and
 * reads the widgets through the view's accessors. A reply has to be in place before the load that
 * uses it, and an event may make the page read a route again, so changed replies go in before the
 * event is pushed. Pure text and menu rules are checked at the end by calling the static helpers
 * without a page.
 */
#include "BetaTesting/BetaFindingInspector.h"
#include "BetaTesting/BetaRunDetailModel.h"
#include "BetaTesting/BetaRunDetailView.h"
#include "BetaTesting/BetaRunLiveView.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTesting/BetaTwoFAPanel.h"
#include "BetaTestingFixture.h"
#include "JsonFixture.h"
#include "PageWidths.h"
#include "Shared/NavPath.h"
#include "TestRegistry.h"
#include "TestingKit/TestingToastText.h"
#include "TextContrast.h"
#include "Widgets/ArtifactImage.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Theme.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace RunViewTest {

// The extra bytes are spliced in right after the config object, inside the run, so they have to
// start with a comma and hold whole members: passing ,"durationMs":61000 yields a run with that
// member as its last. An empty extra leaves valid JSON as well.
QByteArray runReply(const QByteArray &status, const QByteArray &extra = {})
{
    return R"({"run":{"id":"r1","projectId":"w","status":")" + status
        + R"(","config":{"liveViewMode":"headed"})" + extra + "}}";
}

// One open page for run r1 of webapp w with a single high finding, ready as soon as it is
// constructed. A test that needs another first load either passes its own run reply or changes a
// route and then reloads or rebuilds the view.
struct RunPage : Test::BetaTestingFixture
{
    // Takes the routes the page pushes, in order, so a test reads the first at index 0 and the
    // second at index 1.
    NavPath path;
    // Declared after the path it is given a pointer to, so it is destroyed first. The model it
    // refers to belongs to the base class and outlives both.
    std::unique_ptr<BetaRunDetailView> view;

    // With down set, the runner is closed before the page opens, so the replies below are never
    // served and the first load fails.
    explicit RunPage(const QByteArray &run = runReply("running"), bool down = false)
    {
        // The replies go in before the view is made, since the page starts loading without being
        // asked; a route added later is seen only by a later load.
        actions.insert(u"GET /api/beta-testing/runs/r1"_s, FakeResponse::json(run));
        actions.insert(u"GET /api/beta-testing/runs/r1/findings"_s,
            FakeResponse::json(
                R"({"findings":[{"id":"a","projectId":"w","severity":"high","title":"Cart"}]})"));
        // The mode differs from the "headed" in the run's config, so a test can tell which of the
        // two the page used. Both addresses are filled in, so a hidden button is down to the kind
        // of address and not to a missing one.
        actions.insert(u"GET /api/beta-testing/runs/r1/live-view"_s,
            FakeResponse::json(
                R"({"mode":"screenshot_stream","targetUrl":"https:\/\/shop.test","devtoolsFrontendUrl":"devtools:\/\/x"})"));
        // The id matches the run's projectId, which is how the page gets from the run to the title
        // "Shop".
        projects = FakeResponse::json(R"({"projects":[{"id":"w","name":"Shop"}]})");
        makeReady();
        // Closed only after makeReady(), so the fixture gets through its own set-up with a runner
        // that answers and just the page's requests fail.
        if (down)
            runner.close();
        // No project or finding is handed over, so the page has to learn both from the replies.
        view = std::make_unique<BetaRunDetailView>(*model, u"r1"_s, std::nullopt, std::nullopt, &path);
        view->resize(1280, 820);
        view->show();
    }
    // Builds the menu afresh on each call, so the list reflects the run and live info of that
    // moment. Separators come back as "-", which lets a test compare the grouping along with the
    // texts.
    QStringList menuItems()
    {
        // makeMoreMenu() hands the menu to the caller, so it is held here and deleted on return.
        std::unique_ptr<QMenu> menu(view->makeMoreMenu());
        QStringList texts;
        for (QAction *action : menu->actions())
            texts.append(action->isSeparator() ? u"-"_s : action->text());
        return texts;
    }
    // Does nothing when no item has the text, and a disabled action's trigger() is ignored by Qt,
    // so a test has to check the effect and can't take the call itself as proof.
    void trigger(const QString &text)
    {
        std::unique_ptr<QMenu> menu(view->makeMoreMenu());
        for (QAction *action : menu->actions())
            if (action->text() == text)
                action->trigger();
    }
};

// An 8 × 5 picture as the runner would send it in an event. The size matters:
// frameIsFittedToTheRoomItHas works out its expected pixmap from the same 8:5 ratio.
QString jpegBase64()
{
    QImage image(8, 5, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace RunViewTest

using namespace RunViewTest;

// Qt Test runs the private slots, with a slot's _data function feeding it rows. The QTRY_ macros
// keep the event loop turning until the check holds, so they stand where a reply or event still
// has to arrive; a plain QVERIFY or QCOMPARE after one relies on the same update having set both.
// A failed check returns from the slot at once.
class tst_BetaRunDetailView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // With neither the run nor its findings read, the whole page gives way to the failure view and
    // the header falls back to what is known without a reply: a generic title and the run's id.
    void runnerDownShowsTheFailureView()
    {
        RunPage f(runReply("running"), true);
        QTRY_VERIFY(f.view->model().loadState().isFailed());
        // Index 1 of the stack is the failure view; index 2 is the run's own view, which
        // onePartFailingKeepsTheOther expects.
        QCOMPARE(f.view->content()->currentIndex(), 1);
        QCOMPARE(f.view->content()->currentWidget()->findChild<QLabel *>(u"emptyTitle"_s)->text(),
            u"Couldn't load run"_s);
        QCOMPARE(f.view->content()->currentWidget()->findChild<QLabel *>(u"emptyText"_s)->text(),
            u"The runner isn't responding. It may be restarting; try again in a moment."_s);
        QCOMPARE(f.view->title(), u"Beta Test Run"_s);
        QCOMPARE(f.view->subtitle(), u"r1"_s);
        QVERIFY(!f.view->reportButton()->isEnabled());
        QVERIFY(f.view->stopButton()->isHidden());
        f.trigger(u"Compare with Another Run…"_s); // no run yet: nothing
        QVERIFY(f.path.routes().isEmpty());
    }

    // Follows one run from its first load through streaming to completion on the same page, so
    // each block depends on the state the one before it left.
    void activeRunThenFinished()
    {
        RunPage f;
        QTRY_COMPARE(f.view->title(), u"Shop"_s); // once the webapp is found
        // The reply has neither a start time nor a duration, and both places show a dash for that
        // instead of a zero or an empty text.
        QCOMPARE(f.view->subtitle(), u"—"_s); // no start time
        QCOMPARE(f.view->durationLabel()->text(), u"—"_s);
        QVERIFY(f.view->stopButton()->isVisible());
        QVERIFY(f.view->liveToggle()->isVisible());
        QVERIFY(!f.view->reportButton()->isEnabled());
        QVERIFY(f.view->liveView()->isVisible());
        // The runner's mode wins over the run's own; only a web address gets a button.
        QTRY_COMPARE(f.view->liveSentenceLabel()->text(), u"Waiting for the first frame…"_s);
        QVERIFY(f.view->webappButton()->isVisible());
        QVERIFY(f.view->devToolsButton()->isHidden());
        // The fixture records opened addresses instead of starting a browser. The reply wrote the
        // slashes as \/, which JSON decodes to a plain slash.
        f.view->webappButton()->click();
        QCOMPARE(f.opened.value(0), QUrl(u"https://shop.test"_s));
        QTRY_VERIFY(f.view->inspector()); // the first finding is selected
        QCOMPARE(f.view->detail()->currentWidget(), f.view->inspector());

        // A frame replaces the sentence; its age counts on the page's clock.
        f.pushEvent(
            R"({"type":"beta_test_screenshot","runId":"r1","data":")" + jpegBase64().toLatin1() + R"("})");
        QTRY_VERIFY(f.view->frameLabel()->isVisible());
        QVERIFY(f.view->liveSentenceLabel()->isHidden());
        Test::saveShot(*f.view, u"beta-run-live"_s);
        // At exactly 5 s the frame still counts as streaming; one more second makes its age 6 s
        // and the text changes. The clock is moved by hand, so the test doesn't sleep.
        f.clock.advance(5000);
        QTRY_COMPARE(f.view->frameAgeLabel()->text(), u"Streaming"_s);
        f.clock.advance(1000);
        QTRY_COMPARE(f.view->frameAgeLabel()->text(), u"Last frame 6s ago"_s);

        // Put in place before the event, because the event carries only the status. The duration
        // can come from nowhere but a new read of the run: 61000 ms is shown as 1m 1s.
        f.actions.insert(u"GET /api/beta-testing/runs/r1"_s,
            FakeResponse::json(runReply("completed", R"(,"durationMs":61000)")));
        f.pushEvent(R"({"type":"beta_test_progress","runId":"r1","status":"completed"})");
        QTRY_VERIFY(f.view->stopButton()->isHidden());
        QVERIFY(f.view->liveToggle()->isHidden());
        QVERIFY(f.view->liveView()->isHidden());
        QVERIFY(f.view->reportButton()->isEnabled());
        QTRY_COMPARE(f.view->durationLabel()->text(), u"1m 1s"_s);
        f.view->reportButton()->click();
        // The webapp's name travels in the route wrapped as Outside, the marker for text that came
        // from elsewhere.
        QCOMPARE(
            BetaRoute::fromVariant(f.path.routes().value(0)), BetaRoute::report(u"r1"_s, Outside(u"Shop"_s)));
        f.trigger(u"Compare with Another Run…"_s);
        // The first value is the webapp's id, and this run is the last one given; the middle one
        // is left open, as no other run has been picked.
        QCOMPARE(BetaRoute::fromVariant(f.path.routes().value(1)),
            BetaRoute::compare(u"w"_s, std::nullopt, u"r1"_s));
    }

    // The switch is a preference and not the state of one page, so it is checked in three places:
    // this page, the stored setting and a second page on the same model.
    void liveViewToggleIsKept()
    {
        RunPage f;
        QTRY_VERIFY(f.view->liveView()->isVisible());
        f.view->liveToggle()->click();
        QVERIFY(f.view->liveView()->isHidden());
        // Read with true as the fallback, so a false here can only have been stored by the click.
        QCOMPARE(f.defaults->get(Setting<bool> { "beta.showLiveView", true }), false);
        // Built after the click and never shown: the toggle has to take the stored value in the
        // constructor.
        BetaRunDetailView other(*f.model, u"r1"_s, std::nullopt);
        QVERIFY(!other.liveToggle()->isChecked());
    }

    // The menu depends on the live info as well as on the run, hence the wait for it before the
    // first listing.
    void moreMenu()
    {
        RunPage f(runReply("running", R"(,"error":"")"));
        QTRY_VERIFY(f.view->model().liveInfo().has_value());
        // A screenshot stream leaves nothing to open, so there is no recording item and the
        // separator stands third, at index 2. Once the live info names a video, "Open Recording"
        // takes that place.
        QCOMPARE(f.menuItems(),
            (QStringList {
                u"Export Markdown Report…"_s, u"Compare with Another Run…"_s, u"-"_s, u"Copy Run ID"_s }));
        QVERIFY(f.view->runErrorBanner()->isHidden()); // an empty run error
        f.trigger(u"Copy Run ID"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"r1"_s);

        f.actions.insert(u"GET /api/beta-testing/runs/r1/live-view"_s,
            FakeResponse::json(R"({"mode":"video","videoPath":"videos/r1.webm"})"));
        // waitFor() runs the coroutine to its end, so the checks after it can be plain ones.
        QCoro::waitFor(f.view->model().loadLiveInfo());
        QCOMPARE(f.menuItems().value(2), u"Open Recording"_s);

        // The export saves where the user says, then tells so; a failure goes to the banner.
        QString savedAs;
        // Stands in for asking the user where to save. The error type carries a failure's text;
        // true reports that the file was saved, which is what earns the toast below.
        f.view->model().setSaveFile(
            [&savedAs](const QByteArray &, const QString &name) -> std::expected<bool, QString> {
                savedAs = name;
                return true;
            });
        f.actions.insert(u"GET /api/beta-testing/runs/r1/export/markdown"_s, FakeResponse::text("# Report"));
        QCoro::waitFor(f.view->model().exportMarkdown());
        QCOMPARE(savedAs, u"beta-test-report-r1.md"_s);
        QCOMPARE(f.view->model().toast().text(), u"Report saved"_s);
        // Inserting a route again replaces its reply. The banner is expected to show the error
        // member of the 404 body and not a text made from the status code.
        f.actions.insert(u"GET /api/beta-testing/runs/r1/export/markdown"_s,
            FakeResponse::json(R"({"error":"No report yet"})", 404));
        QCoro::waitFor(f.view->model().exportMarkdown());
        QVERIFY(f.view->actionBanner()->isVisible());
        QCOMPARE(f.view->actionBanner()->message(), u"No report yet"_s);
    }

    // Covers the panel for a run that is already waiting when the page opens.
    // codePanelAsksWithTheScreenshotAndTakesTheFocus covers a run that starts to wait later.
    void waitingRunShowsTheCodePanel()
    {
        RunPage f(runReply("twofa_pending", R"(,"criticalCount":2,"highCount":1,"pagesVisited":12)"));
        QTRY_VERIFY(f.view->twoFAPanel()->isVisible());
        QStringList values;
        for (StatTile *tile : f.view->tiles())
            values.append(tile->valueLabel()->text());
        // The reply holds critical 2, high 1 and 12 pages. The two counts in between are absent
        // from it and show as a dash, so an unknown count isn't mistaken for zero.
        QCOMPARE(values, (QStringList { u"2"_s, u"1"_s, u"\u2014"_s, u"\u2014"_s, u"12"_s }));
        QCOMPARE(f.view->twoFAPanel()->countdownLabel()->text(), u"The run waits 5:00 more, then fails."_s);
        // A frame may arrive while the run waits for its code, and is shown beside the panel.
        f.pushEvent(
            R"({"type":"beta_test_screenshot","runId":"r1","data":")" + jpegBase64().toLatin1() + R"("})");
        QTRY_VERIFY(f.view->frameLabel()->isVisible());
        // The code went: the panel leaves with the prompt once the run moves on.
        f.actions.insert(u"POST /api/beta-testing/runs/r1/provide-2fa"_s, FakeResponse::json("{}"));
        f.view->twoFAPanel()->codeField()->setText(u"123456"_s);
        Test::saveShot(*f.view, u"beta-run-2fa-light"_s);
        // Switched while the panel is on screen, so its labels have to pick up new colours instead
        // of being built with them.
        Theme::apply(true);
        f.view->resize(960, 600);
        Test::saveShot(*f.view, u"beta-run-2fa-dark-narrow"_s);
        // Made in the light scheme, the panel's texts follow the switch to dark: the request reads
        // as main text, the countdown as secondary.
        QCoreApplication::processEvents();
        // Two lists at different thresholds: the stricter one must not name the request, the
        // ordinary one must not name the countdown. Other texts may be in either list without
        // failing this test.
        const QStringList dim = Test::lowContrastTexts(*f.view, 100);
        const QStringList low = Test::lowContrastTexts(*f.view);
        QVERIFY2(dim.filter(u"The webapp asked"_s).isEmpty(), qPrintable(dim.join(u", "_s)));
        QVERIFY2(low.filter(u"countdown"_s).isEmpty(), qPrintable(low.join(u", "_s)));
        // The theme is set for the whole application and not for this page, so the light one is
        // put back before the test goes on and others run.
        Theme::apply(false);
        f.view->twoFAPanel()->submitButton()->click();
        QTRY_COMPARE(f.view->model().toast().text(), u"Code sent — the run will resume"_s);
        // The toast alone doesn't take the panel down. It goes when the run's status stops being
        // twofa_pending.
        f.pushEvent(R"({"type":"beta_test_progress","runId":"r1","status":"running"})");
        QTRY_VERIFY(f.view->twoFAPanel()->isHidden());
    }

    // The panel comes with an empty field that has the keyboard focus, the asking page's screenshot
    // when there is one, and Submit as its default button; a code taken while the run still waits
    // leaves a fresh prompt that counts down, with the runner's code type and screenshot.
    void codePanelAsksWithTheScreenshotAndTakesTheFocus()
    {
        RunPage f;
        QTRY_VERIFY(f.view->model().run().has_value());
        BetaTwoFAPanel *panel = f.view->twoFAPanel();
        QVERIFY(panel->isHidden());
        // Time passes before the prompt appears. A countdown started at page load would read 4:53
        // below; 5:00 shows that it starts with the change of status.
        f.clock.advance(7000);
        f.pushEvent(R"({"type":"beta_test_progress","runId":"r1","status":"twofa_pending"})");
        QTRY_VERIFY(panel->isVisible());
        // Looks the label up and reads it again on every call, so the same helper serves before
        // and after the event changes the sentence.
        const auto ask = [panel] { return panel->findChild<QLabel *>(u"ask"_s)->text(); };
        // "verification" is the word used while the runner hasn't named a code type. The marks
        // around it isolate the name, so that its writing direction can't reorder the words of the
        // sentence.
        QCOMPARE(ask(), u"The webapp asked for a \u2068verification\u2069 code."_s);
        QCOMPARE(panel->countdownLabel()->text(), u"The run waits 5:00 more, then fails."_s);
        QVERIFY(panel->screenshot()->isHidden());
        // Asks the view for its focus widget and not the application, so the check holds even if
        // the window system never activates the window.
        QCOMPARE(f.view->focusWidget(), panel->codeField());
        QVERIFY(panel->submitButton()->isDefault());

        // Arrives after the panel is already up, so the sentence and the screenshot have to be
        // updated in place.
        f.pushEvent(
            R"({"type":"beta_test_2fa_required","runId":"r1","codeType":"email","screenshotPath":"shots/2fa.png"})");
        QTRY_VERIFY(panel->screenshot()->isVisible());
        QCOMPARE(ask(), u"The webapp asked for a \u2068email\u2069 code."_s);
        QCOMPARE(panel->screenshot()->model().path(), u"shots/2fa.png"_s);
        // The width is fixed and the height only bounded, so a tall or a flat screenshot can't
        // push the code field out of place.
        QCOMPARE(panel->screenshot()->width(), 140);
        QVERIFY(panel->screenshot()->height() <= 90);
        Test::saveShot(*f.view, u"beta-run-2fa-screenshot"_s);

        f.actions.insert(u"POST /api/beta-testing/runs/r1/provide-2fa"_s, FakeResponse::json("{}"));
        QTest::keyClicks(panel->codeField(), u"123456"_s);
        // With 100 s gone the old prompt would read 3:20. Reading 5:00 after the code is accepted
        // proves that the countdown started over, and 4:59 a second later that it is running.
        f.clock.advance(100000);
        // Sends the code from the keyboard, without a click on Submit.
        QTest::keyClick(panel->codeField(), Qt::Key_Return);
        QTRY_COMPARE(f.view->model().toast().text(), u"Code sent — the run will resume"_s);
        QVERIFY(panel->isVisible()); // the run still waits
        QVERIFY(panel->codeField()->text().isEmpty());
        // What the runner last said of the prompt stays until its next event.
        QVERIFY(panel->screenshot()->isVisible());
        QCOMPARE(panel->screenshot()->model().path(), u"shots/2fa.png"_s);
        QCOMPARE(ask(), u"The webapp asked for a \u2068email\u2069 code."_s);
        QCOMPARE(panel->countdownLabel()->text(), u"The run waits 5:00 more, then fails."_s);
        f.clock.advance(1000);
        QTRY_COMPARE(panel->countdownLabel()->text(), u"The run waits 4:59 more, then fails."_s);
    }

    // A refused code has to stay in the field, and the banner's Retry has to repeat the sending
    // with it rather than load the page again.
    void bannerRetrySendsTheCodeAgain()
    {
        RunPage f(runReply("twofa_pending"));
        BetaTwoFAPanel *panel = f.view->twoFAPanel();
        QTRY_VERIFY(panel->isVisible());
        const QString post = u"POST /api/beta-testing/runs/r1/provide-2fa"_s;
        f.actions.insert(post, FakeResponse::json(R"({"error":"The code was not accepted."})", 400));
        panel->codeField()->setText(u"999"_s);
        panel->submitButton()->click();
        QTRY_VERIFY(f.view->actionBanner()->isVisible());
        QCOMPARE(f.view->actionBanner()->message(), u"The code was not accepted."_s);
        QCOMPARE(panel->codeField()->text(), u"999"_s);
        // The same route now accepts, so the second request succeeds with the code left in the
        // field.
        f.actions.insert(post, FakeResponse::json("{}"));
        f.view->actionBanner()->retryButton()->click();
        QTRY_COMPARE(f.view->model().toast().text(), u"Code sent — the run will resume"_s);
        // Two requests in all: the refused one and the one Retry sent. A third would mean that a
        // code had been submitted twice.
        QCOMPARE(f.count("POST", "/api/beta-testing/runs/r1/provide-2fa"), 2);
        QVERIFY(f.view->actionBanner()->isHidden());
    }

    // The run or its findings failing as the page opens: the other shows (under the webapp's name,
    // no tiles or status of a run never read, no "No findings" of findings never read) and a banner
    // names what failed; its Retry sends the load again and a good load takes it down.
    void onePartFailingKeepsTheOther_data()
    {
        // Each row breaks one route: its reply's status and body, and the name the banner must
        // give to the part that failed.
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("named");
        const QString run = u"GET /api/beta-testing/runs/r1"_s;
        const QString findings = run + u"/findings"_s;
        QTest::newRow("run 500") << run << 500 << QByteArray(R"({"error":"gone"})") << u"Run"_s;
        // Answered with 200, but a run without an id can't be used, so it counts as a failure just
        // like the 500.
        QTest::newRow("run without its id")
            << run << 200 << QByteArray(R"({"run":{"projectId":"w","status":"completed"}})") << u"Run"_s;
        QTest::newRow("findings 500")
            << findings << 500 << QByteArray(R"({"error":"gone"})") << u"Findings"_s;
        QTest::newRow("findings as an object")
            << findings << 200 << QByteArray(R"({"findings":{"id":"a"}})") << u"Findings"_s;
        // A missing member isn't read as an empty list. Taking it for one would tell the user "No
        // findings" about findings that were never read.
        QTest::newRow("no findings member") << findings << 200 << QByteArray("{}") << u"Findings"_s;
    }
    // Fails one of the two loads, checks what remains on the page, then repairs the route and
    // checks that Retry brings the page to its full state.
    void onePartFailingKeepsTheOther()
    {
        QFETCH(QString, route);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, named);
        RunPage f;
        // Kept before the route is overwritten, so the same good reply can be put back for the
        // retry.
        const FakeResponse good = f.actions.value(route);
        f.actions.insert(route, FakeResponse::json(body, status));
        // The fixture's own page opened with good replies. A new one replaces it so that the
        // failure meets a page with nothing to fall back on.
        f.view = std::make_unique<BetaRunDetailView>(*f.model, u"r1"_s, std::nullopt);
        f.view->show();
        QTRY_VERIFY(f.view->loadErrorBanner()->isVisible());
        QCOMPARE(f.view->content()->currentIndex(), 2); // the run's view, not the failure view
        QVERIFY2(f.view->loadErrorBanner()->message().contains(u"Couldn't load: "_s + named + u'.'),
            qPrintable(f.view->loadErrorBanner()->message()));
        QTRY_COMPARE(f.view->title(), u"Shop"_s);
        const bool runFailed = named == u"Run";
        // isVisibleTo() tells whether the tile would show inside the page, whatever the state of
        // the window itself.
        QCOMPARE(f.view->tiles().first()->isVisibleTo(f.view.get()), !runFailed);
        // A failed run leaves the one finding in the table; failed findings leave no row, and the
        // empty-table text stays hidden too, as nothing is known about them.
        QCOMPARE(f.view->table()->model()->rowCount(), runFailed ? 1 : 0);
        QVERIFY(f.view->emptyTable()->isHidden());
        QCOMPARE(f.view->detail()->isVisibleTo(f.view.get()), runFailed);

        f.actions.insert(route, good);
        // Forgets the requests of the opening loads, so the count below is of the retry's alone.
        f.runner.clearRequests();
        f.view->loadErrorBanner()->retryButton()->click();
        QTRY_VERIFY(f.view->model().loadState().kind == LoadState::Kind::Loaded);
        QVERIFY(f.view->loadErrorBanner()->isHidden());
        // The route key is "GET /api/…"; taking what follows the first space leaves the path that
        // the request log is searched for.
        QCOMPARE(f.count("GET", route.section(u' ', 1).toUtf8()), 1);
        QVERIFY(f.view->tiles().first()->isVisibleTo(f.view.get()));
        QCOMPARE(f.view->table()->model()->rowCount(), 1);
        QTRY_VERIFY(f.view->inspector());
    }

    // The failure comes on a refresh here, after a good load, so there are rows to keep. A later
    // reply with an empty list is a valid answer and does clear the table: only a readable reply
    // may replace what is shown.
    void findingsOfTheWrongShapeFailTheLoad()
    {
        RunPage f;
        QTRY_VERIFY(f.view->inspector());
        QVERIFY(f.view->loadErrorBanner()->isHidden());
        f.actions.insert(
            u"GET /api/beta-testing/runs/r1/findings"_s, FakeResponse::json(R"({"findings":"a"})"));
        f.view->model().refresh();
        QTRY_VERIFY(f.view->loadErrorBanner()->isVisible());
        QCOMPARE(f.view->table()->model()->rowCount(), 1); // what was shown stays
        f.actions.insert(
            u"GET /api/beta-testing/runs/r1/findings"_s, FakeResponse::json(R"({"findings":[]})"));
        f.view->loadErrorBanner()->retryButton()->click();
        QTRY_COMPARE(f.view->table()->model()->rowCount(), 0);
        QVERIFY(f.view->loadErrorBanner()->isHidden());
    }

    void aCutListSaysSoAndTheDetailFollowsTheFilters()
    {
        QByteArray list;
        // Builds exactly as many findings as the page asks for, with a comma before each but the
        // first. Every fifth, from f0 on, is low: 200 of the 1,000, the count expected under the
        // severity filter.
        for (int i = 0; i < BetaRunDetailModel::findingsLimit; ++i)
            list += (i ? ",{\"id\":\"f" : "{\"id\":\"f") + QByteArray::number(i) + "\",\"severity\":\""
                + (i % 5 ? "high" : "low") + "\"}";
        // The run says 3000 while the list holds 1,000; the gap between the two is what the notice
        // reports.
        RunPage f(runReply("completed", R"(,"findingsCount":3000)"));
        f.actions.insert(
            u"GET /api/beta-testing/runs/r1/findings"_s, FakeResponse::json("{\"findings\":[" + list + "]}"));
        // The page opened with the fixture's single finding, so the long list needs a load of its
        // own.
        QCoro::waitFor(f.view->model().reload());
        QVERIFY(f.view->cutNotice()->isVisible());
        QCOMPARE(f.view->cutNotice()->text(), BetaRunDetail::cutText(1000, 1000, 3000));
        QTRY_VERIFY(f.view->inspector());
        QCOMPARE(f.view->detail()->currentWidget(), f.view->inspector());
        f.view->model().setSeverityFilter(u"low"_s);
        QVERIFY(f.view->cutNotice()->isVisible()); // the filter works on the first 1,000
        QCOMPARE(f.view->table()->model()->rowCount(), 200);
        // No row is left to select, so the inspector has to leave the detail pane instead of
        // showing a finding that the table no longer lists.
        f.view->model().setSearch(u"nothing like it"_s);
        QVERIFY(f.view->detail()->currentWidget() != f.view->inspector());
    }

    // The frame is scaled to the label's room when it comes and again when the room changes.
    void frameIsFittedToTheRoomItHas()
    {
        RunPage f;
        QTRY_VERIFY(f.view->liveView()->isVisible());
        f.pushEvent(
            R"({"type":"beta_test_screenshot","runId":"r1","data":")" + jpegBase64().toLatin1() + R"("})");
        QLabel *frame = f.view->frameLabel();
        // Reads the label's width on every call, so it follows the splitter. The picture gets at
        // least 240 px of width and at most 260 of height: a 400 px label gives 400 × 250, while
        // from 416 px on the height decides and it stays 416 × 260.
        const auto fitted = [frame] {
            return QSize(8, 5).scaled(QSize(std::max(frame->width(), 240), 260), Qt::KeepAspectRatio);
        };
        QTRY_VERIFY(frame->isVisible());
        QTRY_COMPARE(frame->pixmap().size(), fitted());
        const int before = frame->width();
        auto *split = f.view->findChild<QSplitter *>();
        // The two sizes add up to the page's 1280. The left pane shrinks, which has to narrow the
        // label and rescale the frame already there, without a new one being pushed.
        split->setSizes({ 300, 980 });
        QTRY_VERIFY(frame->width() < before);
        QTRY_COMPARE(frame->pixmap().size(), fitted());
    }

    // The failure's reason and the empty table's and inspector's texts keep every line, in the
    // largest window and the smallest.
    void statesShowEveryLineOfTheirTexts_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280 × 820") << QSize(1280, 820);
        QTest::newRow("960 × 619") << QSize(960, 619);
    }
    void statesShowEveryLineOfTheirTexts()
    {
        QFETCH(QSize, size);
        // heightForWidth() is the height the wrapped text needs at its present width. A label
        // lower than that cuts lines off, so both the title and the message are measured against
        // it.
        const auto whole = [](EmptyState *state) {
            QLabel *text = state->messageLabel();
            return state->isVisible() && text->isVisible()
                && text->height() >= text->heightForWidth(text->width())
                && state->titleLabel()->height()
                >= state->titleLabel()->heightForWidth(state->titleLabel()->width());
        };
        // Long enough to wrap at either size. It is spliced into a JSON string below, so it
        // mustn't contain a double quote or a backslash.
        const QString reason = u"The runner could not read the run's record from its database: the file is "
                               "locked by another process, or the disk is full. Close other copies of the "
                               "runner and free some space, then try again."_s;
        RunPage failed;
        // The page that opened with good replies goes first, so that it doesn't take part in the
        // failing loads.
        failed.view.reset();
        // Both routes have to fail: with just one failing, the page keeps the run's view and shows
        // a banner instead.
        for (const QString &route :
            { u"GET /api/beta-testing/runs/r1"_s, u"GET /api/beta-testing/runs/r1/findings"_s })
            failed.actions.insert(
                route, FakeResponse::json(R"({"error":")" + reason.toUtf8() + R"("})", 500));
        failed.view = std::make_unique<BetaRunDetailView>(*failed.model, u"r1"_s, std::nullopt);
        failed.view->resize(size);
        failed.view->show();
        QTRY_COMPARE(failed.view->content()->currentWidget(), failed.view->failureView());
        QCOMPARE(failed.view->failureView()->message(), reason);
        QTRY_VERIFY(whole(failed.view->failureView()));
        Test::saveShots(*failed.view, u"beta-run-failed-"_s + QString::number(size.width()));

        RunPage empty(runReply("completed"));
        empty.actions.insert(
            u"GET /api/beta-testing/runs/r1/findings"_s, FakeResponse::json(R"({"findings":[]})"));
        empty.view->resize(size);
        QCoro::waitFor(empty.view->model().reload());
        QCOMPARE(empty.view->emptyTable()->title(), u"No findings"_s);
        QTRY_VERIFY(whole(empty.view->emptyTable()));
        // The pane shows either an inspector or an empty state. The cast gives null for an
        // inspector, so the check below also proves that nothing is selected.
        auto *noSelection = qobject_cast<EmptyState *>(empty.view->detail()->currentWidget());
        QVERIFY(noSelection);
        QCOMPARE(noSelection->title(), u"Select a finding"_s);
        QTRY_VERIFY(whole(noSelection));
        Test::saveShots(*empty.view, u"beta-run-empty-"_s + QString::number(size.width()));
    }

    // In the left pane's first width the findings table never scrolls sideways, and "Found" shows
    // its title and the time of day whole, in a 24-hour locale and a 12-hour one, in the largest
    // window and the smallest.
    void findingsFitTheLeftPane_data()
    {
        // The two locales differ in how they write a time, and so in the width the "Found" column
        // needs; each is tried at both window sizes.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QLocale>("locale");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("1280 × 820, C") << QSize(1280, 820) << QLocale::c();
        QTest::newRow("960 × 600, C") << QSize(960, 600) << QLocale::c();
        QTest::newRow("1280 × 820, en_US") << QSize(1280, 820) << us;
        QTest::newRow("960 × 600, en_US") << QSize(960, 600) << us;
    }
    void findingsFitTheLeftPane()
    {
        QFETCH(QSize, size);
        QFETCH(QLocale, locale);
        // A default-constructed QLocale is the current default, so this has to be taken before
        // setDefault() changes it.
        const QLocale before;
        QLocale::setDefault(locale);
        // Restores the locale on every way out, including the early return of a failed check, so
        // that later tests don't inherit this row's.
        const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
        RunPage f(runReply("completed"));
        // Enough rows for a vertical scroll bar, each with the longest texts.
        QStringList rows;
        // The rows differ only in their id. The vertical scroll bar they force takes width from
        // the columns, which makes this the tightest case.
        for (int i = 0; i < 40; ++i)
            rows.append(
                uR"({"id":"f%1","severity":"critical","title":"Checkout button does nothing on the last step",)"
                uR"("category":"accessibility","workflowStatus":"in-progress","discoveredAt":"2026-12-29T22:58:58Z"})"_s
                    .arg(i));
        f.actions.insert(u"GET /api/beta-testing/runs/r1/findings"_s,
            FakeResponse::json(u"{\"findings\":["_s.toUtf8() + rows.join(u',').toUtf8() + "]}"));
        f.view->resize(size);
        QCoro::waitFor(f.view->model().reload());
        auto *table = f.view->findChild<QTableView *>(u"findings"_s);
        QTRY_VERIFY(table->isVisible() && table->verticalScrollBar()->isVisible());
        // The pane's first width is the same 440 px at both window sizes, so the table has no more
        // room in the larger one.
        QCOMPARE(f.view->findChild<QSplitter *>()->sizes().value(0), 440);
        QHeaderView *header = table->horizontalHeader();
        // Waits until the columns have been laid out to fill the viewport; before that the sizes
        // measured below would mean nothing.
        QTRY_VERIFY(header->length() >= table->viewport()->width());
        // Unless the font is so wide that "Finding" would go under 120 px, nothing scrolls sideways.
        if (header->length() - header->sectionSize(BetaRunDetail::Title) + 120
            <= table->viewport()->width()) {
            // Equal and not merely within: the columns leave no gap at the right edge either.
            QCOMPARE(header->length(), table->viewport()->width());
            QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
        }
        const QString time = table->model()->index(0, BetaRunDetail::Discovered).data().toString();
        // The reply's time is in UTC and the cell shows local time. The expected text is converted
        // the same way, so the test doesn't depend on the machine's time zone.
        QCOMPARE(time,
            locale.toString(QDateTime(QDate(2026, 12, 29), QTime(22, 58, 58), Qt::UTC).toLocalTime().time(),
                QLocale::ShortFormat));
        const int found = header->sectionSize(BetaRunDetail::Discovered);
        // The column has two lower bounds: the time as drawn in the table's font plus its padding,
        // and the hint below, which is what the header's title needs.
        QVERIFY2(found >= table->fontMetrics().horizontalAdvance(time) + 12,
            qPrintable(QString::number(found))); // the cell's padding
        QVERIFY2(
            found >= header->sectionSizeHint(BetaRunDetail::Discovered), qPrintable(QString::number(found)));
        Test::saveShots(
            *f.view, u"beta-run-findings-"_s + QString::number(size.width()) + u'-' + locale.name());
    }

    // A category and a workflow status of the runner's own, a megabyte long: each findings cell
    // shows its bounded start.
    void unknownFindingWordsShowTheirStart()
    {
        // 1 << 20 is 1,048,576 letters, and the one arg() call fills both %1 places.
        RunPage f(runReply("completed"));
        f.actions.insert(u"GET /api/beta-testing/runs/r1/findings"_s,
            FakeResponse::json(QStringLiteral(R"({"findings":[{"id":"a","title":"T","category":"%1",
                "workflowStatus":"%1"}]})")
                                   .arg(QString(1 << 20, u'c'))
                                   .toUtf8()));
        QCoro::waitFor(f.view->model().reload());
        auto *table = f.view->findChild<QTableView *>(u"findings"_s);
        QVERIFY(table);
        QTRY_COMPARE(table->model()->rowCount(), 1);
        // A word without a label of its own is shown with a capital first letter, hence "Ccc". At
        // most one character beyond rowLimit may come back, so the view never has to lay out the
        // full megabyte.
        for (int column : { BetaRunDetail::Category, BetaRunDetail::Status }) {
            const QString shown = table->model()->index(0, column).data().toString();
            QVERIFY2(shown.startsWith(u"Ccc") && shown.size() <= OutsideText::rowLimit + 1,
                qPrintable(QString::number(column) + u' ' + QString::number(shown.size())));
        }
    }

    // The runner's 300-character phase detail and a webapp's code name of 300 unbroken letters, or
    // of a megabyte, keep the run page inside a 960-wide window: the detail ends in "…" within its
    // row, the code's sentence wraps with our words after the name, and each is whole in its tooltip.
    void longLiveTextsKeepTheRunPageInsideItsWindow_data()
    {
        // The status decides which part of the page shows the text, and the label is the object
        // name under which the test finds it.
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        const QString word(300, u'w');
        QTest::newRow("phase detail") << QByteArray("running") << word << u"phase"_s;
        QTest::newRow("code name") << QByteArray("twofa_pending") << word << u"ask"_s;
        QTest::newRow("a megabyte code name")
            << QByteArray("twofa_pending") << QString(1 << 20, u'w') << u"ask"_s;
    }

    void longLiveTextsKeepTheRunPageInsideItsWindow()
    {
        QFETCH(QByteArray, status);
        QFETCH(QString, text);
        QFETCH(QString, label);
        const bool phase = label == u"phase";
        // The phase detail is part of the run's reply, while a code name reaches the page in an
        // event, so only the first is put into the run here.
        RunPage f(runReply(status, phase ? ",\"phaseDetail\":\"" + text.toUtf8() + "\"" : QByteArray()));
        if (!phase) {
            // The panel has to be up with its default sentence before the event renames the code,
            // as in a real run.
            QTRY_VERIFY(f.view->twoFAPanel()->isVisible());
            f.pushEvent("{\"type\":\"beta_test_2fa_required\",\"runId\":\"r1\",\"codeType\":\""
                + text.toUtf8() + "\"}");
        }
        QLabel *shown = nullptr;
        // More than one label may carry the object name, so the one that is visible and already
        // holds the text is picked. The assignment inside the macro keeps the label for the checks
        // after the wait.
        QTRY_VERIFY(shown = [&]() -> QLabel * {
            for (QLabel *each : f.view->findChildren<QLabel *>(label))
                if (each->isVisibleTo(f.view.get()) && each->text().contains(u"www"))
                    return each;
            return nullptr;
        }());
        // Names what is too wide, and so doubles as the failure message; an empty text means that
        // the page fits.
        const QString wide = Test::tooWideAtEitherSize(*f.view);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
        if (phase)
            QVERIFY(shown->text().startsWith(u"www"));
        else
            QVERIFY2(shown->text().startsWith(u"The webapp asked for a \u2068www")
                    && shown->text().endsWith(u"\u2069 code."),
                qPrintable(shown->text().left(40) + u"\u2026" + shown->text().right(20)));
        // The name is cut to shownLimit at most and the rest is allowance for our words: "The
        // webapp asked for a ", the two isolate marks and " code." come to 31 characters, within
        // the 40.
        QVERIFY(shown->text().size() <= OutsideText::shownLimit + 40);
        // A name the sentence holds whole needs no tooltip.
        if (phase || text.size() > OutsideText::rowLimit)
            QVERIFY(shown->toolTip().contains(text.left(200)));
    }

    // What the tested page wrote reaches the screen as the characters it is.
    void outsideTextStaysText()
    {
        // Two ways of showing text as it is: the tooltip may be read as rich text, so its markup
        // is escaped, while the label is set to plain text and keeps the characters unchanged.
        RunPage f(runReply("twofa_pending"));
        f.actions.insert(u"GET /api/beta-testing/runs/r1/findings"_s,
            FakeResponse::json(
                R"({"findings":[{"id":"a","title":"T","description":"<img src=x> <b>bold</b>"}]})"));
        QCoro::waitFor(f.view->model().reload());
        const QString tip
            = f.view->table()->model()->index(0, BetaRunDetail::Title).data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.contains(u"&lt;img src=x&gt;"_s) && !tip.contains(u"<img"_s), qPrintable(tip));
        f.pushEvent(R"({"type":"beta_test_2fa_required","runId":"r1","codeType":"<b>sms</b> \u202e"})");
        QLabel *ask = f.view->twoFAPanel()->findChild<QLabel *>(u"ask"_s);
        // The override left open is left out: it would outlast the isolate.
        QTRY_COMPARE(ask->text(), u"The webapp asked for a \u2068<b>sms</b> \u2069 code."_s);
        // QLabel's default format guesses, and would take the tags in the name for rich text.
        QCOMPARE(ask->textFormat(), Qt::PlainText);
    }

    void findingsTableTexts()
    {
        // The runner's words are hyphenated and lower case; the label is what the table shows.
        // "wont-fix" even gains an apostrophe, so labels can't all be made by replacing hyphens.
        for (const auto &[word, label] : std::initializer_list<std::pair<QString, QString>> {
                 { u"in-progress"_s, u"In progress"_s }, { u"wont-fix"_s, u"Won't fix"_s },
                 { u"duplicate"_s, u"Duplicate"_s }, { u"open"_s, u"Open"_s } })
            QCOMPARE(BetaWorkflow::label(word), label);

        const auto finding
            = [](const QByteArray &json) { return Test::decoded<BetaFinding>(*JSONValue::parse(json)); };
        // An empty address gets no "Open Page" item, while copying the title is offered even here,
        // where the finding has no title.
        QCOMPARE(BetaRunDetail::rowMenu(finding(R"({"url":""})")), QStringList { u"Copy Title"_s });
        // The address counts by its content but the script by its presence: an empty script still
        // gets its copy item.
        QCOMPARE(
            BetaRunDetail::rowMenu(finding(R"({"url":"https:\/\/shop.test\/a","reproductionScript":""})")),
            (QStringList { u"Copy Title"_s, u"Open Page in Browser"_s, u"Copy Reproduction Script"_s }));

        const BetaRun active = Test::decoded<BetaRun>(*JSONValue::parse(R"({"status":"running"})"));
        const BetaRun done = Test::decoded<BetaRun>(*JSONValue::parse(R"({"status":"completed"})"));
        // Only an active run without filters is "Exploring…". A finished run and one not read yet
        // both say "No findings".
        QCOMPARE(BetaRunDetail::emptyTable(active, false, QString()).title, u"Exploring…"_s);
        // The search text alone changes nothing while the second argument says that no filter is
        // on.
        QCOMPARE(BetaRunDetail::emptyTable(done, false, u"x"_s).title, u"No findings"_s);
        QCOMPARE(BetaRunDetail::emptyTable(std::nullopt, false, QString()).title, u"No findings"_s);
        QCOMPARE(
            BetaRunDetail::emptyTable(active, true, QString()).title, u"No findings match the filters"_s);
        // With a filter on and a search text given, the title quotes the text, so the user sees
        // which word hid the rows.
        QVERIFY(BetaRunDetail::emptyTable(active, true, u"cart"_s).title.text().contains(u"cart"_s));
    }

    void findingsTableRowsAndMenu()
    {
        RunPage f;
        // One finding has a time and a review verdict, the other neither but is a regression, so
        // each role below is checked on a row that sets it.
        f.actions.insert(u"GET /api/beta-testing/runs/r1/findings"_s, FakeResponse::json(R"({"findings":[
            {"id":"late","title":"Late","discoveredAt":"2026-03-01T10:00:00Z","confirmed":-1},
            {"id":"undated","title":"Undated","isRegression":true}]})"));
        QCoro::waitFor(f.view->model().reload());
        QAbstractItemModel *rows = f.view->table()->model();
        // Ascending order puts the undated finding before the dated one; its cell shows a dash.
        f.view->table()->sortByColumn(BetaRunDetail::Discovered, Qt::AscendingOrder);
        QCOMPARE(rows->index(0, BetaRunDetail::Title).data().toString(), u"Undated"_s);
        QCOMPARE(rows->index(0, BetaRunDetail::Discovered).data().toString(), u"—"_s);
        QCOMPARE(rows->index(0, BetaRunDetail::Title).data(BetaRunDetail::RegressionRole).toBool(), true);
        QCOMPARE(rows->index(1, BetaRunDetail::Title).data(BetaRunDetail::ReviewRole).toInt(), -1);

        // The menu is made for a finding's id and not for a row, so sorting can't make it act on
        // another one. "Late" has no address or script, which leaves the single copy item.
        std::unique_ptr<QMenu> menu(f.view->makeRowMenu(u"late"_s));
        QCOMPARE(menu->actions().size(), 1);
        menu->actions().first()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Late"_s);
        // An id that is no longer in the list gives a menu without actions and not a null pointer,
        // so the caller needs no special case.
        QVERIFY(std::unique_ptr<QMenu>(f.view->makeRowMenu(u"gone"_s))->actions().isEmpty());

        // Filters that hide every row say so; the search names its text.
        QVERIFY(f.view->emptyTable()->isHidden());
        // Neither finding is critical, so both rows go while the list itself isn't empty. That is
        // why the text speaks of the filters.
        f.view->model().setSeverityFilter(u"critical"_s);
        QVERIFY(f.view->emptyTable()->isVisible());
        QCOMPARE(f.view->emptyTable()->title(), u"No findings match the filters"_s);
        f.view->model().setSearch(u"zzz"_s);
        QVERIFY(f.view->emptyTable()->title().contains(u"zzz"_s));
    }

    void liveTexts()
    {
        // Exactly 5 s is still streaming, and so is a negative age, which arises when the clock is
        // behind the frame's time. Past the limit the age is cut to whole seconds: 5.9 reads 5s
        // and isn't rounded up to 6.
        QCOMPARE(BetaRunDetail::frameAge(5.0), u"Streaming"_s);
        QCOMPARE(BetaRunDetail::frameAge(-2), u"Streaming"_s);
        QCOMPARE(BetaRunDetail::frameAge(5.9), u"Last frame 5s ago"_s);
        QCOMPARE(BetaRunDetail::liveSentence(u"cdp"_s),
            u"Use Open DevTools to watch the page in Chrome DevTools."_s);
        QCOMPARE(BetaRunDetail::liveSentence(u"headed"_s),
            u"The browser is running in a visible window on this computer."_s);
        // A mode the page doesn't know reads the same as "off" instead of showing the runner's
        // word.
        QCOMPARE(BetaRunDetail::liveSentence(u"odd"_s), BetaRunDetail::liveSentence(u"off"_s));
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated meta-object code has to be
// included below, after the class; without it the test doesn't link.
PELORIN_TEST(tst_BetaRunDetailView)
#include "tst_BetaRunDetailView.moc"
