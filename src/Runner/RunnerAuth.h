#pragma once
// The local runner account: the state that decides what the main window shows (runner gate), the
// session and trusted-device tokens in the Keychain (service "ai.pelorin.runner", accounts
// "session" and "device"), and every account operation of the sign-in form: creating the account,
// password sign-in with the runner's rate limit, the two-factor challenge, the password reset and
// GitHub sign-in through the runner.
//
// One object per process, created by the application model. Main thread only, except the token
// box, which any thread may read (every runner request does, at send time).
//
// Observed state: stateChanged() for state(), changed() for every other published member. Both
// fire only when a value really changes. The account operations never fail towards their callers:
// outcomes land in state(), lastError(), busy(), rateLimitedUntil(), pendingRecoveryKey() and the
// onboarding flags. No password, code, recovery key or token is ever logged; failures are logged
// through Log::describe only.
//
// Construction starts reading the stored tokens; refresh() waits for that read, so a session kept
// from the last launch is never missed. A sign-in or sign-out that happens before the read answers
// wins over what it reads.
#include "Runner/RunnerClient.h"
#include "Shared/AccountOwner.h"
#include "Shared/AssignIfChanged.h"
#include "Shared/Clock.h"
#include "Shared/KeptFor.h"
#include "Shared/TaskRunner.h"
#include "Shared/TokenBox.h"
#include "Shared/UserDefaults.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace Pelorin {

class Keychain;

// Holder of the runner session token; read and written from any thread. The same lock-guarded
// box as the cloud session's.
using SessionTokenBox = TokenBox;

namespace RunnerAccountSettings {
inline const Setting<bool> runnerAccountCreatedViaGitHub { "runnerAccountCreatedViaGitHub", false };
// The sign-in form said once that without a keyring the user signs in at every launch.
inline const Setting<bool> noKeyringNoticeShown { "noKeyringNoticeShown", false };
} // namespace RunnerAccountSettings

class RunnerAuth : public QObject
{
    Q_OBJECT
public:
    struct State
    {
        enum class Kind { Mfa, SignedIn, Unknown, Checking, NeedsSetup, NeedsLogin };
        Kind kind = Kind::Unknown;
        QString value; // the challenge token of Mfa, the name of SignedIn; empty otherwise

        static State mfa(QString challengeToken) { return { Kind::Mfa, std::move(challengeToken) }; }
        static State signedIn(QString name) { return { Kind::SignedIn, std::move(name) }; }
        static State of(Kind kind) { return { kind, {} }; }
        static State unknown() { return of(Kind::Unknown); }
        static State checking() { return of(Kind::Checking); }
        static State needsSetup() { return of(Kind::NeedsSetup); }
        static State needsLogin() { return of(Kind::NeedsLogin); }
        bool isSignedIn() const { return kind == Kind::SignedIn; }
        bool isMfa() const { return kind == Kind::Mfa; }
        friend bool operator==(const State &, const State &) = default;
    };

    struct Dependencies
    {
        std::shared_ptr<Keychain> keychain; // in memory when none (tests)
        UserDefaults *defaults = nullptr; // UserDefaults::standard() when none
        Clock *clock = &Clock::system();
        // Opens the GitHub sign-in link in the default browser; only absolute https links reach it.
        std::function<void(const QUrl &)> openBrowser;
        // The label of this computer for a trusted device; the machine's pretty name when empty.
        std::function<QString()> deviceLabel;
        // Whether the desktop has a secret store that keeps the session between launches; empty: yes.
        std::function<bool()> keyringAvailable;
    };

    static constexpr auto keychainService = "ai.pelorin.runner";
    static constexpr auto sessionAccount = "session";
    static constexpr auto deviceAccount = "device";
    static constexpr std::chrono::seconds gitHubPollInterval { 2 };
    static constexpr std::chrono::seconds gitHubDeadline { 300 };

    RunnerAuth();
    explicit RunnerAuth(Dependencies dependencies, QObject *parent = nullptr);
    ~RunnerAuth() override;

