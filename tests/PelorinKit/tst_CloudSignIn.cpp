/*
 * Drives the browser sign-in of CloudSession from start to end and checks what each stage leaves
 * behind. signIn opens an authorize address with a PKCE challenge, handleCallback takes the code
 * that comes back, and a request to /api/native/token trades code and verifier for a token, which
 * goes to the token box and, with the user, to the keychain. Setting follow to false stops the
 * flow at the browser stage, so a test can deliver the callback itself. Outcomes are read from the
 * session's state and lastError, the fixture's recorded requests and reports, and the log.
 */
#include "PelorinKit/CloudSignIn.h"

#include "SignInFixture.h"
#include "SuspendingKeychain.h"
#include "TestRegistry.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

namespace {

using Kind = CloudSession::State::Kind;

// Collects the messages of the Auth entries logged from index `before` onwards. The log isn't part
// of the fixture and outlives it, so a caller first notes its size and then acts: with 5 entries
// noted and 8 afterwards, indexes 5, 6 and 7 are looked at and the lines of earlier tests stay
// out. Entries of other categories are skipped, which lets callers compare the whole list for
// equality.
QStringList authEntriesSince(qsizetype before)
{
    QStringList lines;
    const auto entries = Log::recentEntries();
    for (qsizetype i = before; i < entries.size(); ++i) {
        if (entries.at(i).category == Log::Category::Auth)
            lines << entries.at(i).message;
    }
    return lines;
}

std::optional<QString> stored(SignInFixture &fixture, const QString &account)
{
    return QCoro::waitFor(fixture.keychain->read(account));
}

} // namespace

