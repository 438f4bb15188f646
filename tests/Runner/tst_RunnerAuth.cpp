/*
 * Drives a RunnerAuth against a fake HTTP runner, a fake keychain and fake defaults, and checks
 * that the account state, the token in memory and the stored items change together. A test puts
 * its items into the keychain first and then calls make(), so that the account finds them when it
 * reads its store. Requests go out through client() and RunnerTransport::send(); a failure comes
 * back as a RunnerError, which the test hands to handle() or handleRunnerFailure() to see whether
 * the session ends. What ties a failure to a session is the serial of the token box, so the order
 * of setting a token, sending, answering and handling is the point of many tests here.
 * QCoro::waitFor() runs the event loop until a coroutine is done, while tests about timing start
 * one, change something and wait for it later.
 */
#include "AccountFixture.h"
#include "Runner/ErrorReporting.h"
#include "Runner/RunnerTransport.h"
#include "SuspendingKeychain.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using Test::FakeResponse;
using Kind = RunnerAuth::State::Kind;

namespace {
const QString session = QStringLiteral("session");
const QString device = QStringLiteral("device");

// Fills the column of an endpoint whose answer should not decide the row. Should refresh rely on
// it after all, it gets an empty 404 and not something that reads as a valid answer.
FakeResponse noRoute()
{
    return FakeResponse::empty(404);
}
} // namespace

