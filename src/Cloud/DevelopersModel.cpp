#include "Cloud/DevelopersModel.h"

#include "AppModel/AppModel.h"
#include "Charts/StaleFigures.h"
#include "Cloud/CloudAccountLoads.h"
#include "PelorinKit/CloudSession.h"
#include "PelorinKit/TokensStore.h"
#include "Shared/OutsideText.h"
#include "Shared/TextTrim.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

const ShownText DevelopersModel::alertTitle = ShownText::ours(u"Something went wrong"_s);

namespace {

// A new token's secret its creator has not seen (another user signed in before it arrived, or the
// page went first), kept in memory for that user only: a written store of the user's owner. The
// cloud shows a secret only in the creation's answer.
struct UnseenTokenSecret
{
    std::optional<Outside> secret;
};

void keepUnseenSecret(AppModel &app, const QString &userId, Outside secret)
{
    if (!userId.isEmpty())
        app.cloud().accountOf(userId).written<UnseenTokenSecret>()->secret = std::move(secret);
}

// A store that may outlive the page while a change it runs finishes.
std::shared_ptr<TokensStore> developersTokenStore()
{
    return std::shared_ptr<TokensStore>(new TokensStore, [](TokensStore *store) { store->deleteLater(); });
}

} // namespace

DevelopersModel::DevelopersModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_tokens(developersTokenStore())
{ }

DevelopersModel::~DevelopersModel() = default;

QString DevelopersModel::appName() const
{
    return m_apps.isEmpty() ? u"my app"_s : m_apps.first().name.wire();
}

QUrl DevelopersModel::origin() const
{
    return m_app.cloud().baseURL();
}

std::optional<ShownText> DevelopersModel::loadFailure() const
{
    QStringList parts;
    if (m_tokens->error())
        parts.append(tr("API tokens"));
    if (m_appsError)
        parts.append(tr("apps"));
    if (parts.isEmpty())
        return std::nullopt;
    // Our names of the parts, then the failure on its own line.
    return OutsideText::lines({ ShownText::ours(StaleFigures::unread(parts)),
        m_tokens->error().value_or(m_appsError.value_or(ShownText())) });
}

bool DevelopersModel::canCreate(const QString &typed)
{
    return !trimmedHorizontally(typed).isEmpty();
}

void DevelopersModel::start()
{
    if (m_started)
        return;
    m_started = true;
    loadOnCloudVersion(this, m_app, m_keyedLoad, [this](CancellationToken cancel) { return load(cancel); });
}

void DevelopersModel::refresh()
{
    detach(load(m_lifetime.token()));
}

QCoro::Task<> DevelopersModel::load(CancellationToken cancel)
{
    QPointer self(this);
    const std::shared_ptr<TokensStore> store = m_tokens;
    // Another user's tokens, new secret and apps never stay, not even through a failed load.
    const KeptFor owner = m_app.cloud().keptFor();
    if (std::exchange(m_loadedFor, owner) != owner) {
        store->reset();
        m_appsError.reset();
        if (!m_apps.isEmpty()) {
            m_apps.clear();
            Q_EMIT appsChanged();
        }
    }
    if (m_app.cloud().user()) {
        std::optional<Outside> &unseen = m_app.cloud().account().written<UnseenTokenSecret>()->secret;
        if (unseen)
            store->setNewToken(std::exchange(unseen, std::nullopt));
    }
    CloudClient tokensClient = m_app.cloud().client();
    CloudClient appsClient = m_app.cloud().client();
    QCoro::Task<> tokens = store->load(tokensClient, cloudAccountHandler(m_app), cancel);
    CloudTask<QList<MonitoredApp>> apps = appsClient.apps(cancel);
    co_await std::move(tokens);
    const auto appList = co_await std::move(apps);
    if (!self || cancel.isCancelled())
        co_return;
    if (!appList) { // also the answer of a session that ended meanwhile, as a cancellation
        // The last good list stays, and the banner says what failed.
        const ShownText text = cloudAccountHandler(m_app)(appList.error());
        if (self && !isCancellation(appList.error())) {
            m_appsError = text;
            Q_EMIT appsChanged();
        }
        co_return;
    }
    m_apps = *appList;
    m_appsError.reset();
    Q_EMIT appsChanged();
}

bool DevelopersModel::startCreate(const QString &typed)
{
    if (m_creating || !canCreate(typed))
        return false;
    detach(create(typed));
    return true;
}

QCoro::Task<std::optional<ShownText>> DevelopersModel::create(QString typed)
{
    const QString name = trimmedHorizontally(typed);
    if (name.isEmpty() || m_creating)
        co_return std::nullopt;
    QPointer self(this);
    const std::shared_ptr<TokensStore> store = m_tokens; // lives until the reply
    setCreating(true);
    CloudClient client = m_app.cloud().client();
    // The secret is the asking user's: another user signed in before the answer never sees it.
    const QString asker = m_app.cloud().user() ? m_app.cloud().user()->id.wire() : QString();
    AppModel *app = &m_app;
    const std::function<bool()> stillAsker = [app, asker] {
        const auto user = app->cloud().user();
        return user && user->id == asker;
    };
    const std::function<void(Outside)> keepForAsker
        = [app, asker](Outside secret) { keepUnseenSecret(*app, asker, std::move(secret)); };
    auto creating = store->create(name, client, cloudAccountHandler(m_app), {}, stillAsker, keepForAsker);
    const auto message = co_await creating; // named: see Gcc12Coroutines.h
    if (!self) {
        if (const std::optional<Outside> secret = store->newToken())
            keepUnseenSecret(*app, asker, *secret);
        co_return message;
    }
    if (message)
        m_actionError.show(alertTitle, *message);
    else
        Q_EMIT created();
    setCreating(false);
    co_return message;
}

void DevelopersModel::startRevoke(const ApiToken &token)
{
    detach(revoke(token));
}

QCoro::Task<std::optional<ShownText>> DevelopersModel::revoke(ApiToken token)
{
    QPointer self(this);
    const std::shared_ptr<TokensStore> store = m_tokens; // lives until the reply
    CloudClient client = m_app.cloud().client();
    const auto message = co_await store->revoke(token.id.wire(), client, cloudAccountHandler(m_app));
    if (self && message)
        m_actionError.show(alertTitle, *message);
    co_return message;
}

void DevelopersModel::dismissSecret()
{
    m_tokens->setNewToken(std::nullopt);
}

void DevelopersModel::setCreating(bool creating)
{
    if (std::exchange(m_creating, creating) != creating)
        Q_EMIT creatingChanged();
}

} // namespace Pelorin

#include "moc_DevelopersModel.cpp"
