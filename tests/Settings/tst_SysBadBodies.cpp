// The system panes that save the runner's settings, each planted with settings replies it can't
// read: the load fails as unreadable, Save stays off, and nothing shows the defaults as the runner's.
#include "Panes/PaneState.h"
#include "Runner/RunnerError.h"
#include "Settings/System/BackupsModel.h"
#include "Settings/System/BrowserModel.h"
#include "Settings/System/ExecutionModel.h"
#include "Settings/System/HealthModel.h"
#include "Settings/System/LogsModel.h"
#include "Settings/System/NotificationsModel.h"
#include "Settings/System/StorageModel.h"
#include "SettingsFixture.h"
#include "TestRegistry.h"

#include <QTest>
#include <functional>
#include <memory>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// One pane as the table drives it: its load, its state, and the request its settings come from.
struct BadBodyPane
{
    // Owns the pane's model for as long as a copy of this struct lives. Both the state pointer and
    // the load function point into that model, so neither may be used once the last copy is gone.
    std::shared_ptr<QObject> model;
    // Stays null when the pane's name matched no model, which is what the tests check before they
    // start a load.
    PaneState *state = nullptr;
    std::function<QCoro::Task<>()> load;
};

// Builds the model whose name a table row carries. A name with no branch here gives back a null
// state and an empty load function, and calling that function would throw std::bad_function_call,
// so a new row for another pane needs a branch here first.
BadBodyPane badBodyPane(const QString &name, AppModel &app)
{
    BadBodyPane pane;
    // A template, because state() and load() are called on the concrete model type and QObject has
    // neither. After this step the tests can drive every pane through the same three members, and
    // they go back to the concrete type with qobject_cast when they need its values.
    const auto make = [&]<class Model>(Model *model) {
        pane.model.reset(model);
        pane.state = &model->state();
        // Captures the plain pointer, so the function does not keep the model alive by itself; the
        // shared pointer set just above does that.
        pane.load = [model] { return model->load(); };
    };
    if (name == u"execution")
        make(new ExecutionModel(app));
    else if (name == u"browser")
        make(new BrowserModel(app));
    else if (name == u"notifications")
        make(new NotificationsModel(app));
    else if (name == u"storage")
        make(new StorageModel(app));
    else if (name == u"health")
        make(new HealthModel(app));
    else if (name == u"logs")
        make(new LogsModel(app));
    return pane;
}

// Every part of the Browser, Health and Logs panes answered as it should.
void routeGoodParts(Test::SettingsFixture &f)
{
    // These replies are the baseline for tests that spoil one part at a time. Such a test calls
    // this first and then routes its own body for one of the same paths, relying on the later
    // route being the one served. Swapping the two calls would put the good reply back and the bad
    // one would go unread.
    f.runner.route("GET", u"/api/settings"_s, FakeResponse::json(R"({"defaultBrowser":"chrome"})"));
    f.runner.route("GET", u"/api/tunnels/providers"_s, FakeResponse::json(R"({"providers":{"ngrok":true}})"));
    f.runner.route("GET", u"/api/tunnels/status"_s, FakeResponse::json(R"({"tunnels":[]})"));
    f.runner.route("GET", u"/api/data/disk-usage"_s, FakeResponse::json(R"({"total":2000})"));
    f.runner.route("GET", u"/api/data/health"_s, FakeResponse::json(R"({"status":"ok"})"));
    f.runner.route("GET", u"/api/data/schema-version"_s, FakeResponse::json(R"({"schemaVersion":12})"));
    f.runner.route("GET", u"/api/data/disk-warning"_s, FakeResponse::json(R"({"exceeded":false})"));
    f.runner.route("GET", u"/api/config/logs"_s, FakeResponse::json(R"({"files":["a.log"]})"));
    // The same path serves two panes: here it carries the log level for Logs, while the Execution
    // tests route it with keys such as maxActionsPerMinute.
    f.runner.route("GET", u"/api/config/safety"_s, FakeResponse::json(R"({"logging":{"level":"debug"}})"));
    f.runner.route("GET", u"/api/config/logs/tail"_s, FakeResponse::json(R"({"content":"line"})"));
}

} // namespace

