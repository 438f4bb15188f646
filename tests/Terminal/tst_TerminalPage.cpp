/*
 * Drives the terminal page as a user would, by clicks and keys, against a fake runner whose frames
 * move the tabs through connecting, ready, exited and disconnected. PageFixture holds the page,
 * while the tabs live in the TerminalLaunch of the model, so one page can go and another come with
 * the list still there. A typical test starts the runner, shows the page, sends a frame to a
 * socket by its number and waits for the banner, the chips or the Claude button to follow. What
 * arrives over the socket is polled with the QTRY macros, not read at once.
 */
#include "PageWidths.h"
#include "Shared/OutsideText.h"
#include "Terminal/TerminalHost.h"
#include "Terminal/TerminalLaunch.h"
#include "Terminal/TerminalPageModel.h"
#include "Terminal/TerminalPageView.h"
#include "Terminal/TerminalTabButton.h"
#include "Terminal/TerminalView.h"
#include "TerminalFixture.h"
#include "TestRegistry.h"
#include "Widgets/ErrorBanner.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Phase = TerminalSession::Phase;

namespace {

// A tooltip as Qt shows it: rich text when it may be, as its characters otherwise.
QString shownToolTip(const QString &tip)
{
    // When Qt would render the tip, the test must compare what the reader sees: an escaped tag
    // comes back as its characters, while a tag taken as formatting vanishes and fails the
    // comparison.
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

struct PageFixture : Test::TerminalFixture
{
    using Test::TerminalFixture::TerminalFixture;
    TerminalLaunch &launch() { return TerminalLaunch::of(*model); }
    // A member of the derived struct, so it is destroyed before the model and the runner of the
    // base fixture.
    std::unique_ptr<TerminalPageView> page;

    TerminalPageView &show()
    {
        // Assigning destroys an earlier page only after the new one is built, so a test that shows
        // twice resets the page first.
        page = std::make_unique<TerminalPageView>(*model, launch());
        page->resize(900, 600);
        page->show();
        return *page;
    }
    QStringList inputs(int socket) const
    {
        QStringList out;
        // Frames that don't parse or are of another type are passed over; an input frame without
        // string data counts as an empty entry, so it still shows up in a comparison.
        for (const QString &text : runner.receivedTextFrames()) {
            const auto frame = JSONValue::parse(text.toUtf8());
            if (frame && (*frame)["type"].string() == u"input")
                out << (*frame)["data"].string().value_or(QString());
        }
        Q_UNUSED(socket);
        return out;
    }
};

} // namespace

class tst_TerminalPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensATabOnlyWhenItComesOnScreenWithNone()
    {
        PageFixture f;
        QVERIFY(f.startRunner());
        TerminalPageView &page = f.show();
        QCOMPARE(f.launch().tabs().size(), 1);
        QCOMPARE(page.chips().size(), 1);
        QTRY_COMPARE(f.sockets.size(), 1);

        // The close button of an unselected, unhovered chip is invisible but still closes.
        f.launch().newTab(f.model->supervisor().endpoint());
        // The tab just added took the selection, which leaves the first chip unselected.
        TerminalTabButton *first = page.chips().first();
        QVERIFY(!first->isSelected() && !first->isHovering());
        // Zero opacity, unlike hide(), keeps the button in its place and open to clicks, which the
        // next step depends on.
        QCOMPARE(
            static_cast<QGraphicsOpacityEffect *>(first->closeButton()->graphicsEffect())->opacity(), 0.0);
        QTest::mouseClick(first->closeButton(), Qt::LeftButton);
        QCOMPARE(f.launch().tabs().size(), 1);
        // The list shrinks within the click, but the row of chips may catch up later, so the next
        // click waits until one chip is left.
        QTRY_COMPARE(page.chips().size(), 1);
        QTest::mouseClick(page.chips().first()->closeButton(), Qt::LeftButton);
        QVERIFY(f.launch().tabs().isEmpty());
        QTRY_VERIFY(page.emptyState()->isVisible());
        QTest::qWait(20); // no tab opens meanwhile
        QVERIFY(f.launch().tabs().isEmpty()); // no tab of its own accord

        // Coming on screen is what opens a tab, not an empty list: the same empty list left the
        // old page empty and gives the new page one tab.
        f.page.reset();
        f.show();
        QCOMPARE(f.launch().tabs().size(), 1);
    }

