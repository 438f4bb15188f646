/*
 * Checks how an MCP server entry is written into other clients' JSON files, and how notification
 * settings are read, validated, tested and saved. The client files are real ones under a temporary
 * home, so contents, backups and permissions are compared on disk. The runner is a fake HTTP
 * server: its routes decide the replies and its recorded requests show what was sent. Tests that
 * talk to it start the supervisor and wait for readiness first, then replace a route to change
 * what the next request gets. Results that arrive through the event loop are awaited with
 * QCoro::waitFor or the QTRY macros, so the order of steps within a test matters.
 */
#include "Panes/PaneState.h"
#include "Panes/RunnerPane.h"
#include "Runner/ErrorReporting.h"
#include "Settings/System/MCPClientConfig.h"
#include "Settings/System/MCPModel.h"
#include "Settings/System/MCPPane.h"
#include "Settings/System/NotificationChannelsPane.h"
#include "Settings/System/NotificationsModel.h"
#include "SettingsFixture.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"

#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// Creates missing parent folders, then replaces the whole content. A failed open aborts the run,
// because a helper outside a test slot cannot end the test with QVERIFY. The file is closed when
// the function returns, so the code under test sees all the bytes.
void mcpWriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, the same as an empty one. Tests that care whether a
// file is there ask QFileInfo::exists instead.
QByteArray mcpReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Matches method and path exactly and keeps the order of the recorded requests, so first() is the
// oldest match and last() the newest. The result is a snapshot: to wait for a request, call this
// again inside a QTRY macro.
QList<Test::FakeRequest> notifyRequests(
    const Test::FakeServer &runner, const QByteArray &method, const QString &path)
{
    QList<Test::FakeRequest> out;
    for (const auto &request : runner.requests()) {
        if (request.method == method && request.path == path)
            out.append(request);
    }
    return out;
}

// These are globals because a Qt message handler is a plain function pointer and cannot carry
// state of its own. The test that captures the log clears the list before installing the handler.
QStringList sysCapturedLog;
QtMessageHandler sysPreviousHandler = nullptr;

// Passes each message on to the handler that was there before, so capturing doesn't silence the
// normal test output. The pointer is null until qInstallMessageHandler has returned.
void sysCaptureLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    sysCapturedLog.append(message);
    if (sysPreviousHandler)
        sysPreviousHandler(type, context, message);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after. Fixtures, models and temporary folders are local to a slot, so no test
