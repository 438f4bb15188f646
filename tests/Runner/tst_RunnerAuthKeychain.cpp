// Runs against a real Secret Service: CTest starts it through run-with-keyring.sh.
#include "FakeServer.h"
#include "ManualClock.h"
#include "Platform/SecretServiceKeychain.h"
#include "Runner/RunnerAuth.h"
#include "TestRegistry.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

using namespace Pelorin;
using Test::FakeResponse;

class tst_RunnerAuthKeychain : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aSessionSurvivesARestartAndSignOutKeepsTheDevice()
    {
        if (qEnvironmentVariableIsEmpty("PELORIN_TEST_KEYRING"))
            QSKIP("needs the private keyring of run-with-keyring.sh");
        QTemporaryDir dir;
        Test::ManualClock clock;
        UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")), clock);
        Test::FakeServer runner;
        QVERIFY(runner.listen());
        runner.route("POST", "/api/auth/login",
            FakeResponse::json("{\"token\":\"sess-1\",\"deviceToken\":\"dev-1\"}"));
        runner.route("GET", "/api/auth/validate", [](const Test::FakeRequest &request) {
            return FakeResponse::json(request.header("authorization") == "Bearer sess-1"
                    ? "{\"valid\":true,\"name\":\"Ada\"}"
                    : "{\"valid\":false}");
        });
        runner.route("POST", "/api/auth/logout", FakeResponse::json("{}"));
        const RunnerEndpoint endpoint(runner.port());
        const auto make = [&] {
            RunnerAuth::Dependencies deps;
            deps.keychain
                = std::make_shared<SecretServiceKeychain>(QString::fromLatin1(RunnerAuth::keychainService));
            deps.defaults = &defaults;
            deps.clock = &clock;
            return std::make_unique<RunnerAuth>(std::move(deps));
        };

        auto first = make();
        QCoro::waitFor(first->refresh(endpoint)); // nothing stored yet
        QCoro::waitFor(first->login(QStringLiteral("pw"), endpoint));
        QVERIFY(first->state().isSignedIn());
        first.reset();

        auto second = make();
        QCoro::waitFor(second->refresh(endpoint));
        QCOMPARE(second->state(), RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        QVERIFY(second->hasTrustedDevice());

        QCoro::waitFor(second->signOut(endpoint));
        SecretServiceKeychain store(QString::fromLatin1(RunnerAuth::keychainService));
        QTRY_COMPARE(QCoro::waitFor(store.read(QStringLiteral("session"))), std::nullopt);
        QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("device"))), QStringLiteral("dev-1"));
    }
};

PELORIN_TEST(tst_RunnerAuthKeychain)
#include "tst_RunnerAuthKeychain.moc"