    void launchRequestsOpenOneTabEach()
    {
        PageFixture f;
        QVERIFY(f.startRunner());
        f.launch().setPending(QStringLiteral("npm test")); // before the page: consumed on showing
        TerminalPageView &page = f.show();
        // One tab, not two: the request's tab stands in for the plain one the page would otherwise
        // open.
        QCOMPARE(f.launch().tabs().size(), 1);
        QCOMPARE(
            f.launch().tabs().at(0)->initialCommand(), std::optional<QString>(QStringLiteral("npm test")));
        QCOMPARE(f.launch().pending(), std::nullopt);

        // While shown, each request opens a tab at once, the same text again another one.
        f.launch().setPending(QStringLiteral("npm test"));
        QCOMPARE(f.launch().tabs().size(), 2);
        // The same text counts again because the page has taken the previous request and left
        // pending empty. Were it still held, setting an equal text would raise no signal.
        f.launch().setPending(QStringLiteral("npm test"));
        QCOMPARE(f.launch().tabs().size(), 3);
        QCOMPARE(page.chips().size(), 3);
        QTRY_COMPARE(f.sockets.size(), 3);
        // Waiting for three sockets first makes sure there are /pty requests to look at; the loop
        // would pass with none.
        for (const Test::FakeRequest &request : f.runner.requests()) {
            if (request.path == u"/pty")
                QCOMPARE(request.queryValue(QStringLiteral("cmd")), QStringLiteral("npm test"));
        }
    }

    void bannerFollowsThePhase()
    {
        PageFixture f;
        QVERIFY(f.startRunner());
        TerminalPageView &page = f.show();
        TerminalStatusBanner *banner = page.banner();
        QCOMPARE(banner->text(), QStringLiteral("Starting shell\u2026"));
        QVERIFY(f.send(0, R"({"type":"ready","shell":"/bin/bash","pid":9})"));
        QTRY_VERIFY(!banner->isVisible());
        // The title is the last part of the shell's path: /bin/bash gives bash.
        QCOMPARE(page.chips().first()->titleLabel()->text(), QStringLiteral("bash"));

        QVERIFY(f.send(0, R"({"type":"exit","code":3})"));
        QTRY_COMPARE(banner->text(), QStringLiteral("The shell exited with code 3."));
        QCOMPARE(banner->primaryButton()->text(), QStringLiteral("Restart Shell"));
        QVERIFY(banner->closeButton()->isVisible());

        // Restart: a new shell in the same tab, without the first command, after the banner line.
        QTest::mouseClick(banner->primaryButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sockets.size(), 2);
        // Sockets are numbered in the order they connected, so the restarted shell is 1 and the
        // exited one stays 0.
        QVERIFY(f.send(1, R"({"type":"ready"})"));
        QTRY_VERIFY(!banner->isVisible());
        // Cutting the connection without an exit frame is what makes this a drop and not an exit.
        // The runner itself still runs, so Reconnect is enabled.
        f.runner.abortClients();
        QTRY_COMPARE(banner->text(), QStringLiteral("The connection to the runner dropped."));
        QCOMPARE(banner->primaryButton()->text(), QStringLiteral("Reconnect"));
        QVERIFY(banner->primaryButton()->isEnabled());
        QVERIFY(!banner->closeButton()->isVisible());
    }

