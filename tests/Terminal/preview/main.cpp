// Shows the Terminal page with two tabs against a real shell, for looking at it:
//   terminal-preview light|dark <file.png>
// One tab lists a folder in colour, the other's shell has exited; the page is saved to the file, and
// with the exited tab selected to <file>-exited.png.
#include "PostedEvents.h"
#include "PtyShell.h"
#include "Terminal/TerminalLaunch.h"
#include "Terminal/TerminalPageView.h"
#include "TerminalFixture.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QTimer>

using namespace Pelorin;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool dark = argc > 1 && qstrcmp(argv[1], "dark") == 0;
    const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("terminal.png");
    Theme::apply(dark);

    Test::TerminalFixture f(R"({"shell":"/bin/bash","claude":{"installed":false},"npm":{"installed":true}})");
    Test::PtyShell pty(f.runner);
    if (!f.startRunner())
        return 2;
    TerminalLaunch &launch = TerminalLaunch::of(*f.model);
    TerminalPageView page(*f.model, launch);
    page.resize(1000, 620);
    page.show();
    const auto waitReady = [](TerminalSession *session) {
        return QTest::qWaitFor([session] { return session->phase().isReady(); }, 10000);
    };
    TerminalSession *first = launch.tabs().value(0);
    if (!first || !waitReady(first))
        return 3;
    TerminalSession *second = launch.newTab(f.model->supervisor().endpoint());
    if (!waitReady(second))
        return 3;
    second->sendText(QStringLiteral("exit 3\r"));
    if (!QTest::qWaitFor(
            [second] { return second->phase().kind() == TerminalSession::Phase::Kind::Exited; }, 10000))
        return 4;
    launch.setSelected(first->id());
    first->sendText(
        QStringLiteral("cd /usr/share && printf '\\033]7;file://host/usr/share\\007'; ls --color=always -F "
                       "-C /usr /etc/X11; printf '\\033[1mbold\\033[0m \\033[3mitalic\\033[0m "
                       "\\033[4munderline\\033[0m \\033[7mreverse\\033[0m \\033[38;5;208m256\\033[0m "
                       "\\033[38;2;120;200;80mtrue colour\\033[0m \\xe4\\xb8\\xad\\xe6\\x96\\x87\\n'\r"));
    // The printed line, not the typed command (whose text has the escapes, not the characters).
    if (!QTest::qWaitFor(
            [first] {
                const TerminalScreen &screen = first->screen();
                return screen.text({ 0, 0 }, { screen.lineCount(), 0 }).contains(u"\u4e2d\u6587");
            },
            10000))
        return 5;
    page.grab().save(file);
    launch.setSelected(second->id());
    Test::handlePosted();
    page.grab().save(QString(file).replace(QStringLiteral(".png"), QStringLiteral("-exited.png")));
    return 0;
}
