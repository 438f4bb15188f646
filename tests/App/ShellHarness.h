#pragma once
// A shell over a model attached to a fake runner on a free port, with its settings in a temporary
// folder, a manual clock and no tray host; quitting is recorded instead of ending the test.
#include "App/PelorinApp.h"
#include "AppModel/AppModel.h"
#include "FakeCloud.h"
#include "FakeServer.h"
#include "ManualClock.h"
#include "PelorinKit/CloudSession.h"
#include "ReservedPort.h"
#include "Runner/RunnerAuth.h"
#include "Shared/InMemoryKeychain.h"

#include <QTemporaryDir>
#include <QTest>

namespace Pelorin::Test {

struct ShellHarness
{
    QTemporaryDir dir;
    ManualClock clock;
    FixedRandom random;
    FakeServer runner;
    FakeCloud cloud;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<PelorinApp> shell;
    QStringList log; // what the quit sequence did, in order
    ReservedPort reservedPort; // nobody answers there until the fake runner listens
    int port = reservedPort.port();

    ShellHarness()
    {
        qputenv("PELORIN_HOME", dir.filePath(QStringLiteral("home")).toUtf8());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")), clock);
        runner.route("GET", QStringLiteral("/api/health"), FakeResponse::json(R"({"status":"ok"})"));
        runner.acceptWebSockets();
        cloud.listen();
    }
    ~ShellHarness()
    {
        shell.reset();
        qunsetenv("PELORIN_HOME");
    }

    AppModel::Dependencies dependencies()
    {
        AppModel::Dependencies deps;
        deps.defaults = defaults.get();
        deps.clock = &clock;
        deps.random = &random;
        deps.supervisor.defaultPort = port;
        deps.supervisor.storedConnectionMode = [] { return QStringLiteral("attachOnly"); };
        deps.cloudBaseURL = cloud.baseUrl();
        deps.cloudKeychain = std::make_shared<InMemoryKeychain>(CloudSession::keychainService);
        return deps;
    }

    PelorinApp &make(PelorinApp::Options options = {}, std::optional<AppModel::Dependencies> deps = {})
    {
        options.clock = &clock;
        if (!options.trayAvailable)
            options.trayAvailable = false;
        options.desktopNotifications = false;
        options.collectCrashes = false;
        options.exitApplication = [this] { log.append(QStringLiteral("exit")); };
        shell = std::make_unique<PelorinApp>(
            std::make_unique<AppModel>(deps ? std::move(*deps) : dependencies()), std::move(options));
        return *shell;
    }

    // The runner attached and its account signed in, the shell launched.
    PelorinApp &running(PelorinApp::Options options = {})
    {
        // Listening on a port picked earlier could race another process for it.
        if (!runner.listen())
            qFatal("fake runner cannot listen");
        port = runner.port();
        auto &app = make(std::move(options));
        app.model().auth().setState(RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        app.launch();
        runUntil([&] {
            return app.model().supervisor().phase().kind() == RunnerSupervisor::Phase::Kind::Running;
        });
        return app;
    }

    bool runUntil(const std::function<bool()> &done, qint64 maxVirtualMs = 10000)
    {
        return clock.runUntil(done, maxVirtualMs);
    }
};

} // namespace Pelorin::Test