    void droppedTabsReconnectWhenTheRunnerComesBack()
    {
        PageFixture f;
        QVERIFY(f.startRunner());
        TerminalPageView &page = f.show();
        TerminalSession *dropped = f.launch().tabs().at(0);
        // This second tab gets socket 1 and ends with an exit code, so it must be left alone when
        // the runner returns.
        TerminalSession *exited = f.launch().newTab(f.model->supervisor().endpoint());
        QVERIFY(f.send(0, R"({"type":"ready"})"));
        QVERIFY(f.send(1, R"({"type":"exit","code":1})"));
        QTRY_VERIFY(dropped->phase().isReady());
        QTRY_COMPARE(exited->phase(), Phase::exited(1));

        // Stopped before the connections are cut, so the drop finds no runner to go back to.
        QVERIFY(f.stopRunner());
        f.runner.abortClients();
        QTRY_VERIFY(dropped->phase().kind() == Phase::Kind::Disconnected);
        // newTab selected the exited tab, and the banner speaks for the current one.
        f.launch().setSelected(dropped->id());
        QCOMPARE(page.banner()->text(),
            QStringLiteral("The runner isn't running. Tabs reconnect when it's back."));
        QVERIFY(!page.banner()->primaryButton()->isEnabled());

        const int before = f.sockets.size();
        QVERIFY(f.startRunner());
        QTRY_COMPARE(f.sockets.size(), before + 1); // the dropped tab only, once
        QCOMPARE(dropped->phase(), Phase::connecting());
        QCOMPARE(exited->phase(), Phase::exited(1));
        // The range ends at column 0 of the line past the last, so it takes in the last line too.
        // No ready frame has come on the new socket, so the terminal must not claim yet that it
        // reconnected.
        const TerminalScreen &screen = dropped->screen();
        QVERIFY(!screen.text({ 0, 0 }, { screen.lineCount(), 0 }).contains(u"reconnected"));
        QTest::qWait(50); // no reconnect comes meanwhile
        QCOMPARE(f.sockets.size(), before + 1);
    }