class tst_CloudSignIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pkceMatchesTheRfc7636Example()
    {
        // RFC 7636, appendix B.
        const unsigned char octets[] = { 116, 24, 223, 180, 151, 153, 224, 37, 79, 250, 96, 125, 216, 173,
            187, 186, 22, 212, 37, 77, 105, 214, 191, 240, 91, 88, 5, 88, 83, 132, 141, 121 };
        // The octets take the place of the random input, so the outcome is fixed. 32 bytes are 256
        // bits, which at 6 bits a character make 43 base64url characters without padding. The
        // challenge is as long, because it encodes the 32-byte SHA-256 digest of the verifier's
        // text.
        const auto pair
            = PKCE::fromBytes(QByteArrayView(reinterpret_cast<const char *>(octets), sizeof(octets)));
        QCOMPARE(pair.verifier, u"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"_s);
        QCOMPARE(pair.challenge, u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_s);
    }

    void everySignInGetsAFreshWellFormedPair()
    {
        const QRegularExpression base64Url(u"^[A-Za-z0-9_-]+$"_s);
        const auto first = PKCE::generate();
        const auto second = PKCE::generate();
        for (const auto &pair : { first, second }) {
            // 64 characters lie inside the 43 to 128 that RFC 7636 allows for a verifier. The
            // challenge has 43 whatever the verifier's length, since a SHA-256 digest is 32 bytes.
            QCOMPARE(pair.verifier.size(), 64);
            QCOMPARE(pair.challenge.size(), 43);
            QVERIFY(base64Url.match(pair.verifier).hasMatch());
            QVERIFY(base64Url.match(pair.challenge).hasMatch());
            QCOMPARE(pair.challenge, PKCE::challengeFor(pair.verifier));
        }
        QVERIFY(first.verifier != second.verifier);
    }

    void authorizeAddressCarriesExactlyChallengeRedirectAndDevice()
    {
        const QString device = u"Pelorin for computer (a&b=c+d #e/f?)"_s;
        // The base has a path, a query and a fragment of its own. Its path is kept as a prefix,
        // giving /base/native/authorize, while old=1 and #frag must be gone from the result.
        const QUrl url = CloudSignIn::authorizeURL(
            QUrl(u"https://cloud.example.com/base?old=1#frag"_s), u"CHALLENGE-_x"_s, device);
        QCOMPARE(url.scheme(), u"https"_s);
        QCOMPARE(url.host(), u"cloud.example.com"_s);
        QCOMPARE(url.path(), u"/base/native/authorize"_s);
        QVERIFY(!url.hasFragment());
        const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
        const QList<std::pair<QString, QString>> expected { { u"challenge"_s, u"CHALLENGE-_x"_s },
            { u"redirect_uri"_s, u"pelorin://auth/callback"_s }, { u"device"_s, device } };
        // Comparing the whole list also fixes the order and rules out a fourth item, such as the
        // base's old=1. QUrlQuery leaves a literal + alone and doesn't read it as a space, so a
        // device name sent with a bare + would still pass here; the check of the encoded address
        // is what catches it.
        QCOMPARE(items, expected);
        // The device name's "&", "=", "+" and "#" stay inside its value on the wire.
        QVERIFY(
            url.toEncoded().endsWith("&device=Pelorin%20for%20computer%20%28a%26b%3Dc%2Bd%20%23e%2Ff%3F%29"));
    }

    void signInThroughTheBrowserStoresTokenAndUser()
    {
        SignInFixture fixture;
        QSignalSpy states(fixture.session.get(), &CloudSession::stateChanged);
        const auto before = Log::recentEntries().size();
        fixture.signIn(u"Pelorin for computer (desk)"_s);

        QCOMPARE(fixture.session->state(), CloudSession::State::signedIn(fixture.issued.user));
        QCOMPARE(fixture.session->lastError(), std::nullopt);
        QCOMPARE(states.size(), 2); // signingIn, signedIn
        QCOMPARE(fixture.session->tokenBox()->value(), std::optional(fixture.issued.token));
        QCOMPARE(stored(fixture, u"pat"_s), std::optional(fixture.issued.token));
        const auto user = stored(fixture, u"user"_s);
        QVERIFY(user);
        QCOMPARE(
            CloudDecoder::decode<CloudUser>(QByteArrayView(user->toUtf8())).value(), fixture.issued.user);

        QCOMPARE(fixture.opened.size(), 1);
        QCOMPARE(QUrlQuery(fixture.opened.first()).queryItemValue(u"device"_s, QUrl::FullyDecoded),
            u"Pelorin for computer (desk)"_s);
        const auto exchanges = fixture.requestsTo(u"/api/native/token"_s);
        QCOMPARE(exchanges.size(), 1);
        QVERIFY(!exchanges.first().hasHeader("authorization"));
        const auto body = JSONValue::parse(exchanges.first().body);
        QVERIFY(body);
        QCOMPARE(body->keys(), (QStringList { u"code"_s, u"verifier"_s }));

        const auto lines = authEntriesSince(before);
        QVERIFY(lines.contains(u"Signed in user="_s + fixture.issued.user.id.wire()));
        // Token and one-time code have both passed through the flow by now, so each auth line is
        // searched for either. The user's id may be logged, these two may not.
        for (const auto &line : lines) {
            QVERIFY2(!line.contains(fixture.issued.token), qPrintable(line));
            QVERIFY2(!line.contains(SignInFixture::goodCode), qPrintable(line));
        }
    }

    void callbackQueries_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("sentCode"); // null: no exchange
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("lastError");
        QTest::addColumn<QString>("logged");

        const QString notCompleted = u"Sign-in was not completed."_s;
        QTest::newRow("code") << QByteArray("code=one-time-code") << u"one-time-code"_s << true << QString()
                              << QString();
        QTest::newRow("extra items are ignored") << QByteArray("state=x&code=one-time-code&extra=1")
                                                 << u"one-time-code"_s << true << QString() << QString();
        QTest::newRow("the first of two codes is used")
            << QByteArray("code=one-time-code&code=other") << u"one-time-code"_s << true << QString()
            << QString();
        QTest::newRow("error item and no code")
            << QByteArray("error=access_denied") << QString() << false << notCompleted
            << u"Sign-in callback without a code: access_denied"_s;
        QTest::newRow("no query at all") << QByteArray() << QString() << false << notCompleted
                                         << u"Sign-in callback without a code: no code"_s;
        // An item without = counts as no code, so no exchange is made and the value of the error
        // item ends the log line. The row before it has neither item and gets "no code" in that
        // place.
        QTest::newRow("code without a value") << QByteArray("code&error=denied") << QString() << false
                                              << notCompleted << u"Sign-in callback without a code: denied"_s;
        QTest::newRow("empty code goes to the exchange")
            << QByteArray("code=") << u""_s << false << u"invalid code"_s
            << u"Sign-in failed at exchange: CloudError.server(400)"_s;
    }

    void callbackQueries()
    {
        QFETCH(QByteArray, query);
        QFETCH(QString, sentCode);
        QFETCH(bool, signedIn);
        QFETCH(QString, lastError);
        QFETCH(QString, logged);

        SignInFixture fixture;
        fixture.callbackQuery = query.isEmpty() ? QByteArray() : query;
        const auto before = Log::recentEntries().size();
        fixture.signIn();

        const auto exchanges = fixture.requestsTo(u"/api/native/token"_s);
        // isNull, not isEmpty, tells the rows apart: a code that is present but empty is still
        // sent, which makes one request, while a null sentCode means that the callback ended the
        // flow without any.
        QCOMPARE(exchanges.size(), sentCode.isNull() ? 0 : 1);
        if (!sentCode.isNull())
            QCOMPARE(
                JSONValue::parse(exchanges.first().body).value()["code"].string(), std::optional(sentCode));
        QCOMPARE(fixture.session->state().kind(), signedIn ? Kind::SignedIn : Kind::SignedOut);
        QCOMPARE(fixture.session->lastError(), lastError.isNull() ? std::nullopt : std::optional(lastError));
        if (!logged.isEmpty())
            QVERIFY2(
                authEntriesSince(before).contains(logged), qPrintable(authEntriesSince(before).join(u'\n')));
        if (!signedIn)
            QCOMPARE(stored(fixture, u"pat"_s), std::nullopt);
        QCOMPARE(fixture.reports.size(), 0); // a refused callback or code is the user's, not a fault
    }

    void urlsThatAreNotTheCallbackAreIgnoredWhileTheSignInWaits_data()
    {
        // Each address carries the code that signs in elsewhere and differs from the callback in
        // one part, so a refusal has to come from that part. User info and port count as well:
        // comparing scheme, host and path alone would let those two rows through.
        QTest::addColumn<QString>("url");
        QTest::newRow("other host") << u"pelorin://other/callback?code=one-time-code"_s;
        QTest::newRow("other path") << u"pelorin://auth/callback/x?code=one-time-code"_s;
        QTest::newRow("path prefix") << u"pelorin://auth/call?code=one-time-code"_s;
        QTest::newRow("other scheme") << u"https://auth/callback?code=one-time-code"_s;
        QTest::newRow("user info") << u"pelorin://me@auth/callback?code=one-time-code"_s;
        QTest::newRow("port") << u"pelorin://auth:1/callback?code=one-time-code"_s;
        QTest::newRow("host letters in another case") << u"pelorin://AUTH.evil/callback?code=one-time-code"_s;
    }

    void urlsThatAreNotTheCallbackAreIgnoredWhileTheSignInWaits()
    {
        QFETCH(QString, url);
        SignInFixture fixture;
        fixture.follow = false;
        // A QCoro task starts running when the function is called and goes on to its first
        // suspension, so the state has already changed by the next line. The task is kept in a
        // variable, to be awaited once the callback has been delivered.
        auto signIn = fixture.session->signIn(u"device"_s);
        QCOMPARE(fixture.session->state().kind(), Kind::SigningIn);

        const auto before = Log::recentEntries().size();
        QVERIFY(!fixture.session->handleCallback(QUrl(url)));
        const auto lines = authEntriesSince(before);
        // Equality with a one-line list shows that the URL is noted once and that its text, code
        // included, isn't copied into the log.
        QCOMPARE(lines, QStringList { u"Ignored a URL that is not the sign-in callback"_s });
        QCOMPARE(fixture.session->state().kind(), Kind::SigningIn);

        // The real callback still completes the waiting sign-in.
        QVERIFY(fixture.session->handleCallback(QUrl(u"pelorin://auth/callback?code=x"_s)));
        QCoro::waitFor(std::move(signIn));
        QCOMPARE(fixture.requestsTo(u"/api/native/token"_s).size(), 1);
    }

    void callbackIsTakenOnlyWhileASignInWaitsAndOnlyOnce()
    {
        SignInFixture fixture;
        const QUrl callback(u"pelorin://auth/callback?code=one-time-code"_s);
        const auto before = Log::recentEntries().size();
        QVERIFY(!fixture.session->handleCallback(callback)); // nothing waits yet
        QCOMPARE(
            authEntriesSince(before), QStringList { u"Ignored a sign-in callback: no sign-in is waiting"_s });
        QCOMPARE(fixture.session->state().kind(), Kind::SignedOut);

        fixture.follow = false;
        fixture.tokenReply = FakeCloud::reply(fixture.issued.encode());
        auto signIn = fixture.session->signIn(u"device"_s);
        QVERIFY(fixture.session->handleCallback(callback));
        // The first call has used up the waiting flow, though its exchange is still running, so
        // the same address is now refused. Taking it again would spend a one-time code on two
        // requests.
        QVERIFY(!fixture.session->handleCallback(callback)); // a replay, before the exchange ends
        QCoro::waitFor(std::move(signIn));
        QVERIFY(!fixture.session->handleCallback(callback)); // and after
        QCOMPARE(fixture.requestsTo(u"/api/native/token"_s).size(), 1);
        QCOMPARE(fixture.session->state().kind(), Kind::SignedIn);
    }

    void userCancelLeavesNoErrorAndKeepsTheEarlierSession()
    {
        SignInFixture fixture;
        fixture.signIn();
        QCOMPARE(fixture.session->state().kind(), Kind::SignedIn);

        fixture.follow = false;
        auto signIn = fixture.session->signIn(u"device"_s);
        const auto before = Log::recentEntries().size();
        fixture.session->cancelSignIn();
        QCoro::waitFor(std::move(signIn));
        QCOMPARE(fixture.session->state(), CloudSession::State::signedOut());
        QCOMPARE(fixture.session->lastError(), std::nullopt);
        QCOMPARE(authEntriesSince(before), QStringList { u"Sign-in cancelled by user"_s });
        // The earlier token stays in the box and the store, so the next launch restores it.
        QCOMPARE(fixture.session->tokenBox()->value(), std::optional(fixture.issued.token));
        // A second session made by the fixture plays the next launch. That it restores the first
        // sign-in's user shows that the cancel deleted neither of the stored items, although the
        // session it was called on now reads as signed out.
        auto next = fixture.makeSession();
        QCoro::waitFor(next->restore());
        QCOMPARE(next->state(), CloudSession::State::signedIn(fixture.issued.user));
        QVERIFY(!fixture.session->handleCallback(QUrl(u"pelorin://auth/callback?code=late"_s)));
        QCOMPARE(fixture.reports.size(), 0);
    }

    void cancelDuringTheExchangeEndsAsCancelled()
    {
        SignInFixture fixture;
        fixture.tokenReply = FakeResponse::neverAnswer();
        auto signIn = fixture.session->signIn(u"device"_s);
        // Waits until the request has reached the server. Cancelling sooner could hit the flow
        // while it still waits for the browser, which is the case of the test before this one.
        QTRY_COMPARE(fixture.requestsTo(u"/api/native/token"_s).size(), 1);
        fixture.session->cancelSignIn();
        QCoro::waitFor(std::move(signIn));
        QCOMPARE(fixture.session->state(), CloudSession::State::signedOut());
        QCOMPARE(fixture.session->lastError(), std::nullopt);
    }

    void browserThatCannotOpenFailsWithItsText()
    {
        SignInFixture fixture;
        fixture.openSucceeds = false;
        // Without a browser no callback can come, so the flow has to end by itself, or this call
        // would hang. The user is told through lastError, and no error report is made.
        fixture.signIn();
        QCOMPARE(fixture.session->state(), CloudSession::State::signedOut());
        QCOMPARE(
            fixture.session->lastError(), std::optional(u"Couldn't open the sign-in window. Try again."_s));
        QCOMPARE(fixture.reports.size(), 0);
    }

    void exchangeFailures_data()
    {
        QTest::addColumn<FakeResponse>("reply");
        QTest::addColumn<QString>("lastError");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<bool>("reported");
        // Of these rows, the server's 500 and the reply that can't be decoded are reported. An
        // expired session, a demand for payment and a lost connection are told to the user and
        // logged, but make no report.
        QTest::newRow("500") << FakeCloud::errorReply(500, u"boom"_s) << u"boom"_s
                             << u"Sign-in failed at exchange: CloudError.server(500)"_s << true;
        QTest::newRow("401") << FakeResponse::empty(401) << u"Your session has expired. Sign in again."_s
                             << u"Sign-in failed at exchange: CloudError.unauthorized"_s << false;
        QTest::newRow("402") << FakeCloud::errorReply(402, u"pay"_s) << u"pay"_s
                             << u"Sign-in failed at exchange: CloudError.paymentRequired"_s << false;
        QTest::newRow("token missing from the reply")
            << FakeCloud::withoutKey(FakeCloud::sampleNativeToken().encode(), u"token"_s) << QString()
            << u"Sign-in failed at exchange: CloudError.decoding"_s << true;
        QTest::newRow("connection dropped") << FakeResponse::closeWithoutAnswer() << QString()
                                            << u"Sign-in failed at exchange: CloudError.transport"_s << false;
    }

    void exchangeFailures()
    {
        QFETCH(FakeResponse, reply);
        QFETCH(QString, lastError);
        QFETCH(QString, logged);
        QFETCH(bool, reported);
        SignInFixture fixture;
        fixture.tokenReply = reply;
        const auto before = Log::recentEntries().size();
        fixture.signIn();
        QCOMPARE(fixture.session->state(), CloudSession::State::signedOut());
        QVERIFY(fixture.session->lastError());
        if (!lastError.isNull())
            QCOMPARE(*fixture.session->lastError(), lastError);
        QVERIFY2(authEntriesSince(before).contains(logged), qPrintable(authEntriesSince(before).join(u'\n')));
        QCOMPARE(stored(fixture, u"pat"_s), std::nullopt);
        QCOMPARE(fixture.session->tokenBox()->value(), std::nullopt);

        QCOMPARE(fixture.reports.size(), reported ? 1 : 0);
        if (reported) {
            // The report's message is the log line, so `logged` serves both checks. Comparing the
            // whole report also shows that the server's own text, "boom" in the first row, isn't
            // passed on in it.
            const ClientErrorReport expected(
                u"SignInFailed"_s, logged, std::nullopt, u"sign-in"_s, AppInfo::userAgent());
            QCOMPARE(fixture.reports.first(), expected);
        }
    }

    void newerSignInReplacesOneStillWaiting()
    {
        SignInFixture fixture;
        fixture.follow = false;
        // With follow off both flows would wait for a callback. Starting the second must end the
        // first, or awaiting `first` below would hang.
        auto first = fixture.session->signIn(u"device"_s);
        auto second = fixture.session->signIn(u"device"_s);
        QCoro::waitFor(std::move(first));
        QCOMPARE(fixture.session->state().kind(), Kind::SigningIn); // the older flow ended quietly
        QCOMPARE(fixture.opened.size(), 2);
        // Each flow has its own PKCE pair. The callback address says nothing about which flow it
        // belongs to, so the session can let just one wait, the newest; a code sent with the older
        // flow's verifier wouldn't match.
        QVERIFY(QUrlQuery(fixture.opened.at(0)).queryItemValue(u"challenge"_s)
            != QUrlQuery(fixture.opened.at(1)).queryItemValue(u"challenge"_s));
        QVERIFY(fixture.session->handleCallback(QUrl(u"pelorin://auth/callback?code=x"_s)));
        QCoro::waitFor(std::move(second));
        QCOMPARE(fixture.requestsTo(u"/api/native/token"_s).size(), 1);
    }

    // The caller awaiting the sign-in (the sign-in button's task) is never left hanging.
    void destroyingTheSessionEndsAWaitingSignIn_data()
    {
        QTest::addColumn<bool>("inExchange");
        QTest::newRow("waiting for the browser") << false;
        QTest::newRow("exchanging the code") << true;
    }

    void destroyingTheSessionEndsAWaitingSignIn()
    {
        QFETCH(bool, inExchange);
        SignInFixture fixture;
        // One switch picks the stage: with follow off the flow rests at the browser, with it on
        // the code goes into an exchange that gets no answer.
        fixture.follow = inExchange;
        fixture.tokenReply = FakeResponse::neverAnswer();
        auto signIn = fixture.session->signIn(u"device"_s);
        if (inExchange)
            QTRY_COMPARE(fixture.requestsTo(u"/api/native/token"_s).size(), 1);
        QVERIFY(!signIn.isReady());
        fixture.session.reset();
        // Polled with a time limit and not awaited, so a task that is left hanging shows up as a
        // failed check and not as a stuck run.
        QTRY_VERIFY(signIn.isReady());
        QCOMPARE(stored(fixture, u"pat"_s), std::nullopt);
        QCOMPARE(fixture.reports.size(), 0);
    }

    // The Keychain answers on later turns, as the Secret Service does: the session shows signed in
    // at once, the sign-in ends only once both items are written, and whatever happens to the
    // session meanwhile decides what stays stored.
    void keychainWritesOfSignInWhileTheKeychainIsBusy_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("itemsKept");
        QTest::newRow("nothing") << QString() << true;
        QTest::newRow("sign-out") << u"sign-out"_s << false;
        QTest::newRow("session rejected") << u"401"_s << false;
        QTest::newRow("session destroyed") << u"destroyed"_s << true;
    }

    void keychainWritesOfSignInWhileTheKeychainIsBusy()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, itemsKept);
        auto keychain = std::make_shared<SuspendingKeychain>(CloudSession::keychainService);
        SignInFixture fixture(keychain);
        keychain->hold();
        auto signIn = fixture.session->signIn(u"device"_s);
        // The state turns to signed in while both writes are still held. It therefore doesn't tell
        // that the items are stored; the end of the signIn task does.
        QTRY_COMPARE(fixture.session->state(), CloudSession::State::signedIn(fixture.issued.user));
        QCOMPARE(keychain->pending(), 2); // both writes started, neither done
        QVERIFY(!signIn.isReady());

        // Filled in the sign-out row alone and declared outside the branch, because that task
        // can't be awaited until the held operations are released below.
        std::optional<QCoro::Task<>> signOut;
        if (meanwhile == u"sign-out"_s)
            signOut = fixture.session->signOut();
        else if (meanwhile == u"401"_s)
            fixture.session->handle(CloudError::unauthorized(fixture.session->tokenBox()->serial()));
        else if (meanwhile == u"destroyed"_s)
            fixture.session.reset();
        // Two writes and two deletes make 4. Releasing before the deletes are queued could let the
        // writes finish first, and the row would no longer show a sign-out that overlaps them.
        if (signOut)
            QTRY_COMPARE(keychain->pending(), 4); // the deletes come after the writes
        keychain->release();
        QTRY_VERIFY(signIn.isReady());
        if (signOut)
            QCoro::waitFor(std::move(*signOut));
        // The row with the rejected session has no task to await for its deletes, so the number of
        // open operations is polled before the store is read.
        QTRY_COMPARE(keychain->pending(), 0);

        if (itemsKept) {
            QCOMPARE(stored(fixture, u"pat"_s), std::optional(fixture.issued.token));
            const auto user = stored(fixture, u"user"_s);
            QVERIFY(user);
            QCOMPARE(
                CloudDecoder::decode<CloudUser>(QByteArrayView(user->toUtf8())).value(), fixture.issued.user);
        } else {
            // Sign-out and rejection have to win over writes that were already under way. If a
            // write landed after its delete, the next launch would bring back a session that had
            // been ended.
            QVERIFY(keychain->store()->items.isEmpty());
        }
        if (fixture.session) {
            // A rejected session says why; nothing else here is an error.
            QCOMPARE(fixture.session->lastError(),
                meanwhile == u"401"_s ? std::optional(u"Your session ended. Sign in again."_s)
                                      : std::nullopt);
            QCOMPARE(fixture.session->state().kind(), itemsKept ? Kind::SignedIn : Kind::SignedOut);
        }
        auto next = fixture.makeSession();
        QCoro::waitFor(next->restore());
        QCOMPARE(next->state().kind(), itemsKept ? Kind::SignedIn : Kind::SignedOut);
    }

    void keyringThatCannotStoreIsReported_data()
    {
        QTest::addColumn<bool>("suspends");
        QTest::newRow("keychain that answers at once") << false;
        QTest::newRow("keychain that answers later") << true;
    }

    void keyringThatCannotStoreIsReported()
    {
        QFETCH(bool, suspends);
        auto store = std::make_shared<InMemoryKeychain::Store>();
        store->available = false;
        std::shared_ptr<Keychain> keychain;
        if (suspends)
            keychain = std::make_shared<SuspendingKeychain>(CloudSession::keychainService, store);
        else
            keychain = std::make_shared<InMemoryKeychain>(CloudSession::keychainService, store);
        SignInFixture fixture(keychain);
        fixture.signIn();
        // Signed in for this launch, and told that it will not survive a restart.
        QCOMPARE(fixture.session->state(), CloudSession::State::signedIn(fixture.issued.user));
        QCOMPARE(fixture.session->lastError(),
            std::optional(KeychainError(KeychainError::Kind::Unavailable).userMessage()));
        QVERIFY(store->items.isEmpty());

        // The keyring back and the user signed out, the sign-in page no longer says that the
        // ended session wasn't kept.
        store->available = true;
        QCoro::waitFor(fixture.session->signOut());
        QCOMPARE(fixture.session->state(), CloudSession::State::signedOut());
        QCOMPARE(fixture.session->lastError(), std::nullopt);
    }
};

// The class is declared in a .cpp, so its moc output is included below. Without it the Q_OBJECT
// meta object, through which Qt Test finds the slots, would be undefined.
PELORIN_TEST(tst_CloudSignIn)
#include "tst_CloudSignIn.moc"
