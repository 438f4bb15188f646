#include "AccountFixture.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using Test::AccountFixture;
using Test::FakeResponse;

class tst_RunnerAuthSignIn : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // ---- account creation and password sign-in ----

    void setupCreatesTheAccountAndStartsOnboarding()
    {
        AccountFixture f;
        f.defaults->set(RunnerAccountSettings::runnerAccountCreatedViaGitHub, true);
        f.runner.route("POST", "/api/auth/setup",
            FakeResponse::json(R"({"token":"s1","deviceToken":"d1","recoveryKey":"RK-1"})"));
        auto &auth = f.make();
        auth.setState(RunnerAuth::State::needsSetup());
        QList<bool> busy;
        connect(&auth, &RunnerAuth::changed, this, [&] {
            if (busy.isEmpty() || busy.last() != auth.busy())
                busy.append(auth.busy());
        });

        QCoro::waitFor(auth.setup(QStringLiteral(" Ada "), QStringLiteral("pw"), f.endpoint()));

        const auto request = f.runner.lastRequest();
        QVERIFY(!request.hasHeader("authorization"));
        QCOMPARE(AccountFixture::bodyOf(request)["name"].string(), QStringLiteral(" Ada "));
        QCOMPARE(AccountFixture::bodyOf(request)["password"].string(), QStringLiteral("pw"));
        QCOMPARE(auth.state(), RunnerAuth::State::signedIn(QStringLiteral(" Ada "))); // typed name
        QCOMPARE(f.item("session"), QStringLiteral("s1"));
        QCOMPARE(f.item("device"), QStringLiteral("d1"));
        QCOMPARE(auth.tokenBox()->value(), QStringLiteral("s1"));
        QVERIFY(auth.hasTrustedDevice());
        QCOMPARE(auth.pendingRecoveryKey(), QStringLiteral("RK-1"));
        QVERIFY(auth.onboardingActive());
        QVERIFY(!auth.onboardingViaGitHub());
        QVERIFY(!auth.accountCreatedViaGitHub());
        QCOMPARE(busy, (QList<bool> { true, false }));
    }

    void setupWithoutTokenKeepsTheRecoveryKey()
    {
        AccountFixture f;
        f.runner.route("POST", "/api/auth/setup", FakeResponse::json(R"({"recoveryKey":"RK","token":""})"));
        auto &auth = f.make();
        auth.setState(RunnerAuth::State::needsSetup());
        const auto before = Log::recentEntries().size();
        QCoro::waitFor(auth.setup(QStringLiteral("Ada"), QStringLiteral("pw"), f.endpoint()));
        QCOMPARE(auth.state(), RunnerAuth::State::needsSetup());
        QCOMPARE(auth.lastError(), QStringLiteral("The runner did not return a session token."));
        QCOMPARE(auth.pendingRecoveryKey(), QStringLiteral("RK"));
        QVERIFY(!auth.onboardingActive());
        QCOMPARE(f.item("session"), std::nullopt);
        const auto log = Test::runnerLogSince(before);
        QCOMPARE(log.size(), 1);
        QVERIFY(log.first().startsWith(QStringLiteral("Runner sign-in (auth) failed: RunnerError")));
    }

    void loginAnswers_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<RunnerAuth::State>("expected");
        QTest::addColumn<QString>("lastError");
        QTest::addColumn<bool>("logged");
        const auto needsLogin = RunnerAuth::State::needsLogin();
        QTest::newRow("mfaRequired YES opens the challenge")
            << FakeResponse::json(R"({"mfaRequired":"YES","challengeToken":"c1","token":"no"})")
            << RunnerAuth::State::mfa(QStringLiteral("c1")) << QString() << false;
        QTest::newRow("mfaRequired 1 as a number")
            << FakeResponse::json(R"({"mfaRequired":1,"challengeToken":"c2"})")
            << RunnerAuth::State::mfa(QStringLiteral("c2")) << QString() << false;
        QTest::newRow("mfaRequired no signs in as You")
            << FakeResponse::json(R"({"mfaRequired":"no","challengeToken":"c","token":"s"})")
            << RunnerAuth::State::signedIn(QStringLiteral("You")) << QString() << false;
        QTest::newRow("mfaRequired without challenge falls through to accept")
            << FakeResponse::json(R"({"mfaRequired":true,"token":"s","name":"Ada"})")
            << RunnerAuth::State::signedIn(QStringLiteral("Ada")) << QString() << false;
        QTest::newRow("password expired with the runner's text")
            << FakeResponse::json(R"({"passwordExpired":true,"message":"Expired.","token":"s"})")
            << needsLogin << "Expired." << true;
        QTest::newRow("password expired, default text")
            << FakeResponse::json(R"({"passwordExpired":"1"})") << needsLogin
            << "Your password has expired. Reset it from the web app." << true;
        QTest::newRow("no token") << FakeResponse::json(R"({"name":"Ada"})") << needsLogin
                                  << "The runner did not return a session token." << true;
        QTest::newRow("wrong password is a 401 with the runner's text") << AccountFixture::failure(401,
            "Incorrect password") << needsLogin << "Incorrect password" << true;
        QTest::newRow("rate_limited in lower case is an ordinary error")
            << AccountFixture::failure(429, "Slow down", "rate_limited") << needsLogin << "Slow down" << true;
        QTest::newRow("answer not an object") << FakeResponse::json("\"ok\"") << needsLogin
                                              << "The runner did not return a session token." << true;
    }
    void loginAnswers()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(RunnerAuth::State, expected);
        QFETCH(QString, lastError);
        QFETCH(bool, logged);
        AccountFixture f;
        f.runner.route("POST", "/api/auth/login", answer);
        auto &auth = f.make();
        auth.setState(RunnerAuth::State::needsLogin());
        auth.setAccountCreatedViaGitHub(true);
        auth.setLastError(QStringLiteral("old"));
        const auto before = Log::recentEntries().size();

        QCoro::waitFor(auth.login(QStringLiteral("s3cret pw"), f.endpoint()));

        QCOMPARE(auth.state(), expected);
        QCOMPARE(auth.lastError(), lastError.isNull() ? std::nullopt : std::optional(lastError));
        QVERIFY(!auth.busy());
        QCOMPARE(auth.accountCreatedViaGitHub(), lastError.isNull() ? false : true);
        const auto log = Test::runnerLogSince(before);
        QCOMPARE(log.size(), logged ? 1 : 0);
        for (const auto &line : log)
            QVERIFY(!line.contains(QStringLiteral("s3cret")));
        QCOMPARE(f.item("session").has_value(), expected.isSignedIn());
        QCOMPARE(auth.rateLimitedUntil(), std::nullopt);
    }

    void loginSendsTheStoredDeviceToken()
    {
        AccountFixture f;
        f.storeItem("device", QStringLiteral("old-device"));
        f.runner.route("POST", "/api/auth/login", FakeResponse::json(R"({"token":"s","deviceToken":""})"));
        auto &auth = f.make();
        auth.setRememberDevice(false); // sent whatever the toggle says
        QCoro::waitFor(auth.login(QStringLiteral("pw"), f.endpoint()));
        QCOMPARE(AccountFixture::bodyOf(f.runner.lastRequest())["deviceToken"].string(),
            QStringLiteral("old-device"));
        QCOMPARE(f.item("device"), QStringLiteral("old-device")); // "" stores nothing
        QVERIFY(auth.hasTrustedDevice());
    }

    void aFailedKeychainWriteKeepsTheSessionForThisRun()
    {
        AccountFixture f;
        f.runner.route("POST", "/api/auth/login", FakeResponse::json(R"({"token":"s","name":"Ada"})"));
        auto &auth = f.make();
        f.store->available = false;
        const auto before = Log::recentEntries().size();
        QCoro::waitFor(auth.login(QStringLiteral("pw"), f.endpoint()));
        QCOMPARE(auth.state(), RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        QCOMPARE(auth.tokenBox()->value(), QStringLiteral("s"));
        QCOMPARE(auth.lastError(), std::nullopt);
        const auto log = Test::runnerLogSince(before);
        QCOMPARE(log.size(), 1);
        QVERIFY(log.first().startsWith(QStringLiteral("Keychain write session failed")));
        QVERIFY(!log.first().contains(QStringLiteral("\"s\"")));
        f.store->available = true;
        QCOMPARE(f.item("session"), std::nullopt);
        // Said to the user until a sign-in the keyring keeps.
        QCOMPARE(auth.keyringRefusal(), KeychainError(KeychainError::Kind::Unavailable).userMessage());
        auth.setState(RunnerAuth::State::needsLogin());
        QVERIFY(auth.keyringRefusal());
        QCoro::waitFor(auth.login(QStringLiteral("pw"), f.endpoint()));
        QCOMPARE(f.item("session"), QStringLiteral("s"));
        QCOMPARE(auth.keyringRefusal(), std::nullopt);
    }

    // A keyring that cannot be read at launch will not keep a sign-in either; one that can says
    // nothing, also when it holds no session.
    void anUnreadableKeyringIsKnownBeforeSignIn_data()
    {
        QTest::addColumn<bool>("available");
        QTest::newRow("unreadable") << false;
        QTest::newRow("readable, empty") << true;
    }
    void anUnreadableKeyringIsKnownBeforeSignIn()
    {
        QFETCH(bool, available);
        AccountFixture f;
        f.store->available = available;
        f.runner.route("GET", "/api/auth/status", FakeResponse::json(R"({"hasUser":true})"));
        auto &auth = f.make();
        QCoro::waitFor(auth.refresh(f.endpoint())); // after the stored session is read
        QCOMPARE(auth.state(), RunnerAuth::State::needsLogin());
        QCOMPARE(auth.keyringRefusal().has_value(), !available);
        if (!available)
            QCOMPARE(auth.keyringRefusal(), KeychainError(KeychainError::Kind::Unavailable).userMessage());
    }

    // ---- the rate limit ----

    void rateLimitTexts_data()
    {
        QTest::addColumn<QByteArray>("delay"); // the answer's retryAfter member, empty: none
        QTest::addColumn<QString>("expected");
        QTest::newRow("0.4 s") << QByteArray("0.4") << "Too many attempts. Try again in 1 second.";
        QTest::newRow("none: 60 s") << QByteArray() << "Too many attempts. Try again in 60 seconds.";
        QTest::newRow("89 s") << QByteArray("89") << "Too many attempts. Try again in 89 seconds.";
        QTest::newRow("90 s") << QByteArray("90") << "Too many attempts. Try again in 2 minutes.";
        QTest::newRow("121 s") << QByteArray("121") << "Too many attempts. Try again in 3 minutes.";
        QTest::newRow("negative: 60 s") << QByteArray("-5") << "Too many attempts. Try again in 60 seconds.";
        QTest::newRow("huge: held to a day")
            << QByteArray("1e300") << "Too many attempts. Try again in 1440 minutes.";
    }
    void rateLimitTexts()
    {
        QFETCH(QByteArray, delay);
        QFETCH(QString, expected);
        AccountFixture f;
        f.runner.route("POST", "/api/auth/login",
            AccountFixture::failure(429, "Slow down", "RATE_LIMITED",
                delay.isEmpty() ? QByteArray() : "\"retryAfter\":" + delay));
        auto &auth = f.make();
        auth.setState(RunnerAuth::State::needsLogin());
        const auto before = Log::recentEntries().size();
        QCoro::waitFor(auth.login(QStringLiteral("pw"), f.endpoint()));
        QCOMPARE(auth.rateLimitMessage(f.clock.now()), expected);
        QCOMPARE(auth.lastError(), std::nullopt);
        QCOMPARE(Test::runnerLogSince(before).size(), 0);
    }

    void rateLimitHoldsBackSignInButNotSetup()
    {
        AccountFixture f;
        f.runner.route("POST", "/api/auth/login",
            AccountFixture::failure(429, "Slow", "RATE_LIMITED", "\"retryAfterMs\":30000"));
        f.runner.route("POST", "/api/auth/setup", FakeResponse::json(R"({"error":"exists"})", 409));
        f.runner.route("POST", "/api/auth/reset-password", FakeResponse::json("{}"));
        auto &auth = f.make();
        auth.setState(RunnerAuth::State::needsLogin());
        QCoro::waitFor(auth.login(QStringLiteral("pw"), f.endpoint()));
        QVERIFY(auth.rateLimitedUntil());
        auth.setLastError(QStringLiteral("kept"));

        QCoro::waitFor(auth.login(QStringLiteral("pw"), f.endpoint()));
        QCoro::waitFor(auth.resetPassword(QStringLiteral("rk"), QStringLiteral("pw"), f.endpoint()));
        QCOMPARE(f.runner.requestCount(), 1);
        QCOMPARE(auth.lastError(), QStringLiteral("kept"));
        QCoro::waitFor(auth.setup(QStringLiteral("Ada"), QStringLiteral("pw"), f.endpoint()));
        QCOMPARE(f.runner.requestCount(), 2);

        f.clock.advance(29999);
        QVERIFY(auth.rateLimitedUntil());
        f.clock.advance(1);
        QCOMPARE(auth.rateLimitedUntil(), std::nullopt);
        QCOMPARE(auth.rateLimitMessage(f.clock.now()), std::nullopt);
    }

    void aNewerRateLimitWins()
    {
        AccountFixture f;
        int calls = 0;
        f.runner.route("POST", "/api/auth/login", [&](const Test::FakeRequest &) {
            return AccountFixture::failure(
                429, "Slow", "RATE_LIMITED", ++calls == 1 ? "\"retryAfter\":10" : "\"retryAfter\":30");
        });
        auto &auth = f.make();
        QCoro::waitFor(auth.login(QStringLiteral("pw"), f.endpoint()));
        f.clock.advance(10000); // the first limit ends
        QCOMPARE(auth.rateLimitedUntil(), std::nullopt);
        QCoro::waitFor(auth.login(QStringLiteral("pw"), f.endpoint()));
        const auto second = auth.rateLimitedUntil();
        QVERIFY(second);
        f.clock.advance(29000);
        QCOMPARE(auth.rateLimitedUntil(), second);
        f.clock.advance(1000);
        QCOMPARE(auth.rateLimitedUntil(), std::nullopt);
    }

    // ---- two-factor challenge and reset ----

    void normalizeMfaCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blank between groups") << "123 456"
                                              << "123456";
        QTest::newRow("tab, line break and dash") << "12\t3-4\n56"
                                                  << "123456";
        QTest::newRow("backup code keeps letters and case") << "ab-Cd-EF"
                                                            << "abCdEF";
        QTest::newRow("no-break space") << QStringLiteral("123\u00A0456") << "123456";
    }
    void normalizeMfaCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(RunnerAuth::normalizeMfaCode(code), expected);
    }

    void verifyMfaFailures_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("challengeKept");
        QTest::addColumn<QString>("lastError"); // null: none
        QTest::addColumn<bool>("logged");
        QTest::addColumn<bool>("rateLimited");
        QTest::newRow("1 wrong code, 2 attempts left")
            << AccountFixture::failure(400, "Invalid", "INVALID_CODE", "\"attemptsRemaining\":2") << true
            << "That code isn't right. 2 attempts left." << false << false;
        QTest::newRow("1 wrong code, 1 attempt left as text")
            << AccountFixture::failure(401, "Invalid", "INVALID_CODE", "\"attemptsRemaining\":\"1\"") << true
            << "That code isn't right. 1 attempt left." << false << false;
        QTest::newRow("1 wrong code, 0 left")
            << AccountFixture::failure(400, "x", "INVALID_CODE", "\"attemptsRemaining\":0") << true
            << "That code isn't right." << false << false;
        QTest::newRow("1 wrong code, count absent") << AccountFixture::failure(400, "x", "INVALID_CODE")
                                                    << true << "That code isn't right." << false << false;
        QTest::newRow("2 challenge locked")
            << AccountFixture::failure(403, "Locked", "CHALLENGE_LOCKED") << false
            << "Too many incorrect codes. Sign in again with your password to get a new code." << false
            << false;
        QTest::newRow("3 rate limited, also with status 429")
            << AccountFixture::failure(429, "Slow", "RATE_LIMITED", "\"retryAfter\":5") << true << QString()
            << false << true;
        QTest::newRow("4 401 invalid verification code")
            << AccountFixture::failure(401, "Invalid Verification Code") << true
            << "Invalid Verification Code" << true << false;
        QTest::newRow("4 401 speaks of a wrong code") << AccountFixture::failure(401, "That code was wrong")
                                                      << true << "That code was wrong" << true << false;
        QTest::newRow("5 401 expired challenge")
            << AccountFixture::failure(401, "Challenge expired") << false
            << "Your sign-in timed out before the code was verified. Enter your password again." << false
            << false;
        QTest::newRow("5 401 expired code")
            << AccountFixture::failure(401, "The code has expired") << false
            << "Your sign-in timed out before the code was verified. Enter your password again." << false
            << false;
        QTest::newRow("5 401 not about a code")
            << AccountFixture::failure(401, "Unauthorized") << false
            << "Your sign-in timed out before the code was verified. Enter your password again." << false
            << false;
        QTest::newRow("6 429 with a wait")
            << AccountFixture::failure(429, "Too many", QByteArray(), "\"retryAfter\":120") << false
            << "Too many code attempts. Sign in again to get a new code. Try again in 2 minutes." << false
            << false;
        QTest::newRow("6 429 without a wait")
            << AccountFixture::failure(429, "Too many") << false
            << "Too many code attempts. Sign in again to get a new code." << false << false;
        QTest::newRow("7 server error")
            << AccountFixture::failure(500, "Boom") << true << "Boom" << true << false;
        QTest::newRow("7 success without token")
            << FakeResponse::json("{}") << true << "The runner did not return a session token." << true
            << false;
    }
    void verifyMfaFailures()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(bool, challengeKept);
        QFETCH(QString, lastError);
        QFETCH(bool, logged);
        QFETCH(bool, rateLimited);
        AccountFixture f;
        f.runner.route("POST", "/api/auth/mfa-challenge", answer);
        auto &auth = f.make();
        auth.setState(RunnerAuth::State::mfa(QStringLiteral("ch-1")));
        const auto before = Log::recentEntries().size();

        QCoro::waitFor(auth.verifyMfa(QStringLiteral("123 456"), f.endpoint()));

        QCOMPARE(auth.state(),
            challengeKept ? RunnerAuth::State::mfa(QStringLiteral("ch-1")) : RunnerAuth::State::needsLogin());
        QCOMPARE(auth.lastError(), lastError.isNull() ? std::nullopt : std::optional(lastError));
        QCOMPARE(Test::runnerLogSince(before).size(), logged ? 1 : 0);
        QCOMPARE(bool(auth.rateLimitedUntil()), rateLimited);
        QVERIFY(!auth.busy());
        QCOMPARE(f.item("session"), std::nullopt);
    }

    void verifyMfaSignsInAndRemembersTheDevice()
    {
        AccountFixture f;
        f.runner.route("POST", "/api/auth/mfa-challenge",
            FakeResponse::json(R"({"token":"s","deviceToken":"d","name":"Ada"})"));
        auto &auth = f.make();
        auth.setState(RunnerAuth::State::mfa(QStringLiteral("ch-1")));
        auth.setRememberDevice(false);
        QCoro::waitFor(auth.verifyMfa(QStringLiteral("12-34 56"), f.endpoint()));
        const auto body = AccountFixture::bodyOf(f.runner.lastRequest());
        QCOMPARE(body["challengeToken"].string(), QStringLiteral("ch-1"));
        QCOMPARE(body["code"].string(), QStringLiteral("123456"));
        QCOMPARE(body["rememberDevice"], JSONValue(false));
        QCOMPARE(body["deviceLabel"].string(), QStringLiteral("Test Laptop"));
        QCOMPARE(auth.state(), RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        QCOMPARE(f.item("device"), QStringLiteral("d"));
    }

    void verifyMfaOutsideAChallengeOrWhileLimitedSendsNothing()
    {
        AccountFixture f;
        f.runner.route("POST", "/api/auth/login", AccountFixture::failure(429, "x", "RATE_LIMITED"));
        auto &auth = f.make();
        auth.setState(RunnerAuth::State::needsLogin());
        auth.setLastError(QStringLiteral("kept"));
        QCoro::waitFor(auth.verifyMfa(QStringLiteral("123456"), f.endpoint()));
        QCOMPARE(f.runner.requestCount(), 0);
        QCOMPARE(auth.lastError(), QStringLiteral("kept"));

        QCoro::waitFor(auth.login(QStringLiteral("pw"), f.endpoint()));
        auth.setState(RunnerAuth::State::mfa(QStringLiteral("c")));
        QCoro::waitFor(auth.verifyMfa(QStringLiteral("123456"), f.endpoint()));
        QCOMPARE(f.runner.requestCount(), 1);
    }

    void resetPasswordAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<RunnerAuth::State>("expected");
        QTest::addColumn<QString>("pendingKey");
        QTest::newRow("signs in, new key pending") << QByteArray(R"({"token":"s","newRecoveryKey":"NEW"})")
                                                   << RunnerAuth::State::signedIn("You") << "NEW";
        QTest::newRow("asks for a code")
            << QByteArray(R"({"mfaRequired":true,"challengeToken":"c","newRecoveryKey":"N2"})")
            << RunnerAuth::State::mfa("c") << "N2";
        QTest::newRow("without a new key the pending key is cleared")
            << QByteArray(R"({"token":"s"})") << RunnerAuth::State::signedIn("You") << QString();
    }
    void resetPasswordAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(RunnerAuth::State, expected);
        QFETCH(QString, pendingKey);
        AccountFixture f;
        f.runner.route("POST", "/api/auth/reset-password", FakeResponse::json(answer));
        auto &auth = f.make();
        auth.setState(RunnerAuth::State::needsLogin());
        auth.setPendingRecoveryKey(QStringLiteral("OLD"));
        auth.setAccountCreatedViaGitHub(true);
        QCoro::waitFor(auth.resetPassword(QStringLiteral(" RK "), QStringLiteral("new pw"), f.endpoint()));
        const auto body = AccountFixture::bodyOf(f.runner.lastRequest());
        QCOMPARE(body["recoveryKey"].string(), QStringLiteral(" RK "));
        QCOMPARE(body["newPassword"].string(), QStringLiteral("new pw"));
        QCOMPARE(auth.state(), expected);
        QCOMPARE(auth.pendingRecoveryKey(), pendingKey.isNull() ? std::nullopt : std::optional(pendingKey));
        QVERIFY(!auth.accountCreatedViaGitHub());
    }

    // ---- GitHub sign-in ----

    void gitHubLinks_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << QByteArray(
            "{\"state\":\"st\",\"authUrl\":\"https://github.com/login?x=1\"}")
                               << true;
        QTest::newRow("http") << QByteArray("{\"state\":\"st\",\"authUrl\":\"http://github.com/login\"}")
                              << false;
        QTest::newRow("javascript") << QByteArray("{\"state\":\"st\",\"authUrl\":\"javascript:alert(1)\"}")
                                    << false;
        QTest::newRow("relative") << QByteArray(R"({"state":"st","authUrl":"/login"})") << false;
        QTest::newRow("empty") << QByteArray(R"({"state":"st","authUrl":""})") << false;
        QTest::newRow("no state") << QByteArray("{\"authUrl\":\"https://github.com/login\"}") << false;
        QTest::newRow("not an object") << QByteArray("[]") << false;
    }
    void gitHubLinks()
    {
        QFETCH(QByteArray, start);
        QFETCH(bool, opens);
        AccountFixture f;
        f.runner.route("GET", "/api/auth/github", FakeResponse::json(start));
        f.runner.route("GET", "/api/auth/github/poll", FakeResponse::json(R"({"token":"s"})"));
        auto &auth = f.make();
        auth.setState(RunnerAuth::State::needsLogin());
        auth.signInWithGitHub(f.endpoint());
        QVERIFY(auth.githubPending());
        if (opens) {
            QTRY_COMPARE(f.opened.size(), 1);
            QCOMPARE(f.opened.first(), QUrl(QStringLiteral("https://github.com/login?x=1")));
            QCOMPARE(f.clock.pendingTimers(), 1);
            f.clock.advance(2000);
            QTRY_VERIFY(!auth.githubPending());
            QCOMPARE(f.requestsTo("/api/auth/github/poll").first().queryValue(QStringLiteral("state")),
                QStringLiteral("st"));
            QCOMPARE(auth.state(), RunnerAuth::State::signedIn(QStringLiteral("You")));
            QVERIFY(auth.githubLinked());
            QVERIFY(!auth.onboardingActive()); // an existing account
            QCOMPARE(auth.lastError(), std::nullopt);
        } else {
            QTRY_VERIFY(!auth.githubPending());
            QCOMPARE(auth.lastError(), QStringLiteral("The runner did not return a GitHub sign-in link."));
            QVERIFY(f.opened.isEmpty());
            QCOMPARE(f.requestsTo("/api/auth/github/poll").size(), 0);
        }
    }

    void gitHubSignUpStartsOnboarding()
    {
        AccountFixture f;
        f.runner.route("GET", "/api/auth/github",
            FakeResponse::json("{\"state\":\"s\",\"authUrl\":\"https://gh.example/a\"}"));
        int polls = 0;
        f.runner.route("GET", "/api/auth/github/poll", [&](const Test::FakeRequest &) {
            return ++polls < 3 ? FakeResponse::json(R"({"status":"pending"})")
                               : FakeResponse::json(R"({"token":"s1","deviceToken":"d1","name":"Octo"})");
        });
        auto &auth = f.make();
        auth.setState(RunnerAuth::State::needsSetup());
        auth.signInWithGitHub(f.endpoint());
        auth.signInWithGitHub(f.endpoint()); // a second call starts nothing
        QTRY_COMPARE(f.opened.size(), 1);
        for (int i = 1; i <= 3; ++i) {
            QTRY_COMPARE(f.clock.pendingTimers(), 1);
            f.clock.advance(2000);
            QTRY_COMPARE(polls, i);
        }
        QTRY_VERIFY(!auth.githubPending());
        QCOMPARE(f.requestsTo("/api/auth/github").size(), 1);
        QCOMPARE(auth.state(), RunnerAuth::State::signedIn(QStringLiteral("Octo")));
        QVERIFY(auth.githubLinked() && auth.onboardingActive() && auth.onboardingViaGitHub());
        QVERIFY(auth.accountCreatedViaGitHub());
        QCOMPARE(f.item("device"), QStringLiteral("d1"));
    }

    void gitHubPollsUntilTheDeadline()
    {
        AccountFixture f;
        f.runner.route("GET", "/api/auth/github",
            FakeResponse::json("{\"state\":\"s\",\"authUrl\":\"https://gh.example/a\"}"));
        f.runner.route("GET", "/api/auth/github/poll", FakeResponse::json("\"pending\""));
        auto &auth = f.make();
        auth.signInWithGitHub(f.endpoint());
        QTRY_COMPARE(f.opened.size(), 1);
        int polls = 0;
        while (auth.githubPending() && polls < 200) {
            f.clock.advance(2000);
            ++polls;
            // The answer is handled once the next wait has begun.
            QTRY_VERIFY(!auth.githubPending()
                || (f.requestsTo("/api/auth/github/poll").size() == polls && f.clock.pendingTimers() == 1));
        }
        QCOMPARE(f.requestsTo("/api/auth/github/poll").size(), 150);
        QCOMPARE(auth.lastError(), QStringLiteral("GitHub sign-in timed out. Try again."));
        QCOMPARE(auth.state(), RunnerAuth::State::unknown());
    }

    void cancellingGitHubSignInEndsItsWaitAtOnce()
    {
        AccountFixture f;
        f.runner.route("GET", "/api/auth/github",
            FakeResponse::json("{\"state\":\"s\",\"authUrl\":\"https://gh.example/a\"}"));
        f.runner.route("GET", "/api/auth/github/poll", FakeResponse::json("{}"));
        auto &auth = f.make();
        auth.signInWithGitHub(f.endpoint());
        QTRY_COMPARE(f.opened.size(), 1);
        QCOMPARE(f.clock.pendingTimers(), 1);
        auth.cancelGitHubSignIn();
        QVERIFY(!auth.githubPending());
        QTRY_COMPARE(f.clock.pendingTimers(), 0);
        f.clock.advance(10000);
        QCOMPARE(f.requestsTo("/api/auth/github/poll").size(), 0);
        QCOMPARE(auth.lastError(), std::nullopt);
    }

    void cancellingDuringTheStartRequestEndsItAtOnce()
    {
        AccountFixture f;
        f.runner.route("GET", "/api/auth/github", FakeResponse::neverAnswer());
        auto &auth = f.make();
        auth.signInWithGitHub(f.endpoint());
        QTRY_COMPARE(f.runner.requestCount(), 1);
        auth.cancelGitHubSignIn();
        // A new flow may start at once; the old one's end does not touch it.
        f.runner.route("GET", "/api/auth/github", FakeResponse::json(R"({"error":"nope"})", 500));
        auth.signInWithGitHub(f.endpoint());
        QTRY_VERIFY(!auth.githubPending());
        QCOMPARE(auth.lastError(), QStringLiteral("nope"));
        QVERIFY(f.opened.isEmpty());
    }
};

PELORIN_TEST(tst_RunnerAuthSignIn)
#include "tst_RunnerAuthSignIn.moc"
