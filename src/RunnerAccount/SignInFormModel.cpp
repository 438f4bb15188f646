/*
 * Turns the account's state and the typed fields into what the sign-in form shows, and sends the
 * request that fits. mode() is the hub: titles, checks and the request itself follow from it, and
 * it is worked out from the account each time instead of being stored. Field edits, account
 * changes and runner changes all end in the one changed signal, after which the form reads
 * everything again. submit() checks and marks the request as sent, and run() carries it out and
 * lifts the mark.
 */
#include "RunnerAccount/SignInFormModel.h"

#include "Platform/UserName.h"
#include "Shared/AssignIfChanged.h"
#include "Shared/Keychain.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {
constexpr int gitHubPort = RunnerEndpoint::defaultPort;

// Strips only spaces and tabs, whereas QString::trimmed() would take line breaks too. For " \tAda
// " start stops at 2 and end at 5, which leaves "Ada"; a text of blanks alone lets the two meet
// and gives an empty string.
QString trimmedSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

// A task that is already done, for submit() to return when there is nothing to send.
QCoro::Task<> nothing()
{
    co_return;
}
} // namespace

SignInFormModel::SignInFormModel(RunnerAuth &auth, RunnerSupervisor &supervisor, QString fullName)
    : QObject(&auth)
    , m_auth(auth)
    , m_supervisor(supervisor)
    , m_name(std::move(fullName))
{
    connect(&auth, &RunnerAuth::stateChanged, this, &SignInFormModel::accountChanged);
    connect(&auth, &RunnerAuth::changed, this, &SignInFormModel::accountChanged);
    connect(&supervisor, &RunnerSupervisor::changed, this, &SignInFormModel::changed);
    // The account may already be signed in or rate-limited when the model is made, and no signal
    // would tell of that.
    accountChanged();
}