    // --- published state ---
    State state() const { return m_state; }
    // Used by the form's Back button, and by tests. Signing in as the name signed in before (after a
    // sign-out or an ended session) is the same account again; another name is another account,
    // with stores of its own (account()).
    void setState(State state);
    // The signed-in account's new name: the same account, so what was kept for it stays.
    void rename(QString name);
    // Whose data the runner serves now: the account signed in (nobody while signed out), the same
    // one for the same user, and `scope` within it.
    KeptFor keptFor(QString scope = {}) const;
    // What the runner account keeps in memory (AccountOwner): the account signed in now, or the one
    // signed in last while nobody is. accountChanged() says when another account's is current; the
    // account the runner deleted, or no longer has, goes whole.
    AccountOwner &account() const { return m_owners.current(); }
    const std::optional<QString> &lastError() const { return m_lastError; }
    void setLastError(std::optional<QString> text);
    // Why the user is asked to sign in again, while they are: the runner answered a request of the
    // session with 401 (SessionEnded), or no longer took the session it was asked about
    // (SessionRefused). None before any session, after a sign-out the user asked for, once
    // signed in and without an account.
    enum class SignInReason { SessionEnded, SessionRefused };
    const std::optional<SignInReason> &signInReason() const { return m_signInReason; }
    bool busy() const { return m_busy; }
    const std::optional<QString> &pendingRecoveryKey() const { return m_pendingRecoveryKey; }
    void setPendingRecoveryKey(std::optional<QString> key);
    bool onboardingActive() const { return m_onboardingActive; }
    void setOnboardingActive(bool active);
    bool onboardingViaGitHub() const { return m_onboardingViaGitHub; }
    void setOnboardingViaGitHub(bool viaGitHub);
    bool accountCreatedViaGitHub() const { return m_accountCreatedViaGitHub; }
    // Every assignment, also of the current value, is written to the user default.
    void setAccountCreatedViaGitHub(bool created);
    std::optional<bool> accountHasPassword() const { return m_accountHasPassword; }
    const std::optional<QString> &pendingSetPassword() const { return m_pendingSetPassword; }
    void setPendingSetPassword(std::optional<QString> password);
    const std::optional<QDateTime> &rateLimitedUntil() const { return m_rateLimitedUntil; }
    bool rememberDevice() const { return m_rememberDevice; }
    void setRememberDevice(bool remember);
    bool githubPending() const { return m_githubPending; }
    bool githubLinked() const { return m_githubLinked; }
    void setGithubLinked(bool linked);
    bool hasTrustedDevice() const { return m_hasTrustedDevice; }
    // The negation of accountHasPassword() when known, else accountCreatedViaGitHub().
    bool noKnownPassword() const;

    // Shared so clients handed out keep reading it after this object is gone.
    const std::shared_ptr<SessionTokenBox> &tokenBox() const { return m_tokenBox; }
    // A client for `endpoint` whose token is the session token at the moment of each request; each
    // request is tied to that session (HttpAuth): another session's answer never comes back.
    RunnerClient client(RunnerEndpoint endpoint) const;
    Clock &clock() const { return *m_deps.clock; }
    UserDefaults &defaults() const { return *m_defaults; }
    bool keyringAvailable() const { return !m_deps.keyringAvailable || m_deps.keyringAvailable(); }
    // Why the keyring will not keep a session (KeychainError::userMessage()): it refused the last
    // session written, or the stored session could not be read at launch. None once a session is
    // kept. It outlives a sign-out, so the form can say it before the next sign-in.
    const std::optional<ShownText> &keyringRefusal() const { return m_keyringRefusal; }

    // --- account model ---
    // Derives the state from the runner. Never fails; a failure is kept in lastError().
    QCoro::Task<> refresh(RunnerEndpoint endpoint);
    // After a failed runner call: an unauthorized answer to a request sent under the current
    // session (RunnerError::session()) forgets the session and asks the user to sign in again. A
    // 401 of an earlier session (a late one, after another sign-in or after the runner said it has
    // no account), and every other error, is ignored.
    void handle(const RunnerError &error);
    // Tells the runner (best effort), then forgets the session; the trusted device stays.
    QCoro::Task<> signOut(RunnerEndpoint endpoint);
    // Tells the runner to forget this computer (best effort), then forgets the device token.
    QCoro::Task<> revokeDevice(RunnerEndpoint endpoint);
    // Reads whether the account has a password from its profile; the failure, which changes
    // nothing here and goes to no handle(): the caller's to say.
    QCoro::Task<std::optional<RunnerError>> loadAuthMethod(RunnerClient client);
    void profileLoaded(const JSONValue &profile);
    // Forgets this computer's trusted-device token locally (after a password change the runner has
    // dropped it already); no request.
    void forgetTrustedDevice();
    // The runner deleted the account: forgets the session and the device token, the password
    // knowledge and a pending password, and asks for a new account (needsSetup).
    void accountDeleted();
    // GET /auth/validate with `client`: true only when the runner answers that the session is valid.
    // Every failure, and every other answer, gives false. Touches no account state.
    static QCoro::Task<bool> sessionAccepted(RunnerClient client);

    // --- sign-in operations (awaitable; they never fail) ---
    QCoro::Task<> setup(QString name, QString password, RunnerEndpoint endpoint);
    QCoro::Task<> login(QString password, RunnerEndpoint endpoint);
    QCoro::Task<> verifyMfa(QString code, RunnerEndpoint endpoint);
    QCoro::Task<> resetPassword(QString recoveryKey, QString newPassword, RunnerEndpoint endpoint);
    // Starts GitHub sign-in and returns at once; a second call while one runs does nothing.
    void signInWithGitHub(RunnerEndpoint endpoint);
    // Ends a running GitHub sign-in at once (its wait and its request), with no message.
    void cancelGitHubSignIn();

