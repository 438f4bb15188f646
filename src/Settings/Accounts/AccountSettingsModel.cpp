/*
 * Combines the runner's sign-in, the cloud session and the token store into what the account
 * settings show, passing their signals on as changed(). startLoads() notes the cloud user and
 * loads the devices and the sign-in method; until stopLoads(), a session change to another user
 * starts them again. A revoke takes two steps, a candidate and its confirmation, and the request
 * then keeps the model alive. Coroutines that use the model after a wait first check that it still
 * exists.
 */
#include "Settings/Accounts/AccountSettingsModel.h"

#include "AppModel/AppModel.h"
#include "Charts/StaleFigures.h"
#include "PelorinKit/CloudClient.h"
#include "PelorinKit/CloudSession.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/MachineName.h"
#include "Shared/OutsideText.h"

#include <QPointer>

namespace Pelorin {

AccountSettingsModel::AccountSettingsModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
{
    connect(&app.auth(), &RunnerAuth::stateChanged, this, &AccountSettingsModel::changed);
    connect(&app.auth(), &RunnerAuth::changed, this, &AccountSettingsModel::changed);
    connect(&app.supervisor(), &RunnerSupervisor::phaseChanged, this, &AccountSettingsModel::changed);
    // The loads are restarted or cancelled before changed() goes out, so listeners never run ahead
    // of that switch.
    connect(&app.cloud(), &CloudSession::stateChanged, this, [this] {
        restartIfUserChanged();
        Q_EMIT changed();
    });
    connect(&app.cloud(), &CloudSession::lastErrorChanged, this, &AccountSettingsModel::changed);
    connect(&m_tokens, &TokensStore::tokensChanged, this, &AccountSettingsModel::changed);
    connect(&m_tokens, &TokensStore::busyIdChanged, this, &AccountSettingsModel::changed);
    connect(&m_tokens, &TokensStore::errorChanged, this, &AccountSettingsModel::changed);
}

std::optional<QString> AccountSettingsModel::runnerAccountName() const
{
    const auto state = m_app.auth().state();
    if (state.isSignedIn())
        return state.value;
    return std::nullopt;
}

std::optional<QString> AccountSettingsModel::runnerNotKept() const
{
    if (!m_app.auth().state().isSignedIn())
        return std::nullopt;
    return m_app.auth().keyringRefusal();
}

// Empty while signed in, when runnerAccountName() gives the name instead. Unknown and Checking
// leave the switch, and the supervisor's phase decides: "Checking…" while it is Running, otherwise
// "Runner not running."
QString AccountSettingsModel::runnerAccountText(bool ownWindow) const
{
    using Kind = RunnerAuth::State::Kind;
    switch (m_app.auth().state().kind) {
    case Kind::SignedIn:
        return {};
    case Kind::NeedsSetup:
        return ownWindow ? tr("No local account yet. Open the main window to create one.")
                         : tr("No local account yet. Create one on the Overview page.");
    case Kind::NeedsLogin:
    case Kind::Mfa:
        return ownWindow ? tr("Signed out. Open the main window to sign in.")
                         : tr("Signed out. Sign in on the Overview page.");
    case Kind::Unknown:
    case Kind::Checking:
        break;
    }
    return m_app.supervisor().phase().kind() == RunnerSupervisor::Phase::Kind::Running
        ? tr("Checking…")
        : tr("Runner not running.");
}

// The order of the tests matters. An error counts only while there is no list, so a failed reload
// over two known devices still gives Table. With neither a list nor an error the answer is
// Nothing.
AccountSettingsModel::DevicesContent AccountSettingsModel::devicesContent() const
{
    if (m_tokens.error() && !m_tokens.tokens())
        return DevicesContent::Error;
    if (m_tokens.tokens() && m_tokens.devices().isEmpty())
        return DevicesContent::Empty;
    if (!m_tokens.devices().isEmpty())
        return DevicesContent::Table;
    return DevicesContent::Nothing;
}

void AccountSettingsModel::setRevokeCandidate(std::optional<ApiToken> token)
{
    m_revokeCandidate = std::move(token);
    Q_EMIT changed();
}

void AccountSettingsModel::setActionError(std::optional<ShownText> error)
{
    if (m_actionError == error)
        return;
    m_actionError = std::move(error);
    Q_EMIT changed();
}

void AccountSettingsModel::startLoads()
{
    // Set even when nobody is signed in: a later sign-in then passes the test in
    // restartIfUserChanged() and starts the loads.
    m_loading = true;
    const auto user = m_app.cloud().user();
    m_userKey = user ? std::optional(user->id.wire()) : std::nullopt;
    if (!user) {
        m_devicesLoad.cancel();
        m_methodLoad.cancel();
        return;
    }
    detach(m_devicesLoad.start([this](CancellationToken cancel) { return loadDevices(cancel); }));
    detach(m_methodLoad.start([this](CancellationToken cancel) { return loadSignInMethod(cancel); }));
}

void AccountSettingsModel::stopLoads()
{
    m_loading = false;
    m_devicesLoad.cancel();
    m_methodLoad.cancel();
}

void AccountSettingsModel::restartIfUserChanged()
{
    const auto user = m_app.cloud().user();
    const auto key = user ? std::optional(user->id) : std::nullopt;
    // Two absent users compare equal, so a state change while signed out starts nothing. Going
    // from a user to none does call startLoads(), which then only cancels.
    if (m_loading && key != m_userKey)
        startLoads();
}

QCoro::Task<> AccountSettingsModel::loadDevices(CancellationToken cancel)
{
    CloudClient client = m_app.cloud().client();
    AppModel *app = &m_app;
    // The handler captures the app, not this, so calling it does not depend on the model.
    TokensStore::Handler handle = [app](const CloudError &error) { return app->cloudErrorHandler(error); };
    co_await m_tokens.load(client, std::move(handle), cancel);
}

QCoro::Task<> AccountSettingsModel::loadSignInMethod(CancellationToken cancel)
{
    QPointer self(this);
    CloudClient client = m_app.cloud().client();
    auto me = co_await client.me(cancel);
    // The model may be destroyed during the wait, so self is tested before any member is touched.
    // A cancelled load drops its answer, which may belong to the previous user.
    if (!self || cancel.isCancelled())
        co_return;
    // A failure is named with Try Again; the method known before stays.
    if (me) {
        m_signInMethod = me->user.signInMethod();
        m_methodError.reset();
    } else if (me.error().isCancellation()) {
        // A cancellation is no failure to show: the method, its error and the listeners are left
        // alone.
        co_return;
    } else {
        const ShownText reason = m_app.cloudErrorHandler(me.error());
        // Handling the error runs application code, so the model is checked once more before its
        // member is written.
        if (!self)
            co_return;
        m_methodError
            = OutsideText::lines({ ShownText::ours(StaleFigures::unread({ tr("sign-in method") })), reason });
    }
    Q_EMIT changed();
}

void AccountSettingsModel::confirmRevoke(const std::shared_ptr<AccountSettingsModel> &model)
{
    // Copied before the candidate is cleared, since clearing would lose the id. A second
    // confirmation finds no candidate and sends nothing.
    const auto candidate = model->m_revokeCandidate;
    model->setRevokeCandidate(std::nullopt);
    if (candidate)
        detach(revokeKeepingAlive(model, candidate->id.wire()));
}

// The shared pointer is taken by value, so the coroutine's frame owns a reference and the model
// lasts until the revoke ends, even if its other owners let go.
QCoro::Task<> AccountSettingsModel::revokeKeepingAlive(
    std::shared_ptr<AccountSettingsModel> model, QString id)
{
    QCoro::Task<> revoking = model->revoke(std::move(id)); // named: see Gcc12Coroutines.h
    co_await revoking;
}

QCoro::Task<> AccountSettingsModel::revoke(QString id)
{
    QPointer self(this);
    CloudClient client = m_app.cloud().client();
    AppModel *app = &m_app;
    TokensStore::Handler handle
        = [app](const CloudError &failure) { return app->cloudErrorHandler(failure); };
    // Named: see Gcc12Coroutines.h.
    QCoro::Task<std::optional<ShownText>> revoking = m_tokens.revoke(id, client, std::move(handle));
    auto error = co_await revoking;
    if (!self)
        co_return;
    // After a success the error is empty, which also clears the message of an earlier failed
    // revoke.
    setActionError(error);
    if (error)
        co_return;
    // The account's profile after the change; a failure here (this computer may have revoked
    // itself) is left to the next cloud call rather than signing out from a pane.
    CloudClient again = m_app.cloud().client();
    auto me = co_await again.me();
    Q_UNUSED(me);
}

QString AccountSettingsModel::avatarName(const CloudUser &user)
{
    return user.name ? user.name->shown() : user.email ? user.email->shown() : QStringLiteral("?");
}

// Has no fallback to the email, unlike avatarName(): a user with only an email is "—" here and the
// email there.
QString AccountSettingsModel::displayName(const CloudUser &user)
{
    return user.name ? user.name->shown() : QStringLiteral("—");
}

QUrl AccountSettingsModel::imageURL(const CloudUser &user)
{
    if (!user.image)
        return {};
    const QUrl url(*user.image, QUrl::StrictMode);
    // A relative address can be valid to QUrl, so it is refused separately: "avatars/1.png" gives
    // an empty URL.
    return url.isValid() && !url.isRelative() ? url : QUrl();
}

QString AccountSettingsModel::deviceName()
{
    return CloudSignIn::deviceName(machineName());
}

QUrl AccountSettingsModel::trustkinAccountURL()
{
    return QUrl(QStringLiteral("https://account.trustkin.com/"));
}

QUrl AccountSettingsModel::dashboardURL()
{
    QUrl url = CloudClient::productionBaseURL();
    // Drops one trailing slash before appending, so a path of "/" becomes "/apps" and not
    // "//apps"; an empty path gives "/apps" too.
    url.setPath(url.path().chopped(url.path().endsWith(u'/') ? 1 : 0) + QStringLiteral("/apps"));
    return url;
}

} // namespace Pelorin

#include "moc_AccountSettingsModel.cpp"