    // The runner's error for a shell that never started, 300 characters without a space and then a
    // long log: the notice shows a bounded start that wraps, and the page keeps to its window.
    void aLongRunnerErrorKeepsThePageInsideItsWindow()
    {
        PageFixture f;
        QVERIFY(f.startRunner());
        TerminalPageView &page = f.show();
        TerminalSession *session = f.launch().tabs().at(0);
        // Sent in place of ready, the error ends a tab that was still connecting. The unbroken 300
        // characters test the wrapping, and the 50,000 that follow test the cut.
        QVERIFY(f.send(0,
            QByteArray(R"({"type":"error","data":")") + QByteArray(300, 'm') + ' ' + QByteArray(50'000, 'x')
                + QByteArray(R"("})")));
        QTRY_VERIFY(session->phase().kind() == Phase::Kind::Disconnected);
        TerminalStatusBanner *banner = page.banner();
        QTRY_VERIFY(banner->isVisible());
        // A label may hold shownLimit characters, one more for each full unbrokenRun in that
        // limit, and one on top. With a limit of 400 and a run of 40, say, that would be 400 + 10
        // + 1 = 411.
        for (QLabel *label : banner->findChildren<QLabel *>())
            QVERIFY2(label->text().size()
                    <= OutsideText::shownLimit + OutsideText::shownLimit / OutsideText::unbrokenRun + 1,
                qPrintable(QString::number(label->text().size())));
        const QString wide = Test::tooWideAtEitherSize(page);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // At the page's width beside the agent panel in the smallest window and without it, the
    // dropped tab's notice reads whole and sits above the terminal's first line, not over it.
    void droppedNoticeReadsWholeAboveTheFirstLine()
    {
        PageFixture f;
        QVERIFY(f.startRunner());
        TerminalPageView &page = f.show();
        TerminalSession *session = f.launch().tabs().at(0);
        QVERIFY(f.send(0, R"({"type":"ready"})"));
        QTRY_VERIFY(session->phase().isReady());
        session->screen().write("first line");
        f.runner.abortClients();
        QTRY_VERIFY(session->phase().kind() == Phase::Kind::Disconnected);
        TerminalStatusBanner *banner = page.banner();
        // Running comes first because the second round stops the runner and nothing in the loop
        // starts it again.
        for (const bool running : { true, false }) {
            if (!running)
                QVERIFY(f.stopRunner());
            // The button is enabled only while the runner runs, so its state shows that the banner
            // has caught up with this round.
            QTRY_COMPARE(banner->primaryButton()->isEnabled(), running);
            for (const int width : { 400, 730 }) {
                page.resize(width, 600);
                // A resize settles over later layout passes; measuring before them could read the
                // old widths.
                QTRY_VERIFY(banner->isVisible() && page.host()->width() <= width);
                QCoreApplication::processEvents();
                const QString at = QString::number(width) + (running ? u" running" : u" stopped");
                // With PELORIN_SHOTS naming a folder, each width is saved as a picture, such as
                // terminal-dropped-400-running.png; unset, nothing is written.
                if (const QString folder = qEnvironmentVariable("PELORIN_SHOTS"); !folder.isEmpty())
                    page.grab().save(QDir(folder).filePath(
                        QStringLiteral("terminal-dropped-") + QString(at).replace(u' ', u'-') + u".png"));
                for (QLabel *label : banner->findChildren<QLabel *>()) {
                    if (!label->isVisible() || label->text().isEmpty())
                        continue;
                    const int room = label->contentsRect().width();
                    // A wrapping label is whole when it is as tall as its text needs at its
                    // present width; a single line is whole when the text's advance fits the
                    // contents width.
                    const bool whole = label->wordWrap()
                        ? label->height() >= label->heightForWidth(label->width())
                        : label->fontMetrics().horizontalAdvance(label->text()) <= room;
                    QVERIFY2(whole, qPrintable(at + u": cuts \"" + label->text() + u'"'));
                }
                for (QToolButton *button : { banner->primaryButton() })
                    QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(at));
                const QRect notice(banner->mapTo(&page, QPoint()), banner->size());
                TerminalView *view = page.currentView();
                // QRect::bottom() is the last row inside the rectangle: a notice at y 40 that is
                // 30 high ends at 69, so the view may start at 70 but no higher.
                QVERIFY2(view->mapTo(&page, QPoint()).y() > notice.bottom(), qPrintable(at));
            }
        }
    }

    // The runner's version shows as the characters it sent, never read as markup, and cannot
    // reorder our words around it.
    void theLaunchToolTipShowsTheVersionAsWritten()
    {
        // The doubled backslash leaves the escape for the JSON parser, which turns it into U+202E,
        // the right-to-left override.
        PageFixture f("{\"claude\":{\"installed\":true,\"version\":\"<b>2</b><img src='x.png'>\\u202E1\"},"
                      "\"npm\":{\"installed\":true}}");
        QVERIFY(f.startRunner());
        TerminalPageView &page = f.show();
        QToolButton *claude = page.claudeButton();
        QTRY_VERIFY(claude->isVisible());
        // The tags survive as characters, the override is gone, and the version sits between
        // U+2068 and U+2069, the isolate marks that keep its direction from reaching the words
        // around it.
        QCOMPARE(shownToolTip(claude->toolTip()),
            u"Run Claude Code in this tab (\u2068<b>2</b><img src='x.png'>1\u2069)"_s);
    }

    void claudeControlFollowsTheCurrentTab()
    {
        PageFixture f;
        QVERIFY(f.startRunner());
        TerminalPageView &page = f.show();
        QToolButton *claude = page.claudeButton();
        QTRY_VERIFY(claude->isVisible());
        QCOMPARE(claude->text(), QStringLiteral("Launch Claude"));
        QCOMPARE(shownToolTip(claude->toolTip()), u"Run Claude Code in this tab (\u20682.0.1\u2069)"_s);
        QVERIFY(!claude->isEnabled()); // connecting
        QVERIFY(f.send(0, R"({"type":"ready"})"));
        QTRY_VERIFY(claude->isEnabled());
        QTest::mouseClick(claude, Qt::LeftButton);
        // The click types the command for the shell, with the carriage return that Enter would
        // send.
        QTRY_COMPARE(f.inputs(0), QStringList { "claude\r" });
        QVERIFY(f.send(0, R"({"type":"exit"})"));
        QTRY_VERIFY(!claude->isEnabled());

        // Not installed, npm there: the install item is enabled only while the shell is ready.
        f.setEnv(R"({"claude":{"installed":false},"npm":{"installed":true}})");
        // Coming back on screen makes the page ask for the tools again and so pick up the new
        // answer.
        page.hide();
        page.show();
        QTRY_COMPARE(claude->text(), QStringLiteral("Claude CLI Not Found"));
        QCOMPARE(claude->toolTip(), QStringLiteral("The claude CLI isn't on the runner's PATH"));
        QCOMPARE(claude->menu()->actions().size(), 2);
        QCOMPARE(claude->menu()->actions().at(0)->text(), QStringLiteral("Install with npm"));
        QVERIFY(!claude->menu()->actions().at(0)->isEnabled());
        QVERIFY(claude->menu()->actions().at(1)->isEnabled()); // the guide is https
        f.model->defaults().set(
            TerminalSettings::claudeInstallGuide, QStringLiteral("http://example.invalid/guide"));
        QVERIFY(!page.model().installGuide());
    }

    // A look at the runner's tools that fails, or reads no object, is said with Retry; the control
    // it would have shown stays as it was.
    void aFailedToolsCheckIsSaidWithRetry_data()
    {
        QTest::addColumn<Test::FakeResponse>("reply");
        QTest::addColumn<QString>("reason");
        // Here the runner's own error text is the reason given. The other two replies can't be
        // read as an object, one being no JSON and one a JSON string, and they share the
        // unreadable reason.
        QTest::newRow("server error") << Test::FakeResponse::json(R"({"error":"boom"})", 500) << u"boom"_s;
        QTest::newRow("not JSON") << Test::FakeResponse::text("<html>")
                                  << RunnerError::unreadable().errorDescription().text();
        QTest::newRow("a bare string")
            << Test::FakeResponse::json(R"("walk")") << RunnerError::unreadable().errorDescription().text();
    }

    void aFailedToolsCheckIsSaidWithRetry()
    {
        QFETCH(Test::FakeResponse, reply);
        QFETCH(QString, reason);
        PageFixture f;
        QVERIFY(f.startRunner());
        // The reply has to be in place before the page is shown, since showing is what starts the
        // check.
        f.runner.route("GET", QStringLiteral("/api/terminal/env"), reply);
        TerminalPageView &page = f.show();
        QTRY_VERIFY(page.envBanner()->isVisible());
        QCOMPARE(page.envBanner()->message(),
            OutsideText::sentence(u"Couldn't check the runner's tools: %1"_s, reason));
        // No earlier check succeeded, so there is no control to keep and the button stays hidden.
        QVERIFY(!page.claudeButton()->isVisible());
        f.setEnv(R"({"claude":{"installed":true},"npm":{"installed":false}})");
        QVERIFY(page.envBanner()->retryButton()->isVisible());
        page.envBanner()->retryButton()->click();
        QTRY_VERIFY(page.claudeButton()->isVisible());
        // isHidden() asks about the banner itself, while isVisible() would also be false if a
        // parent were hidden.
        QVERIFY(page.envBanner()->isHidden());
    }

    void switchingTabsKeepsEachScreen()
    {
        PageFixture f;
        QVERIFY(f.startRunner());
        TerminalPageView &page = f.show();
        TerminalSession *first = f.launch().tabs().at(0);
        TerminalSession *second = f.launch().newTab(f.model->supervisor().endpoint());
        first->screen().write("first screen");
        second->screen().write("second screen");
        // Kept to show that a tab's view survives a switch: it is hidden while the first tab is
        // current, and it is the same object, not a rebuilt one, when its chip is clicked again.
        TerminalView *secondView = page.currentView();
        QCOMPARE(secondView->screen(), &second->screen());
        QTest::mouseClick(page.chips().at(0), Qt::LeftButton);
        QCOMPARE(page.currentView()->screen(), &first->screen());
        QCOMPARE(page.currentView()->parentWidget(), page.host());
        QVERIFY(!secondView->isVisible());
        QTest::mouseClick(page.chips().at(1), Qt::LeftButton);
        QCOMPARE(page.currentView(), secondView);
        QCOMPARE(second->screen().lineText(0), QStringLiteral("second screen"));
        QCOMPARE(first->screen().lineText(0), QStringLiteral("first screen"));

        // The folder the shell reports is the subtitle, the home folder as "~".
        second->screen().write(QByteArray("\033]7;file://host" + QDir::homePath().toUtf8() + "/src\007"));
        QCOMPARE(page.subtitle()->text(), QStringLiteral("~/src"));
        // /home/ada is a prefix of /home/adam as text but not as a folder, so nothing may be
        // shortened.
        QCOMPARE(
            TerminalPageModel::abbreviatedHome(QStringLiteral("/home/adam"), QStringLiteral("/home/ada")),
            QStringLiteral("/home/adam"));
    }

    void keysReachTheShellThroughTheView()
    {
        PageFixture f;
        QVERIFY(f.startRunner());
        TerminalPageView &page = f.show();
        QVERIFY(f.send(0, R"({"type":"ready"})"));
        TerminalSession *session = f.launch().tabs().at(0);
        QTRY_VERIFY(session->phase().isReady());
        TerminalView *view = page.currentView();
        QSignalSpy typed(&session->screen(), &TerminalScreen::typed);
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClick(view, Qt::Key_Backspace);
        QTest::keyClick(view, Qt::Key_Up);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_X, Qt::AltModifier);
        QTest::keyClick(view, Qt::Key_A, Qt::NoModifier);
        session->screen().write("\033[?1h"); // application cursor keys
        QTest::keyClick(view, Qt::Key_Up);
        QStringList bytes;
        for (const auto &call : typed)
            bytes << QString::fromLatin1(call.at(0).toByteArray().toHex());
        // In order: Return is CR, Backspace is DEL, Up is ESC [ A, Ctrl+C is 03, Alt+X is ESC and
        // x, and A without Shift is 61. The last is Up again, now ESC O A, because the write above
        // turned application cursor keys on.
        QCOMPARE(bytes, (QStringList { "0d", "7f", "1b5b41", "03", "1b78", "61", "1b4f41" }));

        // Ctrl+Shift+C copies the selection instead of sending anything.
        session->screen().write("\r\ncopy me");
        typed.clear();
        view->setSelection({ 1, 0 }, { 1, 7 });
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(typed.count(), 0);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copy me"));
        // Pasting relies on the copy just made. The text goes out bare because the program has not
        // asked for bracketed paste.
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(typed.count(), 1);
        QCOMPARE(typed.at(0).at(0).toByteArray(), QByteArray("copy me"));

        // Only http and https addresses are links.
        session->screen().write("\r\nsee https://example.com/a?b=1. or ftp://x/y");
        // The address begins at column 4 and is 25 characters long, so it covers 4 to 28. Column 6
        // is inside it, and the full stop at 29 is left out. Column 36, asked for next, lies in
        // the ftp address, which starts at 34.
        QCOMPARE(
            view->linkAt({ 2, 6 }), std::optional<QUrl>(QUrl(QStringLiteral("https://example.com/a?b=1"))));
        QCOMPARE(view->linkAt({ 2, 36 }), std::nullopt);
    }

