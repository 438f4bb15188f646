// Runs against a real Secret Service: CTest starts it through run-with-keyring.sh. A deletion
// leaves neither the session nor the trusted device in the keyring.
#include "Account/ProfileModel.h"
#include "AppFixture.h"
#include "Platform/SecretServiceKeychain.h"
#include "TestRegistry.h"

#include <QCoroTask>
#include <QTest>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

// Puts a session and a trusted device into the keyring, starts an application that signs in from
// them, deletes the account through ProfileModel and reads the keyring again. The items must be
// written before the runner starts, since the sign-in rests on them.
class tst_ProfileKeyring : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aDeletedAccountLeavesNoTokensInTheKeyring()
    {
        if (qEnvironmentVariableIsEmpty("PELORIN_TEST_KEYRING"))
            QSKIP("needs the private keyring of run-with-keyring.sh");
        const QString service = QString::fromLatin1(RunnerAuth::keychainService);
        SecretServiceKeychain store(service);
        QVERIFY(QCoro::waitFor(store.write(u"sess-1"_s, u"session"_s)));
        QVERIFY(QCoro::waitFor(store.write(u"dev-1"_s, u"device"_s)));
        AppFixture f([&](AppModel::Dependencies &deps) {
            // A second keychain object over the same service name, so the application finds what
            // store wrote and store sees what the application removes.
            deps.runnerKeychain = std::make_shared<SecretServiceKeychain>(service);
        });
        f.runner.route("GET", u"/api/auth/validate"_s, FakeResponse::json(R"({"valid":true,"name":"Ada"})"));
        f.runner.route("GET", u"/api/cloud/connect"_s, FakeResponse::json(R"({"connected":false})"));
        f.runner.route("DELETE", u"/api/auth/account"_s, FakeResponse::json("{}"));
        f.startRunner();
        QTRY_VERIFY(f.auth().state().isSignedIn());
        QVERIFY(f.auth().hasTrustedDevice());

        auto model = std::make_shared<ProfileModel>(*f.model);
        QCOMPARE(QCoro::waitFor(model->deleteAccount(u"pw"_s)), std::nullopt);
        QCOMPARE(f.auth().state().kind, RunnerAuth::State::Kind::NeedsSetup);
        // The removal may finish after deleteAccount has returned. QTRY_COMPARE evaluates the
        // whole expression again on each try, so every try is a new read of the keyring.
        QTRY_COMPARE(QCoro::waitFor(store.read(u"session"_s)), std::nullopt);
        QTRY_COMPARE(QCoro::waitFor(store.read(u"device"_s)), std::nullopt);
    }
};

PELORIN_TEST(tst_ProfileKeyring)
#include "tst_ProfileKeyring.moc"
