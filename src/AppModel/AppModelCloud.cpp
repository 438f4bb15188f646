// The cloud account's side of the model: the rail's apps and balance, and unlinking the runner's
// cloud sync when the user it was linked for leaves (kept as a marker in the defaults until the
// runner is ready, across restarts).
#include "AppModel/AppModel.h"
#include "PelorinKit/CloudClient.h"
#include "PelorinKit/CloudSession.h"
#include "Runner/ErrorReporting.h"
#include "Runner/RunnerAuth.h"
#include "Shared/AssignIfChanged.h"
#include "Shared/Log.h"

#include <QPointer>

namespace Pelorin {

namespace {

// Scheme, host and port of an address; the text unchanged when it has no scheme or host.
QString origin(const QString &address)
{
    const QUrl url(address);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return address;
    QString result = url.scheme() % u"://" % url.host();
    if (url.port() >= 0)
        result += u':' % QString::number(url.port());
    return result;
}

// Built outside the coroutines: see Gcc12Coroutines.h.
UrlPath cloudConnectPath()
{
    return UrlPath::segments(QStringList { QStringLiteral("cloud"), QStringLiteral("connect") });
}

} // namespace

QCoro::Task<> AppModel::refreshCloudNav()
{
    const std::shared_ptr<CloudNav> mine = cloudNav();
    if (!mine)
        co_return;
    m_cloudNav = CancellationSource(); // an older load applies nothing
    const CancellationToken cancel = m_cloudNav.token();
    CloudClient client = m_cloud->client();
    QPointer self(this);
    auto apps = client.apps(cancel); // runs while the balance is awaited
    const auto balance = co_await client.creditBalance(cancel);
    const auto appList = co_await std::move(apps);
    if (!self || cancel.isCancelled() || cloudNav() != mine)
        co_return;
    // A late answer for another session comes back as a cancelled failure (HttpAuth). A failed
    // reload keeps what was shown: this user's, since another's is in their own owner.
    bool changed = false;
    if (balance)
        changed |= assignIfChanged(mine->balance, std::optional(*balance));
    if (appList)
        changed |= assignIfChanged(mine->apps, *appList);
    if (!appList)
        m_cloud->handle(appList.error());
    if (changed)
        Q_EMIT navChanged();
}

void AppModel::onCloudSessionEnded(const QString &userId)
{
    m_defaults->remove(AppSettings::pendingCloudSyncDisconnect);
    m_defaults->set(AppSettings::pendingCloudSyncDisconnectUser, std::optional(userId));
    detach(disconnectCloudSyncIfPending());
}

QCoro::Task<> AppModel::requestCloudDisconnect(std::optional<QString> userId)
{
    m_defaults->remove(AppSettings::pendingCloudSyncDisconnect);
    m_defaults->set(AppSettings::pendingCloudSyncDisconnectUser, std::optional(userId.value_or(QString())));
    co_await disconnectCloudSyncIfPending();
}

std::optional<QString> AppModel::pendingCloudDisconnect() const
{
    if (auto user = m_defaults->get(AppSettings::pendingCloudSyncDisconnectUser))
        return user;
    if (m_defaults->get(AppSettings::pendingCloudSyncDisconnect))
        return QString();
    return std::nullopt;
}

void AppModel::clearPendingCloudDisconnect()
{
    m_defaults->remove(AppSettings::pendingCloudSyncDisconnect);
    m_defaults->remove(AppSettings::pendingCloudSyncDisconnectUser);
}

QCoro::Task<> AppModel::disconnectCloudSyncIfPending()
{
    const auto pending = pendingCloudDisconnect();
    if (!pending || !isRunnerReady())
        co_return;
    QPointer self(this);
    const RunnerClient client = runnerClient();
    auto answer = co_await client.get<CloudSyncStatus>(runnerRequest("GET", cloudConnectPath()));
    if (!self)
        co_return;
    // A status of the wrong shape is a failed read: the unlink stays pending, never decided on it.
    const auto reply = CloudSyncStatus::checked(std::move(answer));
    if (!reply) {
        cloudSyncFailed(reply.error());
        co_return;
    }
    const auto account = reply->accountId();
    const bool linked = reply->linked();
    bool unlink = false;
    if (!account) {
        unlink = linked;
    } else if (!pending->isEmpty()) {
        unlink = *account == *pending;
    } else {
        const auto user = m_cloud->user();
        unlink = !user || user->id != *account;
    }
    if (!unlink) {
        clearPendingCloudDisconnect();
        co_return;
    }
    rememberCloudAgentId(*reply);
    const auto removed = co_await client.act(runnerRequest("DELETE", cloudConnectPath()));
    if (!self)
        co_return;
    if (removed)
        clearPendingCloudDisconnect();
    else
        cloudSyncFailed(removed.error());
}

void AppModel::cloudSyncFailed(const RunnerError &error)
{
    m_auth->handle(error);
    ErrorReporting::reportRunner(error);
    if (error.isServer() && error.status() == 404) {
        clearPendingCloudDisconnect();
        return;
    }
    Log::app().error(u"Cloud sync unlink after sign-out failed: " % Log::describe(error));
}

std::optional<QString> AppModel::cloudSyncToken() const
{
    if (!m_cloud->user())
        return std::nullopt;
    const auto token = m_cloud->tokenBox()->value();
    if (!token || !token->startsWith(cloudPersonalTokenPrefix))
        return std::nullopt;
    return token;
}

std::optional<QString> AppModel::cloudSyncAgentId(const QString &baseURL, const QString &userId) const
{
    const JSONValue map = m_defaults->get(AppSettings::cloudSyncAgentIds);
    if (!map.isObject())
        return std::nullopt;
    const JSONValue entry = map[QString(origin(baseURL) % u'|' % userId)];
    return entry.isString() ? entry.string() : std::nullopt;
}

void AppModel::rememberCloudAgentId(const CloudSyncStatus &status)
{
    const auto &agentId = status.agentId;
    const auto account = status.accountId();
    const auto &baseUrl = status.baseUrl;
    if (!agentId || !account || !baseUrl)
        return;
    // Only a map of texts to texts is kept; anything else starts afresh.
    QList<JSONValue::Member> members;
    const JSONValue stored = m_defaults->get(AppSettings::cloudSyncAgentIds);
    if (stored.isObject()) {
        for (const auto &member : stored.members()) {
            if (!member.second.isString()) {
                members.clear();
                break;
            }
            members.append(member);
        }
    }
    members.append({ origin(baseUrl->wire()) % u'|' % account->wire(),
        JSONValue(agentId->wire()) }); // not shown: a stored setting's key
    m_defaults->set(AppSettings::cloudSyncAgentIds, JSONValue::object(members));
}

} // namespace Pelorin
