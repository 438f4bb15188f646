/*
 * Checks how a terminal session talks to a runner's `/pty` WebSocket and what it shows for the
 * frames it gets. Some tests run a real session against a scripted server in the same process;
 * others hand frames to `handleFrame` or bytes to the screen and need no connection. In the
 * connected tests both ends share one event loop, so nothing travels until a `QTRY_` macro or
 * `qWait` lets it run. A typical test connects, waits for the server to list the socket, sends a
 * frame, waits for the session's phase, then looks at the screen, the title or the frames the
 * server received.
 */
#include "FakeServer.h"
#include "ManualClock.h"
#include "Runner/RunnerAddress.h"
#include "Shared/OutsideText.h"
#include "Terminal/TerminalSession.h"
#include "TestRegistry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

using namespace Pelorin;
using Phase = TerminalSession::Phase;

namespace {

// The fake runner's /pty: scripted frames, with the close code of every client that went.
struct ScriptedPty
{
    Test::FakeServer server;
    // Indexed by the order in which clients connected. A `QPointer` turns null when its socket is
    // deleted, so an entry can outlive its client without dangling.
    QList<QPointer<QWebSocket>> sockets;
    // Ordered by when clients left, which need not match the indices of `sockets`.
    QList<int> closeCodes;
    QObject context; // last: gone first, so no socket reports into the members above once they go

    ScriptedPty()
    {
        server.acceptWebSockets(QStringLiteral("/pty"));
        QObject::connect(&server, &Test::FakeServer::webSocketOpened, &context, [this](QWebSocket *socket) {
            sockets.append(socket);
            // The code is read inside the disconnect handler, while the socket still exists; later
            // its `QPointer` may be null.
            QObject::connect(socket, &QWebSocket::disconnected, &context,
                [this, socket] { closeCodes.append(socket->closeCode()); });
        });
    }
    bool start() { return server.listen(); }
    RunnerEndpoint endpoint() const { return RunnerEndpoint(server.port()); }
    // `client` must already be in `sockets`: for an index not there yet, `value()` yields a null
    // pointer, which is then dereferenced. Callers therefore wait for the socket count first.
    void send(int client, const QByteArray &frame)
    {
        sockets.value(client)->sendTextMessage(QString::fromUtf8(frame));
    }
    // The frames the client sent, parsed.
    QList<JSONValue> received() const
    {
        QList<JSONValue> out;
        // A text that does not parse becomes a default value instead of being skipped, so
        // positions and counts still match the frames received.
        for (const QString &text : server.receivedTextFrames())
            out.append(JSONValue::parse(text.toUtf8()).value_or(JSONValue()));
        return out;
    }
    QStringList receivedTypes() const
    {
        QStringList out;
        // A frame without a string "type" shows as an empty string, so an unexpected frame still
        // makes a comparison of the list fail.
        for (const JSONValue &frame : received())
            out.append(frame["type"].string().value_or(QString()));
        return out;
    }
};

// Reads from the first line up to column 0 of the line after the last one, so the last line is
// included whole. Trimming drops the blank rows around the text, and an untouched screen compares
// equal to an empty string.
QString screenText(const TerminalSession &session)
{
    const TerminalScreen &screen = session.screen();
    return screen.text({ 0, 0 }, { screen.lineCount(), 0 }).trimmed();
}

// Tests compare this with parsed frames, so spacing in the sent text does not matter. Columns come
// first here, while `TerminalScreen::resize` takes rows first.
JSONValue resizeFrame(qint64 cols, qint64 rows)
{
    return JSONValue::object({ { QStringLiteral("type"), JSONValue("resize") },
        { QStringLiteral("cols"), JSONValue(cols) }, { QStringLiteral("rows"), JSONValue(rows) } });
}

} // namespace

