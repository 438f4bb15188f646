/*
 * Plays the application's part behind the page, so a test can act from both ends. The page reads
 * through the WorkflowsHost overrides, while the test changes state with setActive(),
 * setPendingRun() and push(). The two setters store the new value first and then call the
 * registered watchers, which read it back through the overrides. What the page sent to the runner
 * is found afterwards with count(), last() and loads(), and what it asked of the application in
 * runsShown.
 */
#pragma once
// The workflows page's surroundings for tests: the fake runner (library, project, run and template
// routes; /events pushes through the real EventStream), a temporary runner home and data folder
// (so the previous app's scan finds only what a test puts there), user defaults in a temporary file,
// and a record of what the page asked of the application.
#include "../Workflows/LibraryFolder.h"
#include "../Workflows/RunnerFixture.h"
#include "JsonFixture.h"
#include "ManualClock.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerEvent.h"
#include "WorkflowsPage/WorkflowsHost.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace Pelorin::Test {

class PageFixture final : public WorkflowsHost
{
public:
    RunnerFixture fake;
    QTemporaryDir config;
    QTemporaryDir data;
    // Read by the member initializer, before the constructor body points the variable at the
    // temporary folder; the destructor puts it back.
    QByteArray savedData = qgetenv("XDG_DATA_HOME");
    std::unique_ptr<UserDefaults> store;
    ManualClock time;
    FixedRandom random { 0 };
    // Must stay below time and random: members are built in this order and destroyed in reverse,
    // so both outlive the stream.
    EventStream stream { time, random };
    QStringList active;
    std::optional<QString> pendingRun;
    QList<std::pair<QString, QString>> runsShown;

    PageFixture()
    {
        // A constructor cannot report failure to the test, so the process ends here.
        if (!fake.start())
            qFatal("fake runner cannot start");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        store = std::make_unique<UserDefaults>(config.filePath("defaults.json"));
        fake.server.acceptWebSockets();
        library(R"({"definitions":[]})");
        fake.server.route("GET", "/api/projects", FakeResponse::json(R"({"projects":[]})"));
        fake.server.route("GET", "/api/workflow-schedules", FakeResponse::json(R"({"schedules":[]})"));
    }
    ~PageFixture() override { qputenv("XDG_DATA_HOME", savedData); }

    FakeServer &server() { return fake.server; }
    // The runner's registry reply.
    void library(const QByteArray &definitions)
    {
        fake.server.route("GET", "/api/workflow-definitions", FakeResponse::json(definitions));
    }
    void projects(const QByteArray &reply)
    {
        fake.server.route("GET", "/api/projects", FakeResponse::json(reply));
    }
    // Method and raw path must match exactly, query included; each match adds 1.
    qsizetype count(const QByteArray &method, const QByteArray &rawPath) const
    {
        qsizetype n = 0;
        for (const auto &r : fake.server.requests())
            n += r.method == method && r.rawPath == rawPath;
        return n;
    }
    // Searches from the end of the record, so the latest match wins; nullopt when there is none.
    std::optional<FakeRequest> last(const QByteArray &method, const QByteArray &rawPath) const
    {
        const auto requests = fake.server.requests();
        for (auto it = requests.crbegin(); it != requests.crend(); ++it) {
            if (it->method == method && it->rawPath == rawPath)
                return *it;
        }
        return std::nullopt;
    }
    qsizetype loads() const { return count("GET", "/api/workflow-definitions"); }

    // Waits until both ends agree, the stream connected and the server holding exactly one client,
    // and returns false on timeout. Call it before push(), which needs a client to send to.
    bool connectEvents()
    {
        stream.connect(RunnerEndpoint(fake.server.port()));
        return QTest::qWaitFor([&] {
            return stream.state() == EventStream::State::connected && fake.server.connectedClients() == 1;
        });
    }
    // The type goes into the JSON unescaped, so it must hold no quotes or backslashes.
    void push(const QString &type)
    {
        fake.server.sendText(QStringLiteral(R"({"type":"event","event":{"type":"%1"}})").arg(type));
    }
    void setActive(QStringList runs)
    {
        active = std::move(runs);
        notify(m_active);
    }
    void setPendingRun(std::optional<QString> runId)
    {
        pendingRun = std::move(runId);
        notify(m_pending);
    }

    // The overrides are const but hand out objects the page may change, hence the casts here and
    // below.
    WFRunnerLink runner() const override { return const_cast<RunnerFixture &>(fake).link(); }
    EventStream &events() const override { return const_cast<EventStream &>(stream); }
    UserDefaults &defaults() const override { return *store; }
    QStringList activeWorkflowRuns() const override { return active; }
    void watchActiveWorkflowRuns(QObject *context, std::function<void()> changed) override
    {
        m_active.append({ context, std::move(changed) });
    }
    std::optional<QString> pendingWorkflowRun() const override { return pendingRun; }
    // Clears without notifying, so a watcher may take the pending run inside its own callback
    // without being called again.
    void clearPendingWorkflowRun() override { pendingRun.reset(); }
    void watchPendingWorkflowRun(QObject *context, std::function<void()> changed) override
    {
        m_pending.append({ context, std::move(changed) });
    }
    void showRuns(const QString &workflowId, const Outside &workflowName) override
    {
        runsShown.append({ workflowId, workflowName.wire() });
    }

private:
    using Watchers = QList<std::pair<QPointer<QObject>, std::function<void()>>>;
    // A watcher whose context object is gone is skipped, though its entry stays. Callbacks must
    // not register on the same list, as that could invalidate this loop.
    static void notify(const Watchers &watchers)
    {
        for (const auto &[context, changed] : watchers) {
            if (context)
                changed();
        }
    }
    Watchers m_active;
    Watchers m_pending;
};

// A library file holding a workflow document.
inline void putWorkflow(const QString &id, const QByteArray &members = {})
{
    // The brace stays open for extra members. Id "w1" with members "tags":["a"] gives
    // {"id":"w1","name":"w1","steps":[],"tags":["a"]} in w1.json. Nothing is escaped.
    QByteArray body = "{\"id\":\"" + id.toUtf8() + "\",\"name\":\"" + id.toUtf8() + "\",\"steps\":[]";
    if (!members.isEmpty())
        body += "," + members;
    putLibraryFile(id + ".json", body + "}");
}

} // namespace Pelorin::Test