    // With the terminal focused, a key the shell takes goes to the shell, before any shortcut of
    // the window (Ctrl+R searches its history); one it has no input for (Ctrl+1…9, Ctrl+,) is
    // the window's shortcut.
    void keysTheShellDoesNotTakeGoToTheWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shell");
        QTest::newRow("Ctrl+R: the shell's") << int(Qt::Key_R) << true;
        QTest::newRow("Ctrl+C: the shell's") << int(Qt::Key_C) << true;
        QTest::newRow("Ctrl+1: the window's") << int(Qt::Key_1) << false;
        QTest::newRow("Ctrl+9: the window's") << int(Qt::Key_9) << false;
        QTest::newRow("Ctrl+,: the window's") << int(Qt::Key_Comma) << false;
    }

    void keysTheShellDoesNotTakeGoToTheWindow()
    {
        QFETCH(int, key);
        QFETCH(bool, shell);
        PageFixture f;
        QVERIFY(f.startRunner());
        TerminalPageView &page = f.show();
        QVERIFY(f.send(0, R"({"type":"ready"})"));
        TerminalSession *session = f.launch().tabs().at(0);
        QTRY_VERIFY(session->phase().isReady());
        QAction shortcut;
        shortcut.setShortcut(QKeySequence(Qt::CTRL | Qt::Key(key)));
        shortcut.setShortcutContext(Qt::WindowShortcut);
        page.addAction(&shortcut);
        QSignalSpy fired(&shortcut, &QAction::triggered);
        // A window shortcut fires only in the active window; without this wait the rows that
        // expect it could fail for want of focus.
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        TerminalView *view = page.currentView();
        QVERIFY(view);
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        QSignalSpy typed(&session->screen(), &TerminalScreen::typed);
        // Qt first offers the key to the focused widget as a ShortcutOverride event. Accepting it
        // keeps the key from the shortcut and brings it as a normal key press.
        QTest::keyClick(view, Qt::Key(key), Qt::ControlModifier);
        // The two counts together show that exactly one side gets the key: Ctrl+R gives 0 and 1,
        // Ctrl+1 gives 1 and 0.
        QCOMPARE(fired.count(), shell ? 0 : 1);
        QCOMPARE(typed.count(), shell ? 1 : 0);
    }
};

PELORIN_TEST(tst_TerminalPage)
#include "tst_TerminalPage.moc"