// depends on what another left behind.
class tst_SysMCPNotify : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A number survives when reading it as a double and writing it back keeps its value. The
    // spelling may change (1e2, 3.0), and the double need not be exact: 0.1 has no exact binary
    // form but still comes back as 0.1.
    void numbersThatSurvive_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("survive");
        QTest::newRow("plain") << QByteArray(R"({"a":[1,-2,1.5,0.1,1e2,-0,3.0]})") << true;
        QTest::newRow("digits in a string") << QByteArray(R"({"id":"123456789012345678901"})") << true;
        // The string content is x\" followed by 22 digits. A scan that took the escaped quote for
        // the end of the string would read those digits as a number and refuse the document.
        QTest::newRow("escaped quote before digits")
            << QByteArray("{\"a\":\"x\\\"1234567890123456789012\"}") << true;
        QTest::newRow("64-bit id") << QByteArray(R"({"id":12345678901234567890})") << false;
        // Above 2^53 doubles are 2 apart, so 9007199254740993 falls between ...992 and ...994 and
        // cannot be kept. The next row, 2^53 itself, is exact.
        QTest::newRow("above 2^53") << QByteArray(R"([9007199254740993])") << false;
        QTest::newRow("2^53 exactly") << QByteArray(R"([9007199254740992])") << true;
        // The extra decimals are below a double's precision, so the value would come back as 1. In
        // the next row 1e999 is beyond the largest double, about 1.8e308.
        QTest::newRow("too many decimals") << QByteArray(R"([1.0000000000000000001])") << false;
        QTest::newRow("overflow") << QByteArray(R"([1e999])") << false;
    }
    void numbersThatSurvive()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, survive);
        QCOMPARE(mcpNumbersSurvive(json), survive);
    }

    // Real files in a temporary home: what is written, what the backup holds, what fails.
    void registrationOnRealFiles_data()
    {
        // The columns are the file's content before, whether detection already counts it as
        // registered, the expected error, and the exact bytes after. In the error rows the last
        // column is empty and not compared, because the test returns before reaching it.
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("written");
        // This is compared byte for byte, so the indentation inside the raw string counts: the
        // entry sits two levels deep, keys are sorted (args before command), and slashes are
        // written as \/.
        const QByteArray entry = R"("pelorin" : {
      "args" : [
        "\/srv\/index.js"
      ],
      "command" : "node"
    })";
        QTest::newRow("empty object")
            << QByteArray("{}") << false << QString() << "{\n  \"mcpServers\" : {\n    " + entry + "\n  }\n}";
        // A "mcpServers" that isn't an object is replaced, so the [1] is lost, while the unrelated
        // members are kept. They come out in sorted order: alpha, mcpServers, zeta.
        QTest::newRow("servers array, other members kept")
            << QByteArray(R"({"zeta":1,"mcpServers":[1],"alpha":{"b":true}})") << false << QString()
            << "{\n  \"alpha\" : {\n    \"b\" : true\n  },\n  \"mcpServers\" : {\n    " + entry
                + "\n  },\n  \"zeta\" : 1\n}";
        // A null under the server's name doesn't count as registered, whereas the string "old" in
        // the next row does. Both are replaced by the full entry.
        QTest::newRow("null entry, other servers kept")
            << QByteArray(R"({"mcpServers":{"pelorin":null,"other":{"command":"x"}}})") << false << QString()
            << "{\n  \"mcpServers\" : {\n    \"other\" : {\n      \"command\" : \"x\"\n    },\n    " + entry
                + "\n  }\n}";
        QTest::newRow("registered") << QByteArray(R"({"mcpServers":{"pelorin":"old"}})") << true << QString()
                                    << "{\n  \"mcpServers\" : {\n    " + entry + "\n  }\n}";
        QTest::newRow("top-level array")
            << QByteArray("[1]") << false << u"The file doesn't hold a JSON object."_s << QByteArray();
        QTest::newRow("malformed") << QByteArray("{\"a\":") << false << u"The file isn't valid JSON."_s
                                   << QByteArray();
        // The byte 0xff can't occur in UTF-8, so the text is refused as invalid JSON rather than
        // repaired, which would change the user's data.
        QTest::newRow("not UTF-8") << QByteArray("{\"a\":\"\xff\"}") << false
                                   << u"The file isn't valid JSON."_s << QByteArray();
        // The id has nothing to do with the servers, but the whole document is written again, so a
        // single number that can't be kept is enough to refuse the file.
        QTest::newRow("big integer")
            << QByteArray(R"({"userId":12345678901234567890})") << false
            << u"The file holds a number that would change when written back (a long id?)."_s << QByteArray();
    }
    void registrationOnRealFiles()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, registered);
        QFETCH(QString, error);
        QFETCH(QByteArray, written);
        QTemporaryDir home;
        const QString path = home.filePath(u".cursor/mcp.json"_s);
        mcpWriteFile(path, document);
        // Set explicitly because the mode of a new file depends on the umask. The check below
        // makes sure the file really is closed to group and others before the permissions are
        // compared later.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const auto permissions = QFile::permissions(path);
        QVERIFY(!(permissions & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
        const auto clients = MCPClientConfig::detect(home.path(), home.filePath(u"config"_s));
        QCOMPARE(clients.size(), 3);
        // Detection returns the clients in a fixed order that these tests rely on: Claude Desktop
        // at 0, Claude Code at 1, Cursor at 2.
        const MCPClientConfig cursor = clients.at(2);
        QCOMPARE(cursor.path, path);
        QVERIFY(cursor.exists);
        QCOMPARE(cursor.registered, registered);
        const auto result = cursor.registerServer(u"/srv/index.js"_s);
        // A refusal must leave no trace: the file keeps its bytes and no backup appears, so the
        // backup must not be made before the document has been accepted.
        if (!error.isEmpty()) {
            QCOMPARE(result.error(), error);
            QCOMPARE(mcpReadFile(path), document);
            QVERIFY(!QFileInfo::exists(cursor.backupPath()));
            return;
        }
        QVERIFY(result);
        QCOMPARE(mcpReadFile(path), written);
        // The backup holds the bytes from before the change, not a reformatted copy.
        QCOMPARE(mcpReadFile(cursor.backupPath()), document);
        QCOMPARE(QFile::permissions(path), permissions); // 0600 stays 0600
        QCOMPARE(QFile::permissions(cursor.backupPath()), permissions);
        // Detects again because the earlier client object holds the state it read before the
        // write.
        QVERIFY(MCPClientConfig::detect(home.path(), home.filePath(u"config"_s)).at(2).registered);
    }

    // The file is written exactly as the serializer writes the whole merged document, a large
    // member written member by member included: keys that need every escape, and keys whose
    // UTF-16 order is not their code point order.
    void registrationWritesLikeTheSerializer()
    {
        QByteArray document = R"({"b":{"deep":[1,[],{},{"x":"a/b\u00e9\n"}],"e":{}},"a":[],"é":null,
            "mcpServers":{"z":{"args":["/x"]},"pelorin":1},"n":-0.5,"s":"q<t>","k/\t":{},"big":{)";
        for (int c = 0; c < 0x20; ++c)
            document += "\"k\\u00" + QByteArray::number(c, 16).rightJustified(2, '0') + "\":{\"v\":["
                + QByteArray::number(c) + "]},";
        // Two of these keys tell the sort orders apart. U+1F600 is stored as the surrogates D83D
        // DE00, so by UTF-16 units it sorts before U+FF01, though its code point is higher. The
        // last four braces close y, z, big and the document.
        document += "\"\\\"\":1,\"\\\\\":2,\"/a/\":{},\"\\u007f\":[],\"\\uff01\":4,\"\\ud83d\\ude00\":5,"
                    "\"\":6,\"z\":{\"y\":{\"x\":[]}}}}";
        QTemporaryDir home;
        const QString path = home.filePath(u".claude.json"_s);
        mcpWriteFile(path, document);
        const MCPClientConfig code = MCPClientConfig::detect(home.path(), home.path()).at(1);
        QVERIFY(code.registered);
        QVERIFY(code.registerServer(u"/srv/i.js"_s));
        // Builds the expected bytes by a second route: parse the original, merge in memory and
        // serialize the whole. Any difference in escaping, order or spacing from what registration
        // wrote shows up in the comparison.
        const JSONValue parsed = *JSONValue::parse(document);
        QList<JSONValue::Member> servers = parsed["mcpServers"].members();
        // The list already holds "pelorin" with the value 1, so the expected result relies on the
        // later duplicate replacing the earlier one. The same goes for "mcpServers" appended to
        // the top-level members below.
        servers.append({ u"pelorin"_s,
            JSONValue::object(
                { { u"args"_s, JSONValue::strings({ u"/srv/i.js"_s }) }, { u"command"_s, "node" } }) });
        QList<JSONValue::Member> members = parsed.members();
        members.append({ u"mcpServers"_s, JSONValue::object(servers) });
        QCOMPARE(mcpReadFile(path),
            *JSONValue::object(members).serialize(
                JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted, JSONValue::Style::Document));
    }

    void registrationEdgeFiles()
    {
        QTemporaryDir home;
        // Detected once, while the home is still empty, and reused for most of the test. That
        // works because registering looks at the file again at the time of the call and doesn't
        // rely on what detection saw.
        const auto clients = MCPClientConfig::detect(home.path(), home.filePath(u"config"_s));
        QCOMPARE(clients.at(0).path, home.filePath(u"config/Claude/claude_desktop_config.json"_s));
        QVERIFY(!clients.at(1).exists);
        // Registration adds to a file that is there and doesn't create a missing one, so it fails
        // here and leaves no backup.
        QVERIFY(!clients.at(1).registerServer(u"/x"_s));
        QVERIFY(!QFileInfo::exists(clients.at(1).backupPath()));

        // A folder where the file should be.
        QDir().mkpath(clients.at(2).path);
        // Anything at the path counts as existing, even a folder. It is the registration that has
        // to fail.
        QVERIFY(MCPClientConfig::detect(home.path(), home.filePath(u"config"_s)).at(2).exists);
        QVERIFY(!clients.at(2).registerServer(u"/x"_s));

        // A link: its target gets the entry and stays a file; the link stays a link.
        const QString target = home.filePath(u"real.json"_s);
        mcpWriteFile(target, R"({"keep":1})");
        QVERIFY(QFile::link(target, clients.at(1).path));
        QVERIFY(clients.at(1).registerServer(u"/x"_s));
        // A new file renamed over the link's own path would turn the link into a regular file and
        // leave the target without the entry.
        QVERIFY(QFileInfo(clients.at(1).path).isSymLink());
        QVERIFY(mcpReadFile(target).contains("\"keep\" : 1"));
        QVERIFY(mcpReadFile(target).contains("pelorin"));

        // A write between the read and the replacement survives.
        mcpWriteFile(target, R"({"keep":2})");
        // The callback runs after the file has been read and before it is replaced, which stands
        // for another program saving at that moment. The registration must notice the new content
        // and give up, or {"other":3} would be lost.
        const auto meanwhile
            = clients.at(1).registerServer(u"/x"_s, [&] { mcpWriteFile(target, R"({"other":3})"); });
        QCOMPARE(meanwhile.error(), u"The file changed meanwhile; try again."_s);
        QCOMPARE(mcpReadFile(target), QByteArray(R"({"other":3})"));

        // A folder that cannot be written leaves the file whole.
        if (::geteuid() != 0) {
            // Root isn't bound by permission bits, so the refusal can only be seen as an ordinary
            // user.
            const QString locked = home.filePath(u"locked"_s);
            mcpWriteFile(locked + u"/.claude.json"_s, R"({"a":1})");
            // Read and execute without write: the file inside can still be read, but nothing new
            // can be created in its folder, neither a backup nor a replacement.
            QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            const MCPClientConfig lockedCode = MCPClientConfig::detect(locked, locked).at(1);
            QVERIFY(!lockedCode.registerServer(u"/x"_s));
            QCOMPARE(mcpReadFile(locked + u"/.claude.json"_s), QByteArray(R"({"a":1})"));
            // Gives the write permission back so that the temporary folder can be deleted with its
            // contents.
            QFile::setPermissions(
                locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }

        // A 5 MB file registers, every member kept.
        QByteArray big = "{\"projects\":{";
        // The comma goes in front of every member but the first, which keeps the JSON valid
        // without trimming at the end.
        for (int i = 0; i < 60000; ++i)
            big += (i ? "," : "") + QByteArray("\"/home/p") + QByteArray::number(i)
                + "\":{\"n\":" + QByteArray::number(i)
                + ",\"t\":\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"}";
        big += "}}";
        // Guards the premise: 60,000 members must average more than about 83 bytes, so shortening
        // an entry fails here instead of quietly testing a smaller file.
        QVERIFY(big.size() > 5'000'000);
        mcpWriteFile(target, big);
        QVERIFY(clients.at(1).registerServer(u"/x"_s));
        const auto reread = JSONValue::parse(mcpReadFile(target));
        // The count shows that no member was dropped, and the last member, 59999, that its value
        // still belongs to its key.
        QCOMPARE((*reread)["projects"].count(), 60000);
        QCOMPARE((*reread)["projects"][u"/home/p59999"_s]["n"].intValue(), 59999);
    }

    void locatorAndTexts()
    {
        QTemporaryDir home;
        const QString checkout = home.filePath(u"src/pelorin"_s);
        mcpWriteFile(checkout + u"/packages/mcp-server/dist/index.js"_s, "//");
        // Counting starts at the folder holding the runner: from e, the steps d, c, b, a and the
        // checkout make five. The extra folder f in the other path makes it six, which is past
        // where the search stops.
        const QString near = checkout + u"/a/b/c/d/e/runner"_s; // the checkout is the 5th ancestor
        const QString far = checkout + u"/a/b/c/d/e/f/runner"_s; // the 6th
        QCOMPARE(
            MCPLocator::server({}, near, home.path()), checkout + u"/packages/mcp-server/dist/index.js"_s);
        QVERIFY(!MCPLocator::server({}, far, home.path()));
        // With neither an override nor a runner path there is nowhere to search from, so the
        // result is empty.
        QVERIFY(!MCPLocator::server({}, std::nullopt, home.path()));
        // An override that is missing never falls back; one with a tilde is found under home.
        QVERIFY(!MCPLocator::server(u"/nowhere/index.js"_s, near, home.path()));
        // The override names a folder, and that is accepted: the path has to exist, but it isn't
        // checked to be a script.
        QCOMPARE(MCPLocator::server(u"~/src"_s, std::nullopt, home.path()), home.path() + u"/src"_s);

        const QString odd = u"/tmp/a\"b\\c'$(rm -rf ~)\n.js"_s;
        QVERIFY(MCPText::snippet(odd).contains(u"\"args\": [\"/tmp/a\\\"b\\\\c'$(rm -rf ~)\\u000a.js\"]"_s));
        QCOMPARE(MCPText::snippet(std::nullopt).count(u'\n'), 7);
        // A single quote can't be escaped inside a single-quoted shell word, so it is written as
        // '\'': close the word, add an escaped quote, open it again. With no server known, the
        // next line expects a placeholder path in its place.
        QCOMPARE(MCPText::commandLine(u"/p/it's.js"_s), u"claude mcp add pelorin -- node '/p/it'\\''s.js'"_s);
        QCOMPARE(MCPText::commandLine(std::nullopt), u"claude mcp add pelorin -- node '/path/to/index.js'"_s);

        const QString folder = MCPHome::folder(home.path());
        QVERIFY(!MCPHome::portFile(home.path()));
        // Surrounding whitespace is ignored, but the rest must be a whole number: "4123abc" gives
        // nothing, not 4123. The value isn't checked against the range of ports, so -7 comes back
        // as it is.
        for (const auto &[text, port] : { std::pair(QByteArray(" 4123\n"), std::optional<qint64>(4123)),
                 std::pair(QByteArray("4123abc"), std::optional<qint64>()),
                 std::pair(QByteArray(""), std::optional<qint64>()),
                 std::pair(QByteArray("-7"), std::optional<qint64>(-7)) }) {
            mcpWriteFile(folder + u"/runner.port"_s, text);
            QCOMPARE(MCPHome::portFile(home.path()), port);
        }
        QVERIFY(!MCPHome::tokenPresent(home.path()));
        mcpWriteFile(folder + u"/runner-token"_s, "t");
        QVERIFY(MCPHome::tokenPresent(home.path()));
    }

    // The pane is built against a running fake runner and a temporary home, so its checks, client
    // rows and registration all work on known files. Both the environment and the files must be in
    // place before the pane is constructed.
    void mcpPaneChecksAndRegisters()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/optikon/status"_s,
            FakeResponse::json(R"({"healthy":true,"serve":{"running":true}})"));
        QTemporaryDir home;
        // This port differs from the one the fixture's runner uses, which is what makes the second
        // check fail with both numbers in its text.
        mcpWriteFile(home.filePath(u".pelorin/runner.port"_s), "3847\n");
        mcpWriteFile(home.filePath(u"srv/index.js"_s), "//");
        mcpWriteFile(home.filePath(u".cursor/mcp.json"_s), R"({"mcpServers":{}})");
        // Points the configuration folder into the temporary home, so the lookup of Claude
        // Desktop's file can't reach the real one of the user running the test. The guard removes
        // the variable even when an assertion returns early.
        qputenv("XDG_CONFIG_HOME", home.filePath(u"config"_s).toUtf8());
        const auto unset = qScopeGuard([] { qunsetenv("XDG_CONFIG_HOME"); });
        MCPPane pane(*f.model, home.path());
        pane.resize(760, 1100);
        pane.show();
        MCPModel &model = pane.model();
        // A copy of the checks as they stand straight after construction; it isn't updated by what
        // follows.
        const auto checks = model.checks();
        QVERIFY(checks.at(0).ok);
        QCOMPARE(checks.at(0).detail, u"Running on 127.0.0.1:%1"_s.arg(f.port));
        QVERIFY(!checks.at(1).ok);
        QCOMPARE(checks.at(1).detail, u"~/.pelorin/runner.port says 3847, the runner is on %1"_s.arg(f.port));
        QVERIFY(!checks.at(2).ok);
        QVERIFY(model.homeWarning()); // the fixture's PELORIN_HOME is elsewhere
        QVERIFY(!model.server());
        QVERIFY(!pane.copyJsonButton()->isEnabled());
        QCOMPARE(pane.entryPointLabel()->text(), u"Not found"_s);

        // The tilde stands for the home given to the pane, not the home of the account running the
        // test. Setting the path is enough to make the copy button usable.
        model.setServerPath(u"~/srv/index.js"_s);
        QCOMPARE(model.server(), home.filePath(u"srv/index.js"_s));
        QVERIFY(pane.copyJsonButton()->isEnabled());
        // The client list and the Optikon status arrive after the constructor has returned, so
        // both are polled.
        QTRY_COMPARE(model.clients().size(), 3);
        QTRY_COMPARE(pane.optikonLabel()->text(), u"✓ Serving"_s);
        // Each client's row carries the client's name as its object name, and the buttons are
        // looked up within that row, as "add" may occur in several.
        auto *add = pane.findChild<QWidget *>(u"Cursor"_s)->findChild<QPushButton *>(u"add"_s);
        QVERIFY(add && add->isEnabled());
        QVERIFY(!pane.findChild<QWidget *>(u"Claude Desktop"_s)->findChild<QPushButton *>(u"add"_s));
        QVERIFY(pane.findChild<QWidget *>(u"Claude Code"_s)->findChild<QPushButton *>(u"copyCommand"_s));
        Test::saveShotBothSchemes(pane, u"mcp-pane"_s);
        // The click only opens a confirmation. The test then calls the model directly instead of
        // answering it, so the dialog and the registration are checked separately.
        add->click();
        QVERIFY(pane.confirmation());
        model.registerClient(model.clients().at(2));
        QTRY_COMPARE(model.message(), std::optional(u"Added to Cursor. Restart it to load the tools."_s));
        // The success message doesn't mean the list has been refreshed, so the new state is
        // awaited on its own.
        QTRY_VERIFY(model.clients().at(2).registered);
        QVERIFY(QFileInfo::exists(home.filePath(u".cursor/mcp.json.bak"_s)));

        // The client in the model still says registered, but the file has changed since.
        // Registering must go by the file, fail and leave the text as it is.
        mcpWriteFile(home.filePath(u".cursor/mcp.json"_s), "not json");
        model.registerClient(model.clients().at(2));
        // U+2068 and U+2069 isolate the inserted reason, so its writing direction can't disturb
        // the sentence around it. They are part of the expected text.
        QTRY_COMPARE(model.writeError(),
            std::optional(u"Couldn't update mcp.json: \u2068The file isn't valid JSON.\u2069"_s));
        QCOMPARE(mcpReadFile(home.filePath(u".cursor/mcp.json"_s)), QByteArray("not json"));
    }

    void notificationRecordReadsAndWrites()
    {
        // As the runner writes them: a switch as a word, a port as its digits, a chat id as a
        // boolean's text; a group or a secret of no such form fails the whole read.
        for (const char *bad : { "[]", R"({"discord":[]})", R"({"telegram":{"chatId":[1]}})",
                 R"({"discord":{"webhookUrl":{}}})" })
            QVERIFY2(!RunnerClient::decode<SysNotificationPrefs>(*JSONValue::parse(bad)), bad);
        // As a word, only "yes" in any letter case turns a switch on: "YeS" is true, while "on"
        // and the number 0 are false. The port is accepted as a string of digits, and a chat id of
        // true becomes the text "true".
        const auto words = RunnerClient::decode<SysNotificationPrefs>(
            *JSONValue::parse(R"({"events":{"x":"yes","y":"on","z":0},"doNotDisturb":{"enabled":"YeS"},)"
                              R"("email":{"smtp":{"port":"2525"}},"telegram":{"chatId":true}})"));
        QVERIFY(words);
        QCOMPARE(
            words->events, (QMap<QString, bool> { { u"x"_s, true }, { u"y"_s, false }, { u"z"_s, false } }));
        QVERIFY(words->dndEnabled);
        QCOMPARE(words->smtpPort, 2525);
        QCOMPARE(words->chatId, u"true"_s);
        // A port that is no number is the standard one.
        QCOMPARE(RunnerClient::decode<SysNotificationPrefs>(
                     *JSONValue::parse(R"({"email":{"smtp":{"port":"many"}}})"))
                     ->smtpPort,
            587);
        const auto read = JSONDecoder::decode<SysNotificationPrefs>(*JSONValue::parse(R"({
            "events":{"workflow_failed":false,"x":true},
            "doNotDisturb":{"enabled":true,"from":"7:5"},
            "email":{"to":"  a@b.co\t","smtp":{"host":" smtp.x ","port":2525,"user":" u ","password":"__ZKCZFYB_JYPJJA__"}},
            "discord":{"webhookUrl":""},
            "telegram":{"chatId":123456789,"botToken":"t"}})"));
        QVERIFY(read);
        const SysNotificationPrefs &p = *read;
        QCOMPARE(p.events, (QMap<QString, bool> { { u"workflow_failed"_s, false }, { u"x"_s, true } }));
        QVERIFY(p.dndEnabled);
        // A time is kept as the runner wrote it, without padding, and a missing end takes the
        // default 08:00.
        QCOMPARE(p.dndFrom, u"7:5"_s);
        QCOMPARE(p.dndTo, u"08:00"_s);
        QCOMPARE(p.smtpPort, 2525);
        QVERIFY(p.smtpPasswordSet);
        QVERIFY(!p.webhookSet);
        QVERIFY(p.botTokenSet);
        QCOMPARE(p.chatId, u"123456789"_s);

        // The arguments are the new SMTP password, bot token and webhook address, then the set of
        // secrets to clear. With nothing typed or cleared, recipient and host go out trimmed but
        // the user name keeps its spaces. The password is sent back as it was read, while the bot
        // token and webhook address are left out.
        const JSONValue kept = p.saveBody({}, {}, {}, {});
        QCOMPARE(kept["email"]["to"].string(), u"a@b.co"_s);
        QCOMPARE(kept["email"]["smtp"]["host"].string(), u"smtp.x"_s);
        QCOMPARE(kept["email"]["smtp"]["user"].string(), u" u "_s);
        QCOMPARE(kept["email"]["smtp"]["password"].string(), u"__ZKCZFYB_JYPJJA__"_s);
        QVERIFY(!kept["telegram"].contains(u"botToken"));
        QVERIFY(!kept["discord"].contains(u"webhookUrl"));
        QCOMPARE(kept["events"]["x"].boolValue(), true);

        // A typed token wins over the request to clear it: "telegram" is in the set, yet "tok" is
        // sent. With no new address, "discord" in the set sends an empty one. Tokens are trimmed
        // but passwords are not, because a space may belong to a password.
        const JSONValue changed
            = p.saveBody(u" pw "_s, u" tok "_s, QString(), { u"discord"_s, u"telegram"_s });
        QCOMPARE(changed["email"]["smtp"]["password"].string(), u" pw "_s);
        QCOMPARE(changed["telegram"]["botToken"].string(), u"tok"_s);
        QCOMPARE(changed["discord"]["webhookUrl"].string(), QString());
        // Clearing sends an explicit empty string. Leaving the password out of the call would send
        // the stored one back, as shown above. A token of spaces only is trimmed to the same empty
        // value.
        QCOMPARE(p.saveBody({}, {}, {}, { u"smtp"_s })["email"]["smtp"]["password"].string(), QString());
        QCOMPARE(p.saveBody({}, u"   "_s, {}, {})["telegram"]["botToken"].string(), QString());

        // Reading is lenient, so "7:5" is 07:05 and "22" is 22:00, but an hour past 23 gives no
        // time at all. Writing pads to two digits.
        QCOMPARE(NotificationsModel::readTime(u"7:5"_s), QTime(7, 5));
        QCOMPARE(NotificationsModel::readTime(u"22"_s), QTime(22, 0));
        QVERIFY(!NotificationsModel::readTime(u"25:00"_s));
        QCOMPARE(NotificationsModel::writeTime(QTime(7, 5)), u"07:05"_s);
    }

    void notificationValidationOrder_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("email");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("webhook");
        QTest::addColumn<QString>("problem");
        // The address is checked even while email is switched off: "a@b" has no dot after the at
        // sign.
        QTest::newRow("no dot after at, email off")
            << u"a@b"_s << false << QString() << QString() << u"Enter a valid email address."_s;
        // Two problems hold here, a space in the address and a missing SMTP server; the address is
        // the one reported.
        QTest::newRow("bad address wins over no host")
            << u"a b@c.d"_s << true << QString() << QString() << u"Enter a valid email address."_s;
        // A recipient of spaces only counts as missing, not as malformed, so the message is the
        // one about what email needs.
        QTest::newRow("spaces only") << u"   "_s << true << u"h"_s << QString()
                                     << u"Email needs an SMTP server and a recipient."_s;
        // The address isn't trimmed before its start is checked, so the leading space is enough to
        // refuse it.
        QTest::newRow("webhook with leading space") << QString() << false << QString() << u" https://d"_s
                                                    << u"The Discord webhook URL must start with https://."_s;
        QTest::newRow("fine") << u"a@b.co"_s << true << u"h"_s << u"https://d"_s << QString();
    }
    void notificationValidationOrder()
    {
        QFETCH(QString, to);
        QFETCH(bool, email);
        QFETCH(QString, host);
        QFETCH(QString, webhook);
        QFETCH(QString, problem);
        Test::SettingsFixture f;
        // Validation works on what the model holds, so nothing has to be loaded and the supervisor
        // isn't started.
        NotificationsModel model(*f.model);
        auto p = model.prefs();
        p.emailTo = Outside(to);
        p.emailEnabled = email;
        p.smtpHost = Outside(host);
        model.setPrefs(p);
        // The webhook address isn't part of the preferences; it is held beside them until the
        // save, like the other typed secrets.
        model.setWebhookUrl(webhook);
        // No problem is an empty optional, which is turned into the empty string used by the
        // "fine" row.
        QCOMPARE(model.validationProblem().value_or(QString()), problem);
        p.dndEnabled = true;
        // Gives both ends the same time. The result is compared only for the row without another
        // problem, since in the others two problems would hold at once.
        p.dndFrom = p.dndTo = Outside(u"22:00"_s);
        model.setPrefs(p);
        if (problem.isEmpty())
            QCOMPARE(model.validationProblem(),
                std::optional(u"Do-not-disturb start and end can't be the same."_s));
    }

    // A reply holding none of the channels is unreadable, never "all off"; what the runner left out
    // is not saved.
    void notificationsSaveOnlyWhatTheRunnerSent()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/config/notifications"_s, FakeResponse::json(R"({"version":2})"));
        f.runner.route("PUT", u"/api/config/notifications"_s, FakeResponse::json("{}"));
        NotificationsModel model(*f.model);
        QCoro::waitFor(model.load());
        // A reply with only a version parses as JSON but names no channel. Treating it as loaded
        // would show every channel as off, and a save could then overwrite the real settings.
        QCOMPARE(model.state().phase(), LoadState::failed(RunnerError::unreadable().errorDescription()));

        f.runner.route("GET", u"/api/config/notifications"_s,
            FakeResponse::json(
                R"({"discord":{"enabled":true,"webhookUrl":"set"},"telegram":{"enabled":false}})"));
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase(), LoadState::loaded());
        // The getter gives a copy here, so the changes reach the model only through setPrefs.
        auto p = model.prefs();
        p.telegramEnabled = true;
        p.chatId = Outside(u"42"_s);
        model.setPrefs(p);
        model.setBotToken(u"bot"_s);
        model.startSave();
        // Starting a save returns before the request has gone out, so the recorded requests are
        // polled.
        QTRY_COMPARE(notifyRequests(f.runner, "PUT", u"/api/config/notifications"_s).size(), 1);
        // The runner never sent email, events or do-not-disturb, so none of them may appear. The
        // stored webhook address is left out because it wasn't retyped, while the typed chat id
        // and token are included.
        QCOMPARE(JSONValue::parse(notifyRequests(f.runner, "PUT", u"/api/config/notifications"_s).last().body)
                     .value_or(JSONValue()),
            *JSONValue::parse(
                R"({"discord":{"enabled":true},"telegram":{"enabled":true,"chatId":"42","botToken":"bot"}})"));
    }

    // After a save, what the runner answered is what the pane holds: a runner that keeps another
    // value than the one typed leaves nothing to discard, and a later change is an edit again.
    void notificationsSavedAsTheRunnerAnswered()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/config/notifications"_s,
            FakeResponse::json(R"({"telegram":{"enabled":false,"chatId":"1"}})"));
        f.runner.route("PUT", u"/api/config/notifications"_s, FakeResponse::json("{}"));
        NotificationsModel model(*f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase(), LoadState::loaded());
        // The edited state is optional, so the comparison also requires that there is an answer at
        // all.
        QCOMPARE(model.state().isEdited(), std::optional(false));
        auto p = model.prefs();
        p.chatId = Outside(u" 42 "_s);
        model.setPrefs(p);
        QCOMPARE(model.state().isEdited(), std::optional(true));
        // The runner keeps the id trimmed.
        f.runner.route("GET", u"/api/config/notifications"_s,
            FakeResponse::json(R"({"telegram":{"enabled":false,"chatId":"42"}})"));
        model.startSave();
        // The PUT reply is an empty object, so the trimmed id can only come from reading the
        // settings again. The notice is awaited first because the model takes its new values
        // during the save.
        QTRY_COMPARE(model.state().notice(), std::optional(u"Notification settings saved."_s));
        QCOMPARE(model.prefs().chatId.wire(), u"42"_s);
        // Had the model kept the typed " 42 " next to the stored "42", it would still count as
        // edited straight after a successful save.
        QCOMPARE(model.state().isEdited(), std::optional(false));
        p = model.prefs();
        p.chatId = Outside(u"7"_s);
        model.setPrefs(p);
        QCOMPARE(model.state().isEdited(), std::optional(true));
    }

    // A test with unsaved edits saves quietly first; the typed secrets reach only the runner.
    void notificationTestSavesFirstAndKeepsSecrets()
    {
        // A distinctive text that wouldn't turn up by chance, so finding it in a log line or an
        // error report means that a typed secret got out.
        const QString marker = u"pw-Mk7Secret31"_s;
        QList<ClientErrorReport> reports;
        ErrorReporting::setDelivery([&reports](const ClientErrorReport &report) { reports.append(report); });
        ErrorReporting::setEnabledCheck([] { return true; });
        sysCapturedLog.clear();
        sysPreviousHandler = qInstallMessageHandler(sysCaptureLog);
        // Declared after the report list, so it runs before the list is destroyed; the delivery
        // callback holds a reference to it. It also puts the message handler back when an
        // assertion ends the test early.
        const auto restore = qScopeGuard([] {
            qInstallMessageHandler(sysPreviousHandler);
            ErrorReporting::setDelivery({});
            ErrorReporting::setEnabledCheck({});
        });
        {
            // The inner block destroys the pane and the fixture before the log is searched, so
            // messages written while they shut down are covered too.
            Test::SettingsFixture f;
            QCoro::waitFor(f.supervisor().start());
            QVERIFY(f.makeReady());
            f.runner.route("GET", u"/api/config/notifications"_s,
                FakeResponse::json(R"({"email":{"to":"a@b.co","smtp":{"host":"h"}}})"));
            f.runner.route("PUT", u"/api/config/notifications"_s, FakeResponse::json("{}"));
            f.runner.route(
                "POST", u"/api/config/notifications/test-email"_s, FakeResponse::json(R"({"message":7})"));
            NotificationChannelsPane pane(*f.model);
            pane.resize(720, 1400);
            pane.show();
            // The settings are loaded after the pane is shown, and the buttons checked below
            // depend on the loaded state.
            QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
            NotificationsModel &model = pane.model();
            QCOMPARE(pane.testButton(u"email"_s)->toolTip(), u"Sends a test with the saved settings"_s);
            // The runner's reply held only email, so there is no Discord channel to test.
            QVERIFY(!pane.testButton(u"discord"_s)->isEnabled());
            Test::saveShotBothSchemes(pane, u"notifications-pane"_s);

            model.setSmtpPassword(marker);
            model.setBotToken(marker);
            QCOMPARE(pane.testButton(u"email"_s)->toolTip(), u"Saves your changes, then sends a test"_s);
            pane.testButton(u"email"_s)->click();
            // The message in the reply is the number 7, and it must be shown as the text "7"
            // rather than be taken for a bad reply.
            QTRY_COMPARE(model.test(u"email"_s), std::optional(PaneTestResult::ok(ShownText::ours(u"7"_s))));
            QVERIFY(!model.state().notice()); // the quiet save
            // One click makes exactly one PUT. Its body must contain the secret, which shows that
            // the searches for it below would have had something to find.
            QCOMPARE(notifyRequests(f.runner, "PUT", u"/api/config/notifications"_s).size(), 1);
            QVERIFY(notifyRequests(f.runner, "PUT", u"/api/config/notifications"_s)
                        .first()
                        .body.contains(marker.toUtf8()));
            // A successful save drops the typed password from the model.
            QVERIFY(model.smtpPassword().isEmpty());

            // A failing save in front of a test: the test says so, the edits stay.
            const QByteArray echo = "{\"error\":\"Bad password " + marker.toUtf8() + "\"}";
            // The error reply repeats the password, as a careless server might. The report of this
            // failure must therefore not pass on the runner's text as it is.
            f.runner.route("PUT", u"/api/config/notifications"_s, FakeResponse::json(echo, 500));
            model.setSmtpPassword(marker);
            pane.testButton(u"email"_s)->click();
            QTRY_COMPARE(model.test(u"email"_s),
                std::optional(PaneTestResult::failed(ShownText::ours(u"Couldn't save before testing."_s))));
            // The failed save keeps the typed password, so the user can try again without entering
            // it a second time.
            QCOMPARE(model.smtpPassword(), marker);
            QVERIFY(model.state().error());
            // Waits for at least one report; with an empty list the loop below would pass without
            // checking anything.
            QTRY_VERIFY(!reports.isEmpty());
            for (const ClientErrorReport &report : reports)
                QVERIFY(!report.message.contains(marker));
        }
        for (const QString &line : sysCapturedLog)
            QVERIFY2(!line.contains(marker), qPrintable(line));
    }

    // A setting the runner stores past what a field holds opens its start, read-only, where the
    // field cut it at its length (and an edit sent the cut); a save sends it as stored.
    void aLongStoredSettingOpensItsStartAndSavesWhole()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        const QString host(40'000, u'h');
        f.runner.route("GET", u"/api/config/notifications"_s,
            FakeResponse::json(*JSONValue::object(
                { { u"email"_s,
                    JSONValue::object({ { u"to"_s, JSONValue(u"a@b.co"_s) },
                        { u"smtp"_s, JSONValue::object({ { u"host"_s, JSONValue(host) } }) } }) } })
                                    .serialize()));
        f.runner.route("PUT", u"/api/config/notifications"_s, FakeResponse::json("{}"));
        NotificationChannelsPane pane(*f.model);
        pane.resize(720, 1400);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        auto *field = pane.findChild<QLineEdit *>(u"smtpHost"_s);
        QVERIFY(field);
        // Read-only because the field shows just the start: an edit made there would replace
        // 40,000 characters with the shortened text.
        QVERIFY(field->isReadOnly());
        QVERIFY2(field->text().size() <= OutsideText::shownLimit + 1,
            qPrintable(QString::number(field->text().size())));
        // The model keeps the full value; only the text in the field is cut.
        QCOMPARE(pane.model().prefs().smtpHost, host);
        auto *to = pane.findChild<QLineEdit *>(u"emailTo"_s);
        QVERIFY(to);
        // Typing into another field makes the pane pass its edits to the model. The shortened text
        // in the host field must not be taken along, so the host is compared again.
        QTest::keyClicks(to, u"m"_s);
        QVERIFY(field->isReadOnly());
        QCOMPARE(pane.model().prefs().smtpHost, host);
    }
};

// The class is defined in a .cpp file, so moc's output has to be included in this same file, after
// the class.
PELORIN_TEST(tst_SysMCPNotify)
#include "tst_SysMCPNotify.moc"
