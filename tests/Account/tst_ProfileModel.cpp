// The Profile page's model against the fake runner: the load, the rename rule, the passwords with
// their sign-in-again detour, the session check, the cloud relink, the export and the deletion.
#include "Account/ProfileModel.h"
#include "AppFixture.h"
#include "FakeCloud.h"
#include "PelorinKit/CloudSession.h"
#include "SecretSinks.h"
#include "Shared/InMemoryKeychain.h"
#include "Shared/Log.h"
#include "TestRegistry.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

namespace {

// Runs ProfileModel's operations against a fake runner and checks what the model shows, what
// RunnerAuth holds and which requests were sent. ProfileHarness builds a signed-in application
// over in-memory keychains that the tests can fill and inspect. A test first sets the runner's
// replies with route, then calls the model, since a reply has to be in place when its request
// arrives. Operations that return a task are run to their end with QCoro::waitFor, while those
// that only start work, such as rename, are polled with the QTRY macros.
struct ProfileHarness
{
    // Held here as well as by the application, so a test can plant an item before an operation and
    // look for it afterwards without going through the application.
    std::shared_ptr<InMemoryKeychain> runnerKeychain
        = std::make_shared<InMemoryKeychain>(RunnerAuth::keychainService);
    std::shared_ptr<InMemoryKeychain> cloudKeychain
        = std::make_shared<InMemoryKeychain>(CloudSession::keychainService);
    std::unique_ptr<AppFixture> f;
    // Declared after f, so this handle is released first: the model is built on the application
    // that the fixture owns.
    std::shared_ptr<ProfileModel> model;

    ProfileHarness()
    {
        f = std::make_unique<AppFixture>([this](AppModel::Dependencies &deps) {
            deps.runnerKeychain = runnerKeychain;
            deps.cloudKeychain = cloudKeychain;
        });
        // The replies for the sign-in have to be set before signInConnected runs. The name Ada
        // given here is the account name until a test loads or renames a profile.
        f->runner.route("GET", u"/api/auth/status"_s, FakeResponse::json(R"({"hasUser":true})"));
        f->runner.route("GET", u"/api/auth/validate"_s, FakeResponse::json(R"({"valid":true,"name":"Ada"})"));
        f->signInConnected();
        model = std::make_shared<ProfileModel>(*f->model);
    }

    AppModel &app() { return *f->model; }
    RunnerAuth &auth() { return f->auth(); }
    // Looks straight into the store under the pair of service and account, so it needs no wait and
    // can be polled with QTRY_VERIFY.
    bool hasItem(const char *account)
    {
        return runnerKeychain->store()->items.contains(
            { RunnerAuth::keychainService, QString::fromLatin1(account) });
    }
    // The value is a filler. The tests that use this ask only whether the item is still there.
    void putItem(const char *account)
    {
        QCoro::waitFor(runnerKeychain->write(u"v"_s, QString::fromLatin1(account)));
    }
    // Signs in the way a restart would: the token and the encoded user are written to the keychain
    // first, then restore reads them back. Both writes have to come before restore. Only the id
    // differs from the sample user, because the relink rules compare accounts by it.
    void signInToCloud(const QString &id)
    {
        CloudUser user = FakeCloud::sampleMe().user;
        user.id = Outside(id);
        QCoro::waitFor(cloudKeychain->write(u"pl_pat_secret"_s, CloudSession::tokenAccount));
        QCoro::waitFor(
            cloudKeychain->write(QString::fromUtf8(*user.encode().serialize()), CloudSession::userAccount));
        QCoro::waitFor(app().cloud().restore());
    }
    // Lists the requests as method and path in the order they were sent. Health, events and
    // sign-in status requests are left out, as they are not part of the operation under test and
    // would upset an exact comparison of the list.
    QStringList calls(const QString &prefix = u"/api/"_s) const
    {
        QStringList out;
        for (const auto &request : f->runner.requests())
            if (request.path.startsWith(prefix) && request.path != u"/api/health"_s
                && request.path != u"/api/events"_s && request.path != u"/api/auth/status"_s)
                out.append(QString::fromLatin1(request.method) + u' ' + request.path);
        return out;
    }
    // Each match overwrites the one before, so the latest request wins. With no match the result
    // is a default FakeRequest with an empty method and body, which the tests use to show that
    // nothing was sent.
    FakeRequest last(const QByteArray &method, const QString &path) const
    {
        FakeRequest found;
        for (const auto &request : f->runner.requests())
            if (request.method == method && request.path == path)
                found = request;
        return found;
    }
    void load() { QCoro::waitFor(model->load()); }
};

} // namespace

