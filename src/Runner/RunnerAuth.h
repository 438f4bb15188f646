#pragma once
// The local runner account, as far as the runner link needs it: the lock-guarded session token,
// the authenticated client built on it, and signing out locally when the runner rejects the token.
// A stand-in until the account subsystem (sign-in forms, Keychain storage, refresh) lands; it keeps
// the names and the contract callers rely on.
#include "Runner/RunnerClient.h"
#include "Shared/TokenBox.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

namespace Pelorin {

// Holder of the runner session token; read and written from any thread. The same lock-guarded
// box as the cloud session's.
using SessionTokenBox = TokenBox;

// Main thread.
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
        bool isSignedIn() const { return kind == Kind::SignedIn; }
        friend bool operator==(const State &, const State &) = default;
    };

    explicit RunnerAuth(QObject *parent = nullptr);

    State state() const { return m_state; }
    // Emits stateChanged() only when the state differs.
    void setState(State state);

    // Shared so clients handed out keep reading it after this object is gone.
    const std::shared_ptr<SessionTokenBox> &tokenBox() const { return m_tokenBox; }

    // A client for `endpoint` whose token is the current session token (nothing while signed out).
    RunnerClient client(RunnerEndpoint endpoint) const;

    // Re-reads the account state from the runner at `endpoint`. Never fails.
    QCoro::Task<> refresh(RunnerEndpoint endpoint);

    // After a failed runner call: an unauthorized answer clears the session token and asks the
    // user to sign in again. Every other error is ignored.
    void handle(const RunnerError &error);

Q_SIGNALS:
    void stateChanged();

private:
    std::shared_ptr<SessionTokenBox> m_tokenBox = std::make_shared<SessionTokenBox>();
    State m_state;
};

} // namespace Pelorin
