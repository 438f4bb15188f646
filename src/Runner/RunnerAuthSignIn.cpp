// The account operations of the sign-in form: account creation, password sign-in and the rate
// limit, the two-factor challenge, the password reset and GitHub sign-in. Their requests carry no
// session token, so a 401 is an ordinary server error here, never the end of a session.
#include "RunnerAuth.h"

#include "Runner/RunnerAuthRequests.h"
#include "Runner/RunnerTransport.h"
#include "Shared/Keychain.h"
#include "Shared/Log.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Pelorin {

using Internal::flag;
using Internal::nonEmptyText;

namespace {

// Builds a server error for an answer that arrived but can't be used, such as one without a token.
// Its detail carries no code and no wait, so detailCode() gives none and the callers take their
// general path: log it and show the text.
RunnerError plainServerError(int status, QString message)
{
    return RunnerError::server(
        status, std::move(message), RunnerErrorDetail { std::nullopt, std::nullopt, JSONValue() });
}

// Gives the runner's own error code, or none for a transport error or an answer without detail. An
// empty optional compares unequal to every text, so callers compare the result directly without
// testing it first.
std::optional<QString> detailCode(const RunnerError &error)
{
    if (!error.isServer() || !error.detail())
        return std::nullopt;
    return error.detail()->code;
}

// Judges a 401 by its wording when it carried no known code. It decides whether the two-factor
// challenge survives: true lets the user type another code, false sends them back to the password.
bool isWrongCode(const QString &message)
{
    const QString m = message.toLower();
    if (m.contains(u"invalid verification code"_s))
        return true;
    // "Incorrect code" counts as a wrong code, while "Code expired" and "Unknown challenge code"
    // don't, because there the challenge itself is finished.
    return m.contains(u"code"_s) && !m.contains(u"challenge"_s) && !m.contains(u"expired"_s);
}

// A runner that names an absurd wait is held to a day, so the deadline stays a valid date.
constexpr double longestRateLimit = 24 * 60 * 60;

// An https link with a host; anything else (http, javascript:, relative, empty) opens nothing.
std::optional<QUrl> gitHubLink(const JSONValue &answer)
{
    const auto text = answer["authUrl"].string();
    if (!text)
        return std::nullopt;
    // Strict parsing makes a malformed link invalid, where the tolerant mode would try to repair
    // it.
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.scheme() != u"https"_s || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

// ---- shared steps ----

QCoro::Task<RunnerAuth::Outcome> RunnerAuth::accept(JSONValue answer, std::optional<QString> fallbackName)
{
    // The common end of every successful sign-in: it stores the tokens, then publishes the
    // session. The object may be destroyed during an await, so the guard is tested before any
    // member is touched again.
    QPointer self(this);
    const auto token = nonEmptyText(answer["token"]);
    // Nothing has been stored or published yet, so an answer without a token leaves the account as
    // it was.
    if (!token)
        co_return std::unexpected(plainServerError(500, u"The runner did not return a session token."_s));
    // The local copy of the pointer keeps the keychain alive through both writes, even if this
    // object goes meanwhile.
    const auto keychain = m_keychain;
    const auto deviceToken = nonEmptyText(answer["deviceToken"]);
    // Both writes start before either is awaited, so a sign-out cannot slip between them.
    auto wroteSession = keychain->write(*token, QString::fromLatin1(sessionAccount));
    std::optional<QCoro::Task<std::expected<void, KeychainError>>> wroteDevice;
    if (deviceToken)
        wroteDevice.emplace(keychain->write(*deviceToken, QString::fromLatin1(deviceAccount)));
    const auto session = co_await std::move(wroteSession);
    std::optional<std::expected<void, KeychainError>> device;
    if (wroteDevice)
        device = co_await std::move(*wroteDevice);
    if (!self)
        co_return Outcome {};
    // A failed write keeps the session for this launch only, and the user is told so.
    if (!session)
        Log::runner().error(u"Keychain write session failed: "_s + Log::describe(session.error()));
    // A successful write also clears a refusal left from an earlier sign-in.
    publish(m_keyringRefusal, session ? std::nullopt : std::optional(session.error().userMessage()));
    if (device && !*device)
        Log::runner().error(u"Keychain write device failed: "_s + Log::describe(device->error()));
    if (device) {
        // Counted even when the write failed, so that the read of stored tokens begun at
        // construction can't overrule this sign-in. The trusted-device flag is raised only when
        // the token was really kept; after a failure it stays as it was.
        ++m_deviceGeneration;
        if (*device)
            setHasTrustedDevice(true);
    }
    // The token comes before the state: whoever reacts to stateChanged() may send a request at
    // once, and requests read the token box when they are sent.
    setSessionToken(*token);
    // The name identifies the account for the kept data. The runner's name wins, then the name
    // typed in setup(), then "You"; an empty name in the answer counts as missing.
    setState(State::signedIn(nonEmptyText(answer["name"]).value_or(fallbackName.value_or(u"You"_s))));
    co_return Outcome {};
}

void RunnerAuth::logFailure(const RunnerError &error) const
{
    Log::runner().error(u"Runner sign-in (auth) failed: "_s + Log::describe(error));
}

// The frame shared by setup(), login() and resetPassword(). The operation is taken by value, so
// the lambda and its captures live in this coroutine until the request is done. An operation
// reports failure only through its outcome, and the error text is set here.
QCoro::Task<> RunnerAuth::perform(std::function<QCoro::Task<Outcome>()> operation)
{
    QPointer self(this);
    setBusy(true);
    setLastError(std::nullopt);
    const auto outcome = co_await operation();
    if (!self)
        co_return;
    if (!outcome) {
        // A rate limit is neither logged nor put in lastError(): the form gets its text from
        // rateLimitMessage(), which follows the remaining time.
        if (detailCode(outcome.error()) == u"RATE_LIMITED"_s) {
            noteRateLimit(outcome.error());
        } else {
            logFailure(outcome.error());
            setLastError(outcome.error().errorDescription());
        }
    }
    // Busy ends last, so a listener that sees it drop finds the state and the error already in
    // place.
    setBusy(false);
}

// Compares with the clock rather than trusting the timer, so the limit ends on time even if
// clearRateLimit() has not run yet. At the deadline itself, attempts are allowed again.
bool RunnerAuth::rateLimited() const
{
    return m_rateLimitedUntil && *m_rateLimitedUntil > m_deps.clock->now();
}

void RunnerAuth::noteRateLimit(const RunnerError &error)
{
    // Stands when the runner names no wait of its own.
    double seconds = 60;
    if (error.isServer() && error.detail() && error.detail()->retryAfter)
        seconds = *error.detail()->retryAfter;
    // A wait of -5 becomes 0, and one of 1,000,000 seconds becomes 86,400.
    seconds = std::clamp(seconds, 0.0, longestRateLimit);
    // Rounded up to whole milliseconds so the limit never ends early: 1.2345 s becomes 1235 ms.
    const QDateTime until = m_deps.clock->now().addMSecs(qint64(std::ceil(seconds * 1000)));
    setRateLimitedUntil(until);
    setLastError(std::nullopt);
    m_rateLimitTask.start([this, until](CancellationToken cancel) { return clearRateLimit(until, cancel); });
}

// Clears the limit once it has run out, so that changed() fires and the form can enable its
// buttons without polling the clock.
QCoro::Task<> RunnerAuth::clearRateLimit(QDateTime until, CancellationToken cancel)
{
    QPointer self(this);
    Clock &clock = *m_deps.clock;
    // A deadline already past gives a wait of zero instead of a negative one.
    const auto wait = std::chrono::milliseconds(std::max<qint64>(0, clock.now().msecsTo(until)));
    if (!co_await clock.sleep(wait, cancel) || !self)
        co_return;
    // Only the deadline this task was started for is cleared; a newer limit set during the wait
    // stays.
    if (m_rateLimitedUntil == until)
        setRateLimitedUntil(std::nullopt);
}

// Takes the moment from the caller, so a form can ask again as time passes. With the limit at
// 12:01:30 and `at` at 12:00:00, 90 seconds go into the text; at 12:01:30 there is no message.
std::optional<QString> RunnerAuth::rateLimitMessage(const QDateTime &at) const
{
    if (!m_rateLimitedUntil || !(*m_rateLimitedUntil > at))
        return std::nullopt;
    const double seconds = double(at.msecsTo(*m_rateLimitedUntil)) / 1000;
    return u"Too many attempts. Try again in "_s + RunnerClient::waitText(seconds) + u'.';
}

QString RunnerAuth::normalizeMfaCode(const QString &code)
{
    QString kept;
    kept.reserve(code.size());
    for (const QChar c : code) {
        // "123-456 " becomes "123456". Letters and other signs are kept, and checking them is left
        // to the runner.
        if (!c.isSpace() && c != u'-')
            kept.append(c);
    }
    return kept;
}

// ---- account creation and password sign-in ----

QCoro::Task<> RunnerAuth::setup(QString name, QString password, RunnerEndpoint endpoint)
{
    // The values are captured by copy, because the operation runs inside perform()'s coroutine,
    // after this function has returned.
    return perform([this, name, password, endpoint] { return setupRequest(name, password, endpoint); });
}

QCoro::Task<RunnerAuth::Outcome> RunnerAuth::setupRequest(
    QString name, QString password, RunnerEndpoint endpoint)
{
    QPointer self(this);
    auto request
        = Internal::accountPost(u"/auth/setup"_s, Internal::twoTexts("name", name, "password", password));
    const auto reply = co_await RunnerTransport::send(accountClient(endpoint), std::move(request));
    if (!self)
        co_return Outcome {};
    if (!reply)
        co_return std::unexpected(reply.error());
    // Before accept(): a key handed out with an unusable answer still reaches the user.
    setPendingRecoveryKey((*reply)["recoveryKey"].string());
    // The typed name is passed along as the fallback in case the answer has none.
    const auto accepted = co_await accept(*reply, name);
    if (!self || !accepted)
        co_return accepted;
    // Onboarding starts only after a successful sign-in, and its kind is set before it becomes
    // active, so a listener never sees it open with a stale kind.
    setOnboardingViaGitHub(false);
    setAccountCreatedViaGitHub(false);
    setOnboardingActive(true);
    co_return Outcome {};
}

QCoro::Task<> RunnerAuth::login(QString password, RunnerEndpoint endpoint)
{
    // While the limit lasts nothing is sent, and busy() and lastError() stay untouched.
    if (rateLimited())
        co_return;
    std::function<QCoro::Task<Outcome>()> operation
        = [this, password, endpoint] { return loginRequest(password, endpoint); };
    co_await perform(std::move(operation));
}

QCoro::Task<RunnerAuth::Outcome> RunnerAuth::loginRequest(QString password, RunnerEndpoint endpoint)
{
    QPointer self(this);
    // The trusted-device token is read at every sign-in, whatever rememberDevice says.
    const auto keychain = m_keychain;
    const auto device = co_await keychain->read(QString::fromLatin1(deviceAccount));
    if (!self)
        co_return Outcome {};
    // Without a stored device token the body holds the password alone.
    auto request = Internal::accountPost(u"/auth/login"_s, Internal::loginBody(password, device));
    const auto reply = co_await RunnerTransport::send(accountClient(endpoint), std::move(request));
    if (!self)
        co_return Outcome {};
    if (!reply)
        co_return std::unexpected(reply.error());
    const auto challenge = (*reply)["challengeToken"].string();
    // A challenge is a successful outcome, not an error: its token travels in the state, where
    // verifyMfa() picks it up. If the flag is set but the token is missing, the answer goes on to
    // the checks below.
    if (flag((*reply)["mfaRequired"]) && challenge) {
        setState(State::mfa(*challenge));
        // The password was taken, so the account has one; noKnownPassword() falls back on this
        // setting while the profile has not been read.
        setAccountCreatedViaGitHub(false);
        co_return Outcome {};
    }
    // Tested before accept(), so a token in such an answer is not stored. The error goes back to
    // perform(), which shows the runner's message or the default text.
    if (flag((*reply)["passwordExpired"])) {
        co_return std::unexpected(plainServerError(403,
            (*reply)["message"].string().value_or(
                u"Your password has expired. Reset it from the web app."_s)));
    }
    const auto accepted = co_await accept(*reply, std::nullopt);
    if (self && accepted)
        setAccountCreatedViaGitHub(false);
    co_return accepted;
}

// ---- two-factor challenge and password reset ----

QCoro::Task<> RunnerAuth::verifyMfa(QString code, RunnerEndpoint endpoint)
{
    QPointer self(this);
    // Only a pending challenge can be answered. This method does not go through perform(), because
    // its failures may also change the state, which mfaFailed() decides.
    if (!m_state.isMfa() || rateLimited())
        co_return;
    const QString challenge = m_state.value;
    setBusy(true);
    setLastError(std::nullopt);
    auto request = Internal::accountPost(u"/auth/mfa-challenge"_s,
        Internal::mfaBody(challenge, normalizeMfaCode(code), m_rememberDevice, m_deps.deviceLabel()));
    const auto reply = co_await RunnerTransport::send(accountClient(endpoint), std::move(request));
    if (!self)
        co_return;
    if (!reply) {
        mfaFailed(reply.error());
    } else {
        const auto accepted = co_await accept(*reply, std::nullopt);
        if (!self)
            co_return;
        // An answer without a token has no code and status 500, so it ends in the last branch of
        // mfaFailed() and the challenge stays open.
        if (!accepted)
            mfaFailed(accepted.error());
    }
    setBusy(false);
}

void RunnerAuth::mfaFailed(const RunnerError &error)
{
    // The codes are tested before the statuses, which serve answers without a known code.
    // Otherwise an INVALID_CODE sent as a 401 could be taken for a lost challenge.
    const auto code = detailCode(error);
    if (code == u"INVALID_CODE"_s) {
        const JSONValue body = error.detail()->body;
        // With 3 left the text ends in "3 attempts left.", with 1 in "1 attempt left."; a missing,
        // zero or negative count is not mentioned. The state stays Mfa, so the user can try again.
        const qint64 left = body.isObject() ? body["attemptsRemaining"].intValue().value_or(0) : 0;
        setLastError(left < 1 ? u"That code isn't right."_s
                              : u"That code isn't right. "_s + QString::number(left)
                    + (left == 1 ? u" attempt left."_s : u" attempts left."_s));
        return;
    }
    if (code == u"CHALLENGE_LOCKED"_s) {
        // Replacing the state also drops the challenge token, which is held only there.
        setState(State::needsLogin());
        setLastError(u"Too many incorrect codes. Sign in again with your password to get a new code."_s);
        return;
    }
    if (code == u"RATE_LIMITED"_s) {
        // The challenge is kept; verifyMfa() sends nothing until the limit has passed.
        noteRateLimit(error);
        return;
    }
    if (error.isServer() && error.status() == 401 && !isWrongCode(error.message())) {
        setState(State::needsLogin());
        setLastError(u"Your sign-in timed out before the code was verified. Enter your password again."_s);
        return;
    }
    if (error.isServer() && error.status() == 429) {
        QString text = u"Too many code attempts. Sign in again to get a new code."_s;
        // The runner's own wait is carried over: "Slow down. Try again in 5 minutes." adds "Try
        // again in 5 minutes." to the text. Without that phrase the text stands alone.
        const qsizetype at = error.message().indexOf(u"Try again in "_s);
        if (at >= 0)
            text += u' ' + error.message().mid(at);
        setState(State::needsLogin());
        setLastError(text);
        return;
    }
    logFailure(error); // a wrong code (401) keeps the challenge, like any other failure
    setLastError(error.errorDescription());
}

QCoro::Task<> RunnerAuth::resetPassword(QString recoveryKey, QString newPassword, RunnerEndpoint endpoint)
{
    if (rateLimited())
        co_return;
    std::function<QCoro::Task<Outcome>()> operation = [this, recoveryKey, newPassword, endpoint] {
        return resetRequest(recoveryKey, newPassword, endpoint);
    };
    co_await perform(std::move(operation));
}

QCoro::Task<RunnerAuth::Outcome> RunnerAuth::resetRequest(
    QString recoveryKey, QString newPassword, RunnerEndpoint endpoint)
{
    QPointer self(this);
    auto request = Internal::accountPost(u"/auth/reset-password"_s,
        Internal::twoTexts("recoveryKey", recoveryKey, "newPassword", newPassword));
    const auto reply = co_await RunnerTransport::send(accountClient(endpoint), std::move(request));
    if (!self)
        co_return Outcome {};
    if (!reply)
        co_return std::unexpected(reply.error());
    // Published before the challenge or accept(), so the new key reaches the user even if the
    // sign-in that follows fails.
    setPendingRecoveryKey((*reply)["newRecoveryKey"].string());
    setAccountCreatedViaGitHub(false);
    const auto challenge = (*reply)["challengeToken"].string();
    if (flag((*reply)["mfaRequired"]) && challenge) {
        setState(State::mfa(*challenge));
        co_return Outcome {};
    }
    co_return co_await accept(*reply, std::nullopt);
}

// ---- GitHub sign-in ----

void RunnerAuth::signInWithGitHub(RunnerEndpoint endpoint)
{
    if (m_githubPending)
        return;
    // Noted now because accept() will have moved the state to SignedIn by the time the flow needs
    // to know.
    const bool creating = m_state.kind == State::Kind::NeedsSetup;
    setGithubPending(true);
    setLastError(std::nullopt);
    // Each flow carries its own number. If flow 1 is cancelled (2) and another started (3), a late
    // end of flow 1 finds 1 against 3 and changes nothing here.
    const quint64 generation = ++m_githubGeneration;
    m_githubTask.start([this, endpoint, creating, generation](CancellationToken cancel) {
        return gitHubFlow(endpoint, creating, generation, cancel);
    });
}

void RunnerAuth::cancelGitHubSignIn()
{
    ++m_githubGeneration; // the cancelled flow no longer speaks for githubPending
    m_githubTask.cancel();
    setGithubPending(false);
}

QCoro::Task<> RunnerAuth::gitHubFlow(
    RunnerEndpoint endpoint, bool creating, quint64 generation, CancellationToken cancel)
{
    QPointer self(this);
    const auto outcome = co_await gitHubExchange(endpoint, creating, cancel);
    if (!self || generation != m_githubGeneration)
        co_return;
    if (!outcome) {
        if (!isCancellation(outcome.error()) && !cancel.isCancelled()) {
            logFailure(outcome.error());
            setLastError(outcome.error().errorDescription());
        }
    } else if (!*outcome && !cancel.isCancelled()) {
        setLastError(u"GitHub sign-in timed out. Try again."_s);
    }
    setGithubPending(false);
}

// True once signed in, false when the deadline passed or the flow was cancelled during a wait.
QCoro::Task<std::expected<bool, RunnerError>> RunnerAuth::gitHubExchange(
    RunnerEndpoint endpoint, bool creating, CancellationToken cancel)
{
    QPointer self(this);
    const RunnerClient runner = accountClient(endpoint);
    auto start = Internal::accountGet(u"/auth/github"_s, false, cancel);
    const auto started = co_await RunnerTransport::send(runner, std::move(start));
    if (!self)
        co_return false;
    if (!started)
        co_return std::unexpected(started.error());
    const auto state = started->isObject() ? (*started)["state"].string() : std::nullopt;
    const auto link = started->isObject() ? gitHubLink(*started) : std::nullopt;
    // Both are needed: the link for the browser, and the state to ask for this very sign-in when
    // polling.
    if (!state || !link)
        co_return std::unexpected(
            plainServerError(500, u"The runner did not return a GitHub sign-in link."_s));
    if (m_deps.openBrowser)
        m_deps.openBrowser(*link);

    Clock &clock = *m_deps.clock;
    // The time runs from the opening of the link. With a wait of 2 s before each poll, 300 s allow
    // at most 150 polls.
    const QDateTime deadline = clock.now().addSecs(gitHubDeadline.count());
    while (clock.now() < deadline) {
        if (!co_await clock.sleep(gitHubPollInterval, cancel) || !self)
            co_return false;
        auto poll = Internal::gitHubPoll(*state, cancel);
        const auto answer = co_await RunnerTransport::send(runner, std::move(poll));
        if (!self)
            co_return false;
        // One failed poll ends the flow; there is no retry.
        if (!answer)
            co_return std::unexpected(answer.error());
        // Checked here because accept() would report a missing token as an error, while during
        // polling it only means that the user has not finished in the browser.
        if (!answer->isObject() || !nonEmptyText((*answer)["token"]))
            continue; // still pending
        const auto accepted = co_await accept(*answer, std::nullopt);
        if (!self)
            co_return false;
        if (!accepted)
            co_return std::unexpected(accepted.error());
        setGithubLinked(true);
        if (creating) {
            setOnboardingViaGitHub(true);
            setOnboardingActive(true);
            setAccountCreatedViaGitHub(true);
        }
        co_return true;
    }
    co_return false;
}

} // namespace Pelorin
