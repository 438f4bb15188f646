/*
 * Keeps a metric store loaded through three cloud tasks and translates between the group picker's
 * text values and the store's grouping. A setter records the new value and then tells the query
 * task that its inputs changed. queryIdentity sums those inputs up, so whatever should lead to a
 * new request has to appear in that text and also reach inputsChanged. The loaders are coroutines
 * that hand the client to the store, which holds the outcome.
 */
#include "Cloud/MetricExplorerPanelModel.h"

#include "Cloud/CloudCall.h"

#include <QPointer>

namespace Pelorin {

// m_appId is declared before m_store, so the starting grouping can read it after appId was moved
// in. A card bound to one app starts ungrouped; a card over all apps starts grouped by app.
MetricExplorerPanelModel::MetricExplorerPanelModel(
    AppModel &app, std::optional<QString> appId, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_appId(std::move(appId))
    , m_store(new MetricExplorerStore(
          m_appId ? MetricExplorerStore::Grouping::None : MetricExplorerStore::Grouping::App, this))
    , m_names(new CloudReloadTask(
          app, {}, [this](CancellationToken cancel) { return loadNames(std::move(cancel)); }, false, this))
    , m_tags(new CloudReloadTask(
          app, [this] { return m_store->metricText(); },
          [this](CancellationToken cancel) { return loadTagKeys(std::move(cancel)); }, false, this))
    , m_query(new CloudReloadTask(
          app, [this] { return queryIdentity(); },
          [this](CancellationToken cancel) { return query(std::move(cancel)); }, false, this))
{
    connect(m_store, &MetricExplorerStore::metricChanged, m_tags, &CloudReloadTask::inputsChanged);
    // tagKeysChanged is listed because a chosen tag that leaves the list no longer counts as a
    // grouping. topNChanged is not, since the top N is no part of queryIdentity.
    for (auto changed : { &MetricExplorerStore::metricChanged, &MetricExplorerStore::aggChanged,
             &MetricExplorerStore::groupingChanged, &MetricExplorerStore::tagKeyChanged,
             &MetricExplorerStore::tagKeysChanged })
        connect(m_store, changed, m_query, &CloudReloadTask::inputsChanged);
}

void MetricExplorerPanelModel::setRange(MetricRange range)
{
    if (range == m_range)
        return;
    // Stored before the call below, because queryIdentity reads the member.
    m_range = range;
    m_query->inputsChanged();
}

void MetricExplorerPanelModel::setRefreshToken(qint64 token)
{
    if (token == m_refreshToken)
        return;
    m_refreshToken = token;
    // A catalogue never read is asked again with the page, or no query could follow.
    if (!m_store->names())
        m_names->refresh();
    m_query->inputsChanged();
}

void MetricExplorerPanelModel::retry()
{
    if (!m_store->names())
        m_names->refresh();
    // On a retry queryIdentity still gives the same text, so the query is asked for with refresh()
    // rather than inputsChanged().
    m_query->refresh();
}

void MetricExplorerPanelModel::appeared()
{
    m_names->appeared();
    m_tags->appeared();
    m_query->appeared();
}

void MetricExplorerPanelModel::disappeared()
{
    m_names->disappeared();
    m_tags->disappeared();
    m_query->disappeared();
}

QString MetricExplorerPanelModel::groupSelection() const
{
    switch (m_store->grouping()) {
    case MetricExplorerStore::Grouping::None:
        return QStringLiteral("none");
    case MetricExplorerStore::Grouping::App:
        return QStringLiteral("app");
    case MetricExplorerStore::Grouping::Tag:
        break;
    }
    return m_store->hasTagKey(m_store->tagKey()) ? MetricExplorerStore::tagGroup(m_store->tagKey())
                                                 : QStringLiteral("none");
}

void MetricExplorerPanelModel::setGroupSelection(const QString &value)
{
    if (value == u"app") {
        m_store->setGrouping(MetricExplorerStore::Grouping::App);
    } else if (value.startsWith(u"tag:")) {
        // mid(4) drops "tag:", so "tag:region" stores "region". The key goes in before the
        // grouping, so a listener to the grouping change does not meet Tag with the previous key.
        m_store->setTagKey(value.mid(4));
        m_store->setGrouping(MetricExplorerStore::Grouping::Tag);
    } else {
        m_store->setGrouping(MetricExplorerStore::Grouping::None);
    }
}

QList<MetricExplorerPanelModel::GroupOption> MetricExplorerPanelModel::groupOptions() const
{
    QList<GroupOption> options { { QStringLiteral("(everything)"), QStringLiteral("none") } };
    if (!m_appId)
        options.append({ QStringLiteral("app"), QStringLiteral("app") });
    // Only the first tag key carries the divider, which parts the fixed choices from the tags.
    // Without tags there is none.
    bool first = true;
    for (const Outside &key : m_store->tagKeys()) {
        options.append({ key.row(), MetricExplorerStore::tagGroup(key.wire()), first });
        first = false;
    }
    return options;
}

QString MetricExplorerPanelModel::groupHelp() const
{
    return m_store->tagKeys().isEmpty() ? QStringLiteral("This metric has no tags to group by")
                                        : QStringLiteral("Group by app or by a tag on this metric");
}

bool MetricExplorerPanelModel::isLatencyMetric() const
{
    const QString metric = m_store->metricText();
    // "db_ms" matches and "db_ms_total" does not, as the suffix counts only at the end.
    // chartInputs picks the value format by this.
    return metric.contains(u"latency") || metric.endsWith(u"_ms");
}

QString MetricExplorerPanelModel::footer() const
{
    QString text = m_store->describe(m_appId.has_value());
    const auto &result = m_store->result();
    // result->series counts the groups before folding. With 12 groups a top N of 7 adds the note;
    // with exactly 7 it adds nothing, as no group is left out.
    if (result && m_store->topN() < result->series.size()) {
        text += QStringLiteral(" · top ") + QString::number(m_store->topN()) + QStringLiteral(" of ")
            + QString::number(result->series.size()) + QStringLiteral(" groups");
        if (m_store->agg() == MetricAggregation::Sum)
            text += QStringLiteral(", rest folded into Other");
    }
    return text;
}

QString MetricExplorerPanelModel::queryIdentity() const
{
    // The metric is length-prefixed, so no name can pass for another combination.
    const QString metric = m_store->metric()
        ? QString::number(m_store->metric()->size()) + u':' + *m_store->metric()
        : QStringLiteral("-");
    // Metric "cpu" opens the text with "3:cpu|". No metric opens it with "-|", which a named one
    // cannot produce because its part begins with a digit. The counter is included so that a host
    // refresh alone makes a new identity.
    return QStringList { metric, wireText(m_store->agg()), m_store->groupBy(), wireText(m_range),
        QString::number(m_refreshToken) }
        .join(u'|');
}

QCoro::Task<> MetricExplorerPanelModel::loadNames(CancellationToken cancel)
{
    // Fetched on each run rather than kept. Both locals live in the coroutine's frame until the
    // awaited load ends.
    CloudClient client = m_app.cloud().client();
    const LoadableStore::Handler handle = cloudHandler(m_app);
    co_await m_store->loadNames(client, handle, std::move(cancel));
}

QCoro::Task<> MetricExplorerPanelModel::loadTagKeys(CancellationToken cancel)
{
    CloudClient client = m_app.cloud().client();
    co_await m_store->loadTagKeys(client, std::move(cancel));
}

QCoro::Task<> MetricExplorerPanelModel::query(CancellationToken cancel)
{
    // The model can be destroyed during the sleep, so self is checked before any member is used
    // again. With changes at 0 and 150 ms the first run ends here cancelled and one request goes
    // out at about 350 ms.
    QPointer self(this);
    const bool waited = co_await m_app.clock().sleep(queryDelay, cancel);
    if (!self || !waited || cancel.isCancelled())
        co_return;
    CloudClient client = m_app.cloud().client();
    const LoadableStore::Handler handle = cloudHandler(m_app);
    co_await m_store->query(client, handle, m_appId, m_range, std::move(cancel));
}

} // namespace Pelorin

#include "moc_MetricExplorerPanelModel.cpp"
