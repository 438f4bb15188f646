// The system panes that save the runner's settings, each planted with settings replies it can't
// read: the load fails as unreadable, Save stays off, and nothing shows the defaults as the runner's.
#include "Panes/PaneState.h"
#include "Runner/RunnerError.h"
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
    std::shared_ptr<QObject> model;
    PaneState *state = nullptr;
    std::function<QCoro::Task<>()> load;
};

BadBodyPane badBodyPane(const QString &name, AppModel &app)
{
    BadBodyPane pane;
    const auto make = [&]<class Model>(Model *model) {
        pane.model.reset(model);
        pane.state = &model->state();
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

} // namespace

class tst_SysBadBodies : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void settingsThatDontReadBlockSave_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        const QList<std::pair<QString, QString>> reads { { u"execution"_s, u"/api/settings"_s },
            { u"browser"_s, u"/api/settings"_s }, { u"notifications"_s, u"/api/config/notifications"_s },
            { u"storage"_s, u"/api/settings"_s } };
        const QList<std::pair<const char *, QByteArray>> shapes { { "wrong items", R"([1,"two",null])" },
            { "a bare string", R"("settings")" }, { "empty", "{}" },
            { "none of its members", R"({"theme":"dark"})" } };
        for (const auto &[pane, path] : reads) {
            for (const auto &[shape, body] : shapes)
                QTest::addRow("%s: %s", qPrintable(pane), shape) << pane << path << body;
        }
        // A member of its own of the wrong type.
        QTest::newRow("execution: runs as text")
            << u"execution"_s << u"/api/settings"_s << QByteArray(R"({"maxConcurrentRuns":"7"})");
        QTest::newRow("browser: port as text")
            << u"browser"_s << u"/api/settings"_s
            << QByteArray(R"({"defaultBrowser":"chrome","novncPort":"6080"})");
        QTest::newRow("browser: flag as text")
            << u"browser"_s << u"/api/settings"_s << QByteArray(R"({"allowPrivateUrls":"yes"})");
        QTest::newRow("notifications: a channel as a list")
            << u"notifications"_s << u"/api/config/notifications"_s << QByteArray(R"({"discord":[true]})");
        QTest::newRow("notifications: enabled as a number")
            << u"notifications"_s << u"/api/config/notifications"_s
            << QByteArray(R"({"discord":{"enabled":1}})");
        QTest::newRow("storage: quality as text")
            << u"storage"_s << u"/api/settings"_s << QByteArray(R"({"screenshotQuality":"80"})");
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
        f.runner.route("GET", u"/api/tunnels/providers"_s, FakeResponse::json(R"({"providers":{}})"));
        f.runner.route("GET", u"/api/tunnels/status"_s, FakeResponse::json(R"({"tunnels":[]})"));
        f.runner.route("GET", path, FakeResponse::json(body));
        BadBodyPane model = badBodyPane(pane, *f.model);
        QVERIFY(model.state);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state->phase(), LoadState::failed(RunnerError::unreadable().errorDescription()));
        QVERIFY(!model.state->canSave());
    }

    // A part of a page that doesn't read is named where it would have shown, and the parts that
    // read still show; the page's main read fails the load.
    void partsThatDontReadAreNamed_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("part"); // empty: the load fails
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
            for (const char *body : { R"([1,"two",null])", R"("walk")" })
                QTest::addRow("%s %s: %s", qPrintable(pane), qPrintable(path), body)
                    << pane << path << QByteArray(body) << part;
        }
        const auto row
            = [](const char *name, const QString &pane, const QString &path, const char *body,
                  const QString &part) { QTest::newRow(name) << pane << path << QByteArray(body) << part; };
        row("tunnels: wrong items", u"browser"_s, u"/api/tunnels/status"_s, R"({"tunnels":[1,"two",null]})",
            u"tunnels"_s);
        row("tunnels: as an object", u"browser"_s, u"/api/tunnels/status"_s, R"({"tunnels":{}})",
            u"tunnels"_s);
        row("tunnels: an id of true", u"browser"_s, u"/api/tunnels/status"_s,
            R"({"tunnels":[{"id":true,"status":"active"}]})", u"tunnels"_s);
        row("tunnels: a status of 5", u"browser"_s, u"/api/tunnels/status"_s,
            R"({"tunnels":[{"id":"t","status":5}]})", u"tunnels"_s);
        row("tunnels: no status", u"browser"_s, u"/api/tunnels/status"_s, R"({"tunnels":[{"id":"t"}]})",
            u"tunnels"_s);
        row("programs: a text flag", u"browser"_s, u"/api/tunnels/providers"_s,
            R"({"providers":{"ngrok":"no"}})", u"tunnel programs"_s);
        row("disk use: total as text", u"health"_s, u"/api/data/disk-usage"_s, R"({"total":"2000"})",
            QString());
        row("disk use: split as a list", u"health"_s, u"/api/data/disk-usage"_s, R"({"breakdown":[1]})",
            QString());
        row("health: status of 5", u"health"_s, u"/api/data/health"_s, R"({"status":5})",
            u"database health"_s);
        row("health: runs as text", u"health"_s, u"/api/data/health"_s, R"({"database":{"totalRuns":"4"}})",
            u"database health"_s);
        row("schema: a list for a version", u"health"_s, u"/api/data/schema-version"_s,
            R"({"schemaVersion":[1]})", u"schema version"_s);
        row("log files: wrong items", u"logs"_s, u"/api/config/logs"_s, R"({"files":[1,"two",null]})",
            u"log files"_s);
        row("log files: none", u"logs"_s, u"/api/config/logs"_s, "{}", u"log files"_s);
        row("log level: a number", u"logs"_s, u"/api/config/safety"_s, R"({"logging":{"level":3}})",
            u"log level"_s);
        row("tail: no content", u"logs"_s, u"/api/config/logs/tail"_s, "{}", u"current log"_s);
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
        f.runner.route("GET", u"/api/settings"_s, FakeResponse::json(R"({"defaultBrowser":"chrome"})"));
        f.runner.route(
            "GET", u"/api/tunnels/providers"_s, FakeResponse::json(R"({"providers":{"ngrok":true}})"));
        f.runner.route("GET", u"/api/tunnels/status"_s, FakeResponse::json(R"({"tunnels":[]})"));
        f.runner.route("GET", u"/api/data/disk-usage"_s, FakeResponse::json(R"({"total":2000})"));
        f.runner.route("GET", u"/api/data/health"_s, FakeResponse::json(R"({"status":"ok"})"));
        f.runner.route("GET", u"/api/data/schema-version"_s, FakeResponse::json(R"({"schemaVersion":12})"));
        f.runner.route("GET", u"/api/data/disk-warning"_s, FakeResponse::json(R"({"exceeded":false})"));
        f.runner.route("GET", u"/api/config/logs"_s, FakeResponse::json(R"({"files":["a.log"]})"));
        f.runner.route(
            "GET", u"/api/config/safety"_s, FakeResponse::json(R"({"logging":{"level":"debug"}})"));
        f.runner.route("GET", u"/api/config/logs/tail"_s, FakeResponse::json(R"({"content":"line"})"));
        f.runner.route("GET", path, FakeResponse::json(body));
        BadBodyPane model = badBodyPane(pane, *f.model);
        QVERIFY(model.state);
        QCoro::waitFor(model.load());
        const QString unreadable = RunnerError::unreadable().errorDescription();
        if (part.isEmpty()) {
            QCOMPARE(model.state->phase(), LoadState::failed(unreadable));
            return;
        }
        QCOMPARE(model.state->phase(), LoadState::loaded());
        QCOMPARE(model.state->error(), u"Couldn't load: "_s + part + u".\n"_s + unreadable);
    }

    // The safety keys are a part of their own: one of the wrong type is named, and Save of the rest
    // sends nothing over them.
    void safetyOfTheWrongTypeIsNamedAndNotSaved_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("wrong items") << QByteArray(R"([1,"two",null])");
        QTest::newRow("a domain of a number") << QByteArray(R"({"blockedDomains":["ads.example",3]})");
        QTest::newRow("domains as text") << QByteArray(R"({"blockedDomains":"ads.example"})");
        QTest::newRow("rate as text") << QByteArray(R"({"maxActionsPerMinute":"10"})");
        QTest::newRow("time-out of a fraction") << QByteArray(R"({"confirmationTimeoutMs":1.5})");
    }
    void safetyOfTheWrongTypeIsNamedAndNotSaved()
    {
        QFETCH(QByteArray, body);
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/settings"_s, FakeResponse::json(R"({"maxConcurrentRuns":3})"));
        f.runner.route("GET", u"/api/config/safety"_s, FakeResponse::json(body));
        f.runner.route("POST", u"/api/settings"_s, FakeResponse::json("{}"));
        f.runner.route("PUT", u"/api/config/safety"_s, FakeResponse::json("{}"));
        ExecutionModel model(*f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase(), LoadState::loaded());
        QCOMPARE(model.state().error(),
            u"Couldn't load: safety settings.\n"_s + RunnerError::unreadable().errorDescription());
        QVERIFY(!model.safetyKnown());
        auto values = model.values();
        values.runs = 2;
        model.setValues(values);
        model.save();
        QTRY_COMPARE(model.state().notice(), std::optional(u"Execution settings saved."_s));
        for (const auto &request : f.runner.requests())
            QVERIFY(!(request.method == "PUT" && request.path == u"/api/config/safety"));
    }
};

PELORIN_TEST(tst_SysBadBodies)
#include "tst_SysBadBodies.moc"
