/*
 * Loads the traffic overview for the selected range and keeps the filtered table and the
 * navigation path that the page shows. A reply is stored and the table refilled before listeners
 * hear of it, while a new filter refills the table from the held overview without a request. Apps
 * are opened through openApp(), which pushes their id onto the path.
 */
#include "Cloud/CloudAppsModel.h"

#include "AppModel/AppModel.h"
#include "PelorinKit/CloudClient.h"
#include "PelorinKit/CloudSession.h"
#include "Shared/CountedWords.h"
#include "Shared/UrlPath.h"

#include <QPointer>

namespace Pelorin {

CloudAppsModel::CloudAppsModel(AppModel &app, QObject *parent)
    : CloudPageLoad(app, parent)
{
    setRefreshesSidebar(true);
}

ShownText CloudAppsModel::subtitle() const
{
    const QString range = label(this->range());
    if (!m_overview)
        return ShownText::ours(range);
    // The reported total is preferred; the length of the list stands in when it is absent.
    const qint64 apps = m_overview->totals.apps.value_or(m_overview->apps.size());
    return ShownText::ours(
        u"Aggregated across " + counted(apps, u"app", u"apps") + u" \u00B7 " + range.toLower());
}

void CloudAppsModel::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    rebuildTable();
    Q_EMIT filterChanged();
}

// False before the first overview. An overview without apps counts as no match even with an empty
// filter.
bool CloudAppsModel::nothingMatches() const
{
    return m_overview && matching(m_overview->apps, m_filter).isEmpty();
}

void CloudAppsModel::openApp(const QString &appId)
{
    if (appId.isEmpty() || appId == AppTableRow::totalsID)
        return;
    m_path.push(appId);
}

void CloudAppsModel::createFinished(const std::optional<CreateAppResponse> &created)
{
    // The version goes up even when no app was created.
    app().setCloudVersion(app().cloudVersion() + 1);
    if (created)
        openApp(created->app.id.wire());
}

QUrl CloudAppsModel::appsWebURL()
{
    QUrl url = CloudClient::productionBaseURL();
    url.setPath(url.path() + QStringLiteral("/apps"));
    return url;
}

QUrl CloudAppsModel::appWebURL(const QString &appId)
{
    // The id is one path segment: a "/" or ".." in it cannot reach another page.
    return UrlPath::segments({ QStringLiteral("apps"), appId })
        .appendedTo(CloudClient::productionBaseURL().toString())
        .value_or(QUrl());
}

void CloudAppsModel::rebuildTable()
{
    if (m_overview)
        m_table.setOverview(*m_overview, m_filter);
}

QCoro::Task<> CloudAppsModel::load(CancellationToken cancel)
{
    // The model can be destroyed while the request runs or by a handler of the signals below, so
    // self is checked after both.
    QPointer self(this);
    const quint64 id = beginLoad();
    const MetricRange requested = range();
    CloudClient client = app().cloud().client();
    auto reply = co_await client.overview(requested, std::nullopt, cancel);
    if (!self)
        co_return;
    if (!reply) {
        fail(reply.error(), cancel);
    } else if (!cancel.isCancelled() && range() == requested) {
        // Stored before setError(), whose listeners may already read the overview.
        m_overview = std::move(*reply);
        rebuildTable();
        setError(std::nullopt);
        Q_EMIT overviewChanged();
    }
    if (self)
        endLoad(id);
}

} // namespace Pelorin

#include "moc_CloudAppsModel.cpp"
