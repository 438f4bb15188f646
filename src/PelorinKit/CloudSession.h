#pragma once
// The account session with Pelorin Cloud: whether the user is signed in, as whom, and the bearer
// token that authorises cloud requests. One per process, on the main thread.
//
// - restore() reads the token ("pat") and the cached user ("user") of the Keychain service
//   "ai.pelorin.cloud" at start-up; the owner calls it once (AppModel::launch()). Once the
//   token is read it installs a client of this session as the error reporter's sender, so reports
//   leave the process with whatever token the box holds when each is sent. A sign-in, sign-out or
//   rejected session meanwhile wins over it: restore() then changes nothing.
// - client() hands out a fresh CloudClient that reads the token box at each request, so a sign-out
//   takes effect for requests built after it; runnerClient() does the same for the cloud relay.
// - signIn() runs the browser sign-in (CloudSignIn.cpp); handleCallback() feeds it the
//   pelorin://auth/callback URL; cancelSignIn() is the user's cancel.
// - signOut() revokes the token on the server and forgets the session whatever the revoke does.
// - handle() is the sink for errors of cloud calls: an unauthorized reply to a request sent under
//   the current session signs out locally (another session's changes nothing), and every error
//   worth reporting goes to the error reporter. A failed sign-in reports itself.
// - Every client handed out ties its requests to the session they go out under (HttpAuth): the
//   answer of a session that ended meanwhile never reaches its caller as an answer.
// - A session beginning takes down sessionEndedText(): it spoke of the session before. When it is
//   the same user's again, sessionResumed() tells what was kept for them (hidden pages) to read
//   afresh.
//
// The Keychain writes and deletes run after the state has changed; they complete in the order
// started. stateChanged and lastErrorChanged are emitted only when the value differs.
#include "PelorinKit/ClientErrorReporter.h"
#include "PelorinKit/CloudClient.h"
#include "PelorinKit/CloudError.h"
#include "PelorinKit/CloudSignIn.h"
#include "PelorinKit/CloudUser.h"
#include "PelorinKit/Relay/RunnerClient.h"
#include "Shared/AccountOwner.h"
#include "Shared/Cancellation.h"
#include "Shared/KeptFor.h"
#include "Shared/Keychain.h"
#include "Shared/Log.h"
#include "Shared/TaskRunner.h"
#include "Shared/TokenBox.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace Pelorin {

class CloudSession : public QObject
{
    Q_OBJECT
public:
    class State
    {
    public:
        enum class Kind { SignedIn, SignedOut, SigningIn };

        static State signedIn(CloudUser user) { return State(Kind::SignedIn, std::move(user)); }
        static State signedOut() { return State(Kind::SignedOut, std::nullopt); }
        static State signingIn() { return State(Kind::SigningIn, std::nullopt); }

        Kind kind() const noexcept { return m_kind; }
        // The payload of SignedIn.
        const std::optional<CloudUser> &user() const noexcept { return m_user; }

        friend bool operator==(const State &, const State &) = default;

    private:
        State(Kind kind, std::optional<CloudUser> user)
            : m_kind(kind)
            , m_user(std::move(user))
        { }
        Kind m_kind;
        std::optional<CloudUser> m_user;
    };

    static inline const QString keychainService = QStringLiteral("ai.pelorin.cloud");
    static inline const QString tokenAccount = QStringLiteral("pat");
    static inline const QString userAccount = QStringLiteral("user");

    // `keychain` must be on keychainService; `reporter` must outlive the session. Sends nothing and
    // reads nothing until restore().
    CloudSession(QUrl baseURL, std::shared_ptr<Keychain> keychain, CloudSignIn::BrowserOpener openBrowser,
        ClientErrorReporter &reporter = ClientErrorReporter::shared(), QObject *parent = nullptr);

    QCoro::Task<> restore();

