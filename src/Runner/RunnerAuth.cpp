/*
 * Tracks who is signed in at the runner and keeps the session token, the trusted-device flag and
 * the facts about how the account signs in. Construction starts reading the stored tokens, and
 * refresh waits for that read before it settles the state from the runner's answers. State changes
 * go through setState, which also tells a new account from a resumed one by way of m_owners.
 * Requests run as coroutines that can outlive the object or be overtaken by a sign-in, so they
 * look at a QPointer, a generation or the token box's serial after waiting.
 */
#include "RunnerAuth.h"

#include "Runner/ErrorReporting.h"
#include "Runner/RunnerAuthRequests.h"
#include "Runner/RunnerTransport.h"
#include "Shared/AssignIfChanged.h"
#include "Shared/InMemoryKeychain.h"
#include "Shared/Log.h"
#include "Shared/MachineName.h"

#include <QCoroSignal>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// GET /auth/profile: how the account signs in.
struct AccountProfile
{
    // Both fields may be absent from the reply; profileLoaded then derives the first from the
    // second where it can.
    std::optional<bool> hasPassword;
    std::optional<Outside> authProvider;

    PELORIN_JSON_READ_RECORD(AccountProfile)
    static constexpr FieldTable fields {
        field("hasPassword", &AccountProfile::hasPassword),
        field("authProvider", &AccountProfile::authProvider),
    };
};

} // namespace

using Internal::flag;
using Internal::nonEmptyText;

namespace {

// Runs a Keychain removal to its end; the Keychain completes its operations in order.
QCoro::Task<> removeFrom(std::shared_ptr<Keychain> keychain, QString account)
{
    // The task holds its own reference to the keychain, so a removal started just before the
    // RunnerAuth goes still finishes.
    const auto removed = co_await keychain->remove(account);
    if (!removed)
        Log::runner().error(
            u"Keychain delete "_s + account + u" failed: "_s + Log::describe(removed.error()));
}

} // namespace

RunnerAuth::RunnerAuth()
    : RunnerAuth(Dependencies {})
{ }