class tst_ProfileModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadReadsProfileAndTwoFactor_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<int>("mfa"); // -1 unknown, 0 off, 1 on
        QTest::addColumn<QString>("error"); // the banner naming the status; empty: none
        // The banner has two lines: what could not be loaded, then the reason. Each failing row
        // appends its own reason to this first line.
        const QString unread = u"Couldn't load: two-factor status.\n"_s;
        const QString unreadable = unread + RunnerError::unreadable().errorDescription().text();
        QTest::newRow("on") << QByteArray(R"({"enabled":true})") << 1 << QString();
        QTest::newRow("off") << QByteArray(R"({"enabled":false})") << 0 << QString();
        // A null switch counts as absent, so totpEnabled decides. In the next row enabled is a
        // real false, and totpEnabled is not consulted.
        QTest::newRow("null, totpEnabled true")
            << QByteArray(R"({"enabled":null,"totpEnabled":true})") << 1 << QString();
        QTest::newRow("off, totp ignored")
            << QByteArray(R"({"enabled":false,"totpEnabled":true})") << 0 << QString();
        // The switch as the runner may write it.
        QTest::newRow("TRUE text") << QByteArray(R"({"enabled":"TRUE"})") << 1 << QString();
        QTest::newRow("YES text") << QByteArray(R"({"enabled":"YES"})") << 1 << QString();
        QTest::newRow("number 0") << QByteArray(R"({"enabled":0})") << 0 << QString();
        // Text that is not a known yes reads as off, not as unknown. The field is present, so
        // totpEnabled gets no say even though it is true here.
        QTest::newRow("other text, totp not looked at")
            << QByteArray(R"({"enabled":"nope","totpEnabled":true})") << 0 << QString();
        QTest::newRow("empty object")
            << QByteArray("{}") << -1 << unread + RunnerError::unreadable().errorDescription().text();
        // An empty status makes the test answer 500 with an empty object. That body holds no error
        // text, so the reason shown is the standard phrase for the HTTP status.
        QTest::newRow("failed request") << QByteArray() << -1 << unread + u"Internal Server Error"_s;
    }
    void loadReadsProfileAndTwoFactor()
    {
        QFETCH(QByteArray, status);
        QFETCH(int, mfa);
        QFETCH(QString, error);
        ProfileHarness h;
        h.f->runner.route("GET", u"/api/auth/profile"_s,
            FakeResponse::json(
                R"({"id":"u42","name":"Ada L","createdAt":"2024-01-02T03:04:05Z","hasPassword":false})"));
        h.f->runner.route("GET", u"/api/security/mfa/status"_s,
            status.isEmpty() ? FakeResponse::json("{}", 500) : FakeResponse::json(status));
        h.load();
        // The page counts as loaded in every row, also when the two-factor status failed. That
        // failure shows only in the banner and in an unknown mfaEnabled, and the profile's own
        // fields are still filled in.
        QCOMPARE(h.model->state().phase().kind, LoadState::Kind::Loaded);
        QCOMPARE(h.model->userId(), u"u42"_s);
        QCOMPARE(h.model->savedName().wire(), u"Ada L"_s);
        QCOMPARE(h.model->name(), u"Ada L"_s);
        QVERIFY(h.model->createdAt());
        // Turns the column into an optional: -1 becomes no value, 0 false and 1 true. Unknown must
        // stay distinct from off, because the notice after a password change depends on it.
        QCOMPARE(h.model->mfaEnabled(), mfa < 0 ? std::optional<bool>() : std::optional<bool>(mfa == 1));
        QCOMPARE(h.model->state().error(), error.isEmpty() ? std::nullopt : std::optional(error));
        // The profile's hasPassword goes to RunnerAuth, not to the model, so it is read from
        // there.
        QCOMPARE(h.auth().accountHasPassword(), std::optional<bool>(false));
    }

    // A profile without its id, or not an object, is unreadable: the page never shows an account
    // of nothing. An id in the runner's other forms reads as its text, an empty one as it is; a
    // record without a name reads with none.
    void loadWithoutNameAndAFailedProfile()
    {
        // Used only after the loops, where two loads follow each other on one model. Each pass of
        // a loop builds its own harness, so a profile loaded earlier cannot hide a failed load.
        ProfileHarness h;
        const QString unreadable = RunnerError::unreadable().errorDescription();
        for (const char *profile : { "[]", R"({"name":"Ada"})", "{}" }) {
            ProfileHarness fresh;
            fresh.f->runner.route("GET", u"/api/auth/profile"_s, FakeResponse::json(profile));
            fresh.load();
            QCOMPARE(fresh.model->state().phase().kind, LoadState::Kind::Failed);
            QCOMPARE(fresh.model->state().phase().message, unreadable);
        }
        for (const auto &[profile, id] : { std::pair { R"({"id":true})", u"true"_s },
                 { R"({"id":""})", u""_s }, { R"({"id":7})", u"7"_s } }) {
            ProfileHarness fresh;
            fresh.f->runner.route("GET", u"/api/auth/profile"_s, FakeResponse::json(profile));
            fresh.load();
            QVERIFY2(fresh.model->state().phase() == LoadState::loaded(), profile);
            QCOMPARE(fresh.model->userId().wire(), id);
        }
        // The runner's other forms read: a number id as its digits, a number name as its text, a
        // date that is none as no date.
        for (const char *profile :
            { R"({"id":42})", R"({"id":"u1","name":5})", R"({"id":"u1","createdAt":"soon"})" }) {
            ProfileHarness fresh;
            fresh.f->runner.route("GET", u"/api/auth/profile"_s, FakeResponse::json(profile));
            fresh.load();
            QVERIFY2(fresh.model->state().phase() == LoadState::loaded(), profile);
        }
        h.f->runner.route("GET", u"/api/auth/profile"_s, FakeResponse::json(R"({"id":"u1"})"));
        h.load();
        QCOMPARE(h.model->state().phase(), LoadState::loaded());
        QCOMPARE(h.model->savedName().wire(), QString());
        QVERIFY(!h.model->createdAt());
        // This load fails on a model that already has a profile, and its message is read from
        // error(). The first loads that failed above gave theirs in the phase.
        h.f->runner.route("GET", u"/api/auth/profile"_s, FakeResponse::json(R"({"error":"db down"})", 500));
        h.load();
        QCOMPARE(h.model->state().error(), std::optional<QString>(u"db down"_s));
    }

    void renameRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("allowed");
        const QString flag = u"\U0001F3F3\uFE0F\u200D\U0001F308"_s; // one character, four code points
        QTest::newRow("blank") << u" \t "_s << false;
        // The typed name is trimmed before it is compared, so padding alone is no change and there
        // is nothing to rename.
        QTest::newRow("the saved name padded") << u"  Ada  "_s << false;
        QTest::newRow("200 characters") << QString(200, u'x') << true;
        QTest::newRow("201 characters") << QString(201, u'x') << false;
        // 199 + 1 = 200 characters, just within the limit. The flag takes six UTF-16 units, so a
        // count of QString's size would give 205 and refuse the name.
        QTest::newRow("199 + one emoji of four code points") << (QString(199, u'x') + flag) << true;
        QTest::newRow("new name") << u"Grace "_s << true;
    }
    void renameRule()
    {
        QFETCH(QString, typed);
        QFETCH(bool, allowed);
        ProfileHarness h;
        h.f->runner.route("GET", u"/api/auth/profile"_s, FakeResponse::json(R"({"id":"u1","name":"Ada"})"));
        // The load has to come first: it sets Ada as the saved name that the typed one is compared
        // with.
        h.load();
        h.model->setName(typed);
        QCOMPARE(h.model->canRename(), allowed);
    }

    void renameSendsTheTrimmedNameAndFollowsTheAccount()
    {
        ProfileHarness h;
        h.f->runner.route("GET", u"/api/auth/profile"_s, FakeResponse::json(R"({"id":"u1","name":"Ada"})"));
        // The reply carries no name, so the name shown afterwards can only come from the text that
        // was sent.
        h.f->runner.route("PATCH", u"/api/auth/profile"_s, FakeResponse::json("{}"));
        h.load();
        h.model->setName(u"Grace \t"_s);
        h.model->rename();
        // rename returns before the runner has answered, so the saved name is polled. Once it has
        // changed, the checks below need no waiting.
        QTRY_COMPARE(h.model->savedName().wire(), u"Grace"_s);
        QCOMPARE(h.last("PATCH", u"/api/auth/profile"_s).body, QByteArray(R"({"name":"Grace"})"));
        QCOMPARE(h.model->name(), u"Grace"_s);
        QCOMPARE(h.auth().state(), RunnerAuth::State::signedIn(u"Grace"_s));
        QCOMPARE(h.model->state().notice(), std::optional<QString>(u"Name updated."_s));
    }

    // Takes one harness through three stages: a refusal that asks for a recent sign-in, the same
    // password set after signing in again, and a refusal because the account already has a
    // password. Each stage builds on the state left by the one before.
    void setPasswordOutcomes()
    {
        ProfileHarness h;
        // Planted so that its removal can be seen further down: setting a password has to forget
        // the trusted device.
        h.putItem(RunnerAuth::deviceAccount);
        h.f->runner.route("POST", u"/api/auth/set-password"_s,
            FakeResponse::json(R"({"error":"recent sign-in needed","code":"REAUTH_REQUIRED"})", 403));
        // Tells RunnerAuth directly that the account has no password, without loading a profile.
        h.auth().profileLoaded(JSONValue::object({ { u"hasPassword"_s, false } }));
        h.model->setPasswords(QString(), u"Secret-123"_s, u"Secret-123"_s);
        h.model->setPassword();
        // The REAUTH_REQUIRED code turns the refusal into an offer to sign in again. The offer
        // carries the password, and no error banner is shown.
        QTRY_COMPARE(h.model->reauthForPassword(), std::optional<QString>(u"Secret-123"_s));
        QVERIFY(!h.model->state().error());
        QCOMPARE(h.model->newPassword(), u"Secret-123"_s); // kept for another try

        // Sign in again: the password waits in memory across the sign-out, then the next load sets it.
        h.model->signInAgainToSetPassword();
        // The offer is withdrawn at once, while the sign-out takes time and is polled.
        QVERIFY(!h.model->reauthForPassword());
        QTRY_COMPARE(h.auth().state().kind, RunnerAuth::State::Kind::NeedsLogin);
        QCOMPARE(h.auth().pendingSetPassword(), std::optional<QString>(u"Secret-123"_s));
        // Takes the place of the user signing in. The token is set before the state, so the
        // account is not signed in without one.
        h.auth().tokenBox()->setValue(u"fresh"_s);
        h.auth().setState(RunnerAuth::State::signedIn(u"Ada"_s));
        // The profile must still report no password here. With hasPassword true the waiting
        // password would be dropped and not sent.
        h.f->runner.route("GET", u"/api/auth/profile"_s,
            FakeResponse::json(R"({"id":"u1","name":"Ada","hasPassword":false})"));
        h.f->runner.route(
            "POST", u"/api/auth/set-password"_s, FakeResponse::json(R"({"recoveryKey":"RK-1"})"));
        // No call to setPassword is needed this time: the load finds the waiting password in
        // RunnerAuth and sends it once the profile has been read.
        h.load();
        QCOMPARE(JSONValue::parse(h.last("POST", u"/api/auth/set-password"_s).body)
                     .value()["newPassword"]
                     .string(),
            u"Secret-123"_s);
        QCOMPARE(h.auth().accountHasPassword(), std::optional<bool>(true));
        QVERIFY(!h.auth().pendingSetPassword());
        QCOMPARE(h.auth().pendingRecoveryKey(), std::optional<QString>(u"RK-1"_s));
        // RunnerAuth forgets the device straight away, but the keychain item goes a little later,
        // hence the polling on the next check.
        QVERIFY(!h.auth().hasTrustedDevice());
        QTRY_VERIFY(!h.hasItem(RunnerAuth::deviceAccount));
        QCOMPARE(h.model->state().notice(),
            std::optional<QString>(u"Password set. Other sessions and trusted devices were signed out."_s));

        // Already set elsewhere: the change section and the caller's text.
        h.auth().profileLoaded(JSONValue::object({ { u"hasPassword"_s, false } }));
        // The account is put back to having no password, then the runner contradicts that with a
        // 409. The code PASSWORD_ALREADY_SET selects the text shown, and the runner's own error
        // "x" does not appear.
        h.f->runner.route("POST", u"/api/auth/set-password"_s,
            FakeResponse::json(R"({"error":"x","code":"PASSWORD_ALREADY_SET"})", 409));
        h.model->setPasswords(QString(), u"Secret-123"_s, u"Secret-123"_s);
        h.model->setPassword();
        QTRY_COMPARE(h.model->state().error(),
            std::optional<QString>(u"This account already has a password. Use Change Password instead."_s));
        // Although the request failed, it has shown that a password exists, so RunnerAuth now says
        // true. The typed password is cleared, unlike after the 403 above, since trying it again
        // would be pointless.
        QCOMPARE(h.auth().accountHasPassword(), std::optional<bool>(true));
        QCOMPARE(h.model->newPassword(), QString());
    }

    // An answer that is no object set the password all the same, with no recovery key to show.
    void aPasswordSetAnsweredWithNoObjectIsSet_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("empty") << QByteArray();
        // The list holds something that looks like a recovery key, but a key is taken only from an
        // object's recoveryKey field.
        QTest::newRow("a list") << QByteArray(R"(["RK-1"])");
    }
    void aPasswordSetAnsweredWithNoObjectIsSet()
    {
        QFETCH(QByteArray, reply);
        ProfileHarness h;
        h.f->runner.route("POST", u"/api/auth/set-password"_s, FakeResponse::json(reply));
        h.auth().profileLoaded(JSONValue::object({ { u"hasPassword"_s, false } }));
        h.model->setPasswords(QString(), u"Secret-123"_s, u"Secret-123"_s);
        h.model->setPassword();
        QTRY_COMPARE(h.model->state().notice(),
            std::optional<QString>(u"Password set. Other sessions and trusted devices were signed out."_s));
        QVERIFY(!h.model->state().error());
        QCOMPARE(h.auth().accountHasPassword(), std::optional<bool>(true));
        QCOMPARE(h.auth().pendingRecoveryKey(), std::nullopt);
        QCOMPARE(h.model->newPassword(), QString());
    }

    void pendingPasswordIsDroppedWhenTheAccountHasOne()
    {
        ProfileHarness h;
        // As if left from before a new sign-in. By the time the profile is loaded the account has
        // a password, so the waiting one must be discarded and no set-password request sent.
        h.auth().setPendingSetPassword(u"Secret-123"_s);
        h.f->runner.route(
            "GET", u"/api/auth/profile"_s, FakeResponse::json(R"({"id":"u1","hasPassword":true})"));
        h.load();
        QVERIFY(!h.auth().pendingSetPassword());
        QVERIFY(h.last("POST", u"/api/auth/set-password"_s).method.isEmpty());
    }

    // The runner answers 401 both for a wrong password and for an ended session. The model tells
    // them apart by asking /api/auth/validate after the 401, so the two halves of this test differ
    // only in that answer.
    void changePasswordTellsAWrongPasswordFromAnEndedSession()
    {
        ProfileHarness h;
        h.f->runner.route(
            "POST", u"/api/auth/change-password"_s, FakeResponse::json(R"({"error":"no"})", 401));
        h.model->setPasswords(u"old"_s, u"Secret-123"_s, u"Secret-123"_s);
        h.model->changePassword();
        // The harness answers validate with valid true, so the session is alive and the password
        // must be what was wrong. The typed password stays in its field and the user stays signed
        // in.
        QTRY_COMPARE(
            h.model->state().error(), std::optional<QString>(u"The current password is incorrect."_s));
        QCOMPARE(h.model->currentPassword(), u"old"_s);
        QVERIFY(h.auth().state().isSignedIn());
        QCOMPARE(h.last("POST", u"/api/auth/change-password"_s).body,
            QByteArray(R"({"currentPassword":"old","newPassword":"Secret-123"})"));

        // The same 401 follows, but the session is no longer valid: the text "no" does not count
        // as true. The passwords need not be set again, as the failed try kept them.
        h.f->runner.route("GET", u"/api/auth/validate"_s, FakeResponse::json(R"({"valid":"no"})"));
        h.model->changePassword();
        QTRY_COMPARE(h.auth().state().kind, RunnerAuth::State::Kind::NeedsLogin);
        QVERIFY(!h.auth().tokenBox()->value());
    }

    void changePasswordSuccessForgetsTheDevice_data()
    {
        QTest::addColumn<QByteArray>("status"); // empty: the status could not be read
        QTest::addColumn<QString>("notice");
        const QString withCode
            = u"Password changed. Other sessions were signed out and this computer will ask for a code next time."_s;
        QTest::newRow("two-factor on") << QByteArray(R"({"enabled":true})") << withCode;
        // When the status is unknown the notice promises a code as if two-factor were on. Only a
        // status that was read as off leaves the promise out.
        QTest::newRow("two-factor unknown") << QByteArray() << withCode;
        QTest::newRow("two-factor off: no code promised")
            << QByteArray(R"({"enabled":false})") << u"Password changed. Other sessions were signed out."_s;
    }
    void changePasswordSuccessForgetsTheDevice()
    {
        QFETCH(QByteArray, status);
        QFETCH(QString, notice);
        ProfileHarness h;
        h.putItem(RunnerAuth::deviceAccount);
        h.f->runner.route(
            "GET", u"/api/auth/profile"_s, FakeResponse::json(R"({"id":"u42","hasPassword":true})"));
        h.f->runner.route("GET", u"/api/security/mfa/status"_s,
            status.isEmpty() ? FakeResponse::json("{}", 500) : FakeResponse::json(status));
        // Loading first gives the model its two-factor status, from which the notice is chosen
        // after the change.
        h.load();
        h.f->runner.route("POST", u"/api/auth/change-password"_s, FakeResponse::json("{}"));
        h.model->setPasswords(u"old"_s, u"Secret-123"_s, u"Secret-123"_s);
        h.model->changePassword();
        // On a timeout this macro returns from the test, so the next line dereferences the notice
        // only when there is one.
        QTRY_VERIFY(h.model->state().notice());
        QCOMPARE(*h.model->state().notice(), notice);
        QCOMPARE(h.model->currentPassword(), QString());
        QTRY_VERIFY(!h.hasItem(RunnerAuth::deviceAccount));
        QCOMPARE(h.auth().accountHasPassword(), std::optional<bool>(true));
    }

    void relinkRules_data()
    {
        QTest::addColumn<QByteArray>("earlier"); // empty: none
        QTest::addColumn<QString>("cloudUser"); // empty: signed out
        QTest::addColumn<QByteArray>("sent"); // empty: nothing sent, the text shown
        // The earlier address ends in a slash and still counts as the cloud that the user is
        // signed in to. It is sent back exactly as it came, together with the agent id.
        QTest::newRow("same account")
            << QByteArray(
                   "{\"account\":{\"id\":\"u1\"},\"baseUrl\":\"https://cloud.invalid/\",\"agentId\":\"7\"}")
            << u"u1"_s
            << QByteArray(
                   "{\"baseUrl\":\"https://cloud.invalid/\",\"token\":\"pl_pat_secret\",\"agentId\":\"7\"}");
        // Without an earlier address the session's own is sent, and the agentId key is left out
        // altogether, not sent empty.
        QTest::newRow("no baseUrl, no agent")
            << QByteArray(R"({"account":{"id":"u1"}})") << u"u1"_s
            << QByteArray("{\"baseUrl\":\"https://cloud.invalid\",\"token\":\"pl_pat_secret\"}");
        QTest::newRow("other account") << QByteArray(R"({"account":{"id":"u2"}})") << u"u1"_s << QByteArray();
        QTest::newRow("signed out of the cloud")
            << QByteArray(R"({"account":{"id":"u1"}})") << QString() << QByteArray();
        QTest::newRow("no earlier answer") << QByteArray() << u"u1"_s << QByteArray();
        // The account matches, yet the address does not. The token belongs to the cloud it was
        // issued for, so nothing is sent and the user is told to turn sync on again.
        QTest::newRow("another cloud never gets the token")
            << QByteArray("{\"account\":{\"id\":\"u1\"},\"baseUrl\":\"https://elsewhere.invalid\"}")
            << u"u1"_s << QByteArray();
    }
    void relinkRules()
    {
        QFETCH(QByteArray, earlier);
        QFETCH(QString, cloudUser);
        QFETCH(QByteArray, sent);
        ProfileHarness h;
        if (!cloudUser.isEmpty())
            h.signInToCloud(cloudUser);
        // Set beforehand so that its removal can be checked: a successful relink has to cancel a
        // disconnect that is still pending.
        h.app().defaults().set(AppSettings::pendingCloudSyncDisconnect, true);
        h.f->runner.route("POST", u"/api/cloud/connect"_s, FakeResponse::json("{}"));
        std::optional<CloudSyncStatus> answer;
        if (!earlier.isEmpty()) {
            // Decoded in Runner mode, so the model is given a CloudSyncStatus that came from JSON,
            // as it would from a reply.
            auto decoded
                = JSONDecoder::decode<CloudSyncStatus>(QByteArrayView(earlier), JSONDecoder::Mode::Runner);
            QVERIFY(decoded);
            answer = *decoded;
        }
        QCoro::waitFor(h.model->relinkCloud(answer));
        const FakeRequest post = h.last("POST", u"/api/cloud/connect"_s);
        // One comparison serves both outcomes, because last gives an empty body when no request
        // was made. It compares bytes, so the order of the keys counts too.
        QCOMPARE(post.body, sent);
        if (sent.isEmpty()) {
            QCOMPARE(h.model->state().error(),
                std::optional<QString>(
                    u"Pelorin Cloud sync was turned off. Turn it back on in Settings › Accounts."_s));
        } else {
            QVERIFY(!h.model->state().error());
            QVERIFY(!h.app().defaults().contains(AppSettings::pendingCloudSyncDisconnect.name()));
        }
    }

    // The link is back whatever the runner answers, an answer that is no object too.
    void relinkAnsweredWithNoObjectIsLinked_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("a list") << QByteArray("[1]");
    }
    void relinkAnsweredWithNoObjectIsLinked()
    {
        QFETCH(QByteArray, reply);
        ProfileHarness h;
        h.signInToCloud(u"u1"_s);
        h.app().defaults().set(AppSettings::pendingCloudSyncDisconnect, true);
        h.f->runner.route("POST", u"/api/cloud/connect"_s, FakeResponse::json(reply));
        auto earlier = JSONDecoder::decode<CloudSyncStatus>(
            QByteArrayView(R"({"account":{"id":"u1"}})"), JSONDecoder::Mode::Runner);
        QVERIFY(earlier);
        QCoro::waitFor(h.model->relinkCloud(*earlier));
        // Shows that the request really was made, so the missing error and the cleared setting
        // below are the result of a relink.
        QVERIFY(!h.last("POST", u"/api/cloud/connect"_s).body.isEmpty());
        QVERIFY(!h.model->state().error());
        QVERIFY(!h.app().defaults().contains(AppSettings::pendingCloudSyncDisconnect.name()));
    }

    // Calls ProfileExport::download directly, without the model or a save dialog, and collects
    // both the bytes and the progress fractions.
    void exportReportsAtFixedPoints()
    {
        ProfileHarness h;
        const QByteArray body(150000, 'x');
        h.f->runner.route("GET", u"/api/auth/export"_s, FakeResponse::text(body, 200, "application/json"));
        QList<double> reports;
        QByteArray written;
        const RunnerClient client = h.auth().client(h.f->endpoint());
        const auto count = QCoro::waitFor(ProfileExport::download(
            client, [&](double f) { reports.append(f); },
            [&](QByteArrayView chunk) {
                written += chunk;
                return true;
            }));
        // A failed download becomes -1, which can never equal the size of the body.
        QCOMPARE(count.value_or(-1), body.size());
        QCOMPARE(written, body);
        // Reports fall at fixed byte counts, however the body was split on its way. 65537 and 2 ×
        // 65537 = 131074 lie within the 150000 bytes, but the next point, 196611, does not. So
        // there are two reports, and none for the end.
        QCOMPARE(reports, (QList<double> { 65537.0 / 150000, 131074.0 / 150000 }));
        QCOMPARE(
            h.last("GET", u"/api/auth/export"_s).header("authorization"), QByteArray("Bearer session-token"));
    }

    void exportOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error"); // empty: no error shown
        QTest::addColumn<bool>("signedOut");
        // U+2068 and U+2069 isolate the inserted text, so its writing direction cannot disturb the
        // sentence around it. In the 404 row they are nested: the runner's words sit inside an
        // explanation that itself sits inside the banner.
        QTest::newRow("500 with an error") << 500 << QByteArray(R"({"error":"disk full"})")
                                           << u"Export failed: \u2068disk full\u2069"_s << false;
        QTest::newRow("404 not found")
            << 404 << QByteArray(R"({"error":"Not found"})")
            << u"Export failed: \u2068This runner doesn't support that yet (\u2068Not found\u2069). Update the runner and try again.\u2069"_s
            << false;
        // The body gives no readable error, so the message is built from the status code.
        QTest::newRow("502 not JSON") << 502 << QByteArray("<html>")
                                      << u"Export failed: \u2068Export failed (HTTP 502).\u2069"_s << false;
        // An ended session is not reported as a failed export. The user is signed out and no
        // banner is shown.
        QTest::newRow("401") << 401 << QByteArray() << QString() << true;
    }
    void exportOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(bool, signedOut);
        ProfileHarness h;
        h.f->runner.route("GET", u"/api/auth/export"_s, FakeResponse::text(body, status));
        QTemporaryDir dir;
        const QString path = dir.filePath(u"export.json"_s);
        // Answers in place of the save dialog with a path in the temporary folder, which makes
        // whatever the export leaves there easy to list.
        h.model->setSaveExport([&](const QString &) { return std::optional<QString>(path); });
        QCoro::waitFor(h.model->exportData());
        // Nothing is left behind, not even the partial temporary.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
        QCOMPARE(h.model->state().error().value_or(ShownText()), error);
        QCOMPARE(h.auth().state().kind == RunnerAuth::State::Kind::NeedsLogin, signedOut);
        QVERIFY(!h.model->exportProgress());
    }

    void exportSavesAndNamesTheFileByTheUTCDate()
    {
        ProfileHarness h;
        h.f->runner.route("GET", u"/api/auth/export"_s, FakeResponse::json(R"({"workflows":[]})"));
        QTemporaryDir dir;
        const QString path = dir.filePath(u"mine.json"_s);
        { // an earlier file anyone could read is replaced by one only its owner can
            // The end of this block closes the file, so its old content is written out before the
            // export replaces it.
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("old");
            QVERIFY(earlier.setPermissions(earlier.permissions() | QFile::ReadOther));
        }
        QString name;
        h.model->setSaveExport([&](const QString &suggested) {
            name = suggested;
            return std::optional<QString>(path);
        });
        QCoro::waitFor(h.model->exportData());
        QVERIFY(name.startsWith(u"pelorin-export-"_s));
        // The reply {"workflows":[]} is 16 bytes long. The notice gives the file's name without
        // its folder.
        QCOMPARE(h.model->state().notice(),
            std::optional<QString>(u"Exported 16 bytes to \u2068mine.json\u2069."_s));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray(R"({"workflows":[]})"));
        // Masks out all but the group's and others' read and write bits and expects none of them
        // set. The old file's ReadOther must not carry over to the new one.
        QCOMPARE(saved.permissions()
                & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());

        // Cancelling the dialog, or a folder that cannot be written, downloads nothing.
        const qsizetype asked = h.f->runner.requests().size();
        h.model->setSaveExport([](const QString &) { return std::optional<QString>(); });
        QCoro::waitFor(h.model->exportData());
        QVERIFY(!h.model->state().error());
        // The folder "missing" does not exist, so the file cannot be opened. The model must find
        // that out before it asks the runner, which is why the number of requests stays as it was.
        h.model->setSaveExport(
            [&](const QString &) { return std::optional<QString>(dir.filePath(u"missing/x.json"_s)); });
        QCoro::waitFor(h.model->exportData());
        QVERIFY(h.model->state().error().value_or(ShownText()).text().startsWith(u"Export failed: "_s));
        QCOMPARE(h.f->runner.requests().size(), asked);
        QVERIFY(!h.model->exportProgress());
        // 23:30 in New York on the 6th is already the 7th in UTC.
        const QDateTime late(QDate(2025, 3, 6), QTime(23, 30), QTimeZone("America/New_York"));
        // New York is five hours behind UTC on that date, so 23:30 on the 6th is 04:30 on the 7th,
        // and the name takes the 7th.
        QCOMPARE(ProfileModel::exportFileName(late), u"pelorin-export-2025-03-07.json"_s);
    }

    // One marker is put into the token and every password, then each operation is made to fail,
    // since error paths are where a request's contents could end up in a message. Finally the
    // banners and the places that SecretSinks watches are searched for the marker.
    void passwordsAndTheBearerStayOutOfLogsAndBanners()
    {
        const QString marker = u"MARKER-q7Zx"_s;
        ProfileHarness h;
        h.auth().tokenBox()->setValue(marker + u"-token"_s);
        Test::SecretSinks sinks;
        h.f->runner.route(
            "POST", u"/api/auth/set-password"_s, FakeResponse::json(R"({"error":"boom"})", 500));
        h.f->runner.route(
            "POST", u"/api/auth/change-password"_s, FakeResponse::json(R"({"error":"boom"})", 500));
        // An unreadable link status does not stop a deletion, so the request that carries the
        // password is still sent.
        h.f->runner.route("GET", u"/api/cloud/connect"_s, FakeResponse::json("{}", 500));
        h.f->runner.route("DELETE", u"/api/auth/account"_s, FakeResponse::json(R"({"error":"boom"})", 500));
        h.f->runner.route("GET", u"/api/auth/export"_s, FakeResponse::json(R"({"error":"boom"})", 500));
        h.auth().profileLoaded(JSONValue::object({ { u"hasPassword"_s, false } }));
        const QString exported = sinks.home() + u"/e.json"_s;
        h.model->setSaveExport([&](const QString &) { return std::optional<QString>(exported); });
        h.model->setPasswords(marker, marker + u"Aa1"_s, marker + u"Aa1"_s);
        QCoro::waitFor(h.model->submitSetPassword(marker + u"Aa1"_s));
        QVERIFY(h.model->state().error());
        h.model->changePassword();
        // changePassword only starts the work. An error is already showing from the step before
        // and cannot mark the end, so the wait is for the password operation to stop being busy.
        QTRY_VERIFY(!h.model->state().isBusy(u"password"_s));
        const auto deleted = QCoro::waitFor(h.model->deleteAccount(marker));
        QCoro::waitFor(h.model->exportData());
        const QStringList leaks = sinks.leaks(marker,
            { h.model->state().error().value_or(ShownText()).text(),
                h.model->state().notice().value_or(ShownText()).text(),
                deleted.value_or(ShownText()).text() },
            { exported });
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(u'\n')));
        // The password went only to the runner.
        QVERIFY(h.last("DELETE", u"/api/auth/account"_s).body.contains(marker.toUtf8()));
    }

    // Each row gives the runner's answers and the exact requests that must follow. Sync is turned
    // off before the account is deleted, so a deletion that then fails has to turn it on again,
    // provided the session is still alive.
    void deletionSaga_data()
    {
        QTest::addColumn<QByteArray>("link"); // GET /cloud/connect answer; empty: 500
        QTest::addColumn<int>("unlink"); // DELETE /cloud/connect status
        QTest::addColumn<int>("remove"); // DELETE /auth/account status
        QTest::addColumn<bool>("sessionValid");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("text"); // empty: the sheet closes
        QTest::addColumn<int>("state"); // RunnerAuth::State::Kind after
        const QByteArray linked = "{\"connected\":true,\"agentId\":\"a1\",\"account\":{\"id\":\"u1\"},"
                                  "\"baseUrl\":\"https://cloud.invalid\"}";
        const QString get = u"GET /api/cloud/connect"_s, unlink = u"DELETE /api/cloud/connect"_s,
                      del = u"DELETE /api/auth/account"_s, validate = u"GET /api/auth/validate"_s,
                      relink = u"POST /api/cloud/connect"_s;
        const int in = int(RunnerAuth::State::Kind::SignedIn),
                  setup = int(RunnerAuth::State::Kind::NeedsSetup),
                  login = int(RunnerAuth::State::Kind::NeedsLogin);
        QTest::newRow("linked, deleted")
            << linked << 200 << 200 << true << QStringList { get, unlink, del } << QString() << setup;
        // The 401 leads to a validate request. The session is valid, so the password was wrong,
        // and sync is linked again because the account still exists.
        QTest::newRow("linked, wrong password, relinked")
            << linked << 200 << 401 << true << QStringList { get, unlink, del, validate, relink }
            << u"That password is incorrect."_s << in;
        // Here validate says that the session has ended. No relink is tried, the sheet closes
        // without a text, and the user has to sign in again.
        QTest::newRow("linked, session expired, stays off")
            << linked << 200 << 401 << false << QStringList { get, unlink, del, validate } << QString()
            << login;
        // A 404 means there was no link to remove, which is as good as removed, so the deletion
        // goes on. A 500 says nothing about the session, so it leads to the relink with no
        // validate request.
        QTest::newRow("unlink 404, delete 500 relinks")
            << linked << 404 << 500 << true << QStringList { get, unlink, del, relink } << u"boom"_s << in;
        // If sync cannot be turned off, the account is not touched: no DELETE for it appears in
        // the list.
        QTest::newRow("unlink 500 stops")
            << linked << 500 << 200 << true << QStringList { get, unlink }
            << u"Couldn't turn off Pelorin Cloud sync first: \u2068boom\u2069"_s << in;
        // Nothing was unlinked, so nothing is linked again after the failure.
        QTest::newRow("not linked, wrong password")
            << QByteArray(R"({"connected":false})") << 200 << 401 << true
            << QStringList { get, del, validate } << u"That password is incorrect."_s << in;
        QTest::newRow("an agent id alone counts as linked")
            << QByteArray(R"({"agentId":"a7"})") << 200 << 200 << true << QStringList { get, unlink, del }
            << QString() << setup;
        // A status of the wrong shape is none read: nothing is turned off on it.
        // The link as the runner may write it: "YES" is linked, a number agent id is its digits.
        for (const char *shape : { R"({"agentId":7})", R"({"connected":"YES"})" })
            QTest::addRow("linked %s", shape) << QByteArray(shape) << 200 << 200 << true
                                              << QStringList { get, unlink, del } << QString() << setup;
        // One field of the wrong type spoils the whole answer. The last shape says connected is
        // true, but its account is a list, so no unlink is sent and the deletion goes ahead.
        for (const char *shape :
            { "[1]", "{}", R"({"agentId":true})", R"({"connected":true,"account":[1]})" })
            QTest::addRow("unreadable %s", shape)
                << QByteArray(shape) << 200 << 200 << true << QStringList { get, del } << QString() << setup;
        QTest::newRow("status fails: deletion goes on")
            << QByteArray() << 200 << 500 << true << QStringList { get, del } << u"boom"_s << in;
    }
    void deletionSaga()
    {
        QFETCH(QByteArray, link);
        QFETCH(int, unlink);
        QFETCH(int, remove);
        QFETCH(bool, sessionValid);
        QFETCH(QStringList, requests);
        QFETCH(QString, text);
        QFETCH(int, state);
        ProfileHarness h;
        // The same id as in the linked row's account, since a relink is allowed only for the
        // account that was linked before.
        h.signInToCloud(u"u1"_s);
        h.putItem(RunnerAuth::sessionAccount);
        h.putItem(RunnerAuth::deviceAccount);
        // Has to follow the sign-in and come before the deletion, so that calls() lists only the
        // requests of the deletion itself.
        h.f->runner.clearRequests();
        h.f->runner.route("GET", u"/api/cloud/connect"_s,
            link.isEmpty() ? FakeResponse::json(R"({"error":"boom"})", 500) : FakeResponse::json(link));
        // The error body is sent with a 200 as well. The status alone decides success, so the text
        // matters only in the rows that fail.
        h.f->runner.route(
            "DELETE", u"/api/cloud/connect"_s, FakeResponse::json(R"({"error":"boom"})", unlink));
        h.f->runner.route(
            "DELETE", u"/api/auth/account"_s, FakeResponse::json(R"({"error":"boom"})", remove));
        h.f->runner.route("POST", u"/api/cloud/connect"_s, FakeResponse::json("{}"));
        h.f->runner.route(
            "GET", u"/api/auth/validate"_s, FakeResponse::json(sessionValid ? R"({"valid":true})" : "{}"));
        // Starts on the Profile page, so the move to Overview after a deletion can be told from a
        // selection that was left alone.
        h.app().setSelection(SidebarItem::Profile);

        // The é checks the encoding: it must reach the runner as the two UTF-8 bytes C3 A9, as the
        // comparison of the body below spells out.
        const auto result = QCoro::waitFor(h.model->deleteAccount(u"pw \u00e9"_s));
        QCOMPARE(result.value_or(ShownText()), text);
        // Compares the whole list, so an extra request, a missing one or a changed order fails the
        // row.
        QCOMPARE(h.calls(), requests);
        QCOMPARE(int(h.auth().state().kind), state);
        if (requests.contains(u"DELETE /api/auth/account"_s))
            QCOMPARE(
                h.last("DELETE", u"/api/auth/account"_s).body, QByteArray("{\"password\":\"pw \xc3\xa9\"}"));
        // Only a completed deletion ends in NeedsSetup. The runner's session, device and token
        // must then be gone, and whether there is a password is unknown again, not false.
        if (state == int(RunnerAuth::State::Kind::NeedsSetup)) {
            QTRY_VERIFY(!h.hasItem(RunnerAuth::sessionAccount));
            QTRY_VERIFY(!h.hasItem(RunnerAuth::deviceAccount));
            QVERIFY(!h.auth().tokenBox()->value());
            QVERIFY(!h.auth().accountHasPassword());
            QCOMPARE(h.app().selection(), std::optional<SidebarItem>(SidebarItem::Overview));
            QVERIFY(h.app().cloud().user()); // the cloud account stays
        } else {
            // In every other outcome, an ended session included, the selection stays where it was.
            QCOMPARE(h.app().selection(), std::optional<SidebarItem>(SidebarItem::Profile));
        }
    }
};

// The class has Q_OBJECT and is declared in a source file, so the output of moc for it is included
// below, after the full declaration.
PELORIN_TEST(tst_ProfileModel)
#include "tst_ProfileModel.moc"