    // "Too many attempts. Try again in …." while `at` lies before rateLimitedUntil(); else nothing.
    std::optional<QString> rateLimitMessage(const QDateTime &at) const;
    // The code without whitespace and "-".
    static QString normalizeMfaCode(const QString &code);

Q_SIGNALS:
    void stateChanged();
    void changed();
    void storedTokensLoaded();
    void accountChanged();
    // The account whose session ended is signed in again (after stateChanged): what its pages kept
    // from the ended session (a load it refused, "Your runner session has expired.") is read afresh.
    void sessionResumed();

private:
    using Outcome = std::expected<void, RunnerError>;

    QCoro::Task<> loadStoredTokens();
    QCoro::Task<> refreshPass(RunnerEndpoint endpoint);
    // Signed in with another session than `serial`'s (a sign-in made while a check ran).
    bool signedInSince(quint64 serial) const;
    // The runner has no account (it said so, or deleted it): the next one is another account.
    void noAccount();
    void forgetSession(); // Keychain item, then the box; never the state
    void removeItem(const char *account);
    RunnerClient accountClient(RunnerEndpoint endpoint) const;

    QCoro::Task<> perform(std::function<QCoro::Task<Outcome>()> operation);
    void logFailure(const RunnerError &error) const;
    QCoro::Task<Outcome> accept(JSONValue answer, std::optional<QString> fallbackName);
    QCoro::Task<Outcome> setupRequest(QString name, QString password, RunnerEndpoint endpoint);
    QCoro::Task<Outcome> loginRequest(QString password, RunnerEndpoint endpoint);
    QCoro::Task<Outcome> resetRequest(QString recoveryKey, QString newPassword, RunnerEndpoint endpoint);
    void mfaFailed(const RunnerError &error);
    bool rateLimited() const;
    void noteRateLimit(const RunnerError &error);
    QCoro::Task<> clearRateLimit(QDateTime until, CancellationToken cancel);
    QCoro::Task<> gitHubFlow(
        RunnerEndpoint endpoint, bool creating, quint64 generation, CancellationToken cancel);
    QCoro::Task<std::expected<bool, RunnerError>> gitHubExchange(
        RunnerEndpoint endpoint, bool creating, CancellationToken cancel);

    template<typename T> void publish(T &member, T value)
    {
        if (assignIfChanged(member, std::move(value)))
            Q_EMIT changed();
    }
    void setBusy(bool busy) { publish(m_busy, busy); }
    void setRateLimitedUntil(std::optional<QDateTime> until)
    {
        publish(m_rateLimitedUntil, std::move(until));
    }
    void setGithubPending(bool pending) { publish(m_githubPending, pending); }
    void setHasTrustedDevice(bool has) { publish(m_hasTrustedDevice, has); }
    void setSessionToken(std::optional<QString> token);

    Dependencies m_deps;
    std::shared_ptr<Keychain> m_keychain;
    UserDefaults *m_defaults = nullptr;

    State m_state;
    AccountOwners m_owners; // by the account's name, which the runner (single-user) reports
    std::optional<QString> m_lastError;
    std::optional<SignInReason> m_signInReason;
    std::optional<ShownText> m_keyringRefusal;
    bool m_busy = false;
    std::optional<QString> m_pendingRecoveryKey;
    bool m_onboardingActive = false;
    bool m_onboardingViaGitHub = false;
    bool m_accountCreatedViaGitHub = false;
    std::optional<bool> m_accountHasPassword;
    std::optional<QString> m_pendingSetPassword;
    std::optional<QDateTime> m_rateLimitedUntil;
    bool m_rememberDevice = true;
    bool m_githubPending = false;
    bool m_githubLinked = false;
    std::shared_ptr<SessionTokenBox> m_tokenBox = std::make_shared<SessionTokenBox>();
    bool m_hasTrustedDevice = false;

    // Bumped by every change of the session or device token, so the first read never undoes one.
    quint64 m_sessionGeneration = 0;
    quint64 m_deviceGeneration = 0;
    bool m_loaded = false;
    quint64 m_githubGeneration = 0;
    TaskRunner m_rateLimitTask;
    TaskRunner m_githubTask;
};

// The failure order after a runner call: the account first (an unauthorized answer ends the
// session), then the error report. The caller shows its own text afterwards.
void handleRunnerFailure(RunnerAuth &auth, const RunnerError &error);
// The same after a co_await, with the account held by a guard: a request answered after its
// account went (its application model gone first, as in a test's end) reports nothing.
inline void handleRunnerFailure(const QPointer<RunnerAuth> &auth, const RunnerError &error)
{
    if (auth)
        handleRunnerFailure(*auth, error);
}

} // namespace Pelorin

Q_DECLARE_METATYPE(Pelorin::RunnerAuth::State)