RunnerAuth::RunnerAuth(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_keychain(m_deps.keychain ? m_deps.keychain
                                 : std::make_shared<InMemoryKeychain>(QString::fromLatin1(keychainService)))
    , m_defaults(m_deps.defaults ? m_deps.defaults : &UserDefaults::standard())
{
    if (!m_deps.clock)
        m_deps.clock = &Clock::system();
    if (!m_deps.deviceLabel)
        m_deps.deviceLabel = machineName; // the trusted device's label at the runner
    m_accountCreatedViaGitHub = m_defaults->get(RunnerAccountSettings::runnerAccountCreatedViaGitHub);
    // Started last: the coroutine may run before the constructor returns, and it reads m_keychain
    // and both generations.
    detach(loadStoredTokens());
}

RunnerAuth::~RunnerAuth() = default;

QCoro::Task<> RunnerAuth::loadStoredTokens()
{
    QPointer self(this);
    const auto keychain = m_keychain;
    // The generations are noted before the reads. If a sign-in or a forgotten session raises
    // m_sessionGeneration from, say, 4 to 5 meanwhile, the token read from the keychain is older
    // than that change and is dropped.
    const quint64 session = m_sessionGeneration;
    const quint64 device = m_deviceGeneration;
    // Both reads are asked for before either is awaited.
    auto readSession = keychain->lookup(QString::fromLatin1(sessionAccount));
    auto readDevice = keychain->read(QString::fromLatin1(deviceAccount));
    const auto stored = co_await std::move(readSession);
    const auto deviceToken = co_await std::move(readDevice);
    if (!self)
        co_return;
    // A failed lookup and an empty entry both give no token here; the failure alone is published
    // as a keyring refusal.
    const auto token = stored ? *stored : std::nullopt;
    if (token && m_sessionGeneration == session)
        m_tokenBox->setValue(token);
    // An unreadable keyring will not keep the next sign-in either; a sign-in in between knows better.
    if (!stored && m_sessionGeneration == session)
        publish(m_keyringRefusal, std::optional(stored.error().userMessage()));
    if (deviceToken && m_deviceGeneration == device)
        setHasTrustedDevice(true);
    // Set after failed reads too, or refresh would wait for ever. The flag goes before the signal,
    // so that a refresh started by a listener does not wait for a signal already sent.
    m_loaded = true;
    Q_EMIT storedTokensLoaded();
}

// ---- published state ----

void RunnerAuth::setState(State state)
{
    // The runner is single-user: the name it reports tells its accounts apart, as a cloud user's id.
    const bool began = state.isSignedIn() && !m_state.isSignedIn();
    // Must run before the state is moved from below. The short circuit keeps signed-out states
    // away from m_owners, so signing out does not by itself forget whose data is held.
    const bool another = state.isSignedIn() && m_owners.enter(state.value);
    if (state.isSignedIn() || state.kind == State::Kind::NeedsSetup)
        publish(m_signInReason, std::optional<SignInReason>());
    if (assignIfChanged(m_state, std::move(state)))
        Q_EMIT stateChanged();
    // Sent after stateChanged, so listeners already find the new state. A sign-in gives one of the
    // two signals at most, and accountChanged wins.
    if (another)
        Q_EMIT accountChanged();
    else if (began)
        Q_EMIT sessionResumed();
}

void RunnerAuth::rename(QString name)
{
    if (!m_state.isSignedIn())
        return;
    // The owner record is renamed along with the state, so a new name for the same account is not
    // announced as another account. It takes the name first, because the next line moves it away.
    m_owners.rename(name);
    if (assignIfChanged(m_state.value, std::move(name)))
        Q_EMIT stateChanged();
}

KeptFor RunnerAuth::keptFor(QString scope) const
{
    // With nobody signed in the owner id is empty, even while m_owners still remembers the last
    // account.
    return { m_state.isSignedIn() ? m_owners.current().id() : QString(), std::move(scope) };
}

void RunnerAuth::noAccount()
{
    if (m_owners.forgetCurrent())
        Q_EMIT accountChanged();
}

void RunnerAuth::setLastError(std::optional<QString> text)
{
    publish(m_lastError, std::move(text));
}

void RunnerAuth::setPendingRecoveryKey(std::optional<QString> key)
{
    publish(m_pendingRecoveryKey, std::move(key));
}

void RunnerAuth::setOnboardingActive(bool active)
{
    publish(m_onboardingActive, active);
}

void RunnerAuth::setOnboardingViaGitHub(bool viaGitHub)
{
    publish(m_onboardingViaGitHub, viaGitHub);
}

void RunnerAuth::setAccountCreatedViaGitHub(bool created)
{
    // Written to the defaults as well, where the constructor reads it at the next start.
    m_defaults->set(RunnerAccountSettings::runnerAccountCreatedViaGitHub, created);
    publish(m_accountCreatedViaGitHub, created);
}

void RunnerAuth::setPendingSetPassword(std::optional<QString> password)
{
    publish(m_pendingSetPassword, std::move(password));
}

void RunnerAuth::setRememberDevice(bool remember)
{
    publish(m_rememberDevice, remember);
}

void RunnerAuth::setGithubLinked(bool linked)
{
    publish(m_githubLinked, linked);
}

bool RunnerAuth::noKnownPassword() const
{
    // What the runner said about the password wins; until it has said anything, the stored GitHub
    // flag stands in for it.
    return m_accountHasPassword ? !*m_accountHasPassword : m_accountCreatedViaGitHub;
}

void RunnerAuth::setSessionToken(std::optional<QString> token)
{
    // Raised for an empty token too: otherwise a startup read still running could bring back a
    // session just forgotten.
    ++m_sessionGeneration;
    m_tokenBox->setValue(std::move(token));
}

RunnerClient RunnerAuth::client(RunnerEndpoint endpoint) const
{
    // Shares the token box with this object, whereas accountClient below sends without a session.
    return RunnerClient(endpoint, HttpAuth(m_tokenBox));
}

RunnerClient RunnerAuth::accountClient(RunnerEndpoint endpoint) const
{
    return RunnerClient(endpoint);
}

void RunnerAuth::removeItem(const char *account)
{
    detach(removeFrom(m_keychain, QString::fromLatin1(account)));
}

void RunnerAuth::forgetSession()
{
    // Drops the stored and the live token but leaves m_state alone; the caller settles the state
    // afterwards.
    removeItem(sessionAccount);
    setSessionToken(std::nullopt);
}

// ---- refresh, handle, sign-out, device, profile ----

QCoro::Task<> RunnerAuth::refresh(RunnerEndpoint endpoint)
{
    QPointer self(this);
    // Before the stored tokens are read an empty token box proves nothing, and the pass would take
    // a signed-in user for signed out.
    if (!m_loaded) {
        co_await qCoro(this, &RunnerAuth::storedTokensLoaded);
        if (!self)
            co_return;
    }
    co_await refreshPass(endpoint);
}

QCoro::Task<> RunnerAuth::refreshPass(RunnerEndpoint endpoint)
{
    QPointer self(this);
    if (m_state.isMfa())
        co_return; // an open two-factor challenge is never disturbed
    // Checking replaces Unknown alone, so a signed-in user stays signed in on screen while the
    // session is checked again.
    if (m_state.kind == State::Kind::Unknown)
        setState(State::checking());

    std::optional<RunnerError> failure;
    // Token and serial are taken together: the serial tells later whether the answer still
    // concerns the current session.
    const TokenBox::Session session = m_tokenBox->session();
    const auto &token = session.token;
    if (token) {
        auto request = Internal::accountGet(u"/auth/validate"_s, true);
        const auto reply = co_await RunnerTransport::send(client(endpoint), std::move(request));
        if (!self)
            co_return;
        if (m_tokenBox->serial() != session.serial) {
            // The session checked has ended meanwhile (its answer is dropped): a sign-in made since
            // keeps its own; else the runner says whether it has an account at all, which wins
            // over the 401 that ended the session.
            if (signedInSince(session.serial))
                co_return;
        } else if (!reply) {
            failure = reply.error();
        } else if (reply->isObject() && flag((*reply)["valid"])) {
            // The session signed in already: the same account, whatever its name is now.
            QString name = nonEmptyText((*reply)["name"]).value_or(u"You"_s);
            if (m_state.isSignedIn())
                rename(std::move(name));
            else
                setState(State::signedIn(std::move(name)));
            co_return;
        } else {
            // The runner answered but did not call the session valid. failure stays empty, so the
            // pass goes on to ask whether an account exists.
            publish(m_signInReason, std::optional(SignInReason::SessionRefused));
            forgetSession();
        }
    }
    if (!failure) {
        auto request = Internal::accountGet(u"/auth/status"_s);
        const auto reply = co_await RunnerTransport::send(accountClient(endpoint), std::move(request));
        if (!self)
            co_return;
        if (signedInSince(session.serial))
            co_return; // signed in while the runner answered
        if (reply) {
            const bool hasUser = reply->isObject() && flag((*reply)["hasUser"]);
            if (!hasUser)
                noAccount();
            setState(hasUser ? State::needsLogin() : State::needsSetup());
            co_return;
        }
        failure = reply.error();
    }

    // A 401 starts another pass. With the token forgotten, that pass skips the validation and asks
    // for the status directly; if the serial has moved on, the newer session is kept and checked
    // instead.
    if (failure->isUnauthorized()) {
        if (m_tokenBox->serial() == session.serial) {
            publish(m_signInReason, std::optional(SignInReason::SessionRefused));
            forgetSession();
        }
        co_await refreshPass(endpoint);
        co_return;
    }
    Log::runner().error(u"Runner sign-in (refresh) failed: "_s + Log::describe(*failure));
    // Other failures, such as an unreachable runner, say nothing about the session: the token
    // stays, and Checking falls back to Unknown so that a later refresh starts over.
    setLastError(failure->errorDescription());
    if (m_state.kind == State::Kind::Checking)
        setState(State::unknown());
}

bool RunnerAuth::signedInSince(quint64 serial) const
{
    const TokenBox::Session now = m_tokenBox->session();
    // A changed serial alone is not enough, since forgetting a session changes it too. With 7
    // noted and 8 now, the result is true if a token is held and the state is signed in, and false
    // if the token was merely dropped.
    return m_state.isSignedIn() && now.token && now.serial != serial;
}

void RunnerAuth::handle(const RunnerError &error)
{
    // Only the session the request went out under ends: a late 401 of an earlier session (another
    // account's, or one the runner has said since that it has no account for) changes nothing.
    if (!error.isUnauthorized() || error.session() != m_tokenBox->serial())
        return;
    // Nor does an open two-factor challenge end: a page waiting hidden for its account still asks
    // the runner, without a session, while the user answers it.
    if (m_state.isMfa())
        return;
    // The reason survives the change to needsLogin, because setState clears it for a sign-in or a
    // needed setup alone.
    publish(m_signInReason, std::optional(SignInReason::SessionEnded));
    forgetSession();
    setState(State::needsLogin());
}

QCoro::Task<> RunnerAuth::signOut(RunnerEndpoint endpoint)
{
    QPointer self(this);
    auto request = Internal::accountPost(u"/auth/logout"_s, JSONValue::emptyObject(), true);
    co_await RunnerTransport::send(
        client(endpoint), std::move(request)); // best effort: signing out works offline
    if (!self)
        co_return;
    publish(m_signInReason, std::optional<SignInReason>()); // the user's own: no reason to give
    // Forgotten after the request, which needs the token to name the session to end.
    forgetSession();
    setState(State::needsLogin());
}

QCoro::Task<> RunnerAuth::revokeDevice(RunnerEndpoint endpoint)
{
    QPointer self(this);
    const auto keychain = m_keychain;
    const auto stored = co_await keychain->read(QString::fromLatin1(deviceAccount));
    if (!self)
        co_return;
    // If the device token cannot be read the runner is not told, but this machine still forgets
    // the device below.
    if (stored) {
        auto request = Internal::accountPost(u"/auth/forget-device"_s, Internal::forgetDeviceBody(*stored));
        co_await RunnerTransport::send(accountClient(endpoint), std::move(request));
        if (!self)
            co_return;
    }
    forgetTrustedDevice();
}

QCoro::Task<std::optional<RunnerError>> RunnerAuth::loadAuthMethod(RunnerClient client)
{
    QPointer self(this);
    auto request = Internal::accountGet(u"/auth/profile"_s, true);
    const auto reply = co_await RunnerTransport::send(client, std::move(request));
    // A profile of the wrong shape is a failed read, never an account of unknown kind.
    const auto profile = RunnerClient::decode<AccountProfile>(reply);
    if (!profile)
        co_return profile.error();
    // The caller gets the outcome even if this object has gone; just the publishing is skipped.
    if (self)
        profileLoaded(*reply);
    co_return std::nullopt;
}

void RunnerAuth::profileLoaded(const JSONValue &reply)
{
    const auto profile = JSONDecoder::decode<AccountProfile>(reply);
    if (!profile)
        return;
    std::optional<bool> hasPassword = profile->hasPassword;
    // An explicit hasPassword wins. Without it, a provider of "github" gives false and another
    // provider gives true; with neither, the value stays unset and noKnownPassword uses the stored
    // flag.
    if (!hasPassword && profile->authProvider)
        hasPassword = *profile->authProvider != u"github";
    publish(m_accountHasPassword, hasPassword);
    // False and unset both leave the GitHub flag as it was.
    if (hasPassword == true)
        setAccountCreatedViaGitHub(false);
}

void RunnerAuth::forgetTrustedDevice()
{
    // Keeps a startup read still under way from setting the trusted-device flag again.
    ++m_deviceGeneration;
    removeItem(deviceAccount);
    setHasTrustedDevice(false);
}

void RunnerAuth::accountDeleted()
{
    forgetSession();
    forgetTrustedDevice();
    setAccountCreatedViaGitHub(false);
    publish(m_accountHasPassword, std::optional<bool>());
    setPendingSetPassword(std::nullopt);
    // accountChanged goes out before the state changes, the same order as in refreshPass.
    noAccount();
    setState(State::needsSetup());
}

QCoro::Task<bool> RunnerAuth::sessionAccepted(RunnerClient client)
{
    auto request = Internal::accountGet(u"/auth/validate"_s, true);
    const auto reply = co_await RunnerTransport::send(client, std::move(request));
    // A failed request also gives false, so false does not prove that the runner refused the
    // session. No member is used after the wait, hence no QPointer.
    co_return reply && reply->isObject() && flag((*reply)["valid"]);
}

void handleRunnerFailure(RunnerAuth &auth, const RunnerError &error)
{
    // The account comes first: a 401 of the current session has already moved the state to
    // needsLogin when the error is reported.
    auth.handle(error);
    ErrorReporting::reportRunner(error);
}

} // namespace Pelorin

#include "moc_RunnerAuth.cpp"
