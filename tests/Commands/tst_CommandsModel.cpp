/*
 * Runs a CommandsModel against a fake runner and checks what it keeps, shows and sends. A typical
 * test sets the fixture's replies, makes it ready, builds the model on the fixture's own model and
 * waits for a coroutine such as load() to finish; it then compares the model's lists, selection
 * and errors with the requests the fixture recorded. Replies can also be refused by request name,
 * or held and released out of order to set two loads against each other. The sorting, menu and
 * editor target tests need no runner and work on commands built by hand.
 */
#include "Commands/CommandsModel.h"
#include "CommandsFixture.h"
#include "TestRegistry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Item = CommandsModel::MenuItem;

namespace {

// Two security commands, a testing one and a built-in accessibility one; "lint" appears in names,
// a slug, a tag and one instruction.
const QByteArray commandsLibrary = R"({"commands":[
  {"id":"c1","name":"Lint sources","slug":"lint","category":"security","tags":["ci"]},
  {"id":"c2","name":"Audit","slug":"audit","category":"security","description":"Checks deps","instruction":"run lint first"},
  {"id":"c3","name":"Unit tests","slug":"unit","category":"testing","tags":["LINT"],"loopConfig":{"maxIterations":3}},
  {"id":"c4","name":"Contrast","slug":"contrast","category":"a11y","builtin":true,"enabled":false}
]})";

// Two of the four are running, e1 and e3, which gives the running count of 2. e4 names c9, a
// command the library doesn't have, and still counts among the executions.
const QByteArray commandsExecutions = R"({"executions":[
  {"id":"e1","commandId":"c1","status":"running"},
  {"id":"e2","commandId":"c1","status":"completed"},
  {"id":"e3","commandId":"c3","status":"running"},
  {"id":"e4","commandId":"c9","status":"failed"}
]})";

// Keeps the order of the list, so comparing the result checks the order as well as which commands
// are there.
QStringList commandIds(const QList<RunnerCommand> &commands)
{
    QStringList ids;
    for (const RunnerCommand &c : commands)
        ids.append(c.id.key());
    return ids;
}

// "label: id id" per section.
QStringList commandSections(const QList<CommandsModel::Section> &sections)
{
    QStringList shown;
    for (const auto &section : sections) {
        QStringList names;
        // Names rather than ids, joined by a comma without a space: the security section comes out
        // as "Security: Audit,Lint sources".
        for (const RunnerCommand &c : section.commands)
            names.append(c.name.wire());
        shown.append(RunnerCommand::categoryLabel(section.key) + u": " + names.join(u','));
    }
    return shown;
}

// Builds a command without going through JSON. RowId::given marks the id as one the runner sent,
// unlike the id a decoded command gets when it came without one.
RunnerCommand commandNamed(const QString &id, const QString &name, const QString &category)
{
    RunnerCommand c;
    c.id = RowId::given(id);
    c.name = Outside(name);
    c.category = Outside(category);
    return c;
}

} // namespace

