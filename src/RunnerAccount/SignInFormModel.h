#pragma once
// What the user types into the runner sign-in form, and everything the form derives from it and
// from the account: the mode, its texts, whether it may be submitted, the status line and the
// GitHub block.
//
// One per process, a child of the account (of()): the gate builds and drops the form as the runner
// and the account come and go, and typed text must come back with it. A successful sign-in clears
// the secrets (password, confirmation, code). Main thread.
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/TaskRunner.h"

#include <QObject>

namespace Pelorin {

class SignInFormModel : public QObject
{
    Q_OBJECT
public:
    enum class Mode { CreateAccount, SignIn, TwoFactor, Reset };

    SignInFormModel(RunnerAuth &auth, RunnerSupervisor &supervisor, QString fullName);
    // The form model of this account, created on first use with the user's full name.
    static SignInFormModel &of(RunnerAuth &auth, RunnerSupervisor &supervisor);

    RunnerAuth &auth() const { return m_auth; }

    // Typed fields.
    QString name() const { return m_name; }
    QString password() const { return m_password; }
    QString confirm() const { return m_confirm; }
    QString code() const { return m_code; }
    QString recoveryKey() const { return m_recoveryKey; }
    bool showingReset() const { return m_showingReset; }
    void setName(const QString &text);
    void setPassword(const QString &text);
    void setConfirm(const QString &text);
    void setCode(const QString &text);
    void setRecoveryKey(const QString &text);
    void toggleReset(); // "Forgot Password?" / "Back to Sign In"

    Mode mode() const;
    QString title() const;
    QString subtitle() const;
    QString primaryLabel() const;
    bool canSubmit() const;
    bool primaryEnabled() const;
    // Why "Create Account" is disabled, once a password has been typed: the first rule not met.
    std::optional<QString> unmetRule() const;
    bool resetLinkShown() const { return m_auth.state().kind == RunnerAuth::State::Kind::NeedsLogin; }
    bool backShown() const { return mode() == Mode::TwoFactor; }
    // Where no keyring keeps the session, said on the form until the first sign-in after it; where
    // the keyring refused the session or its reading, said until a sign-in it keeps.
    std::optional<ShownText> keyringNote() const;
    static ShownText noKeyringText();
    // The rate-limit countdown while limited, else the last error; nothing: no line.
    std::optional<QString> statusLine() const;
    // Why the user signs in again (the session ended, the runner asked), in sign-in mode.
    std::optional<QString> reasonLine() const;
    bool statusIsCountdown() const { return bool(m_auth.rateLimitedUntil()); }

    bool gitHubShown() const;
    QString gitHubLabel() const;
    bool gitHubEnabled() const;
    // Under the GitHub button when the runner is not on the port GitHub sign-in needs.
    std::optional<QString> gitHubPortCaption() const;

    // Runs the request of the current mode; stops when it may not be sent or one is in flight.
    // The returned task ends when the request has; dropping it leaves the request running.
    QCoro::Task<> submit();
    void back(); // two-factor mode: back to the password
    void signInWithGitHub();
    void cancelGitHub();

Q_SIGNALS:
    void changed(); // any field or anything derived from the account

private:
    QCoro::Task<> run(Mode mode, RunnerEndpoint endpoint, CancellationToken cancel);
    QCoro::Task<> tick(CancellationToken cancel);
    void assign(QString &field, const QString &text);
    void accountChanged();
    bool noKeyringNoteDue() const;

    RunnerAuth &m_auth;
    RunnerSupervisor &m_supervisor;
    QString m_name;
    QString m_password;
    QString m_confirm;
    QString m_code;
    QString m_recoveryKey;
    bool m_showingReset = false;
    bool m_submitting = false;
    TaskRunner m_submit;
    TaskRunner m_tick; // the countdown's one-second redraw
};

} // namespace Pelorin