SignInFormModel &SignInFormModel::of(RunnerAuth &auth, RunnerSupervisor &supervisor)
{
    // The constructor makes the model a child of the account, which is how the next call finds it
    // here. The supervisor passed on that first call is the one kept; a later call's is not looked
    // at.
    if (auto *existing = auth.findChild<SignInFormModel *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new SignInFormModel(auth, supervisor, UserName::full());
}

void SignInFormModel::accountChanged()
{
    // Told once: the user signed in with the note on the form.
    if (m_auth.state().isSignedIn() && noKeyringNoteDue())
        m_auth.defaults().set(RunnerAccountSettings::noKeyringNoticeShown, true);
    // The countdown redraws once a second for as long as the limit holds.
    if (m_auth.rateLimitedUntil() && !m_tick.isRunning())
        m_tick.start([this](CancellationToken cancel) { return tick(cancel); });
    else if (!m_auth.rateLimitedUntil())
        m_tick.cancel();
    Q_EMIT changed();
}

QCoro::Task<> SignInFormModel::tick(CancellationToken cancel)
{
    QPointer self(this);
    // The clock is fetched before the first wait, so that after waking nothing of this object is
    // touched until self has been checked.
    Clock &clock = m_auth.clock();
    while (co_await clock.sleep(std::chrono::seconds(1), cancel)) {
        if (!self)
            co_return;
        Q_EMIT changed();
    }
}

// Setting the same text again emits nothing, so a form that writes its fields back on changed does
// not go round in circles.
void SignInFormModel::assign(QString &field, const QString &text)
{
    if (assignIfChanged(field, text))
        Q_EMIT changed();
}

void SignInFormModel::setName(const QString &text)
{
    assign(m_name, text);
}
void SignInFormModel::setPassword(const QString &text)
{
    assign(m_password, text);
}
void SignInFormModel::setConfirm(const QString &text)
{
    assign(m_confirm, text);
}
void SignInFormModel::setCode(const QString &text)
{
    assign(m_code, text);
}
void SignInFormModel::setRecoveryKey(const QString &text)
{
    assign(m_recoveryKey, text);
}

void SignInFormModel::toggleReset()
{
    m_showingReset = !m_showingReset;
    Q_EMIT changed();
}

// The account's state comes before the reset switch: with the reset form open, a state of Mfa
// still gives TwoFactor. The switch counts only in the remaining states.
SignInFormModel::Mode SignInFormModel::mode() const
{
    switch (m_auth.state().kind) {
    case RunnerAuth::State::Kind::Mfa:
        return Mode::TwoFactor;
    case RunnerAuth::State::Kind::NeedsSetup:
        return Mode::CreateAccount;
    default:
        return m_showingReset ? Mode::Reset : Mode::SignIn;
    }
}

QString SignInFormModel::title() const
{
    switch (mode()) {
    case Mode::CreateAccount:
        return u"Create your local account"_s;
    case Mode::SignIn:
        return u"Sign in to Pelorin"_s;
    case Mode::TwoFactor:
        return u"Two-factor authentication"_s;
    case Mode::Reset:
        break;
    }
    return u"Reset password"_s;
}

QString SignInFormModel::subtitle() const
{
    switch (mode()) {
    case Mode::CreateAccount:
        return u"This account protects the runner on this computer. It never leaves your machine."_s;
    case Mode::SignIn:
        return u"Unlock the local runner with your password."_s;
    case Mode::TwoFactor:
        return u"Enter the code from your authenticator app."_s;
    case Mode::Reset:
        break;
    }
    return u"Use the recovery key you saved when you created the account."_s;
}

QString SignInFormModel::primaryLabel() const
{
    switch (mode()) {
    case Mode::CreateAccount:
        return u"Create Account"_s;
    case Mode::SignIn:
        return u"Sign In"_s;
    case Mode::TwoFactor:
        return u"Verify"_s;
    case Mode::Reset:
        break;
    }
    return u"Reset Password"_s;
}

bool SignInFormModel::canSubmit() const
{
    switch (mode()) {
    case Mode::CreateAccount:
        // Only the name is trimmed. Passwords are compared and sent exactly as typed, so a space
        // in one counts.
        return !trimmedSpacesAndTabs(m_name).isEmpty() && !m_password.isEmpty() && m_password == m_confirm;
    case Mode::SignIn:
        return !m_password.isEmpty();
    case Mode::TwoFactor:
        // The length is taken after normalizing, so it is not the number of characters typed that
        // has to reach six.
        return RunnerAuth::normalizeMfaCode(m_code).size() >= 6;
    case Mode::Reset:
        break;
    }
    return !m_recoveryKey.isEmpty() && !m_password.isEmpty();
}

ShownText SignInFormModel::noKeyringText()
{
    return keyringMissingNote();
}

// Due only while no keyring is available and the stored flag is unset; accountChanged() sets that
// flag.
bool SignInFormModel::noKeyringNoteDue() const
{
    return !m_auth.keyringAvailable() && !m_auth.defaults().get(RunnerAccountSettings::noKeyringNoticeShown);
}

std::optional<ShownText> SignInFormModel::keyringNote() const
{
    // A keyring that refused is said every time: its note is news, the missing one is said once.
    if (noKeyringNoteDue())
        return noKeyringText();
    return m_auth.keyringRefusal();
}

// Goes through the conditions of canSubmit() for a new account one at a time, so the two must be
// changed together. With the name "Ada", a password and no confirmation, the user is asked to type
// the password again, not told that the two differ. While both password fields are empty it stays
// silent.
std::optional<QString> SignInFormModel::unmetRule() const
{
    if (mode() != Mode::CreateAccount || (m_password.isEmpty() && m_confirm.isEmpty()))
        return std::nullopt;
    if (trimmedSpacesAndTabs(m_name).isEmpty())
        return u"Enter a name for the account."_s;
    if (m_password.isEmpty())
        return u"Enter a password."_s;
    if (m_confirm.isEmpty())
        return u"Type the password again under \u201cConfirm password\u201d."_s;
    if (m_password != m_confirm)
        return u"The two passwords don\u2019t match."_s;
    return std::nullopt;
}

bool SignInFormModel::primaryEnabled() const
{
    // Creating an account is not held back by the limit. For the other modes the button stays off
    // as long as a limit is set, even at the moment its time has passed.
    const bool held = m_auth.rateLimitedUntil() && mode() != Mode::CreateAccount;
    return canSubmit() && !m_auth.busy() && !m_submitting && !held;
}

std::optional<QString> SignInFormModel::statusLine() const
{
    if (m_auth.rateLimitedUntil())
        return m_auth.rateLimitMessage(m_auth.clock().now());
    return m_auth.lastError();
}

std::optional<QString> SignInFormModel::reasonLine() const
{
    const auto &reason = m_auth.signInReason();
    if (!reason || mode() != Mode::SignIn)
        return std::nullopt;
    return *reason == RunnerAuth::SignInReason::SessionEnded
        ? u"Your session ended. Sign in again to continue."_s
        : u"The runner asked you to sign in again."_s;
}

// Offered for a new account and on the plain sign-in form, but not during a reset, in two-factor
// mode or in other states.
bool SignInFormModel::gitHubShown() const
{
    const auto kind = m_auth.state().kind;
    return kind == RunnerAuth::State::Kind::NeedsSetup
        || (kind == RunnerAuth::State::Kind::NeedsLogin && !m_showingReset);
}

QString SignInFormModel::gitHubLabel() const
{
    return m_auth.state().kind == RunnerAuth::State::Kind::NeedsSetup ? u"Continue with GitHub"_s
                                                                      : u"Sign In with GitHub"_s;
}

bool SignInFormModel::gitHubEnabled() const
{
    return m_supervisor.endpoint().port() == gitHubPort && !m_auth.busy();
}

std::optional<QString> SignInFormModel::gitHubPortCaption() const
{
    const int port = m_supervisor.endpoint().port();
    if (port == gitHubPort)
        return std::nullopt;
    return u"GitHub sign-in needs the runner on port "_s + QString::number(gitHubPort) + u"; it's on "_s
        + QString::number(port) + u'.';
}

QCoro::Task<> SignInFormModel::submit()
{
    // Also stops while a request is in flight: Return pressed twice sends one request.
    if (!canSubmit() || m_auth.busy() || m_submitting)
        return nothing();
    // Here the limit's time is compared with the clock, so a limit that has run out no longer
    // stops the request.
    if (mode() != Mode::CreateAccount && m_auth.rateLimitedUntil()
        && *m_auth.rateLimitedUntil() > m_auth.clock().now())
        return nothing();
    const RunnerEndpoint endpoint = m_supervisor.endpoint();
    // Set before the signal and before the task starts, so a listener that calls submit() again is
    // turned away and the button is already off.
    m_submitting = true;
    Q_EMIT changed();
    // Mode and endpoint are passed by value, so the request keeps to them even if the account or
    // the runner changes while it waits.
    return m_submit.start(
        [this, endpoint](CancellationToken cancel) { return run(mode(), endpoint, cancel); });
}

QCoro::Task<> SignInFormModel::run(Mode mode, RunnerEndpoint endpoint, CancellationToken)
{
    QPointer self(this);
    switch (mode) {
    case Mode::CreateAccount:
        co_await m_auth.setup(m_name, m_password, endpoint);
        break;
    case Mode::SignIn:
        co_await m_auth.login(m_password, endpoint);
        break;
    case Mode::TwoFactor:
        co_await m_auth.verifyMfa(m_code, endpoint);
        break;
    case Mode::Reset:
        co_await m_auth.resetPassword(m_recoveryKey, m_password, endpoint);
        break;
    }
    // The model may have been destroyed during the request, and no member may be used before this
    // check.
    if (!self)
        co_return;
    // Lifted after a failed request too, with the typed fields left in place for another try. They
    // are cleared only once the account is signed in, so a password survives while the second
    // factor is still asked for.
    m_submitting = false;
    if (m_auth.state().isSignedIn()) {
        m_password.clear();
        m_confirm.clear();
        m_code.clear();
        m_showingReset = false;
    }
    Q_EMIT changed();
}

// The mode follows the account, so leaving two-factor mode means changing the account's state and
// not a field here.
void SignInFormModel::back()
{
    m_auth.setState(RunnerAuth::State::needsLogin());
}

void SignInFormModel::signInWithGitHub()
{
    m_auth.signInWithGitHub(m_supervisor.endpoint());
}

void SignInFormModel::cancelGitHub()
{
    m_auth.cancelGitHubSignIn();
    // Cancelling also drops a password step still waiting on the account, not just the sign-in
    // under way.
    m_auth.setPendingSetPassword(std::nullopt);
}

} // namespace Pelorin

#include "moc_SignInFormModel.cpp"