// Each slot builds its own fixture and model, so no replies, selection or errors carry over from
// one test to the next. A slot whose name ends in _data supplies the rows for the slot of the same
// name, which Qt Test runs once per row.
class tst_CommandsModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadReadsTheLibraryAndSelectsTheFirstCommand()
    {
        // The fixture is declared before the model because the model is built on *f.model; locals
        // are destroyed in reverse order, so the model goes first.
        Test::CommandsFixture f;
        f.commands = commandsLibrary;
        f.executions = commandsExecutions;
        f.makeReady();
        CommandsModel model(*f.model);
        // load() is a coroutine. waitFor runs the event loop until it has finished, so the checks
        // below see the final state and not one in between.
        QCoro::waitFor(model.load());
        QCOMPARE(commandIds(model.commands()), (QStringList { u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s }));
        QCOMPARE(model.selection(), u"c1"_s);
        QCOMPARE(model.loadState(), LoadState::loaded());
        QCOMPARE(model.executions().size(), 4);
        QCOMPARE(model.runningCount(), 2);
        QCOMPARE(model.subtitle(), u"4 commands · 2 running"_s);
        QCOMPARE(model.executionsOf(u"c1"_s).size(), 2);
        // The library is asked for first and the executions second, which is why the last GET
        // below carries the executions' limit of 200 and the first request the library's limit of
        // 500.
        QCOMPARE(f.sent(), (QStringList { u"GET /api/commands"_s, u"GET /api/commands/executions"_s }));
        QCOMPARE(f.last("GET").queryValue(u"limit"_s), u"200"_s);
        QCOMPARE(f.runner.requests().first().queryValue(u"limit"_s), u"500"_s);

        // A kept selection stays; a vanished one moves to the reply's first command.
        model.setSelection(u"c3"_s);
        // The reply is the same as before, so c3 is still in it and the selection has no reason to
        // move to c1.
        QCoro::waitFor(model.load());
        QCOMPARE(model.selection(), u"c3"_s);
        // c3 is gone from this reply, so the selection has to move. Neither command is in the
        // security category: c4 is in a11y and c2 has none, so the filter set next hides both.
        f.commands = R"({"commands":[{"id":"c4","category":"a11y"},{"id":"c2"}]})";
        model.setCategory(u"security"_s); // the first command is hidden: it is selected all the same
        QCoro::waitFor(model.load());
        QCOMPARE(model.selection(), u"c4"_s);
        QVERIFY(model.visible().isEmpty());
        // The selected command is looked up among all commands, not just the visible ones;
        // otherwise this would be empty while the filter hides c4.
        QCOMPARE(model.selectedCommand()->id.key(), u"c4"_s);
    }

    // The subtitle's count of commands agrees with its number: one command is "1 command".
    void theSubtitleCountsInWords_data()
    {
        // The library varies and the running execution stays the same. It belongs to command "a",
        // which the "none" row doesn't list, so the running count doesn't depend on the command
        // being in the library.
        QTest::addColumn<QByteArray>("commands");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("none") << QByteArray(R"({"commands":[]})") << u"0 commands · 1 running"_s;
        QTest::newRow("one") << QByteArray(R"({"commands":[{"id":"a"}]})") << u"1 command · 1 running"_s;
        QTest::newRow("two") << QByteArray(R"({"commands":[{"id":"a"},{"id":"b"}]})")
                             << u"2 commands · 1 running"_s;
    }

    void theSubtitleCountsInWords()
    {
        QFETCH(QByteArray, commands);
        QFETCH(QString, subtitle);
        Test::CommandsFixture f;
        f.commands = commands;
        f.executions = R"({"executions":[{"id":"e","commandId":"a","status":"running"}]})";
        f.makeReady();
        CommandsModel model(*f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.subtitle(), subtitle);
    }

    void aFailedLoadKeepsTheListAndStillReadsTheExecutions()
    {
        // A request is refused by putting its method and path, as one string, into f.failing; the
        // model then reports the text "Refused".
        Test::CommandsFixture f;
        f.commands = commandsLibrary;
        f.makeReady();
        CommandsModel model(*f.model);
        QCoro::waitFor(model.load());
        model.setSelection(u"c2"_s);
        f.failing.insert(u"GET /api/commands"_s);
        // Changed together with the refusal: the first load read no such executions, so finding
        // four of them afterwards proves that the load went on to its second request after the
        // first one failed.
        f.executions = commandsExecutions;
        QCoro::waitFor(model.load());
        // The failure is kept beside the old list instead of replacing it: four commands and the
        // selection of c2 remain.
        QCOMPARE(model.loadState(), LoadState::failed(Outside(u"Refused"_s).wrapped()));
        QCOMPARE(model.commands().size(), 4);
        QCOMPARE(model.selection(), u"c2"_s);
        QCOMPARE(model.executions().size(), 4);
        QVERIFY(!model.executionsError());
        // A failed executions load keeps the executions and says why, until one succeeds.
        f.failing = { u"GET /api/commands/executions"_s };
        // An empty list, unlike the four executions held. If the refused load cleared or replaced
        // them, the size below would be 0 instead of 4.
        f.executions = R"({"executions":[]})";
        QCoro::waitFor(model.loadExecutions());
        QCOMPARE(model.executions().size(), 4);
        QCOMPARE(model.executionsError(), std::optional(u"Refused"_s));
        f.failing.clear();
        QCoro::waitFor(model.loadExecutions());
        QVERIFY(model.executions().isEmpty());
        QVERIFY(!model.executionsError());
    }

    // A list of the wrong shape fails the load: read as empty, it would say there are no commands.
    // Any element of a list is a command.
    void repliesOfTheWrongShape_data()
    {
        // The ids column lists what the model should hold after the load, and said tells whether
        // an error is expected. The two are separate because the commands can be read while the
        // executions can't.
        QTest::addColumn<QByteArray>("commands");
        QTest::addColumn<QByteArray>("executions");
        QTest::addColumn<QStringList>("ids"); // none: the load fails
        QTest::addColumn<bool>("said"); // a list is unreadable
        QTest::newRow("members missing") << QByteArray("{}") << QByteArray("{}") << QStringList() << true;
        QTest::newRow("arrays at the top")
            << QByteArray(R"([{"id":"x"}])") << QByteArray("[]") << QStringList() << true;
        QTest::newRow("objects in place of arrays")
            << QByteArray(R"({"commands":{"id":"x"}})") << QByteArray(R"({"executions":{"id":"e"}})")
            << QStringList() << true;
        QTest::newRow("wrong items") << QByteArray(R"({"commands":[1,"two",null]})")
                                     << QByteArray(R"({"executions":[1,"two",null]})") << QStringList()
                                     << true;
        // One bad id spoils the whole list: command "a" is readable, yet no command is kept,
        // because the second one's id is a boolean.
        QTest::newRow("an id of true")
            << QByteArray(R"({"commands":[{"id":"a"},{"id":true}]})")
            << QByteArray(R"({"executions":[{"id":true,"commandId":"a","status":"done"}]})") << QStringList()
            << true;
        // A status of 5 is its text.
        QTest::newRow("an execution's status of 5")
            << QByteArray(R"({"commands":[{"id":"a"}]})")
            << QByteArray(R"({"executions":[{"id":"e","commandId":"a","status":5}]})")
            << QStringList { u"a"_s } << false;
        // Here the commands are read and "a" is shown, but the load still ends as failed, because
        // load() also reports executions it couldn't read.
        QTest::newRow("an execution without its command")
            << QByteArray(R"({"commands":[{"id":"a"}]})")
            << QByteArray(R"({"executions":[{"id":"e","status":"done"}]})") << QStringList { u"a"_s } << true;
        // The first command gets a generated id, which differs on every run, so the row expects
        // "?" and the test puts that in place of the UUID. The slash in "a/b" is kept as it is.
        QTest::newRow("a command without an id shows, under an id of ours")
            << QByteArray(R"({"commands":[{"name":"x"},{"id":"a/b"}]})") << QByteArray(R"({"executions":[]})")
            << QStringList { u"?"_s, u"a/b"_s } << false;
    }
    void repliesOfTheWrongShape()
    {
        QFETCH(QByteArray, commands);
        QFETCH(QByteArray, executions);
        QFETCH(QStringList, ids);
        QFETCH(bool, said);
        Test::CommandsFixture f;
        f.commands = commands;
        f.executions = executions;
        f.makeReady();
        CommandsModel model(*f.model);
        QCoro::waitFor(model.load());
        // Either list unreadable is said; the commands read stay shown.
        QCOMPARE(model.loadState(),
            said ? LoadState::failed(RunnerError::unreadable().errorDescription()) : LoadState::loaded());
        // A copy, so that the generated id can be replaced for the comparison without touching the
        // model.
        QStringList got = commandIds(model.commands());
        if (!got.isEmpty())
            got[0] = got[0].size() == 36 ? u"?"_s : got[0]; // a new UUID of ours
        QCOMPARE(got, ids);
        // A load that leaves any command also leaves one selected; a load that leaves none leaves
        // no selection.
        QCOMPARE(model.selection().has_value(), !ids.isEmpty());
        // Executions of the wrong shape show as none read, never as rows, and are said.
        QCOMPARE(model.executionsError().has_value(), said);
        if (said)
            QVERIFY(model.executions().isEmpty());
    }

    // A command the runner sent without an id is never addressed by an id of ours.
    void actionsOnACommandWithoutAnIdSendNothing()
    {
        Test::CommandsFixture f;
        f.commands = R"({"commands":[{"name":"No id"}]})";
        f.makeReady();
        CommandsModel model(*f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.commands().size(), 1);
        // Taken as a copy, since commands() may change while the actions below run.
        const RunnerCommand command = model.commands().first();
        // Forgets the requests of the load, so that the empty list checked at the end speaks only
        // of the two actions.
        f.runner.clearRequests();
        QCoro::waitFor(model.setEnabled(command, false));
        // The action ends with an error of the app's own and no request. Dropping it silently
        // would leave the user with a switch that does nothing and no reason why.
        QCOMPARE(model.actionError().value()->message, u"This item has no ID, so the request wasn't sent."_s);
        QCoro::waitFor(model.remove(command));
        QCOMPARE(model.actionError().value()->title, u"Couldn't delete the command"_s);
        QCOMPARE(model.actionError().value()->message, u"This item has no ID, so the request wasn't sent."_s);
        QVERIFY(f.sent().isEmpty());
        QCOMPARE(model.commands().size(), 1);
    }

    // Two loads overlap and the replies arrive in reverse order. The second load's reply is
    // applied at once, and the first one's, arriving later, has to be dropped although it is well
    // formed.
    void anOlderLoadNeverOverwritesANewerOne()
    {
        Test::CommandsFixture f;
        f.makeReady();
        CommandsModel model(*f.model);
        f.holdCommands = true;
        auto first = model.load();
        auto second = model.load();
        // Both requests must have reached the runner before either is released; releasing earlier
        // would find nothing held at that index.
        QTRY_COMPARE(f.runner.heldCount(), 2);
        QCOMPARE(model.loadState(), LoadState::loading());
        // Index 1 is the second load's request. Held requests are numbered in order of arrival,
        // and releasing one doesn't renumber the other, so index 0 below is still the first
        // load's.
        QVERIFY(f.runner.release(1, Test::FakeResponse::json(R"({"commands":[{"id":"new"}]})")));
        QCoro::waitFor(std::move(second));
        QCOMPARE(commandIds(model.commands()), QStringList { u"new"_s });
        QCOMPARE(model.loadState(), LoadState::loading()); // the first still runs
        QVERIFY(f.runner.release(0, Test::FakeResponse::json(R"({"commands":[{"id":"old"}]})")));
        QCoro::waitFor(std::move(first));
        QCOMPARE(commandIds(model.commands()), QStringList { u"new"_s });
        QCOMPARE(model.loadState(), LoadState::loaded());
    }

    // A library this large is read off the main thread; a newer load still wins over an older one
    // that was read meanwhile.
    void aLargeLibraryListsEveryCommandAndAnOlderOneNeverWins()
    {
        // Each command takes at least 193 bytes, so 600 of them come to more than 115,000, well
        // past the 65,536 checked below. That check keeps the test from quietly shrinking to a
        // small library if the text is shortened.
        QByteArray large = "{\"commands\":[";
        for (int i = 0; i < 600; ++i)
            large += (i ? "," : "") + "{\"id\":\"big"_ba + QByteArray::number(i)
                + "\",\"name\":\"Tidy module\",\"category\":\"maintenance\",\"description\":\""
                + QByteArray(80, 'x') + "\",\"instruction\":\"Remove the dead code.\"}";
        large += "]}";
        QVERIFY(large.size() > 64 * 1024);
        Test::CommandsFixture f;
        f.makeReady();
        CommandsModel model(*f.model);
        f.holdCommands = true;
        auto older = model.load();
        auto newer = model.load();
        QTRY_COMPARE(f.runner.heldCount(), 2);
        // The older reply is released first this time, so its long reading is under way when the
        // short, newer one arrives. Whichever is read first, "new" has to be what remains.
        QVERIFY(f.runner.release(0, Test::FakeResponse::json(large)));
        QVERIFY(f.runner.release(1, Test::FakeResponse::json(R"({"commands":[{"id":"new"}]})")));
        QCoro::waitFor(std::move(older));
        QCoro::waitFor(std::move(newer));
        QCOMPARE(commandIds(model.commands()), QStringList { u"new"_s });
        QCOMPARE(model.loadState(), LoadState::loaded());

        // With no other load competing, the same library must arrive whole and in order: the count
        // and both ends of the list are checked, and the first command becomes selected.
        f.holdCommands = false;
        f.commands = large;
        QCoro::waitFor(model.load());
        QCOMPARE(model.commands().size(), 600);
        QCOMPARE(model.commands().first().id.key(), u"big0"_s);
        QCOMPARE(model.commands().last().id.key(), u"big599"_s);
        QCOMPARE(model.selection(), u"big0"_s);
    }

    // An empty category or search means no filter. The sections column uses the form
    // commandSections() gives, so each row checks the filter, the order of the sections and the
    // order inside them at once.
    void filterSectionsAndOrder_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("sections");
        // The reply lists security, testing and then a11y, with Lint sources ahead of Audit. Both
        // levels are sorted, so Accessibility comes first and Audit precedes Lint sources.
        QTest::newRow("everything, Accessibility before Testing")
            << QString() << QString()
            << QStringList { u"Accessibility: Contrast"_s, u"Security: Audit,Lint sources"_s,
                   u"Testing: Unit tests"_s };
        // Audit is in the same category and its instruction says "run lint first"; it must not
        // appear, because instructions aren't searched.
        QTest::newRow("security and lint: name only, not the instruction")
            << u"security"_s << u"lint"_s << QStringList { u"Security: Lint sources"_s };
        QTest::newRow("search in a tag, any case")
            << QString() << u"CI"_s << QStringList { u"Security: Lint sources"_s };
        // Found in c1 by its name and slug and in c3 only by its tag "LINT", so tags are compared
        // without regard to case too.
        QTest::newRow("search in slug and tag")
            << QString() << u"LiNt"_s
            << QStringList { u"Security: Lint sources"_s, u"Testing: Unit tests"_s };
        QTest::newRow("search in description")
            << QString() << u"deps"_s << QStringList { u"Security: Audit"_s };
        // This also shows that the category key isn't searched: a search ignoring case would
        // otherwise find "security" in c1 and c2.
        QTest::newRow("the category label is not searched") << QString() << u"Security"_s << QStringList();
        // With its leading space the text isn't found in "Lint sources" or in the slug "lint";
        // trimmed, it would find both c1 and c3.
        QTest::newRow("the search is not trimmed") << QString() << u" lint"_s << QStringList();
        QTest::newRow("category keys match exactly") << u"Security"_s << QString() << QStringList();
    }
    void filterSectionsAndOrder()
    {
        QFETCH(QString, category);
        QFETCH(QString, search);
        QFETCH(QStringList, sections);
        Test::CommandsFixture f;
        f.commands = commandsLibrary;
        f.makeReady();
        CommandsModel model(*f.model);
        QCoro::waitFor(model.load());
        // Filtering is synchronous: grouped() reflects both setters at once, with no new load to
        // wait for.
        model.setCategory(category);
        model.setSearch(search);
        QCOMPARE(commandSections(model.grouped()), sections);
    }

    // "Alpha" and "alpha" compare as equal, so only a stable sort keeps them in the order they
    // came in. The first two rows swap the pair to show that the result follows the input and no
    // hidden tie-break.
    void namesSortCaseInsensitivelyAndStably_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("Alpha first") << QStringList { u"beta"_s, u"Alpha"_s, u"alpha"_s }
                                     << QStringList { u"Alpha"_s, u"alpha"_s, u"beta"_s };
        QTest::newRow("alpha first") << QStringList { u"beta"_s, u"alpha"_s, u"Alpha"_s }
                                     << QStringList { u"alpha"_s, u"Alpha"_s, u"beta"_s };
        QTest::newRow("Lint and lint keep their order") << QStringList { u"lint"_s, u"Zed"_s, u"Lint"_s }
                                                        << QStringList { u"lint"_s, u"Lint"_s, u"Zed"_s };
    }
    void namesSortCaseInsensitivelyAndStably()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, sorted);
        QList<RunnerCommand> commands;
        // The name doubles as the id, so comparing ids tells "Alpha" from "alpha". The shared
        // category puts them all in a single section.
        for (const QString &name : names)
            commands.append(commandNamed(name, name, u"general"_s));
        const auto sections = CommandsModel::grouped(commands);
        QCOMPARE(sections.size(), 1);
        QCOMPARE(commandIds(sections.first().commands), sorted);
    }

    // Works on the grouping function directly, with one command for each category, so the order of
    // the keys is the order of the sections.
    void sectionsSortByLabelCodePoints()
    {
        const QList<RunnerCommand> commands { commandNamed(u"1"_s, u"t"_s, u"testing"_s),
            commandNamed(u"2"_s, u"r"_s, u"review"_s), commandNamed(u"3"_s, u"e"_s, QString()),
            commandNamed(u"4"_s, u"a"_s, u"a11y"_s), commandNamed(u"5"_s, u"z"_s, u"zeta"_s),
            commandNamed(u"6"_s, u"l"_s, u"lower case"_s), commandNamed(u"7"_s, u"d"_s, u"docs"_s) };
        QStringList keys;
        for (const auto &section : CommandsModel::grouped(commands))
            keys.append(section.key.wire());
        // The empty label first; "Lower Case" by its capitals; code points put "Review" after "Lower".
        QCOMPARE(keys,
            (QStringList {
                QString(), u"a11y"_s, u"docs"_s, u"lower case"_s, u"review"_s, u"testing"_s, u"zeta"_s }));
    }

    // An empty reply column leaves the fixture to its own answer, the switched command under the
    // name "Switched". reloads counts how often the list is read again after the PUT.
    void switchOutcomes_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("name"); // of c1 afterwards
        QTest::addColumn<int>("reloads");
        QTest::addColumn<QString>("put");
        QTest::newRow("the switched command replaces its row")
            << u"c1"_s << QByteArray() << false << u"Switched"_s << 0 << u"PUT /api/commands/c1"_s;
        QTest::newRow("ok: the list is read again") << u"c1"_s << QByteArray(R"({"ok":true})") << false
                                                    << u"Lint sources"_s << 1 << u"PUT /api/commands/c1"_s;
        // A valid command, but not the one that was switched. Taking it would put the name "Other"
        // into c1's row, so the model reads the list again instead.
        QTest::newRow("another command's id: read again")
            << u"c1"_s << QByteArray(R"({"id":"c2","name":"Other"})") << false << u"Lint sources"_s << 1
            << u"PUT /api/commands/c1"_s;
        QTest::newRow("an array: read again")
            << u"c1"_s << QByteArray("[]") << false << u"Lint sources"_s << 1 << u"PUT /api/commands/c1"_s;
        QTest::newRow("refused: the alert")
            << u"c1"_s << QByteArray() << true << u"Lint sources"_s << 0 << u"PUT /api/commands/c1"_s;
        // The slash has to be sent as %2F; left as it is, it would split the id into two path
        // segments and address something else.
        QTest::newRow("an id with a slash is one segment")
            << u"a/b"_s << QByteArray(R"({"ok":true})") << false << u"Lint sources"_s << 1
            << u"PUT /api/commands/a%2Fb"_s;
    }
    void switchOutcomes()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, reply);
        QFETCH(bool, fails);
        QFETCH(QString, name);
        QFETCH(int, reloads);
        QFETCH(QString, put);
        Test::CommandsFixture f;
        f.commands = commandsLibrary;
        f.switchReply = reply;
        // The refusal is registered under the very string the test expects to be sent, so it takes
        // effect only if the model builds that request exactly.
        if (fails)
            f.failing.insert(put);
        f.makeReady();
        CommandsModel model(*f.model);
        QCoro::waitFor(model.load());
        f.runner.clearRequests();
        // A copy of c1 that may get another id. For "a/b" no row of the library matches, and c1's
        // row has to stay as it was.
        RunnerCommand command = model.commands().first();
        command.id = RowId::given(id);
        QCoro::waitFor(model.setEnabled(command, false));
        QCOMPARE(model.commands().first().name.wire(), id == u"c1" ? name : u"Lint sources"_s);
        QCOMPARE(f.count(u"GET /api/commands"_s), reloads);
        // The PUT is the first request since the clearing, ahead of the reload where there is one.
        QCOMPARE(f.sent().value(0), put);
        if (!put.isEmpty())
            QCOMPARE(JSONValue::parse(f.last("PUT").body), JSONValue::object({ { u"enabled"_s, false } }));
        QCOMPARE(model.actionError().value().has_value(), fails);
        if (fails) {
            QCOMPARE(model.actionError().value()->title, u"Couldn't update the command"_s);
            QCOMPARE(model.actionError().value()->message, u"Refused"_s);
        }
        // The library still serves c1 as enabled, so after a reload the switch is back on although
        // false was asked for: the row shows what the runner says and not what was requested.
        if (id == u"c1" && !reply.isEmpty())
            QVERIFY(model.commands().first().enabled); // read again, not guessed
    }

    void aSwitchAnsweredAfterTheCommandLeftChangesNothing()
    {
        Test::CommandsFixture f;
        f.commands = commandsLibrary;
        f.makeReady();
        CommandsModel model(*f.model);
        QCoro::waitFor(model.load());
        RunnerCommand gone = model.commands().first();
        gone.id = RowId::given(u"c9"_s);
        // The whole list is compared with this copy, so a changed row and an added row for c9
        // would both be noticed.
        const QList<RunnerCommand> before = model.commands();
        QCoro::waitFor(model.setEnabled(gone, true));
        QCOMPARE(model.commands(), before);
    }

    void deleteOutcomes()
    {
        Test::CommandsFixture f;
        f.commands = R"({"commands":[{"id":"a"},{"id":"b"},{"id":"c"}]})";
        // The execution belongs to b, which is deleted below, so that the test can tell whether
        // deleting a command drops its executions from the model.
        f.executions = R"({"executions":[{"id":"e","commandId":"b","status":"done"}]})";
        f.makeReady();
        CommandsModel model(*f.model);
        QCoro::waitFor(model.load());

        // Deleting another command keeps the selection.
        model.setSelection(u"b"_s);
        QCoro::waitFor(model.remove(model.commands().at(2)));
        QCOMPARE(commandIds(model.commands()), (QStringList { u"a"_s, u"b"_s }));
        QCOMPARE(model.selection(), u"b"_s);
        // Deleting the selected one selects the first remaining; executions stay.
        QCoro::waitFor(model.remove(model.commands().at(1)));
        QCOMPARE(model.selection(), u"a"_s);
        QCOMPARE(model.executions().size(), 1);
        // A refused delete shows the alert and changes nothing.
        f.failing.insert(u"DELETE /api/commands/a"_s);
        QCoro::waitFor(model.remove(model.commands().at(0)));
        QCOMPARE(model.actionError().value()->title, u"Couldn't delete the command"_s);
        QCOMPARE(commandIds(model.commands()), QStringList { u"a"_s });
        f.failing.clear();
        // The confirmation's Delete deletes the held command: the last one leaves no selection.
        model.setDeleting(model.commands().at(0));
        // Starts the delete and returns without waiting for it. The held command is cleared at
        // once, which closes the confirmation, while the row goes only when the runner has
        // answered.
        model.confirmDelete();
        QVERIFY(!model.deleting());
        QTRY_VERIFY(model.commands().isEmpty());
        QVERIFY(!model.selection());
        // One refused delete and one that went through.
        QCOMPARE(f.sent().count(u"DELETE /api/commands/a"_s), 2);
        // No id of the runner's sends nothing.
        f.runner.clearRequests();
        // Built by default, so it has no id from the runner, as with a decoded command that lacked
        // one.
        RunnerCommand blank;
        QCoro::waitFor(model.remove(blank));
        QVERIFY(f.sent().isEmpty());
    }

    void theEditorsSaveReloadsThenSelectsTheSavedId()
    {
        Test::CommandsFixture f;
        f.commands = R"({"commands":[{"id":"a"},{"id":"b"}]})";
        f.makeReady();
        CommandsModel model(*f.model);
        QCoro::waitFor(model.load());
        // The new command exists only in this second reply, so n can be listed and selected only
        // after saved() has read the library again.
        f.commands = R"({"commands":[{"id":"a"},{"id":"b"},{"id":"n"}]})";
        QCoro::waitFor(model.saved(u"n"_s));
        QCOMPARE(model.commands().size(), 3);
        QCOMPARE(model.selection(), u"n"_s);
        QCoro::waitFor(model.saved(std::nullopt));
        QVERIFY(!model.selection()); // although the reload picked the first
    }

    // Time is the fixture's clock, moved by hand, so the ten seconds between polls take none in
    // reality. The model sits in a unique_ptr so that the test can destroy it while polling is
    // under way.
    void theExecutionsArePolledEveryTenSecondsWhileThePageLives()
    {
        Test::CommandsFixture f;
        f.makeReady();
        auto model = std::make_unique<CommandsModel>(*f.model);
        model->start();
        QTRY_COMPARE(f.count(u"GET /api/commands/executions"_s), 1);
        // Advance only once the reply is in and the next wait is set, or the clock moves past nothing.
        QTRY_COMPARE(f.clock.pendingTimers(), 1);
        // 9,900 ms is 100 short of the interval, so nothing may be sent yet; the further 100 ms
        // below make up the full 10,000.
        f.clock.advance(9'900);
        QTest::qWait(20); // no poll before its time
        QCOMPARE(f.count(u"GET /api/commands/executions"_s), 1);
        f.clock.advance(100);
        QTRY_COMPARE(f.count(u"GET /api/commands/executions"_s), 2);
        f.executions = R"({"executions":[{"id":"e","commandId":"x","status":"running"}]})";
        QTRY_COMPARE(f.clock.pendingTimers(), 1);
        f.clock.advance(10'000);
        QTRY_COMPARE(model->executions().size(), 1);
        QCOMPARE(f.count(u"GET /api/commands"_s), 1); // the list only at the start
        // Destroying the model has to stop the polling. Three reads were made, at the start, at 10
        // and at 20 seconds; the 30 seconds that follow would add more if the wait had survived.
        model.reset();
        f.clock.advance(30'000);
        QTest::qWait(20); // no poll after the reset
        QCOMPARE(f.count(u"GET /api/commands/executions"_s), 3);
        QCOMPARE(f.clock.pendingTimers(), 0);
    }

    void theMenuAndTheSlugCopy()
    {
        // The reply leaves out "enabled" and "builtin". The menu shows that they are read as
        // enabled and not built in: it offers "Disable" and "Delete…".
        RunnerCommand command = *JSONDecoder::decode<RunnerCommand>(
            *JSONValue::parse(R"({"id":"x","slug":"lint"})"), JSONDecoder::Mode::Lenient);
        QCOMPARE(CommandsModel::menu(command),
            (QList<Item> { { Item::Kind::Edit, u"Edit…"_s }, { Item::Kind::Duplicate, u"Duplicate…"_s },
                { Item::Kind::Toggle, u"Disable"_s }, { Item::Kind::CopySlug, u"Copy Slug"_s },
                { Item::Kind::Divider, {} }, { Item::Kind::Delete, u"Delete…"_s } }));
        command.enabled = false;
        // For a built-in command the divider goes together with Delete…, so the menu doesn't end
        // in a separator.
        command.builtin = true;
        QCOMPARE(CommandsModel::menu(command),
            (QList<Item> { { Item::Kind::Edit, u"Edit…"_s }, { Item::Kind::Duplicate, u"Duplicate…"_s },
                { Item::Kind::Toggle, u"Enable"_s }, { Item::Kind::CopySlug, u"Copy Slug"_s } }));
        CommandsModel::copySlug(command);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"lint"_s);
    }

    void editorTargets()
    {
        // The "dup-" prefix gives editing and duplicating the same command different ids, so the
        // two can't be taken for one editor. A duplicate has the title of a new command, since
        // saving it creates one.
        const RunnerCommand command = commandNamed(u"c7"_s, u"Lint"_s, u"general"_s);
        QCOMPARE(CommandEditorTarget::edit(command).id(), u"c7"_s);
        QCOMPARE(CommandEditorTarget::duplicate(command).id(), u"dup-c7"_s);
        QCOMPARE(CommandEditorTarget::create().id(), u"new"_s);
        QCOMPARE(CommandEditorTarget::edit(command).title(), u"Edit Command"_s);
        QCOMPARE(CommandEditorTarget::duplicate(command).title(), u"New Command"_s);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a source file,
// and it has to come after the class.
PELORIN_TEST(tst_CommandsModel)
#include "tst_CommandsModel.moc"
