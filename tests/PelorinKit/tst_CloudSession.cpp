/*
 * Drives CloudSession through restore, sign-in, sign-out and rejected requests, then checks the
 * traces it leaves: state, token box, keychain items, log, last error and the requests that
 * reached a fake cloud. Most tests start from SignInFixture, whose issued user and token are what
 * the next sign-in hands out, so a test edits them first to become someone else. Coroutines are
 * run to their end with QCoro::waitFor, while effects that come with no task to wait on are polled
 * with QTRY_COMPARE. Log checks need the log size taken before the action, since entries from
 * earlier steps are still in the list.
 */
#include "PelorinKit/CloudSession.h"

#include "SignInFixture.h"
#include "SuspendingKeychain.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

namespace {

using Kind = CloudSession::State::Kind;

// The argument is an index into the log, not a time: with 12 entries before the action and 14
// after it, mid(12) returns the last two. An unchanged log gives an empty list.
QList<Log::Entry> entriesSince(qsizetype before)
{
    return Log::recentEntries().mid(before);
}

// Matches the start of a message, so callers can leave out details that follow, and a test can
// also assert that a line was not written.
bool logged(qsizetype before, const QString &prefix)
{
    for (const auto &entry : entriesSince(before)) {
        if (entry.message.startsWith(prefix))
            return true;
    }
    return false;
}

// Stands for an error type that handle() does not know. Its name is part of the log text that
// otherErrorsLeaveTheSessionAlone expects, so renaming the struct breaks that test.
struct NotACloudError
{
    int code() const { return 7; }
};

// Reduces reports to their texts in the order they were made, so that a single comparison covers
// content, count and order.
QStringList messages(const QList<ClientErrorReport> &reports)
{
    QStringList list;
    for (const auto &report : reports)
        list << report.message;
    return list;
}

} // namespace

class tst_CloudSession : public QObject
{
    Q_OBJECT

    // Items of the session's service in a store of its own.
    static std::shared_ptr<InMemoryKeychain> keychainWith(
        std::optional<QByteArray> token, std::optional<QByteArray> user)
    {
        // The items are keyed by service and account, so the store must be filled under the same
        // service the session reads with.
        auto keychain = std::make_shared<InMemoryKeychain>(CloudSession::keychainService);
        // An empty optional leaves the item out altogether, which is a different case from an item
        // holding unusable bytes.
        if (token)
            keychain->store()->items.insert({ CloudSession::keychainService, u"pat"_s }, *token);
        if (user)
            keychain->store()->items.insert({ CloudSession::keychainService, u"user"_s }, *user);
        return keychain;
    }

private Q_SLOTS:
    // Rows vary the two stored items independently. A session comes back when both exist and the
    // user decodes; unreadableLogged says whether the decoding complaint is expected in the log.
    void restoreFromTheKeychain_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("token");
        QTest::addColumn<std::optional<QByteArray>>("user");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("unreadableLogged");