    const State &state() const noexcept { return m_state; }
    const std::optional<ShownText> &lastError() const noexcept { return m_lastError; }
    std::optional<CloudUser> user() const { return m_state.user(); }
    // Whose data the cloud serves now: the signed-in user (nobody while signed out), and `scope`
    // (an app, a range) within that user's data.
    KeptFor keptFor(QString scope = {}) const
    {
        return { m_state.user() ? m_state.user()->id.wire() : QString(), std::move(scope) };
    }
    // What the cloud user keeps in memory (AccountOwner): the user signed in now, or the one signed
    // in last while nobody is; accountChanged() says when another user's is current.
    AccountOwner &account() const { return m_owners.current(); }
    // The owner of `userId` whether signed in or not, for what waits for that user.
    AccountOwner &accountOf(const QString &userId) { return m_owners.of(userId); }
    QUrl baseURL() const { return m_baseURL; }
    const std::shared_ptr<TokenBox> &tokenBox() const noexcept { return m_tokenBox; }
    CloudClient client() const;
    // A fresh relay client on the same base that reads the token box at each request (the in-memory
    // copy of the Keychain item "pat"), so a sign-out or a new token applies to the next request.
    Relay::RunnerClient runnerClient() const;

    // The browser sign-in. Never fails: the outcome shows in state() and lastError(). A newer
    // sign-in replaces one still running, which then ends quietly. The task always completes, also
    // when the session is destroyed first.
    QCoro::Task<> signIn(QString deviceName);
    // Ends a waiting sign-in (or its code exchange) as cancelled by the user.
    void cancelSignIn();
    // Gives a pelorin://auth/... URL to the waiting sign-in. False when it was not taken.
    bool handleCallback(const QUrl &url);

    // Forgets the session here whatever the revoke does; a revoke that failed (the session may live
    // on at the cloud) leaves revokeFailedText() in lastError().
    QCoro::Task<> signOut();
    static ShownText revokeFailedText();
    // lastError() after the cloud refused the signed-in session: "Your session ended. Sign in again."
    static ShownText sessionEndedText();

    void handle(const CloudError &error);
    template<typename E> void handle(const E &error)
    {
        Log::ui().error(u"Unhandled store error: " + Log::describe(error));
        if (ClientErrorReporter::shouldReport(error))
            sendReport(ClientErrorReporter::reportFor(error, std::nullopt));
    }

    // Called with the token before it is revoked at sign-out.
    std::function<QCoro::Task<>(QString token)> willSignOut;
    // Called with the user whose session just ended or was replaced, after state() changed.
    std::function<void(const CloudUser &)> sessionEnded;

    // For tests: where the sign-in's browser step waits.
    CloudSignIn &browser() const { return *m_browser; }

Q_SIGNALS:
    void stateChanged();
    void lastErrorChanged();
    void accountChanged();
    // The user whose session ended last is signed in again (after stateChanged): what the ended
    // session left (a load dropped with it, a message that it ended) is read afresh.
    void sessionResumed();

private:
    void setState(State state);
    void setLastError(std::optional<ShownText> text);
    QCoro::Task<> restoreFromKeychain(CancellationToken cancel);
    QCoro::Task<> runSignIn(QString deviceName, CancellationToken cancel);
    QCoro::Task<> store(QString token, CloudUser user);
    QCoro::Task<> clear();
    void failSignIn(const QString &stage, const CloudError &error);
    void endSignInAsCancelled();
    // Hands the report to the reporter and does not wait. Out of line: GCC 12 with the sanitizers
    // warns falsely (maybe-uninitialized) when the report's absent path is moved in an inlined call.
    void sendReport(ClientErrorReport report);

    QUrl m_baseURL;
    std::shared_ptr<Keychain> m_keychain;
    std::shared_ptr<TokenBox> m_tokenBox;
    ClientErrorReporter *m_reporter;
    CloudSignIn *m_browser;
    State m_state = State::signedOut();
    std::optional<ShownText> m_lastError;
    // The user of the session whose token the box holds; outlives a failed or cancelled sign-in.
    std::optional<CloudUser> m_lastSignedInUser;
    AccountOwners m_owners; // by the user's id
    // store() and clear() cancel a running restore: the later change wins.
    TaskRunner m_restore;
    // A newer sign-in cancels the older one; cancelSignIn() cancels it.
    TaskRunner m_signIn;
};

} // namespace Pelorin