// Each test makes its own fixture, starts the supervisor, makes the runner ready, routes the
// replies and only then builds and loads a model, because the load is what fetches them. The
// fixture is declared before the model in each test, so the model, which is built on the fixture's
// app model, is destroyed first.
class tst_SysBadBodies : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void settingsThatDontReadBlockSave_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        // Each pane is paired with the path its main settings come from. Notifications has a path
        // of its own, while the other three read the same one.
        const QList<std::pair<QString, QString>> reads { { u"execution"_s, u"/api/settings"_s },
            { u"browser"_s, u"/api/settings"_s }, { u"notifications"_s, u"/api/config/notifications"_s },
            { u"storage"_s, u"/api/settings"_s } };
        // All four are valid JSON, so what is tested is the shape and not the parsing. The last
        // two are proper objects that hold no key the pane knows; accepting them would leave the
        // pane filled with defaults that Save could then write to the runner.
        const QList<std::pair<const char *, QByteArray>> shapes { { "wrong items", R"([1,"two",null])" },
            { "a bare string", R"("settings")" }, { "empty", "{}" },
            { "none of its members", R"({"theme":"dark"})" } };
        for (const auto &[pane, path] : reads) {
            // Crosses the four panes with the four shapes, giving 16 rows with names such as
            // "storage: empty".
            for (const auto &[shape, body] : shapes)
                QTest::addRow("%s: %s", qPrintable(pane), shape) << pane << path << body;
        }
        // Here the outer object and its key are right and only the value under the key has the
        // wrong type, so a check of the top level alone would let it through.
        QTest::newRow("notifications: a channel as a list")
            << u"notifications"_s << u"/api/config/notifications"_s << QByteArray(R"({"discord":[true]})");
    }
    void settingsThatDontReadBlockSave()
    {
        QFETCH(QString, pane);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        // Every other read of the pane answers well.
        f.runner.route("GET", u"/api/config/safety"_s, FakeResponse::json(R"({"maxActionsPerMinute":4})"));
        // The tunnel replies matter to the Browser rows; they are routed for every row so that the
        // body under test is the one bad reply.
        f.runner.route("GET", u"/api/tunnels/providers"_s, FakeResponse::json(R"({"providers":{}})"));
        f.runner.route("GET", u"/api/tunnels/status"_s, FakeResponse::json(R"({"tunnels":[]})"));
        f.runner.route("GET", path, FakeResponse::json(body));
        BadBodyPane model = badBodyPane(pane, *f.model);
        // Stops on a pane name that badBodyPane does not know, before the null state or the empty
        // load function is used.
        QVERIFY(model.state);
        QCoro::waitFor(model.load());
        // Compares the message along with the phase, so a load that failed for another reason,
        // such as an unanswered request, would not pass as unreadable.
        QCOMPARE(model.state->phase(), LoadState::failed(RunnerError::unreadable().errorDescription()));
        QVERIFY(!model.state->canSave());
    }

    // The runner's settings in the forms it writes them read as their values, and Save is on.
    void settingsInTheRunnersFormsRead_data()
    {
        // The expected value is kept as text for every row, so numbers and flags can share one
        // column; the test turns what the model holds into text before comparing.
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("value");
        QTest::newRow("execution: runs as text")
            << u"execution"_s << u"/api/settings"_s << QByteArray(R"({"maxConcurrentRuns":"7"})") << u"7"_s;
        // The novncPort key in this body does more than set the port: the test looks for it to
        // decide whether to compare the port or the private URLs flag.
        QTest::newRow("browser: port as text")
            << u"browser"_s << u"/api/settings"_s
            << QByteArray(R"({"defaultBrowser":"chrome","novncPort":"6090"})") << u"6090"_s;
        QTest::newRow("browser: flag as text")
            << u"browser"_s << u"/api/settings"_s << QByteArray(R"({"allowPrivateUrls":"yes"})") << u"true"_s;
        // The number 1 has to read as an enabled channel, which the test then sees as the text
        // "true".
        QTest::newRow("notifications: enabled as a number")
            << u"notifications"_s << u"/api/config/notifications"_s
            << QByteArray(R"({"discord":{"enabled":1}})") << u"true"_s;
        QTest::newRow("storage: quality as text")
            << u"storage"_s << u"/api/settings"_s << QByteArray(R"({"screenshotQuality":"75"})") << u"75"_s;
    }
    void settingsInTheRunnersFormsRead()
    {
        QFETCH(QString, pane);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, value);
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/config/safety"_s, FakeResponse::json(R"({"maxActionsPerMinute":4})"));
        f.runner.route("GET", u"/api/tunnels/providers"_s, FakeResponse::json(R"({"providers":{}})"));
        f.runner.route("GET", u"/api/tunnels/status"_s, FakeResponse::json(R"({"tunnels":[]})"));
        f.runner.route("GET", path, FakeResponse::json(body));
        BadBodyPane model = badBodyPane(pane, *f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state->phase(), LoadState::loaded());
        // Nothing has been edited at this point, so a successful load is by itself enough to turn
        // Save on.
        QVERIFY(model.state->canSave());
        // Spells a flag the way the rows' value column does.
        const auto flag = [](bool on) { return on ? u"true"_s : u"false"_s; };
        // Stays empty if no cast below matches. No row expects an empty value, so a pane added to
        // the table without a branch here fails the comparison instead of passing unread.
        QString read;
        if (auto *execution = qobject_cast<ExecutionModel *>(model.model.get()))
            read = QString::number(execution->values().runs);
        else if (auto *browser = qobject_cast<BrowserModel *>(model.model.get()))
            read = body.contains("novncPort") ? QString::number(browser->settings().novncPort)
                                              : flag(browser->settings().allowPrivateUrls);
        else if (auto *notifications = qobject_cast<NotificationsModel *>(model.model.get()))
            read = flag(notifications->prefs().discordEnabled);
        else if (auto *storage = qobject_cast<StorageModel *>(model.model.get()))
            read = QString::number(storage->values().screenshotQuality);
        QCOMPARE(read, value);
    }

    // A part of a page that doesn't read is named where it would have shown, and the parts that
    // read still show; the page's main read fails the load.
    void partsThatDontReadAreNamed_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("part"); // empty: the load fails
        // The third entry is the name the pane gives the part in its error text, so it must match
        // the pane's wording exactly. Disk use has none because it is the Health pane's main read.
        const QList<std::tuple<QString, QString, QString>> parts {
            { u"browser"_s, u"/api/tunnels/status"_s, u"tunnels"_s },
            { u"browser"_s, u"/api/tunnels/providers"_s, u"tunnel programs"_s },
            { u"health"_s, u"/api/data/disk-usage"_s, QString() },
            { u"health"_s, u"/api/data/health"_s, u"database health"_s },
            { u"health"_s, u"/api/data/schema-version"_s, u"schema version"_s },
            { u"logs"_s, u"/api/config/logs"_s, u"log files"_s },
            { u"logs"_s, u"/api/config/safety"_s, u"log level"_s },
            { u"logs"_s, u"/api/config/logs/tail"_s, u"current log"_s },
        };
        for (const auto &[pane, path, part] : parts) {
            // Each body doubles as the last piece of the row's name. With eight parts and two
            // bodies this makes 16 rows.
            for (const char *body : { R"([1,"two",null])", R"("walk")" })
                QTest::addRow("%s %s: %s", qPrintable(pane), qPrintable(path), body)
                    << pane << path << QByteArray(body) << part;
        }
        const auto row
            = [](const char *name, const QString &pane, const QString &path, const char *body,
                  const QString &part) { QTest::newRow(name) << pane << path << QByteArray(body) << part; };
        // The outer object is right, but no item of the list is an object, so the whole part
        // counts as unreadable. Log files are treated more leniently: the same three items there
        // still give two names.
        row("tunnels: wrong items", u"browser"_s, u"/api/tunnels/status"_s, R"({"tunnels":[1,"two",null]})",
            u"tunnels"_s);
        row("tunnels: as an object", u"browser"_s, u"/api/tunnels/status"_s, R"({"tunnels":{}})",
            u"tunnels"_s);
        // A boolean is not taken as an id, although a number is taken as a status in the table of
        // readable forms further down.
        row("tunnels: an id of true", u"browser"_s, u"/api/tunnels/status"_s,
            R"({"tunnels":[{"id":true,"status":"active"}]})", u"tunnels"_s);
        // A bad member inside the main read fails the whole load, just as a body of the wrong type
        // does, hence the empty part.
        row("disk use: split as a list", u"health"_s, u"/api/data/disk-usage"_s, R"({"breakdown":[1]})",
            QString());
        // A missing file list is an unreadable part, whereas a log tail with no content reads as
        // empty text.
        row("log files: none", u"logs"_s, u"/api/config/logs"_s, "{}", u"log files"_s);
        row("log files: as an object", u"logs"_s, u"/api/config/logs"_s, R"({"files":{}})", u"log files"_s);
    }
    void partsThatDontReadAreNamed()
    {
        QFETCH(QString, pane);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, part);
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        routeGoodParts(f);
        // Comes after the good replies on purpose, so that this one path is answered with the
        // row's body and the rest of the pane still loads.
        f.runner.route("GET", path, FakeResponse::json(body));
        BadBodyPane model = badBodyPane(pane, *f.model);
        QVERIFY(model.state);
        QCoro::waitFor(model.load());
        const ShownText unreadable = RunnerError::unreadable().errorDescription();
        // An empty part marks the pane's main read. There is no partial page to describe then, so
        // the test ends with the failed phase.
        if (part.isEmpty()) {
            QCOMPARE(model.state->phase(), LoadState::failed(unreadable));
            return;
        }
        QCOMPARE(model.state->phase(), LoadState::loaded());
        // A loaded phase and an error stand side by side here. For the tunnels rows the text is
        // "Couldn't load: tunnels." followed by a new line and the general unreadable message.
        QCOMPARE(model.state->error(), u"Couldn't load: "_s + part + u".\n"_s + unreadable.text());
    }

    // A part in the forms the runner writes reads as its value, unnamed.
    void partsInTheRunnersFormsRead_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("value");
        const auto row
            = [](const char *name, const QString &pane, const QString &path, const char *body,
                  const QString &value) { QTest::newRow(name) << pane << path << QByteArray(body) << value; };
        // A numeric status is kept as its text, so 5 becomes "5"; with no status at all, the next
        // row expects "starting".
        row("tunnels: a status of 5", u"browser"_s, u"/api/tunnels/status"_s,
            R"({"tunnels":[{"id":"t","status":5}]})", u"5"_s);
        row("tunnels: no status", u"browser"_s, u"/api/tunnels/status"_s, R"({"tunnels":[{"id":"t"}]})",
            u"starting"_s);
        // The text "no" has to read as false, and the flag must not count as true just because the
        // key is there.
        row("programs: a text flag", u"browser"_s, u"/api/tunnels/providers"_s,
            R"({"providers":{"ngrok":"no"}})", u"false"_s);
        row("disk use: total as text", u"health"_s, u"/api/data/disk-usage"_s, R"({"total":"2000"})",
            u"2000"_s);
        row("health: status of 5", u"health"_s, u"/api/data/health"_s, R"({"status":5})", u"5"_s);
        row("health: runs as text", u"health"_s, u"/api/data/health"_s, R"({"database":{"totalRuns":"4"}})",
            u"4"_s);
        // A list is no version, yet the part is not reported as failed: the model simply holds no
        // version, and the word "unknown" is the fallback the test passes to value_or.
        row("schema: a list for a version", u"health"_s, u"/api/data/schema-version"_s,
            R"({"schemaVersion":[1]})", u"unknown"_s);
        // Read item by item: 1 becomes the text "1", "two" stays, and null is dropped, which joins
        // to "1,two".
        row("log files: names of other types", u"logs"_s, u"/api/config/logs"_s,
            R"({"files":[1,"two",null]})", u"1,two"_s);
        row("log level: a number", u"logs"_s, u"/api/config/safety"_s, R"({"logging":{"level":3}})", u"3"_s);
        // The expected value is a null QString, which compares equal to any empty string.
        row("tail: no content", u"logs"_s, u"/api/config/logs/tail"_s, "{}", QString());
    }
    void partsInTheRunnersFormsRead()
    {
        QFETCH(QString, pane);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, value);
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        routeGoodParts(f);
        f.runner.route("GET", path, FakeResponse::json(body));
        BadBodyPane model = badBodyPane(pane, *f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state->phase(), LoadState::loaded());
        // This is what sets these rows apart from the ones above: the pane must not only load but
        // also name no part as unreadable.
        QCOMPARE(model.state->error(), std::nullopt);
        QString read;
        if (auto *browser = qobject_cast<BrowserModel *>(model.model.get())) {
            // One pane has several parts, so the end of the path tells which one the row is about.
            // The lookup falls back to true while the row expects false, so a missing ngrok entry
            // fails the test; value(0) gives a default tunnel rather than asserting when the list
            // is empty.
            if (path.endsWith(u"providers"))
                read = browser->providers().value(u"ngrok"_s, true) ? u"true"_s : u"false"_s;
            else
                read = browser->tunnels().value(0).status.wire();
        } else if (auto *health = qobject_cast<HealthModel *>(model.model.get())) {
            // The fallback of -1 matches no row, so a total that was not read shows up as a
            // mismatch.
            if (path.endsWith(u"disk-usage"))
                read = QString::number(health->total().value_or(-1));
            else if (path.endsWith(u"schema-version"))
                read = health->schema()->schemaVersion.value_or(Outside(u"unknown"_s)).wire();
            else if (body.contains("totalRuns"))
                read = QString::number(health->health()->database->totalRuns.value_or(0));
            else
                read = health->health()->status.value_or(Outside()).wire();
        } else if (auto *logs = qobject_cast<LogsModel *>(model.model.get())) {
            if (path.endsWith(u"tail"))
                read = logs->tail().wire();
            else if (path.endsWith(u"safety"))
                read = logs->level();
            else {
                // Joined in the order the model holds them, so the order of the files is checked
                // as well as their names.
                QStringList names;
                for (const Outside &name : logs->files())
                    names.append(name.wire());
                read = names.join(u',');
            }
        }
        QCOMPARE(read, value);
    }

    // The safety keys are a part of their own: one of the wrong type is named, and Save of the rest
    // sends nothing over them.
    void safetyOfTheWrongTypeIsNamedAndNotSaved_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("wrong items") << QByteArray(R"([1,"two",null])");
        QTest::newRow("a bare string") << QByteArray(R"("safety")");
    }
    void safetyOfTheWrongTypeIsNamedAndNotSaved()
    {
        QFETCH(QByteArray, body);
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/settings"_s, FakeResponse::json(R"({"maxConcurrentRuns":3})"));
        f.runner.route("GET", u"/api/config/safety"_s, FakeResponse::json(body));
        // Both writes get a good answer. A PUT sent by mistake would therefore succeed quietly,
        // and the recorded requests are what would show it.
        f.runner.route("POST", u"/api/settings"_s, FakeResponse::json("{}"));
        f.runner.route("PUT", u"/api/config/safety"_s, FakeResponse::json("{}"));
        ExecutionModel model(*f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase(), LoadState::loaded());
        // The settings read succeeded, so the pane loads and only the safety part is named.
        QCOMPARE(model.state().error(),
            u"Couldn't load: safety settings.\n"_s + RunnerError::unreadable().errorDescription().text());
        QVERIFY(!model.safetyKnown());
        // values() is copied, changed and handed back, so every field other than the run count
        // stays as loaded.
        auto values = model.values();
        values.runs = 2;
        model.setValues(values);
        model.save();
        // The save finishes after save() has returned, so this runs the event loop until the
        // notice appears. Looking through the requests any earlier could pass simply because
        // nothing had been sent yet.
        QTRY_COMPARE(model.state().notice(), std::optional(u"Execution settings saved."_s));
        for (const auto &request : f.runner.requests())
            QVERIFY(!(request.method == "PUT" && request.path == u"/api/config/safety"));
    }

    // Safety keys in the forms the runner writes read as their values; one that doesn't read shows
    // the pane's default and goes back as the runner sent it.
    void safetyInTheRunnersFormsReads()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/settings"_s, FakeResponse::json(R"({"maxConcurrentRuns":3})"));
        // The two raw strings join into one JSON object that mixes good and odd forms: a number
        // among the domains, a bare text where a list belongs, a count as text and a timeout with
        // a fraction.
        f.runner.route("GET", u"/api/config/safety"_s,
            FakeResponse::json(
                R"({"blockedDomains":["ads.example",3],"requireConfirmationFor":"bank.example",)"
                R"("maxActionsPerMinute":"12","confirmationTimeoutMs":90000.5})"));
        f.runner.route("POST", u"/api/settings"_s, FakeResponse::json("{}"));
        f.runner.route("PUT", u"/api/config/safety"_s, FakeResponse::json("{}"));
        ExecutionModel model(*f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase(), LoadState::loaded());
        QCOMPARE(model.state().error(), std::nullopt);
        QVERIFY(model.safetyKnown());
        QCOMPARE(model.values().blocked, (QList<Outside> { Outside(u"ads.example"_s), Outside(u"3"_s) }));
        // The bare text is not turned into a list of one; the pane shows its default, an empty
        // list.
        QCOMPARE(model.values().confirm, QList<Outside>());
        QCOMPARE(model.values().rate, 12);
        // The runner sends milliseconds and the pane holds whole seconds, so 90000.5 becomes 90.
        QCOMPARE(model.values().timeout, 90);
        auto values = model.values();
        // Changes one safety key from 12 to 20, so that the save has a reason to send the safety
        // keys and the others can be checked for staying put.
        values.rate = 20;
        model.setValues(values);
        model.save();
        QTRY_COMPARE(model.state().notice(), std::optional(u"Execution settings saved."_s));
        std::optional<JSONValue> sent;
        for (const auto &request : f.runner.requests()) {
            if (request.method == "PUT" && request.path == u"/api/config/safety")
                sent = JSONValue::parse(request.body);
        }
        // No PUT leaves this empty, so the check has to come before the value is dereferenced.
        QVERIFY(sent);
        // The count arrived as the text "12" but goes back as a JSON number.
        QCOMPARE((*sent)[u"maxActionsPerMinute"_s], JSONValue(qint64(20)));
        // The pane was showing an empty list for this key. Sending that list would wipe out what
        // the runner holds, so the text it sent must come back unchanged.
        QCOMPARE((*sent)[u"requireConfirmationFor"_s], JSONValue(u"bank.example"_s));
    }

    // An action the runner did (a 2xx) whose answer is no object, or holds its part as none, tells
    // nothing: the pane's own words show, never a failure.
    void actionAnswersOfAnotherShapeTellNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notice");
        // Each notice is the wording the pane uses when the reply gives it nothing to report:
        // cleanup counts 0 runs and backup shows a dash in the brackets.
        const QList<std::pair<QString, QString>> actions { { u"vacuum"_s, u"Database optimized."_s },
            { u"cleanup"_s, u"Deleted 0 run(s)."_s }, { u"backup"_s, u"Backed up the database (—)."_s },
            { u"restore"_s, u"Database restored."_s } };
        const QList<std::pair<const char *, QByteArray>> shapes { { "a list", "[1]" },
            { "a bare text", R"("done")" }, { "a number", "7" } };
        for (const auto &[action, notice] : actions) {
            for (const auto &[shape, body] : shapes)
                QTest::addRow("%s: %s", qPrintable(action), shape) << action << body << notice;
        }
        // The reply is an object this time, but its backup member is a text, so the notice is the
        // same as for a reply that is no object at all.
        QTest::newRow("backup: its copy as a text")
            << u"backup"_s << QByteArray(R"({"backup":"fresh.db"})") << u"Backed up the database (—)."_s;
    }
    void actionAnswersOfAnotherShapeTellNothing()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, body);
        QFETCH(QString, notice);
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/settings"_s, FakeResponse::json(R"({"retentionDays":30})"));
        // One backup must be listed, because the restore rows take the first entry and first()
        // must not be called on an empty list.
        f.runner.route("GET", u"/api/backup"_s,
            FakeResponse::json(
                R"({"backups":[{"filename":"a.db"}],"settings":{"schedule":"daily","retentionCount":10,"backupDir":"/b"}})"));
        // For vacuum this gives /api/settings/maintenance/vacuum. Backup posts to the same path
        // its list is read from, and only the method tells the two apart.
        const QString path = action == u"vacuum" || action == u"cleanup"
            ? u"/api/settings/maintenance/"_s + action
            : action == u"backup" ? u"/api/backup"_s
                                  : u"/api/backup/restore"_s;
        f.runner.route("POST", path, FakeResponse::json(body));
        // Keeps whichever model is built alive to the end of the test, since the state pointer
        // below points into it and is read after the branches close.
        std::unique_ptr<QObject> owner;
        PaneState *state = nullptr;
        if (action == u"backup" || action == u"restore") {
            auto *model = new BackupsModel(*f.model);
            owner.reset(model);
            state = &model->state();
            // Loads before acting, because restore needs an entry from the list that the load
            // fills.
            QCoro::waitFor(model->load());
            if (action == u"backup")
                model->backUpNow();
            else
                model->restore(model->backups().first());
        } else {
            auto *model = new StorageModel(*f.model);
            owner.reset(model);
            state = &model->state();
            QCoro::waitFor(model->load());
            if (action == u"vacuum")
                model->vacuum();
            else
                model->cleanup();
        }
        // Waits for the action to finish, then the next check makes sure that no error came with
        // the notice.
        QTRY_COMPARE(state->notice(), std::optional(notice));
        QCOMPARE(state->error(), std::nullopt);
    }

    // A browser save answered with no object holds no settings: they are read again, no failure.
    void browserSaveAnsweredWithNoObjectReadsAgain()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        routeGoodParts(f);
        f.runner.route("POST", u"/api/settings"_s, FakeResponse::json("[]"));
        BrowserModel model(*f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase(), LoadState::loaded());
        // Changed between the load and the save, so "firefox" can only have come from a second
        // read: the first one gave "chrome" and the save's own answer is an empty list.
        f.runner.route("GET", u"/api/settings"_s, FakeResponse::json(R"({"defaultBrowser":"firefox"})"));
        model.save();
        QTRY_COMPARE(model.state().notice(), std::optional(u"Browser settings saved. New runs use them."_s));
        QCOMPARE(model.state().error(), std::nullopt);
        QCOMPARE(model.saved().defaultBrowser, u"firefox"_s); // as read again
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file,
// and it has to come after the class definition.
PELORIN_TEST(tst_SysBadBodies)
#include "tst_SysBadBodies.moc"