        // Made by the same encoder the model uses, so this row keeps matching if the user's fields
        // change.
        const QByteArray full = FakeCloud::sampleUser().encode().serialize().value();
        using B = std::optional<QByteArray>;
        QTest::newRow("nothing stored") << B() << B() << false << false;
        QTest::newRow("token and user") << B("tok-1") << B(full) << true << false;
        QTest::newRow("token without user") << B("tok-1") << B() << false << false;
        QTest::newRow("user without token") << B() << B(full) << false << false;
        // Valid JSON that lacks the required id, so it fails in decoding rather than in parsing.
        QTest::newRow("user lacking id") << B("tok-1") << B(R"({"name":"Ada"})") << false << true;
        QTest::newRow("user that is not JSON") << B("tok-1") << B("{not json") << false << true;
        // Ends signed out like the row above, but without the DecodingError line: these bytes are
        // turned away in another way than malformed JSON is.
        QTest::newRow("user that is not UTF-8") << B("tok-1") << B("\xff\xfe") << false << false;
        // The counterpart of the row lacking an id: the id alone is enough for a user, and the
        // other fields may be absent.
        QTest::newRow("user with only an id") << B("tok-1") << B(R"({"id":"u-9"})") << true << false;
    }

    void restoreFromTheKeychain()
    {
        QFETCH(std::optional<QByteArray>, token);
        QFETCH(std::optional<QByteArray>, user);
        QFETCH(bool, signedIn);
        QFETCH(bool, unreadableLogged);

        auto keychain = keychainWith(token, user);
        // A copy taken before the restore, to be compared with the store afterwards.
        const auto itemsBefore = keychain->store()->items;
        ManualClock clock;
        ClientErrorReporter reporter(clock);
        CloudSession session(QUrl(u"https://cloud.example.com"_s), keychain, {}, reporter);
        // Taken after the session is built, so that only what restore() logs is counted.
        const auto before = Log::recentEntries().size();
        QCoro::waitFor(session.restore());

        QCOMPARE(session.state().kind(), signedIn ? Kind::SignedIn : Kind::SignedOut);
        if (signedIn) {
            // Decodes the row's own bytes, so the expectation follows the data. The dereference
            // relies on signed-in rows having a user.
            const auto expected = CloudDecoder::decode<CloudUser>(QByteArrayView(*user)).value();
            QCOMPARE(session.user(), std::optional(expected));
        }
        // The token serves requests even when the user could not be restored.
        QCOMPARE(
            session.tokenBox()->value(), token ? std::optional(QString::fromUtf8(*token)) : std::nullopt);
        // Compares in both directions: the rows expecting false fail if the line does appear.
        QCOMPARE(logged(before, u"Stored user is unreadable; treating as signed out: DecodingError."_s),
            unreadableLogged);
        QCOMPARE(keychain->store()->items, itemsBefore); // restore never deletes
    }

    // A client looks up the token when it sends, not when it is handed out. If it kept a copy, the
    // second request below would still carry the token after the sign-out.
    void clientSendsTheCurrentTokenOnly()
    {
        SignInFixture fixture;
        fixture.signIn();
        CloudClient client = fixture.session->client(); // taken before the sign-out
        QVERIFY(QCoro::waitFor(client.me()).has_value());
        QCOMPARE(
            fixture.cloud.lastRequest().header("authorization"), "Bearer " + fixture.issued.token.toUtf8());

        QCoro::waitFor(fixture.session->signOut());
        // The result is dropped on purpose; what matters is the header of the request that went
        // out.
        QCoro::waitFor(client.me());
        QVERIFY(!fixture.cloud.lastRequest().hasHeader("authorization"));
    }

    // Fixes the order of a sign-out: the willSignOut hook runs with the token still usable, then
    // the revoke goes out, then the local state is cleared, and sessionEnded comes after that.
    void signOutRevokesThenForgetsEverything()
    {
        SignInFixture fixture;
        fixture.signIn();
        QStringList events;
        // Writes down how many revokes the cloud has seen at the moment the hook runs. A count of
        // 0 in the expected text proves that the hook comes before the revoke.
        fixture.session->willSignOut = [&](QString token) -> QCoro::Task<> {
            events << u"willSignOut "_s + token + u" after "_s
                    + QString::number(fixture.requestsTo(u"/api/native/revoke"_s).size()) + u" revokes"_s;
            co_return;
        };
        // Reads the state inside the callback, which shows that listeners already find the session
        // signed out while still being given the user who left.
        fixture.session->sessionEnded = [&](const CloudUser &user) {
            events << u"sessionEnded "_s + user.id.wire() + u" state "_s
                    + QString::number(int(fixture.session->state().kind()));
        };
        const auto before = Log::recentEntries().size();
        QCoro::waitFor(fixture.session->signOut());

        const auto revokes = fixture.requestsTo(u"/api/native/revoke"_s);
        QCOMPARE(revokes.size(), 1);
        QCOMPARE(revokes.first().method, "POST");
        // The revoke must carry the token it revokes, so the token box cannot be emptied before
        // this request is sent.
        QCOMPARE(revokes.first().header("authorization"), "Bearer " + fixture.issued.token.toUtf8());
        QCOMPARE(events,
            (QStringList { u"willSignOut "_s + fixture.issued.token + u" after 0 revokes"_s,
                u"sessionEnded "_s + fixture.issued.user.id.wire() + u" state "_s
                    + QString::number(int(Kind::SignedOut)) }));
        QCOMPARE(fixture.session->state(), CloudSession::State::signedOut());
        QCOMPARE(fixture.session->tokenBox()->value(), std::nullopt);
        QCOMPARE(fixture.session->lastError(), std::nullopt);
        QVERIFY(logged(before, u"Signed out"_s));
        QCOMPARE(QCoro::waitFor(fixture.keychain->read(u"pat"_s)), std::nullopt);
        QCOMPARE(QCoro::waitFor(fixture.keychain->read(u"user"_s)), std::nullopt);
    }

    // Covers three ways a revoke can go wrong: an error status, a 401 and a connection closed
    // without an answer. The second column is the error description expected at the end of the log
    // line.
    void failedRevokeStillSignsOut_data()
    {
        QTest::addColumn<FakeResponse>("reply");
        QTest::addColumn<QString>("described");
        QTest::newRow("server error") << FakeCloud::errorReply(500, u"down"_s) << u"CloudError.server(500)"_s;
        // A 401 to the revoke counts as a failure too when a session existed, unlike in
        // signOutWithoutATokenStillAsksForTheRevoke.
        QTest::newRow("already revoked") << FakeResponse::empty(401) << u"CloudError.unauthorized"_s;
        QTest::newRow("connection dropped")
            << FakeResponse::closeWithoutAnswer() << u"CloudError.transport"_s;
    }

    void failedRevokeStillSignsOut()
    {
        QFETCH(FakeResponse, reply);
        QFETCH(QString, described);
        SignInFixture fixture;
        fixture.signIn();
        // Replaces the fake cloud's answer for this route, so it has to be set before signOut() is
        // called.
        fixture.cloud.answer("POST", u"/api/native/revoke"_s, reply);
        const auto before = Log::recentEntries().size();
        QCoro::waitFor(fixture.session->signOut());
        QVERIFY(logged(before, u"Token revoke on sign-out failed: "_s + described));
        // Not only logged: the session may live on at the cloud, and the user is told where it ends.
        QCOMPARE(fixture.session->lastError(), std::optional(CloudSession::revokeFailedText()));
        // Checks the wording itself, because the comparison above would pass with any text.
        QVERIFY(CloudSession::revokeFailedText().text().contains(u"Settings › Accounts"_s));
        QCOMPARE(fixture.session->state(), CloudSession::State::signedOut());
        QCOMPARE(fixture.session->tokenBox()->value(), std::nullopt);
        QCOMPARE(QCoro::waitFor(fixture.keychain->read(u"pat"_s)), std::nullopt);
        QCOMPARE(QCoro::waitFor(fixture.keychain->read(u"user"_s)), std::nullopt);
    }

    // With no token the revoke request still goes out, just without an authorization header. Its
    // 401 is then expected and sets no error, and sessionEnded stays silent because no user was
    // signed in.
    void signOutWithoutATokenStillAsksForTheRevoke()
    {
        SignInFixture fixture;
        int ended = 0;
        fixture.session->sessionEnded = [&](const CloudUser &) { ++ended; };
        fixture.cloud.answer("POST", u"/api/native/revoke"_s, FakeResponse::empty(401));
        QCoro::waitFor(fixture.session->signOut());
        const auto revokes = fixture.requestsTo(u"/api/native/revoke"_s);
        QCOMPARE(revokes.size(), 1);
        QVERIFY(!revokes.first().hasHeader("authorization"));
        QCOMPARE(ended, 0);
        QCOMPARE(fixture.session->lastError(), std::nullopt); // no session was there to live on
    }

    // Rui's request is answered after Rui signed out and Dana signed in: its 401 never ends Dana's
    // session, and its answer never reaches anyone, even handled later; Dana's own 401 ends hers.
    void aLateAnswerCountsOnlyForTheSessionItWentOutUnder_data()
    {
        // The same late request is answered once with a rejection and once with valid data; both
        // must end as a cancellation.
        QTest::addColumn<FakeResponse>("late");
        QTest::newRow("401") << FakeResponse::empty(401);
        QTest::newRow("the data") << FakeCloud::reply(FakeCloud::sampleApps().encode());
    }
    void aLateAnswerCountsOnlyForTheSessionItWentOutUnder()
    {
        QFETCH(FakeResponse, late);
        SignInFixture fixture;
        fixture.issued.user.id = Outside(u"rui"_s);
        fixture.issued.token = u"pl_pat_rui"_s;
        fixture.signIn();
        // Keeps the request unanswered at the cloud until release(), which makes room to change
        // users in between.
        fixture.cloud.hold("GET", u"/api/apps"_s);
        auto asked = fixture.session->client().apps();
        // Waits until the request has really arrived. Signing out sooner could let it leave under
        // a different token, or not at all, and the test would no longer cover a late answer.
        QTRY_COMPARE(fixture.cloud.heldCount(), 1);
        QCoro::waitFor(fixture.session->signOut());
        fixture.issued.user.id = Outside(u"dana"_s);
        fixture.issued.token = u"pl_pat_dana"_s;
        fixture.signIn();
        QVERIFY(fixture.session->user());
        QCOMPARE(fixture.session->user()->id, u"dana"_s);

        // Answers the held request, index 0 being the sole one waiting, when Dana's token is
        // already in the box.
        fixture.cloud.release(0, late);
        const auto apps = QCoro::waitFor(std::move(asked));
        QVERIFY(!apps);
        QVERIFY(isCancellation(apps.error()));
        fixture.session->handle(apps.error());
        // Also tries a plain 401 that carries the session number of the late error. It does not
        // belong to the current session, so Dana stays signed in; a 401 that carries the box's
        // current serial does end a session, as unauthorizedReplySignsOutLocally shows.
        fixture.session->handle(CloudError::unauthorized(apps.error().session()));
        QVERIFY(fixture.session->user());
        QCOMPARE(fixture.session->user()->id, u"dana"_s);
        QCOMPARE(fixture.session->tokenBox()->value(), std::optional(u"pl_pat_dana"_s));
        QCOMPARE(fixture.session->lastError(), std::nullopt);

        // The same route now answers 401 at once to a request sent under Dana's session, which
        // shows that the earlier errors were ignored for their session and not because handle()
        // ignores 401s.
        fixture.cloud.answer("GET", u"/api/apps"_s, FakeResponse::empty(401));
        const auto own = QCoro::waitFor(fixture.session->client().apps());
        QVERIFY(!own && own.error().kind() == CloudError::Kind::Unauthorized);
        fixture.session->handle(own.error());
        QCOMPARE(fixture.session->state(), CloudSession::State::signedOut());
    }

    // A 401 means the cloud has already refused the token, so the session is dropped locally: no
    // revoke request and no willSignOut hook, but the token box and both keychain items are
    // cleared.
    void unauthorizedReplySignsOutLocally()
    {
        SignInFixture fixture;
        fixture.signIn();
        bool hookCalled = false;
        fixture.session->willSignOut = [&](QString) -> QCoro::Task<> {
            hookCalled = true;
            co_return;
        };
        // Counted after the sign-in, so that any request made by handle() would show up as a
        // difference.
        const auto requests = fixture.cloud.requestCount();
        const auto before = Log::recentEntries().size();
        QSignalSpy errors(fixture.session.get(), &CloudSession::lastErrorChanged);
        // The serial ties the error to the session now in the box; with another session's number
        // it would be ignored.
        fixture.session->handle(CloudError::unauthorized(fixture.session->tokenBox()->serial()));

        QCOMPARE(fixture.session->state(), CloudSession::State::signedOut());
        QCOMPARE(fixture.session->tokenBox()->value(), std::nullopt);
        QVERIFY(logged(before, u"Session rejected (401); signing out"_s));
        // The user is told why, once: the other requests that were rejected with it say nothing more.
        QCOMPARE(fixture.session->lastError(), std::optional(u"Your session ended. Sign in again."_s));
        // Mimics a second rejected request arriving after the session is gone. The spy must still
        // hold one signal, so the message is neither repeated nor cleared.
        fixture.session->handle(CloudError::unauthorized(fixture.session->tokenBox()->serial()));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(fixture.cloud.requestCount(), requests); // no revoke
        QVERIFY(!hookCalled);
        QCOMPARE(QCoro::waitFor(fixture.keychain->read(u"pat"_s)), std::nullopt);
        QCOMPARE(QCoro::waitFor(fixture.keychain->read(u"user"_s)), std::nullopt);
    }

    // A stored token without a user restores to signed out, yet the box holds the token and
    // requests use it. A 401 must then clear the token and the stored item without logging,
    // signalling or showing an error, since the user never saw a session.
    void unauthorizedWhileSignedOutDeletesTheItemsQuietly()
    {
        auto keychain = keychainWith(QByteArray("tok-1"), std::nullopt);
        ManualClock clock;
        ClientErrorReporter reporter(clock);
        CloudSession session(QUrl(u"https://cloud.example.com"_s), keychain, {}, reporter);
        QCoro::waitFor(session.restore());
        QSignalSpy states(&session, &CloudSession::stateChanged);
        const auto before = Log::recentEntries().size();
        session.handle(CloudError::unauthorized(session.tokenBox()->serial()));
        QCOMPARE(entriesSince(before).size(), 0);
        QCOMPARE(states.size(), 0); // signedOut over signedOut is no change
        QVERIFY(!session.lastError());
        QVERIFY(keychain->store()->items.isEmpty());
        QCOMPARE(session.tokenBox()->value(), std::nullopt);
    }

    // Errors other than a 401 must not end the session. The three cloud errors add no log entry,
    // while an error of an unknown type adds exactly one.
    void otherErrorsLeaveTheSessionAlone()
    {
        SignInFixture fixture;
        fixture.signIn();
        const auto before = Log::recentEntries().size();
        fixture.session->handle(CloudError::server(500, u"boom"_s));
        fixture.session->handle(CloudError::transport(u"offline"_s));
        fixture.session->handle(CloudError::paymentRequired(u"pay"_s));
        QCOMPARE(entriesSince(before).size(), 0);
        // Handled after the count of 0 was checked, so the single entry found below must come from
        // this call.
        fixture.session->handle(NotACloudError {});
        const auto entries = entriesSince(before);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().category, Log::Category::UI);
        QVERIFY(entries.first().message.startsWith(u"Unhandled store error: NotACloudError"_s));
        QCOMPARE(fixture.session->state(), CloudSession::State::signedIn(fixture.issued.user));
    }

    // Whether a new sign-in ends the earlier session depends on the user id: a changed name under
    // the same id updates the user quietly, while a different id reports the earlier user as
    // ended.
    void signingInAgainEndsThePreviousSessionOnlyForAnotherUser()
    {
        SignInFixture fixture;
        fixture.signIn();
        QList<QPair<QString, Kind>> ended;
        fixture.session->sessionEnded = [&](const CloudUser &user) {
            ended.append({ user.id.wire(), fixture.session->state().kind() });
        };
        fixture.issued.user.name = Outside(u"Renamed"_s);
        fixture.signIn();
        QCOMPARE(ended.size(), 0);
        QVERIFY(fixture.session->user());
        QCOMPARE(fixture.session->user()->name, std::optional(Outside(u"Renamed"_s)));

        // Kept before the id is overwritten, since sessionEnded must be given the earlier user.
        const QString firstId = fixture.issued.user.id.wire();
        fixture.issued.user.id = Outside(u"another-user"_s);
        fixture.issued.token = u"tok-other"_s;
        fixture.signIn();
        // The state seen in the callback is SignedIn, not SignedOut as after a sign-out, because
        // the new session is already in place when the old one is reported.
        QCOMPARE(ended, (QList<QPair<QString, Kind>> { { firstId, Kind::SignedIn } }));
        QVERIFY(fixture.session->user());
        QCOMPARE(fixture.session->user()->id, u"another-user"_s);
        QCOMPARE(QCoro::waitFor(fixture.keychain->read(u"pat"_s)), std::optional(u"tok-other"_s));
    }

    // Reports waiting from before the session leave with the restored token; later ones with
    // whatever token the box holds when they are sent.
    void restoreInstallsTheSessionAsTheReportSender()
    {
        SignInFixture fixture;
        fixture.signIn();
        // A reporter of its own, separate from the fixture's, so that reports really travel to the
        // fake cloud and can be read there as requests.
        ManualClock clock;
        ClientErrorReporter reporter(clock);
        // Started without waiting: the reporter has no sender yet, so waiting here would block on
        // a report that cannot leave before restore() provides one.
        detach(reporter.send(ClientErrorReport(u"Early"_s, u"before the session"_s)));
        // Shares the fixture's keychain, where the earlier sign-in stored its items, so restore()
        // finds the token expected in the header below.
        CloudSession session(fixture.cloud.baseUrl(), fixture.keychain, {}, reporter);
        QCoro::waitFor(session.restore());
        QTRY_COMPARE(fixture.requestsTo(u"/api/client-errors"_s).size(), 1);
        const auto early = fixture.requestsTo(u"/api/client-errors"_s).first();
        QCOMPARE(early.method, "POST");
        QCOMPARE(early.header("authorization"), "Bearer " + fixture.issued.token.toUtf8());
        QCOMPARE(JSONValue::parse(early.body).value()["name"].string(), std::optional(u"Early"_s));

        // Empties the token box but leaves the sender installed, so the next report still goes
        // out, now without an authorization header.
        QCoro::waitFor(session.signOut());
        session.handle(CloudError::decoding(u"keyNotFound(id)"_s));
        QTRY_COMPARE(fixture.requestsTo(u"/api/client-errors"_s).size(), 2);
        const auto later = fixture.requestsTo(u"/api/client-errors"_s).last();
        QVERIFY(!later.hasHeader("authorization"));
        QCOMPARE(JSONValue::parse(later.body).value()["message"].string(),
            std::optional(u"Decoding: keyNotFound(id)"_s));
    }

    // Of the errors passed in, the 500, the decoding failure and the unknown type are reported.
    // The 404, the transport errors, the payment error and the 401 are not.
    void handleReportsWhatIsWorthReporting()
    {
        SignInFixture fixture;
        fixture.signIn();
        fixture.session->handle(CloudError::server(404, u"gone"_s));
        fixture.session->handle(CloudError::server(500, u"boom"_s));
        fixture.session->handle(CloudError::transport(u"offline"_s));
        fixture.session->handle(CloudError::transport(u"cancelled"_s, true));
        fixture.session->handle(CloudError::paymentRequired(u"pay"_s));
        fixture.session->handle(CloudError::decoding(u"keyNotFound(id)"_s));
        fixture.session->handle(NotACloudError {});
        // Comes last because it ends the session; the errors before it are handled while signed
        // in.
        fixture.session->handle(CloudError::unauthorized(fixture.session->tokenBox()->serial()));
        // The full list is compared, so an unwanted report fails the test just as a missing one
        // does.
        QCOMPARE(messages(fixture.reports),
            (QStringList {
                u"HTTP 500: boom"_s, u"Decoding: keyNotFound(id)"_s, Log::describe(NotACloudError {}) }));
        for (const auto &report : fixture.reports) {
            QCOMPARE(report.path, std::nullopt);
            QCOMPARE(report.source, std::optional(AppInfo::userAgent()));
        }
        QCOMPARE(fixture.reports.first().name, std::optional(u"CloudError"_s));
    }

    // A sign-out, a rejected session or a sign-in while the Keychain reads the stored session at
    // start-up: the later change wins, and the read puts nothing back.
    void restoreNeverUndoesAChangeMadeWhileItReads_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("signedInAfter");
        QTest::newRow("sign-out") << u"sign-out"_s << false;
        QTest::newRow("session rejected") << u"401"_s << false;
        QTest::newRow("sign-in as another user") << u"sign-in"_s << true;
    }

    // Starts a restore whose keychain read is held, makes the change meanwhile, then lets the read
    // finish with the old items. The result must be that of the change alone, in memory as well as
    // in the store.
    void restoreNeverUndoesAChangeMadeWhileItReads()
    {
        QFETCH(QString, change);
        QFETCH(bool, signedInAfter);
        auto keychain = std::make_shared<SuspendingKeychain>(CloudSession::keychainService);
        SignInFixture fixture(keychain);
        // Fills the keychain with the first user's items, which the held read would bring back if
        // its result were applied.
        fixture.signIn();
        fixture.issued.user.id = Outside(u"another-user"_s);
        fixture.issued.token = u"tok-other"_s;
        // A fresh session over the same keychain plays the restarted app; it is signed out until
        // something restores or signs in.
        fixture.session = fixture.makeSession();
        QList<CloudUser> ended;
        fixture.session->sessionEnded = [&](const CloudUser &user) { ended.append(user); };

        // Must come before restore(), otherwise the read could finish before the change is made.
        keychain->hold();
        auto restoring = fixture.session->restore();
        std::optional<QCoro::Task<>> changing;
        if (change == u"sign-out"_s) {
            changing = fixture.session->signOut();
            QTRY_COMPARE(keychain->pending(), 3); // the read, then the two deletes of the sign-out
        } else if (change == u"401"_s) {
            // handle() gives back no task, so changing stays empty in this row and the wait for
            // pending() to reach 0 covers its keychain work.
            fixture.session->handle(CloudError::unauthorized(fixture.session->tokenBox()->serial()));
        } else {
            changing = fixture.session->signIn(u"device"_s);
            // The state changes before the keychain writes complete, so waiting for it puts the
            // sign-in ahead of the read's result.
            QTRY_COMPARE(fixture.session->state().kind(), Kind::SignedIn); // its writes are held
        }
        keychain->release();
        QCoro::waitFor(std::move(restoring));
        if (changing)
            QCoro::waitFor(std::move(*changing));
        // Waits for leftover keychain work, so the store is not inspected halfway through a
        // delete.
        QTRY_COMPARE(keychain->pending(), 0);

        if (signedInAfter) {
            QCOMPARE(fixture.session->state(), CloudSession::State::signedIn(fixture.issued.user));
            QCOMPARE(fixture.session->tokenBox()->value(), std::optional(u"tok-other"_s));
            // Reads the store as well, since a correct state in memory would not reveal that the
            // old token had survived on disk and would return at the next start.
            QCOMPARE(QCoro::waitFor(keychain->read(u"pat"_s)), std::optional(u"tok-other"_s));
        } else {
            QCOMPARE(fixture.session->state(), CloudSession::State::signedOut());
            QCOMPARE(fixture.session->tokenBox()->value(), std::nullopt);
            QVERIFY(keychain->store()->items.isEmpty());
        }
        QCOMPARE(ended.size(), 0); // the earlier session was never shown, so it never ended
    }

    // Each makeSession() acts as an app start over the same keychain: the second session must find
    // what the first one stored, and the third must find nothing after the second signed out.
    void restartRestoresTheSessionAndSignOutLeavesNothingBehind()
    {
        SignInFixture fixture;
        fixture.signIn();
        auto restarted = fixture.makeSession();
        QCoro::waitFor(restarted->restore());
        QCOMPARE(restarted->state(), CloudSession::State::signedIn(fixture.issued.user));
        QCOMPARE(restarted->tokenBox()->value(), std::optional(fixture.issued.token));

        QCoro::waitFor(restarted->signOut());
        auto third = fixture.makeSession();
        QCoro::waitFor(third->restore());
        QCOMPARE(third->state(), CloudSession::State::signedOut());
        QCOMPARE(third->tokenBox()->value(), std::nullopt);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file rather than in a header.
PELORIN_TEST(tst_CloudSession)
#include "tst_CloudSession.moc"
