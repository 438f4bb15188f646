#pragma once
// An application model for the settings panes, in a temporary home and defaults file, with
// in-memory keychains and a manual clock. The runner is one of: the fake HTTP runner, attached to
// (attach only); the stand-in runner executable, launched (automatic); or nothing listening.
// PELORIN_SHOTS=<folder> saves grabs of the panes the tests build.
#include "AppModel/AppModel.h"
#include "FakeServer.h"
#include "ManualClock.h"
#include "ReservedPort.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerLocator.h"
#include "TestPaths.h"
#include "Widgets/Theme.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <csignal>

namespace Pelorin::Test {

struct SettingsFixture
{
    enum class Runner { Attached, Managed, None };

    QTemporaryDir dir;
    ManualClock clock;
    FixedRandom random;
    FakeServer runner;
    ReservedPort reservedPort; // nobody else answers there, and the managed runner may listen there
    int port = 0;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<AppModel> model;

    explicit SettingsFixture(Runner kind = Runner::Attached, AppModel::Dependencies deps = {})
    {
        qputenv("PELORIN_HOME", dir.filePath(QStringLiteral("home")).toUtf8());
        QDir().mkpath(dir.filePath(QStringLiteral("home")));
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")), clock);
        if (kind == Runner::Attached) {
            if (!runner.listen())
                qFatal("fake runner cannot listen");
            runner.route("GET", QStringLiteral("/api/health"), FakeResponse::json("{\"status\":\"ok\"}"));
            runner.route("GET", QStringLiteral("/api/auth/status"), FakeResponse::json("{\"hasUser\":true}"));
            runner.acceptWebSockets();
            port = runner.port();
        } else {
            port = reservedPort.port();
        }
        if (kind == Runner::Managed) {
            qputenv("FAKE_RUNNER_PORT", QByteArray::number(port));
            defaults->set(RunnerLocator::runnerPathOverride, Test::testPath("PELORIN_FAKE_RUNNER"));
        }
        defaults->set(runnerConnectionMode,
            kind == Runner::Managed ? QStringLiteral("automatic") : QStringLiteral("attachOnly"));
        deps.defaults = defaults.get();
        deps.clock = &clock;
        deps.random = &random;
        deps.supervisor.defaultPort = port;
        deps.cloudBaseURL = QUrl(QStringLiteral("https://cloud.invalid"));
        model = std::make_unique<AppModel>(std::move(deps));
    }
    ~SettingsFixture()
    {
        if (model && model->supervisor().pid())
            ::kill(pid_t(-*model->supervisor().pid()), SIGKILL);
        model.reset();
        qunsetenv("PELORIN_HOME");
        qunsetenv("FAKE_RUNNER_PORT");
    }

    RunnerSupervisor &supervisor() { return model->supervisor(); }
    RunnerSupervisor::Phase::Kind phase() { return supervisor().phase().kind(); }

    // Moves the clock in steps, letting real processes and sockets answer in between, until `done`.
    bool runUntil(const std::function<bool()> &done, qint64 maxVirtualMs = 20'000, qint64 stepMs = 100)
    {
        return clock.runUntil(done, maxVirtualMs, stepMs);
    }

    // Runner running and the account signed in: what the About pane calls ready.
    bool makeReady()
    {
        if (!runUntil([&] { return phase() == RunnerSupervisor::Phase::Kind::Running; }))
            return false;
        // The account check that follows a healthy runner settles first (no session: sign in).
        if (!runUntil([&] { return model->auth().state().kind == RunnerAuth::State::Kind::NeedsLogin; }))
            return false;
        model->auth().setState(RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        return model->isRunnerReady();
    }
};

// Saves <name>.png and, in the other scheme, <name>-dark.png (or -light).
inline void saveShotBothSchemes(QWidget &widget, const QString &name)
{
    const QByteArray folder = qgetenv("PELORIN_SHOTS");
    if (folder.isEmpty())
        return;
    const QDir dir(QString::fromLocal8Bit(folder));
    widget.grab().save(dir.filePath(name + QStringLiteral(".png")));
    const bool dark = Theme::isDark();
    Theme::apply(!dark);
    QCoreApplication::processEvents();
    widget.grab().save(
        dir.filePath(name + (dark ? QStringLiteral("-light.png") : QStringLiteral("-dark.png"))));
    Theme::apply(dark);
    QCoreApplication::processEvents();
}

} // namespace Pelorin::Test
