#pragma once
// The runner link over a fake runner: a supervisor whose endpoint is the fake server's port
// (PELORIN_HOME points at an empty folder while the fixture lives, so no port file overrides it)
// and a signed-in account. For tests that link Runner.
#include "FakeServer.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerSupervisor.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace Pelorin::Test {

struct FakeRunnerFixture
{
    FakeServer server;
    QTemporaryDir home;
    QByteArray savedHome = qgetenv("PELORIN_HOME");
    std::unique_ptr<RunnerSupervisor> supervisor;
    RunnerAuth auth;

    // False when the server cannot listen or the supervisor does not reach it.
    bool start()
    {
        if (!server.listen() || !home.isValid())
            return false;
        qputenv("PELORIN_HOME", QFile::encodeName(home.path()));
        RunnerSupervisor::Dependencies dependencies;
        dependencies.defaultPort = server.port();
        supervisor = std::make_unique<RunnerSupervisor>(dependencies);
        signIn(auth);
        return supervisor->endpoint().port() == server.port();
    }

    // A session token and the user "ada".
    static void signIn(RunnerAuth &account)
    {
        account.tokenBox()->setValue(QStringLiteral("session-token"));
        account.setState(RunnerAuth::State::signedIn(QStringLiteral("ada")));
    }

    ~FakeRunnerFixture() { qputenv("PELORIN_HOME", savedHome); }
};

} // namespace Pelorin::Test