// QtTest runs each private slot as a test of its own; a slot named like a test plus `_data` fills
// the rows that test is repeated for.
class tst_TerminalSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void handshakeCarriesQueryAndToken()
    {
        ScriptedPty pty;
        QVERIFY(pty.start());
        // Full of characters with a meaning in URLs. Unescaped, `&` would start another query
        // item, `#` would end the query, and `+` or `%z` could be read back as something else.
        const QString command = QStringLiteral("echo a&b=c #x +y %z \u00fc");
        const QString folder = QStringLiteral("/tmp/a b");
        TerminalSession session(
            command, folder, [] { return std::optional<QString>(QStringLiteral("tok")); });
        session.connect(pty.endpoint());
        QTRY_COMPARE(pty.sockets.size(), 1);
        Test::FakeRequest first = pty.server.lastRequest();
        QCOMPARE(first.path, QStringLiteral("/pty"));
        // The exact count catches a command split at its `&`, which would give three items.
        QCOMPARE(first.query.size(), 2);
        QCOMPARE(first.query.at(0), std::make_pair(QStringLiteral("cwd"), folder));
        QCOMPARE(first.query.at(1), std::make_pair(QStringLiteral("cmd"), command));
        QCOMPARE(first.header("authorization"), QByteArray("Bearer tok"));

        // Once a shell was ready, "cmd" is never sent again; "cwd" always is.
        pty.send(0, R"({"type":"ready"})");
        // Waiting for the phase matters: "cmd" is dropped once the session has handled "ready",
        // not when the server has sent it. Reconnecting earlier would send the command again.
        QTRY_VERIFY(session.phase().isReady());
        session.reconnect(pty.endpoint());
        QTRY_COMPARE(pty.sockets.size(), 2);
        Test::FakeRequest second = pty.server.lastRequest();
        QCOMPARE(second.query.size(), 1);
        QCOMPARE(second.queryValue(QStringLiteral("cwd")), folder);

        // With no command, an empty folder and no token function, the URL carries no query at all,
        // so an empty folder counts as none, and no authorization header is sent.
        TerminalSession plain(std::nullopt, QString(), {});
        QVERIFY(!plain.url(pty.endpoint()).hasQuery());
        plain.connect(pty.endpoint());
        QTRY_COMPARE(pty.sockets.size(), 3);
        QVERIFY(!pty.server.lastRequest().hasQuery);
        QVERIFY(!pty.server.lastRequest().hasHeader("authorization"));
    }

    // Neither the socket nor the token goes to a port the runner has not answered on: while a
    // restart is awaited the session waits (typing queued), then opens where the runner answered;
    // a runner that went down meanwhile is said, and nothing is opened.
    void theSocketWaitsForTheRunnersConfirmedPort()
    {
        ScriptedPty shown; // the port shown while the runner restarts
        ScriptedPty runner;
        QVERIFY(shown.start());
        QVERIFY(runner.start());
        Test::ManualClock clock;
        auto address = std::make_shared<RunnerAddress>(clock, shown.server.port());
        // Set before `connect`, so the session finds the address unconfirmed and has to wait
        // instead of opening the port in its endpoint.
        address->set(RunnerAddress::State::Awaited, shown.server.port());
        TerminalSession session(
            std::nullopt, QString(), [] { return std::optional<QString>(QStringLiteral("tok")); });
        session.connect(RunnerEndpoint(shown.server.port(), address));
        // True although no server has been reached: waiting for the address already counts as
        // having a socket, which is why the text sent next is queued and not lost.
        QVERIFY(session.hasSocket());
        session.sendText(QStringLiteral("ls\r"));
        // Confirms a port other than the one in the endpoint, so a session that used the
        // endpoint's own port would show up at `shown`.
        address->set(RunnerAddress::State::Confirmed, runner.server.port());
        QTRY_COMPARE(runner.sockets.size(), 1);
        QCOMPARE(runner.server.lastRequest().header("authorization"), QByteArray("Bearer tok"));
        // Just the queued input arrives. No resize goes with it, because this server never sends
        // "ready".
        QTRY_COMPARE(runner.receivedTypes(), QStringList { QStringLiteral("input") });
        // Checked after `runner` got its frame, so the event loop has run long enough for a stray
        // connection to appear here.
        QVERIFY(shown.server.requests().isEmpty());

        // Back to waiting before the second `connect`, this time ending in `Down`. The first
        // connection already counted, so `runner` must stay at one socket.
        address->set(RunnerAddress::State::Awaited, shown.server.port());
        session.connect(RunnerEndpoint(shown.server.port(), address));
        address->set(RunnerAddress::State::Down, shown.server.port());
        QTRY_COMPARE(session.phase().kind(), Phase::Kind::Disconnected);
        QCOMPARE(session.phase().message(), QStringLiteral("The runner is not reachable."));
        QVERIFY(shown.server.requests().isEmpty());
        QCOMPARE(runner.sockets.size(), 1);
    }

    // The meaning of `phaseText` follows the phase: "pid shell" for Ready, the code for Exited,
    // the message for Disconnected, and nothing for Connecting.
    void frameTable_data()
    {
        QTest::addColumn<QByteArrayList>("frames");
        QTest::addColumn<int>("phaseKind");
        QTest::addColumn<QString>("phaseText"); // shell, message or code
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("screen");

        using K = Phase::Kind;
        // Shows the defaults: pid 0 and the name "shell". The title in lower case comes from that
        // name; "Shell" is the title before any shell is ready.
        QTest::newRow("ready without shell or pid")
            << QByteArrayList { R"({"type":"ready"})" } << int(K::Ready) << "0 shell"
            << "shell"
            << "";
        QTest::newRow("ready names the shell's last component")
            << QByteArrayList { R"({"type":"ready","shell":"/usr/bin/fish","pid":42})" } << int(K::Ready)
            << "42 /usr/bin/fish"
            << "fish"
            << "";
        QTest::newRow("exit without code") << QByteArrayList { R"({"type":"exit"})" } << int(K::Exited) << "0"
                                           << "Shell"
                                           << "[Process exited with code 0]";
        QTest::newRow("a fractional code is truncated")
            << QByteArrayList { R"({"type":"exit","code":3.7})" } << int(K::Exited) << "3"
            << "Shell"
            << "[Process exited with code 3]";
        // Without "data" the message falls back to "Terminal error", which serves as both the
        // phase's message and the text on the screen.
        QTest::newRow("error before ready disconnects")
            << QByteArrayList { R"({"type":"error"})" } << int(K::Disconnected) << "Terminal error"
            << "Shell"
            << "Terminal error";
        // Once a shell is ready an error is just written to the screen; the phase stays Ready, so
        // typing still works.
        QTest::newRow("error after ready keeps the shell")
            << QByteArrayList { R"({"type":"ready","shell":"/bin/sh"})", R"({"type":"error","data":"oops"})" }
            << int(K::Ready) << "0 /bin/sh"
            << "sh"
            << "oops";
        // Output is buffered while the exit notice is written directly, so the buffer must be
        // flushed first or "hi" would land below the notice. The notice starts on a new line
        // although "hi" ended without one.
        QTest::newRow("output before a control frame comes first")
            << QByteArrayList { R"({"type":"output","data":"hi"})", R"({"type":"exit","code":2})" }
            << int(K::Exited) << "2"
            << "Shell"
            << "hi\n[Process exited with code 2]";
        // The frame of unknown type is there to flush: without it the "5" would still sit in the
        // buffer when the screen is read.
        QTest::newRow("a numeric data reads as text")
            << QByteArrayList { R"({"type":"output","data":5})", R"({"type":"other"})" } << int(K::Connecting)
            << ""
            << "Shell"
            << "5";
        QTest::newRow("frames that are no objects or have no type flush and do nothing")
            << QByteArrayList { R"({"type":"output","data":"a"})", "[1,2]", R"({"data":"x"})", "not json",
                   "\"text\"" }
            << int(K::Connecting) << ""
            << "Shell"
            << "a";
        // A null "data" must count as absent, not be turned into text.
        QTest::newRow("an output frame without data does nothing") << QByteArrayList { R"({"type":"output"})",
            R"({"type":"output","data":null})", R"({"type":"nothing"})" }
                                                                   << int(K::Connecting) << ""
                                                                   << "Shell"
                                                                   << "";
    }

    void frameTable()
    {
        QFETCH(QByteArrayList, frames);
        QFETCH(int, phaseKind);
        QFETCH(QString, phaseText);
        QFETCH(QString, title);
        QFETCH(QString, screen);

        // No socket and no event loop here: all effects of a frame must be visible as soon as
        // `handleFrame` returns.
        TerminalSession session(std::nullopt, std::nullopt);
        for (const QByteArray &frame : frames)
            session.handleFrame(frame);
        const Phase &phase = session.phase();
        QCOMPARE(int(phase.kind()), phaseKind);
        switch (phase.kind()) {
        case Phase::Kind::Ready:
            QCOMPARE(QString::number(phase.pid()) + u' ' + phase.shell(), phaseText);
            break;
        case Phase::Kind::Exited:
            QCOMPARE(QString::number(phase.code()), phaseText);
            break;
        case Phase::Kind::Disconnected:
            QCOMPARE(phase.message(), phaseText);
            break;
        case Phase::Kind::Connecting:
            break;
        }
        QCOMPARE(session.title(), title);
        QCOMPARE(screenText(session), screen);
        // Rows that produce output end with some other frame, so an output still buffered here
        // means that frame failed to flush.
        QVERIFY(session.outputBuffer().isEmpty());
    }

    // A tab's title is bounded once when it is set: its chip elides the title again at each change
    // of the phase, and a megabyte held the strip for as long each time. The phase keeps the path.
    void aLongTitleIsBoundedWhenSet_data()
    {
        // Each row fills one of the two columns; the test skips the empty one. The title thus
        // arrives either through a "ready" frame or through the screen's own title sequence.
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("screen");
        // 1 << 20 is 1,048,576 characters.
        const QByteArray name(1 << 20, 'a');
        QTest::newRow("a megabyte shell name")
            << QByteArray(R"({"type":"ready","shell":"/usr/bin/)" + name + R"("})") << QByteArray();
        QTest::newRow("a megabyte path without a slash")
            << QByteArray(R"({"type":"ready","shell":")" + name + R"("})") << QByteArray();
        QTest::newRow("a megabyte title from the program")
            << QByteArray() << QByteArray("\033]2;" + name + "\007");
    }
    void aLongTitleIsBoundedWhenSet()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, screen);
        TerminalSession session(std::nullopt, std::nullopt);
        if (!frame.isEmpty())
            session.handleFrame(frame);
        if (!screen.isEmpty())
            session.screen().write(screen);
        const QString title = session.title();
        // The extra one is the ellipsis: at most `rowLimit` characters of the title are kept, then
        // U+2026 is added.
        QVERIFY2(title.size() <= OutsideText::rowLimit + 1, qPrintable(QString::number(title.size())));
        // For the row with a path this also proves the order: "/usr/bin/" is removed before the
        // title is cut.
        QVERIFY(title.startsWith(u"aaaa"));
        QVERIFY(title.endsWith(u'\u2026'));
        if (!frame.isEmpty())
            QVERIFY(session.phase().shell().endsWith(QString(1 << 20, u'a')));
    }

    void outputIsWrittenAtOnceAbove64KiB()
    {
        TerminalSession session(std::nullopt, std::nullopt);
        // Plain ASCII, so 65,536 characters are also 65,536 bytes: exactly the limit, which does
        // not yet count as above it.
        const QByteArray exactly = "{\"type\":\"output\",\"data\":\"" + QByteArray(65536, 'a') + "\"}";
        session.handleFrame(exactly);
        QCOMPARE(session.outputBuffer().size(), 65536); // waits for the flush
        QTRY_VERIFY(session.outputBuffer().isEmpty());
        QVERIFY(screenText(session).startsWith("aaaa"));

        TerminalSession more(std::nullopt, std::nullopt);
        more.handleFrame(exactly);
        // 65,536 + 2 = 65,538 bytes is over the limit, so the buffer is written inside this call,
        // without waiting for the event loop.
        more.handleFrame(R"({"type":"output","data":"\u00e9"})"); // two bytes in UTF-8
        QVERIFY(more.outputBuffer().isEmpty());
        QVERIFY(screenText(more).endsWith(u"a\u00e9"));
    }

    void bridgeAnswersTheScreen_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("directory");
        const QString home = QStringLiteral("/home/ada");
        // The host in the URL is ignored; the path alone becomes the directory.
        QTest::newRow("file URL") << "file://host" + home + "/src" << home + "/src";
        QTest::newRow("file URL with escapes")
            << QStringLiteral("file:///tmp/a%20b") << QStringLiteral("/tmp/a b");
        QTest::newRow("another scheme gives its path")
            << QStringLiteral("http://x/y") << QStringLiteral("/y");
        // "%zz" is no valid escape, so the report is kept as it came instead of being decoded or
        // dropped.
        QTest::newRow("no URL is kept") << QStringLiteral("not a url %zz") << QStringLiteral("not a url %zz");
    }

    void bridgeAnswersTheScreen()
    {
        QFETCH(QString, report);
        QFETCH(QString, directory);
        TerminalSession session(std::nullopt, std::nullopt);
        session.bridge().directoryChanged(report);
        QCOMPARE(session.directory(), std::optional<QString>(directory));
        // A report without a directory leaves the last known one in place.
        session.bridge().directoryChanged(std::nullopt);
        QCOMPARE(session.directory(), std::optional<QString>(directory));

        session.bridge().titleChanged(QString());
        QCOMPARE(session.title(), QStringLiteral("Shell"));
        session.screen().write("\033]2;vim\007");
        QCOMPARE(session.title(), QStringLiteral("vim"));

        // Known text goes in first, so that a refused copy can be told from one that cleared the
        // clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // The base64 is valid but the decoded bytes FF FE are not UTF-8, so the clipboard stays as
        // it was.
        session.screen().write(QByteArray("\033]52;c;" + QByteArray("\xff\xfe").toBase64() + "\007"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        // E2 9C 93 is the UTF-8 form of U+2713, the check mark expected below.
        session.screen().write(
            QByteArray("\033]52;c;" + QByteArray("copied \xe2\x9c\x93").toBase64() + "\007"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copied \u2713"));
    }

    void typingGoesOutOnlyWhileReady()
    {
        ScriptedPty pty;
        QVERIFY(pty.start());
        TerminalSession session(std::nullopt, std::nullopt);
        session.connect(pty.endpoint());
        // While the socket opens: typed keys are dropped, a command line the page sends is kept.
        session.screen().character(U'x');
        session.sendText(QStringLiteral("claude\r"));
        // One frame, holding the command line, shows that the typed "x" was dropped and not merely
        // delayed.
        QTRY_COMPARE(pty.server.receivedTextFrames().size(), 1);
        QCOMPARE(pty.received().at(0)["data"].string(), std::optional<QString>(QStringLiteral("claude\r")));

        pty.send(0, R"({"type":"ready","pid":7})");
        QTRY_VERIFY(session.phase().isReady());
        session.screen().character(U'y');
        // The resize in the middle is the session's answer to "ready"; the typed "y" follows it,
        // hence index 2 below.
        QTRY_COMPARE(pty.receivedTypes(), (QStringList { "input", "resize", "input" }));
        QCOMPARE(pty.received().at(2)["data"].string(), std::optional<QString>(QStringLiteral("y")));

        pty.send(0, R"({"type":"exit","code":1})");
        QTRY_COMPARE(session.phase(), Phase::exited(1));
        session.screen().character(U'z');
        QTest::qWait(20); // nothing is sent meanwhile
        QCOMPARE(pty.receivedTypes().size(), 3);
    }

    void resizeRules()
    {
        ScriptedPty pty;
        QVERIFY(pty.start());
        TerminalSession session(std::nullopt, std::nullopt);
        // A zero in either direction is ignored whole: the 100 columns given with 0 rows are not
        // taken over, and 80 by 24 remains.
        session.resized(0, 30);
        session.resized(100, 0);
        QCOMPARE(session.size(), (TerminalSession::Size { 80, 24 }));
        session.resized(100, 30); // before any connection: only remembered
        QCOMPARE(session.size(), (TerminalSession::Size { 100, 30 }));

        session.connect(pty.endpoint());
        QTRY_COMPARE(pty.sockets.size(), 1);
        pty.send(0, R"({"type":"ready"})");
        // The size remembered before connecting goes out once, on "ready".
        QTRY_COMPARE(pty.received(), QList<JSONValue> { resizeFrame(100, 30) });
        // Repeating the current size sends nothing; otherwise the count below would reach three
        // and index 1 would hold 100 by 30.
        session.resized(100, 30);
        // Rows first: 40 rows and 120 columns, which the frame below gives as 120 columns and 40
        // rows.
        session.screen().resize(40, 120); // the view's size reaches the session through the screen
        QTRY_COMPARE(pty.received().size(), 2);
        QCOMPARE(pty.received().at(1), resizeFrame(120, 40));

        // Resizes go out in any phase while a socket exists.
        pty.send(0, R"({"type":"exit"})");
        QTRY_VERIFY(session.phase().kind() == Phase::Kind::Exited);
        session.resized(90, 20);
        QTRY_COMPARE(pty.received().size(), 3);
    }

    void closeCodesAndClosingTwice()
    {
        ScriptedPty pty;
        QVERIFY(pty.start());
        TerminalSession session(std::nullopt, std::nullopt);
        session.connect(pty.endpoint());
        QTRY_COMPARE(pty.sockets.size(), 1);
        pty.send(0, R"({"type":"ready"})");
        QTRY_VERIFY(session.phase().isReady());

        // Restart: no kill, the old socket goes with 1001, the banner is written.
        session.reconnect(pty.endpoint());
        QTRY_COMPARE(pty.closeCodes, QList<int> { 1001 });
        QVERIFY(screenText(session).contains(u"\u2014 reconnected, new shell session \u2014"));
        QTRY_COMPARE(pty.sockets.size(), 2);
        // The server lists a socket on its side first; waiting for the connected state makes sure
        // it can take the frame sent below.
        QTRY_COMPARE(pty.sockets.at(1)->state(), QAbstractSocket::ConnectedState);
        // Forgets the first connection's frames, so the next comparison sees what the new socket
        // sent.
        pty.server.clearReceivedFrames();
        pty.send(1, R"({"type":"ready"})");
        QTRY_COMPARE(pty.receivedTypes(), QStringList { "resize" });

        pty.server.clearReceivedFrames();
        // Unlike a restart, closing sends "kill" first and then closes with 1000, the normal code;
        // the server gets both, so the kill is not lost in the closing.
        session.close();
        QVERIFY(!session.hasSocket());
        QTRY_COMPARE(pty.closeCodes, (QList<int> { 1001, 1000 }));
        QCOMPARE(pty.receivedTypes(), QStringList { "kill" });
        QVERIFY(session.phase().isReady()); // the phase stays; the caller drops the session

        // With the socket gone, a second close sends neither another "kill" nor another close
        // code, and text is dropped instead of queued.
        session.close();
        session.sendText(QStringLiteral("lost"));
        QTest::qWait(20); // nothing is sent meanwhile
        QCOMPARE(pty.receivedTypes(), QStringList { "kill" });
        QCOMPARE(pty.closeCodes.size(), 2);
    }

    void framesOfAReplacedSocketAreIgnored()
    {
        ScriptedPty pty;
        QVERIFY(pty.start());
        TerminalSession session(std::nullopt, std::nullopt);
        session.connect(pty.endpoint());
        QTRY_COMPARE(pty.sockets.size(), 1);
        QTRY_COMPARE(pty.sockets.at(0)->state(), QAbstractSocket::ConnectedState);
        pty.send(0, R"({"type":"output","data":"old"})");
        // Replaces the first socket before the event loop runs again. The server's end is still
        // open, so the two frames below are really sent, and the session must ignore them.
        session.connect(pty.endpoint());
        pty.send(0, R"({"type":"output","data":"stale"})");
        pty.send(0, R"({"type":"exit","code":9})");
        QTRY_COMPARE(pty.sockets.size(), 2);
        QTRY_COMPARE(pty.sockets.at(1)->state(), QAbstractSocket::ConnectedState);
        pty.send(1, R"({"type":"output","data":"fresh"})");
        // "ready" flushes the buffered output before the phase is seen as Ready, so "fresh" can be
        // checked on the screen without a further wait.
        pty.send(1, R"({"type":"ready"})");
        QTRY_VERIFY(session.phase().isReady());
        QVERIFY(!screenText(session).contains(u"stale"));
        QVERIFY(screenText(session).contains(u"fresh"));
    }

    void dropsByPhase()
    {
        ScriptedPty pty;
        QVERIFY(pty.start());

        TerminalSession never(std::nullopt, std::nullopt);
        // The handshake fails, so the session never had a connection; its message differs from
        // that of a connection lost later.
        pty.server.setWebSocketMode(Test::FakeServer::WebSocketMode::Refuse);
        never.connect(pty.endpoint());
        QTRY_COMPARE(
            never.phase(), Phase::disconnected(QStringLiteral("Couldn't connect to the runner's terminal.")));
        // A reconnect before any ready shell writes no banner and sends "cmd" again.
        pty.server.setWebSocketMode(Test::FakeServer::WebSocketMode::Accept);
        TerminalSession withCommand(QStringLiteral("ls"), std::nullopt);
        withCommand.reconnect(pty.endpoint());
        // The refused attempt never reached `sockets`, so this client is the first and has index
        // 0.
        QTRY_COMPARE(pty.sockets.size(), 1);
        QCOMPARE(pty.server.lastRequest().queryValue(QStringLiteral("cmd")), QStringLiteral("ls"));
        QCOMPARE(screenText(withCommand), QString());

        pty.send(0, R"({"type":"ready"})");
        QTRY_VERIFY(withCommand.phase().isReady());
        pty.server.abortClients();
        QTRY_COMPARE(withCommand.phase(),
            Phase::disconnected(QStringLiteral("The connection to the runner dropped.")));

        TerminalSession exited(std::nullopt, std::nullopt);
        exited.connect(pty.endpoint());
        QTRY_COMPARE(pty.server.connectedClients(), 1);
        pty.server.sendText(QStringLiteral(R"({"type":"exit"})"));
        QTRY_COMPARE(exited.phase(), Phase::exited(0));
        pty.server.closeClients();
        // Exited is final for this connection: the close that follows must not turn it into
        // Disconnected and hide the exit code.
        QTest::qWait(50); // the phase stays meanwhile
        QCOMPARE(exited.phase(), Phase::exited(0));

        TerminalSession badAddress(std::nullopt, std::nullopt);
        // Port 0 gives no usable URL. The phase is set before `connect` returns, so it is compared
        // without waiting.
        badAddress.connect(RunnerEndpoint(0));
        QCOMPARE(badAddress.phase(), Phase::disconnected(QStringLiteral("Bad terminal URL")));
    }

    void largeFramesKeepTheirOrder()
    {
        ScriptedPty pty;
        QVERIFY(pty.start());
        TerminalSession session(std::nullopt, std::nullopt);
        session.connect(pty.endpoint());
        QTRY_COMPARE(pty.sockets.size(), 1);
        QTRY_COMPARE(pty.sockets.at(0)->state(), QAbstractSocket::ConnectedState);
        QByteArray big = "{\"type\":\"output\",\"data\":\"";
        // The doubled backslashes put the JSON escapes \r\n into the frame, which keeps it valid
        // JSON. The last line is ended too, so "small" starts on a line of its own.
        for (int i = 0; big.size() < 2 * 1024 * 1024; ++i)
            big += "big line " + QByteArray::number(i) + "\\r\\n";
        big += "\"}";
        pty.send(0, big); // parsed on a pool thread
        // Small enough to be handled at once, this frame and the exit would overtake the big one
        // if the session did not hold them back until it is parsed.
        pty.send(0, R"({"type":"output","data":"small"})");
        pty.send(0, R"({"type":"exit","code":4})");
        QTRY_COMPARE(session.phase(), Phase::exited(4));
        const TerminalScreen &screen = session.screen();
        const int last = screen.scrollbackCount() + screen.cursorRow() - 1;
        QCOMPARE(screen.lineText(last), QStringLiteral("[Process exited with code 4]"));
        QCOMPARE(screen.lineText(last - 1), QStringLiteral("small"));

        // A message over 8 MiB ends the connection.
        TerminalSession second(std::nullopt, std::nullopt);
        second.connect(pty.endpoint());
        QTRY_COMPARE(pty.sockets.size(), 2);
        QTRY_COMPARE(pty.sockets.at(1)->state(), QAbstractSocket::ConnectedState);
        pty.send(1, R"({"type":"ready"})");
        QTRY_VERIFY(second.phase().isReady());
        // One byte over the limit, the smallest message that must be refused.
        pty.sockets.at(1)->sendBinaryMessage(QByteArray(int(TerminalSession::maxMessageBytes) + 1, ' '));
        // Sending over 8 MiB may take longer than the five seconds `QTRY_COMPARE` allows by
        // default.
        QTRY_COMPARE_WITH_TIMEOUT(second.phase(),
            Phase::disconnected(QStringLiteral("The connection to the runner dropped.")), 15000);
    }
};

// The `.moc` file is included after the class because `Q_OBJECT` is used in a source file, so the
// generated code needs the full class definition above it.
PELORIN_TEST(tst_TerminalSession)
#include "tst_TerminalSession.moc"