// Qt Test calls the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. The class has no fields and each test builds its
// own fixture, so nothing carries over from one row or test to the next through the account.
class tst_RunnerAuth : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // ---- the account model ----

    void refreshDerivesTheStateFromTheRunner_data()
    {
        // The values of a row must follow the order and types of these columns, as Qt Test matches
        // them at run time. A plain literal such as "t" is turned into a QString by Qt Test, so it
        // fits the QString columns.
        QTest::addColumn<RunnerAuth::State>("initial");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<FakeResponse>("validate");
        QTest::addColumn<FakeResponse>("status");
        QTest::addColumn<RunnerAuth::State>("expected");
        QTest::addColumn<QString>("token"); // null: no token left
        QTest::addColumn<QString>("lastError"); // its beginning; null: none

        const auto unknown = RunnerAuth::State::unknown();
        const auto ada = RunnerAuth::State::signedIn(QStringLiteral("Ada"));
        const auto accountExists = FakeResponse::json(R"({"hasUser":true})");
        QTest::newRow("valid token signs in with the runner's name")
            << unknown << "t" << FakeResponse::json(R"({"valid":true,"name":"Ada"})") << noRoute() << ada
            << "t" << QString();
        QTest::newRow("valid as the text YES, no name: You")
            << unknown << "t" << FakeResponse::json(R"({"valid":"YES"})") << noRoute()
            << RunnerAuth::State::signedIn(QStringLiteral("You")) << "t" << QString();
        // A rejected token raises a second question, whether the runner has an account at all.
        // hasUser true leads to needsLogin; a no or a missing member leads to needsSetup.
        QTest::newRow("rejected token is forgotten; an account exists")
            << ada << "t" << FakeResponse::json(R"({"valid":false})") << accountExists
            << RunnerAuth::State::needsLogin() << QString() << QString();
        // An answer that parses but is no object counts as a rejection, so the token goes. In the
        // rows for a 500 and for a closed connection the runner has said nothing about the token,
        // and it stays.
        QTest::newRow("validate answer not an object; hasUser no")
            << unknown << "t" << FakeResponse::json("[true]") << FakeResponse::json(R"({"hasUser":"no"})")
            << RunnerAuth::State::needsSetup() << QString() << QString();
        QTest::newRow("401 to validate: second pass asks only the status")
            << unknown << "t" << FakeResponse::json(R"({"error":"bad"})", 401) << accountExists
            << RunnerAuth::State::needsLogin() << QString() << QString();
        // Without a token there is nothing to validate, so status alone decides.
        QTest::newRow("no token, status without hasUser")
            << unknown << QString() << noRoute() << FakeResponse::json("{}")
            << RunnerAuth::State::needsSetup() << QString() << QString();
        // The text after the bracket is left open, which is why the test compares the beginning of
        // lastError and not the whole.
        QTest::newRow("runner not answering from unknown keeps token and unknown")
            << unknown << "t" << FakeResponse::closeWithoutAnswer() << noRoute() << unknown << "t"
            << "The runner is not reachable (";
        // lastError takes the runner's own words: here from the member "error", in the next row
        // from "message".
        QTest::newRow("server error keeps a signed-in user signed in")
            << ada << "t" << FakeResponse::json(R"({"error":"db down"})", 500) << noRoute() << ada << "t"
            << "db down";
        QTest::newRow("status failing while needsLogin stays needsLogin")
            << RunnerAuth::State::needsLogin() << QString() << noRoute()
            << FakeResponse::json(R"({"message":"busy"})", 503) << RunnerAuth::State::needsLogin()
            << QString() << "busy";
    }
    void refreshDerivesTheStateFromTheRunner()
    {
        QFETCH(RunnerAuth::State, initial);
        QFETCH(QString, stored);
        QFETCH(FakeResponse, validate);
        QFETCH(FakeResponse, status);
        QFETCH(RunnerAuth::State, expected);
        QFETCH(QString, token);
        QFETCH(QString, lastError);

        Test::AccountFixture f;
        // Null, not empty, means that nothing is stored.
        if (!stored.isNull())
            f.storeItem("session", stored);
        f.runner.route("GET", "/api/auth/validate", validate);
        f.runner.route("GET", "/api/auth/status", status);
        auto &auth = f.make();
        auth.setState(initial);
        // Notes the kind at the moment of each signal, as the end state would not show a Checking
        // passed on the way. It is connected after setState(initial), so the starting state is not
        // in the list.
        QList<Kind> seen;
        connect(&auth, &RunnerAuth::stateChanged, this, [&] { seen.append(auth.state().kind); });

        QCoro::waitFor(auth.refresh(f.endpoint()));

        QCOMPARE(auth.state(), expected);
        // Memory and keychain must agree. A token dropped from the box but left in the keychain
        // would come back at the next start.
        QCOMPARE(auth.tokenBox()->value(), token.isNull() ? std::nullopt : std::optional(token));
        QCOMPARE(f.item("session"), token.isNull() ? std::nullopt : std::optional(token));
        // Whether there is an error is settled first, so that a row expecting none fails here and
        // a row expecting one cannot slip past the check of the text below.
        QCOMPARE(bool(auth.lastError()), !lastError.isNull());
        if (auth.lastError())
            QVERIFY2(auth.lastError()->startsWith(lastError), qPrintable(*auth.lastError()));
        // From Unknown the refresh shows Checking; from signedIn or needsLogin it must not, so a
        // user already in place sees no change while the runner is asked.
        QCOMPARE(seen.contains(Kind::Checking), initial.kind == Kind::Unknown);
        // first() needs at least one element, so this also relies on validate having been asked.
        // For the stored token t the header is "Bearer t".
        if (!stored.isNull())
            QCOMPARE(f.requestsTo("/api/auth/validate").first().header("authorization"),
                "Bearer " + stored.toUtf8());
        // The question whether an account exists is asked without a session, even just after a
        // token was rejected. The loop has nothing to check in rows that never get as far as
        // status.
        for (const auto &request : f.requestsTo("/api/auth/status"))
            QVERIFY(!request.hasHeader("authorization"));
    }

    // While a two-factor challenge is open, refresh must neither ask nor change anything, or the
    // challenge the user is answering would be lost. A request count of 0 rules out both validate
    // and status.
    void refreshLeavesAnOpenChallengeAlone()
    {
        Test::AccountFixture f;
        auto &auth = f.make();
        auth.setState(RunnerAuth::State::mfa(QStringLiteral("ch")));
        QCoro::waitFor(auth.refresh(f.endpoint()));
        QCOMPARE(auth.state(), RunnerAuth::State::mfa(QStringLiteral("ch")));
        QCOMPARE(f.runner.requestCount(), 0);
    }

    // The Secret Service answers later than construction: refresh must see the stored session.
    void refreshWaitsForTheStoredSession()
    {
        Test::AccountFixture f;
        // Stands in front of the fixture's store and can hold back its answers. It has to be in
        // place before make(), which gives the account its keychain.
        auto slow = std::make_shared<Test::SuspendingKeychain>(
            QString::fromLatin1(RunnerAuth::keychainService), f.store);
        f.keychain = slow;
        f.storeItem("session", QStringLiteral("kept"));
        f.storeItem("device", QStringLiteral("dev"));
        f.runner.route("GET", "/api/auth/validate", FakeResponse::json(R"({"valid":true,"name":"Ada"})"));
        // Held after the items are stored and before the account exists, so it is the account's
        // own reading that gets stuck.
        slow->hold();
        auto &auth = f.make();
        auto refreshing = auth.refresh(f.endpoint());
        // The refresh has begun but the stored token is not there yet. Going on at this point
        // would take a user with a good session for one who is signed out.
        QCOMPARE(auth.tokenBox()->value(), std::nullopt);
        slow->release();
        QCoro::waitFor(std::move(refreshing));
        QCOMPARE(auth.state(), RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        QCOMPARE(auth.tokenBox()->value(), QStringLiteral("kept"));
        QVERIFY(auth.hasTrustedDevice());
    }

    // Whose data the runner serves: one account per user (the runner reports one by its name), the
    // same through a rename, a check of the session (whatever name it answers) and a sign-in again
    // after the session ended; another name is another account, and so is the next one after the
    // runner deleted this one. Each account's owner holds its own stores.
    void eachUserIsAnAccountOfItsOwn()
    {
        Test::AccountFixture f;
        // The check answers with a longer name than the one used to sign in, to show that the name
        // displayed may change while the account stays the same.
        f.runner.route(
            "GET", "/api/auth/validate", FakeResponse::json(R"({"valid":true,"name":"Ada Lovelace"})"));
        auto &auth = f.make();
        QSignalSpy changed(&auth, &RunnerAuth::accountChanged);
        QCOMPARE(auth.keptFor(), KeptFor());
        // Put in by hand so that the refresh below has a session to validate.
        auth.tokenBox()->setValue(QStringLiteral("ada"));
        auth.setState(RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        // keptFor() joins the account with a scope of the caller's choice. Two results are equal
        // when both parts match, so data kept for "30d" is not taken for data of another scope.
        const KeptFor ada = auth.keptFor(QStringLiteral("30d"));
        QVERIFY(!ada.account.isEmpty());
        QCOMPARE(ada.scope, QStringLiteral("30d"));
        *auth.account().written<QString>() = QStringLiteral("Ada's draft");

        QCoro::waitFor(auth.refresh(f.endpoint()));
        QCOMPARE(auth.state(), RunnerAuth::State::signedIn(QStringLiteral("Ada Lovelace")));
        auth.rename(QStringLiteral("Ada"));
        QCOMPARE(auth.keptFor(QStringLiteral("30d")), ada);
        QVERIFY(auth.keptFor() != ada); // another scope

        // The serial says which token the failure came under. Passing the current one makes this a
        // 401 of the running session, which therefore ends.
        auth.handle(RunnerError::unauthorized(auth.tokenBox()->serial()));
        // With nobody signed in the account is empty, so nothing can be kept under Ada's. Her
        // stores are not dropped, though: the draft is back after she signs in again.
        QCOMPARE(auth.keptFor().account, QString());
        auth.rename(QStringLiteral("Bob")); // signed out: no name to change
        QCOMPARE(auth.state().kind, RunnerAuth::State::Kind::NeedsLogin);
        auth.setState(RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        QCOMPARE(auth.keptFor(QStringLiteral("30d")), ada);
        QCOMPARE(*auth.account().written<QString>(), QStringLiteral("Ada's draft"));

        auth.setState(RunnerAuth::State::signedIn(QStringLiteral("Bob")));
        const KeptFor bob = auth.keptFor(QStringLiteral("30d"));
        QVERIFY(!bob.account.isEmpty() && bob != ada);
        QCOMPARE(*auth.account().written<QString>(), QString()); // Bob's own
        auth.setState(RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        QCOMPARE(auth.keptFor(QStringLiteral("30d")), ada); // waited for Ada
        QCOMPARE(*auth.account().written<QString>(), QStringLiteral("Ada's draft"));
        // The other name from the check, the rename, the 401 and Ada's return after it add nothing
        // to the count. It goes up when a different user takes over, not when a session ends.
        QCOMPARE(changed.size(), 3); // to Ada (from nobody), Bob, Ada

        // After a deletion the name no longer leads back to the old stores. The next Ada gets a
        // new account and an empty draft, so she never sees what belonged to the deleted one.
        auth.accountDeleted();
        auth.setState(RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        QVERIFY(auth.keptFor().account != ada.account);
        QCOMPARE(*auth.account().written<QString>(), QString());
    }

    // The 401 comes while the stored token is still being read. When the read ends, its value must
    // not be put into the box, as that would revive a session already ended, and the stored item
    // has to go as well.
    void aSessionEndedBeforeTheStoredOneIsReadStaysEnded()
    {
        Test::AccountFixture f;
        auto slow = std::make_shared<Test::SuspendingKeychain>(
            QString::fromLatin1(RunnerAuth::keychainService), f.store);
        f.keychain = slow;
        f.storeItem("session", QStringLiteral("stale"));
        slow->hold();
        auto &auth = f.make();
        auth.handle(RunnerError::unauthorized(auth.tokenBox()->serial()));
        slow->release();
        // Waits until the keychain has worked off what was held. Checked earlier, the box would be
        // empty merely because the late value had not arrived.
        QTRY_COMPARE(slow->pending(), 0);
        QCOMPARE(auth.tokenBox()->value(), std::nullopt);
        QCOMPARE(f.item("session"), std::nullopt);
    }

    void unauthorizedReplySignsOutLocally()
    {
        Test::AccountFixture f;
        f.storeItem("session", QStringLiteral("stale"));
        f.storeItem("device", QStringLiteral("dev"));
        f.runner.route("GET", "/api/runs", FakeResponse::json(R"({"error":"expired"})", 401));
        auto &auth = f.make();
        // Starts from a state other than needsLogin, so that the change made by the 401 can be
        // seen and counted.
        auth.setState(RunnerAuth::State::needsSetup());
        QSignalSpy changed(&auth, &RunnerAuth::stateChanged);

        // The client adds the /api prefix: the path /runs reaches the route /api/runs.
        const auto reply
            = QCoro::waitFor(RunnerTransport::send(auth.client(f.endpoint()), { .path = "/runs" }));
        QVERIFY(!reply);
        auth.handle(reply.error());

        QCOMPARE(auth.tokenBox()->value(), std::nullopt);
        QCOMPARE(f.item("session"), std::nullopt);
        // A 401 ends the session, not the trust in this device, so the device token outlives it.
        QCOMPARE(f.item("device"), QStringLiteral("dev"));
        QCOMPARE(auth.state(), RunnerAuth::State::needsLogin());
        QCOMPARE(changed.size(), 1);
        auth.handle(reply.error()); // already signed out: no second notification
        QCOMPARE(changed.size(), 1);
    }

    // Ada's request is answered only after her session ended and Bob signed in: whatever it says,
    // Bob never gets it, and its 401 never ends Bob's session; Bob's own 401 does.
    void aLateAnswerCountsOnlyForTheSessionItWentOutUnder_data()
    {
        QTest::addColumn<FakeResponse>("late");
        QTest::newRow("401") << FakeResponse::json(R"({"error":"expired"})", 401);
        QTest::newRow("the data") << FakeResponse::json(R"({"runs":[{"id":"ada-run"}]})");
        QTest::newRow("a server error") << FakeResponse::json(R"({"error":"down"})", 500);
    }
    void aLateAnswerCountsOnlyForTheSessionItWentOutUnder()
    {
        QFETCH(FakeResponse, late);
        Test::AccountFixture f;
        // The runner keeps the request open until release() supplies its answer, which lets the
        // test change the user in between.
        f.runner.route("GET", "/api/runs", FakeResponse::held());
        auto &auth = f.make();
        auth.tokenBox()->setValue(QStringLiteral("ada"));
        auth.setState(RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        auto asked = RunnerTransport::send(auth.client(f.endpoint()), { .path = "/runs" });
        // The request must have reached the runner before the sign-out. Otherwise it might go out
        // under no session or under Bob's, and the test would show nothing.
        QTRY_COMPARE(f.runner.heldCount(), 1);

        QCoro::waitFor(auth.signOut(f.endpoint()));
        auth.tokenBox()->setValue(QStringLiteral("bob"));
        auth.setState(RunnerAuth::State::signedIn(QStringLiteral("Bob")));
        f.runner.release(0, late);
        const auto reply = QCoro::waitFor(std::move(asked));
        // Even the row that answers with data must fail. The session changed between sending and
        // answering, so ada-run is withheld and the caller gets a cancellation.
        QVERIFY(!reply);
        QVERIFY(isCancellation(reply.error())); // callers stay silent on it
        handleRunnerFailure(auth, reply.error());
        QCOMPARE(auth.state(), RunnerAuth::State::signedIn(QStringLiteral("Bob")));
        QCOMPARE(auth.tokenBox()->value(), QStringLiteral("bob"));

        // The counterpart: a 401 to a request sent and answered within Bob's session does end it,
        // so the checks above do not pass just because 401s are ignored.
        f.runner.route("GET", "/api/runs", FakeResponse::json(R"({"error":"expired"})", 401));
        const auto own
            = QCoro::waitFor(RunnerTransport::send(auth.client(f.endpoint()), { .path = "/runs" }));
        QVERIFY(!own && own.error().isUnauthorized());
        auth.handle(own.error());
        QCOMPARE(auth.state(), RunnerAuth::State::needsLogin());
    }

    // A 401 that came under Ada's session but is handled only after a new session began (its
    // caller ran on after other work): it ends nothing but the session it came under.
    void aLate401EndsOnlyItsOwnSession_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("another user signed in") << QStringLiteral("Bob");
        QTest::newRow("the same user signed in again") << QStringLiteral("Ada");
    }
    // Unlike the late answer above, this one arrives while Ada's session still runs, so the
    // transport passes it on as a real 401. When it is handled at last, the serial inside the
    // error is what tells the old session from the new one. The row in which Ada signs in again
    // shows that comparing names would not do.
    void aLate401EndsOnlyItsOwnSession()
    {
        QFETCH(QString, next);
        Test::AccountFixture f;
        f.runner.route("GET", "/api/runs", FakeResponse::json(R"({"error":"expired"})", 401));
        auto &auth = f.make();
        auth.tokenBox()->setValue(QStringLiteral("ada"));
        auth.setState(RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        const auto reply
            = QCoro::waitFor(RunnerTransport::send(auth.client(f.endpoint()), { .path = "/runs" }));
        QVERIFY(!reply && reply.error().isUnauthorized());

        auth.setState(RunnerAuth::State::needsLogin());
        // A new value gives the box a new serial, and with it the earlier error no longer matches.
        auth.tokenBox()->setValue(QStringLiteral("second"));
        auth.setState(RunnerAuth::State::signedIn(next));
        QSignalSpy changed(&auth, &RunnerAuth::stateChanged);
        handleRunnerFailure(auth, reply.error());
        QCOMPARE(auth.state(), RunnerAuth::State::signedIn(next));
        QCOMPARE(auth.tokenBox()->value(), QStringLiteral("second"));
        QCOMPARE(changed.size(), 0);

        // With the serial of the second token the same kind of error ends the session and clears
        // the box.
        auth.handle(RunnerError::unauthorized(auth.tokenBox()->serial()));
        QCOMPARE(auth.state(), RunnerAuth::State::needsLogin());
        QCOMPARE(auth.tokenBox()->value(), std::nullopt);

        // Signed out, a page waiting for its account asks on without a session: its 401 leaves
        // the two-factor challenge the user is answering.
        auth.setState(RunnerAuth::State::mfa(QStringLiteral("challenge")));
        // The serial is the current one here, so it is not an old serial that spares the
        // challenge. The box has been empty since the 401 above, and there is no session left to
        // end.
        auth.handle(RunnerError::unauthorized(auth.tokenBox()->serial()));
        QCOMPARE(auth.state(), RunnerAuth::State::mfa(QStringLiteral("challenge")));
    }

    // The runner restarted without an account; a page's 401 under the old session races the
    // refresh that finds out. In either order the user is asked to create an account, never to
    // sign in to one that isn't there.
    void theRunnersNoAccountWinsOverARacing401_data()
    {
        QTest::addColumn<bool>("pageFirst");
        QTest::newRow("the refresh answers first") << false;
        QTest::newRow("the page's 401 comes first") << true;
    }
    void theRunnersNoAccountWinsOverARacing401()
    {
        QFETCH(bool, pageFirst);
        Test::AccountFixture f;
        f.runner.route("GET", "/api/runs", FakeResponse::held());
        f.runner.route("GET", "/api/auth/validate", FakeResponse::held());
        f.runner.route("GET", "/api/auth/status", FakeResponse::json(R"({"hasUser":false})"));
        auto &auth = f.make();
        auth.tokenBox()->setValue(QStringLiteral("before-restart"));
        auth.setState(RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        auto page = RunnerTransport::send(auth.client(f.endpoint()), { .path = "/runs" });
        // Waiting for each request in turn fixes the numbering used by release(): 0 is the page's
        // request, 1 is the refresh's validate.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        auto refreshing = auth.refresh(f.endpoint());
        QTRY_COMPARE(f.runner.heldCount(), 2);

        // Called once per row, either before or after the refresh, as it moves the pending reply
        // out of page.
        const auto pageFails = [&] {
            f.runner.release(0, FakeResponse::json(R"({"error":"Unauthorized"})", 401));
            const auto reply = QCoro::waitFor(std::move(page));
            QVERIFY(!reply);
            handleRunnerFailure(auth, reply.error());
        };
        if (pageFirst)
            pageFails();
        // The validate request keeps the number 1 even if number 0 was released before it. Its 401
        // drops the token, and the refresh goes on to ask status, which says hasUser false.
        f.runner.release(1, FakeResponse::json(R"({"error":"Unauthorized"})", 401));
        QCoro::waitFor(std::move(refreshing));
        if (!pageFirst)
            pageFails();
        // If the page came first, its 401 led to needsLogin and the refresh must still move on to
        // needsSetup. If the refresh came first, the page's failure belongs to a session already
        // over and must not turn needsSetup back into needsLogin.
        QCOMPARE(auth.state(), RunnerAuth::State::needsSetup());
        QCOMPARE(auth.tokenBox()->value(), std::nullopt);
    }

    void otherErrorsKeepTheSession_data()
    {
        // An index into the errors array of the test, so the rows and that array must keep the
        // same order.
        QTest::addColumn<int>("row");
        QTest::newRow("unreachable") << 0;
        QTest::newRow("server 401 of an unauthenticated call") << 1;
        QTest::newRow("server 500") << 2;
        QTest::newRow("cancelled") << 3;
    }
    void otherErrorsKeepTheSession()
    {
        QFETCH(int, row);
        // Number 1 has the status 401 too, but comes from server() and not from unauthorized(): a
        // wrong password on a call without a session says nothing about the session held. The kind
        // of the error decides, not the status code.
        const RunnerError errors[] = { RunnerError::unreachable("Connection refused"),
            RunnerError::server(401, "Wrong password"), RunnerError::server(500, "Internal Server Error"),
            RunnerError::cancelled("Operation canceled") };
        Test::AccountFixture f;
        f.storeItem("session", QStringLiteral("good"));
        auto &auth = f.make();
        auth.setState(RunnerAuth::State::signedIn(QStringLiteral("ada")));
        auth.handle(errors[row]);
        QCOMPARE(auth.tokenBox()->value(), QStringLiteral("good"));
        QCOMPARE(f.item("session"), QStringLiteral("good"));
        QVERIFY(auth.state().isSignedIn());
    }

    void signOutWorksWhileTheRunnerIsDown()
    {
        Test::AccountFixture f;
        f.storeItem("session", QStringLiteral("t"));
        f.storeItem("device", QStringLiteral("dev"));
        auto &auth = f.make();
        auth.setState(RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        // Taken before close(), so that signOut() gets an address that was real and now has nobody
        // behind it.
        const RunnerEndpoint down = f.endpoint();
        f.runner.close();
        QCoro::waitFor(auth.signOut(down));
        // Signing out must not depend on the runner hearing of it. The session is gone from the
        // keychain, while the device stays trusted for the next sign-in.
        QCOMPARE(auth.state(), RunnerAuth::State::needsLogin());
        QCOMPARE(f.item("session"), std::nullopt);
        QCOMPARE(f.item("device"), QStringLiteral("dev"));
        QVERIFY(auth.hasTrustedDevice());
    }

    void signOutTellsTheRunnerWithTheSession()
    {
        Test::AccountFixture f;
        f.storeItem("session", QStringLiteral("t"));
        f.runner.route("POST", "/api/auth/logout", FakeResponse::json("{}"));
        auto &auth = f.make();
        // The logout has to name the session it ends, so the token must be read before the local
        // sign-out clears it.
        QCoro::waitFor(auth.signOut(f.endpoint()));
        const auto logout = f.requestsTo("/api/auth/logout");
        QCOMPARE(logout.size(), 1);
        QCOMPARE(logout.first().header("authorization"), QByteArray("Bearer t"));
        QCOMPARE(logout.first().body, QByteArray("{}"));
    }

    void revokeDeviceForgetsTheDeviceToken()
    {
        Test::AccountFixture f;
        f.storeItem("device", QStringLiteral("dev-1"));
        f.storeItem("session", QStringLiteral("t"));
        // The runner refuses on purpose: the device token must be forgotten here even when the
        // runner reports an error.
        f.runner.route("POST", "/api/auth/forget-device", FakeResponse::json(R"({"error":"x"})", 500));
        auto &auth = f.make();
        QVERIFY(auth.hasTrustedDevice());
        QCoro::waitFor(auth.revokeDevice(f.endpoint()));
        const auto forget = f.requestsTo("/api/auth/forget-device");
        QCOMPARE(forget.size(), 1);
        // The device token travels in the body and identifies the device by itself; the session is
        // left out although one is stored.
        QVERIFY(!forget.first().hasHeader("authorization"));
        QCOMPARE(
            Test::AccountFixture::bodyOf(forget.first())["deviceToken"].string(), QStringLiteral("dev-1"));
        QCOMPARE(f.item("device"), std::nullopt);
        QVERIFY(!auth.hasTrustedDevice());

        QCoro::waitFor(auth.revokeDevice(f.endpoint())); // nothing stored: nothing sent
        QCOMPARE(f.requestsTo("/api/auth/forget-device").size(), 1);
    }

    void profileDecidesWhetherTheAccountHasAPassword_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<int>("expected"); // -1 unknown, 0 false, 1 true
        // hasPassword decides if it is a boolean. Null counts as absent, and then authProvider
        // decides: github means no password, another text means there is one. With neither member
        // the answer stays unknown.
        QTest::newRow("hasPassword null, authProvider github")
            << QByteArray(R"({"hasPassword":null,"authProvider":"github"})") << 0;
        // The comparison minds upper and lower case, so "GitHub" is not "github" and the account
        // counts as one with a password.
        QTest::newRow("authProvider GitHub is another provider")
            << QByteArray(R"({"authProvider":"GitHub"})") << 1;
        // A member of the wrong type is a failed read, never an account of a guessed kind.
        QTest::newRow("hasPassword the number 1")
            << QByteArray(R"({"hasPassword":1,"authProvider":"password"})") << -1;
        QTest::newRow("authProvider a number") << QByteArray(R"({"authProvider":5})") << -1;
        QTest::newRow("hasPassword false wins")
            << QByteArray(R"({"hasPassword":false,"authProvider":"password"})") << 0;
        QTest::newRow("empty object") << QByteArray("{}") << -1;
        QTest::newRow("not an object") << QByteArray("[1]") << -1;
    }
    void profileDecidesWhetherTheAccountHasAPassword()
    {
        QFETCH(QByteArray, profile);
        QFETCH(int, expected);
        Test::AccountFixture f;
        // The flag starts as true, so a row that clears it can be told from one that leaves it
        // alone.
        f.defaults->set(RunnerAccountSettings::runnerAccountCreatedViaGitHub, true);
        f.storeItem("session", QStringLiteral("t"));
        f.runner.route("GET", "/api/auth/profile", FakeResponse::json(profile));
        auto &auth = f.make();
        // Before a profile is loaded, the stored flag alone makes the account one without a known
        // password.
        QVERIFY(auth.accountCreatedViaGitHub());
        QVERIFY(auth.noKnownPassword());

        QCoro::waitFor(auth.loadAuthMethod(auth.client(f.endpoint())));

        QCOMPARE(f.runner.lastRequest().header("authorization"), QByteArray("Bearer t"));
        QCOMPARE(auth.accountHasPassword(), expected < 0 ? std::nullopt : std::optional(expected == 1));
        // Only a sure yes clears the flag: 1 gives false, while 0 and -1 leave true. An unreadable
        // profile thus does not undo what was known before, in memory or in the defaults.
        QCOMPARE(auth.accountCreatedViaGitHub(), expected != 1);
        QCOMPARE(f.defaults->get(RunnerAccountSettings::runnerAccountCreatedViaGitHub), expected != 1);
        QCOMPARE(auth.noKnownPassword(), expected != 1);
    }

    void failedProfileLoadChangesNothing()
    {
        Test::AccountFixture f;
        f.runner.route("GET", "/api/auth/profile", FakeResponse::json("{}", 401));
        auto &auth = f.make();
        auth.setState(RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        // Sets a known answer first. Had the failed load reset it to unknown, the comparison below
        // would show it.
        auth.profileLoaded(JSONValue::parse(R"({"hasPassword":true})").value());
        QCoro::waitFor(auth.loadAuthMethod(auth.client(f.endpoint())));
        QCOMPARE(auth.accountHasPassword(), true);
        QVERIFY(auth.state().isSignedIn()); // not passed to handle()
        QCOMPARE(auth.lastError(), std::nullopt);
    }

    void everyAssignmentOfTheGitHubFlagIsStored()
    {
        Test::AccountFixture f;
        auto &auth = f.make();
        QSignalSpy written(f.defaults.get(), &UserDefaults::changed);
        auth.setAccountCreatedViaGitHub(false); // unchanged value, still written
        // The key is spelled out here, so a renamed setting fails this test; values stored under
        // the old name would no longer be found.
        QCOMPARE(f.defaults->raw(QStringLiteral("runnerAccountCreatedViaGitHub")), JSONValue(false));
        QCOMPARE(written.size(), 1);
    }

    void clientSendsTheCurrentSessionToken()
    {
        Test::AccountFixture f;
        f.runner.route("GET", "/api/runs", FakeResponse::json("[]"));
        f.runner.route("POST", "/api/auth/login", FakeResponse::json(R"({"token":"t1"})"));
        auto &auth = f.make();
        // Made while signed out and used again after the login. The second request carries t1, so
        // a client looks up the token when it sends and keeps no copy from the time it was made.
        const RunnerClient client = auth.client(f.endpoint());

        QVERIFY(QCoro::waitFor(RunnerTransport::send(client, { .path = "/runs" })));
        QVERIFY(!f.runner.lastRequest().hasHeader("authorization")); // signed out

        QCoro::waitFor(auth.login(QStringLiteral("pw"), f.endpoint()));
        QVERIFY(!f.runner.lastRequest().hasHeader("authorization")); // account requests carry none
        QVERIFY(QCoro::waitFor(RunnerTransport::send(client, { .path = "/runs" })));
        QCOMPARE(f.runner.lastRequest().header("authorization"), QByteArray("Bearer t1"));
    }

    // The client must hold its own share of what it reads the token from. After auth.reset() the
    // account is gone, yet the request still goes out with "Bearer t".
    void handedOutClientsOutliveTheAccount()
    {
        Test::AccountFixture f;
        f.runner.route("GET", "/api/runs", FakeResponse::json("[]"));
        f.storeItem("session", QStringLiteral("t"));
        const RunnerClient client = f.make().client(f.endpoint());
        f.auth.reset();
        QVERIFY(QCoro::waitFor(RunnerTransport::send(client, { .path = "/runs" })));
        QCOMPARE(f.runner.lastRequest().header("authorization"), QByteArray("Bearer t"));
    }

    void failureOrderHandlesThenReports()
    {
        QList<ClientErrorReport> reports;
        // Reports are collected in a local list and not sent anywhere. The check has to say yes,
        // or nothing would reach the delivery.
        ErrorReporting::setEnabledCheck([] { return true; });
        ErrorReporting::setDelivery([&](const ClientErrorReport &report) { reports.append(report); });
        Test::AccountFixture f;
        f.storeItem("session", QStringLiteral("t"));
        auto &auth = f.make();
        auth.setState(RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        handleRunnerFailure(auth, RunnerError::server(502, QStringLiteral("bad gateway")));
        // A report may be delivered after handleRunnerFailure() has returned, so the test waits
        // for it. The 502 is reported once and leaves the user signed in.
        QTRY_COMPARE(reports.size(), 1);
        QVERIFY(auth.state().isSignedIn());
        handleRunnerFailure(auth, RunnerError::unauthorized(auth.tokenBox()->serial()));
        QCOMPARE(auth.state(), RunnerAuth::State::needsLogin());
        // Both hooks are static and the delivery refers to the local list, so they are cleared
        // before the list goes out of scope.
        ErrorReporting::setDelivery({});
        ErrorReporting::setEnabledCheck({});
    }
};

// The moc file is included below because a class with Q_OBJECT is defined in this .cpp; without it
// the code generated for its slots would be missing at link time.
PELORIN_TEST(tst_RunnerAuth)
#include "tst_RunnerAuth.moc"
