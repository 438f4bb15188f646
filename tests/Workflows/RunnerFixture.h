#pragma once
// The runner link over a fake runner: a supervisor whose endpoint is the fake server's port
// (PELORIN_HOME points at an empty folder, so no port file overrides it) and a signed-in account.
#include "FakeServer.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerSupervisor.h"
#include "Workflows/WFRunner.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace Pelorin::Test {

struct RunnerFixture
{
    FakeServer server;
    QTemporaryDir home;
    QByteArray savedHome = qgetenv("PELORIN_HOME");
    std::unique_ptr<RunnerSupervisor> supervisor;
    RunnerAuth auth;

    bool start()
    {
        if (!server.listen() || !home.isValid())
            return false;
        qputenv("PELORIN_HOME", QFile::encodeName(home.path()));
        RunnerSupervisor::Dependencies dependencies;
        dependencies.defaultPort = server.port();
        supervisor = std::make_unique<RunnerSupervisor>(dependencies);
        auth.tokenBox()->setValue(QStringLiteral("session-token"));
        auth.setState(RunnerAuth::State::signedIn(QStringLiteral("ada")));
        return supervisor->endpoint().port() == server.port();
    }

    WFRunnerLink link() { return { *supervisor, auth }; }

    ~RunnerFixture() { qputenv("PELORIN_HOME", savedHome); }
};

} // namespace Pelorin::Test
