/*
 * Holds the choices behind a metric query and turns them into requests and chart data. Loading the
 * catalogue picks a metric, picking a listed metric sets its aggregation, and loading tag keys
 * settles the tag that the grouping uses. A query copies the choices of that moment, and its reply
 * replaces the stored result, from which the series to draw are folded on demand. Replies arrive
 * in coroutines, so each one is checked against the present state before it is applied.
 */
#include "PelorinKit/MetricExplorerStore.h"

#include "Shared/OutsideText.h"

#include "PelorinKit/SeriesFolding.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Pelorin {

// A value outside the enumerators gives an empty string.
QString label(MetricExplorerStore::Grouping grouping)
{
    switch (grouping) {
    case MetricExplorerStore::Grouping::None:
        return u"None"_s;
    case MetricExplorerStore::Grouping::App:
        return u"App"_s;
    case MetricExplorerStore::Grouping::Tag:
        return u"Tag"_s;
    }
    return {};
}

const QList<int> &MetricExplorerStore::topNChoices()
{
    static const QList<int> choices { 3, 5, 7 };
    return choices;
}

// The comparison is exact, and any other type, an empty one included, is summed.
MetricAggregation MetricExplorerStore::defaultAggregation(const Outside &type)
{
    if (type == u"distribution")
        return MetricAggregation::P95;
    if (type == u"gauge")
        return MetricAggregation::Avg;
    return MetricAggregation::Sum;
}

MetricExplorerStore::MetricExplorerStore(Grouping grouping, QObject *parent)
    : LoadableStore(parent)
    , m_grouping(grouping)
{ }

void MetricExplorerStore::setMetric(const std::optional<QString> &metric)
{
    // Setting the same metric again must not reset an aggregation chosen since, so it ends here.
    if (metric == m_metric)
        return;
    m_metric = metric;
    m_tags.invalidate(); // tag keys asked for the previous metric no longer apply
    Q_EMIT metricChanged();
    // Slots of metricChanged have already run with the old aggregation; a new one is signalled
    // separately by setAgg. Without a catalogue, or for a metric it does not list, the aggregation
    // stays as it was.
    if (!m_names || !m_metric)
        return;
    for (const MetricName &name : *m_names) {
        if (name.name.wire() == *m_metric) {
            setAgg(defaultAggregation(name.type));
            return;
        }
    }
}

void MetricExplorerStore::setAgg(MetricAggregation agg)
{
    assign(m_agg, agg, &MetricExplorerStore::aggChanged);
}

void MetricExplorerStore::setGrouping(Grouping grouping)
{
    assign(m_grouping, grouping, &MetricExplorerStore::groupingChanged);
}

void MetricExplorerStore::setTagKey(const QString &tagKey)
{
    assign(m_tagKey, tagKey, &MetricExplorerStore::tagKeyChanged);
}

void MetricExplorerStore::setTopN(int topN)
{
    assign(m_topN, topN, &MetricExplorerStore::topNChanged);
}

QString MetricExplorerStore::groupBy() const
{
    switch (m_grouping) {
    case Grouping::None:
        return u"none"_s;
    case Grouping::App:
        return u"app"_s;
    case Grouping::Tag:
        break;
    }
    // With the tag keys "country" and "plan", a key of " country " gives "tag:country", while
    // "region" gives "none".
    const QString key = m_tagKey.trimmed();
    return !key.isEmpty() && hasTagKey(key) ? tagGroup(key) : u"none"_s;
}

QString MetricExplorerStore::tagGroup(const QString &key)
{
    return u"tag:"_s.append(key);
}

QList<MetricSeries> MetricExplorerStore::displaySeries() const
{
    if (!m_result)
        return {};
    // The result's own aggregation decides about "Other", because m_agg may have changed since
    // that query was sent.
    return SeriesFolding::fold(m_result->series, m_topN, m_result->agg == MetricAggregation::Sum);
}

bool MetricExplorerStore::resultIsEmpty() const
{
    // No result yet is not an empty result, so a page can tell waiting from nothing found.
    if (!m_result)
        return false;
    for (const MetricSeries &series : m_result->series) {
        for (const MetricPoint &point : series.points) {
            // A point without a value is passed over like a 0, while a NaN differs from 0 and
            // counts as a value.
            if (point.v && *point.v != 0)
                return false;
        }
    }
    return true;
}

QString MetricExplorerStore::describe(bool appScoped) const
{
    // The metric and a tag key are the cloud's names: isolated, so neither reorders the query.
    QString text = m_metric ? OutsideText::sentence(wireText(m_agg) + u":%1"_s, *m_metric).text()
                            : wireText(m_agg) + u":\u2014"_s;
    if (appScoped)
        text += u"{app}"_s;
    const QString group = groupBy();
    // The first four characters are the "tag:" prefix, so "tag:country" reads " by {country}".
    if (group.startsWith(u"tag:"))
        text += OutsideText::sentence(u" by {%1}"_s, QStringView(group).sliced(4).toString());
    else if (m_grouping != Grouping::None)
        text += u" by {"_s + group + u'}';
    return text;
}

QCoro::Task<> MetricExplorerStore::loadNames(CloudAPI &api, Handler handle, CancellationToken cancel)
{
    return runNames(api, std::move(handle), std::move(cancel));
}

QCoro::Task<> MetricExplorerStore::runNames(CloudAPI &api, Handler handle, CancellationToken cancel)
{
    // Taken before the first suspension and read first after it: once it reads false, no member
    // may be touched.
    const auto guard = alive();
    auto names = co_await fetch(
        m_namesLoad, [&api](CancellationToken token) { return api.metricNames(std::move(token)); },
        std::move(cancel));
    if (!*guard || !names)
        co_return;
    // A cancelled load ends silently; any other failure goes to the handler, and the old catalogue
    // stays.
    if (!*names) {
        if (!names->error().isCancellation())
            failWith(names->error(), handle);
        co_return;
    }
    // The search below reads this local list, so a slot of namesChanged that changes m_names
    // cannot disturb it.
    const QList<MetricName> catalogue = std::move(**names);
    m_names = catalogue;
    Q_EMIT namesChanged();
    const auto listed = [&](const QString &metric) {
        return std::any_of(catalogue.cbegin(), catalogue.cend(),
            [&](const MetricName &name) { return name.name.wire() == metric; });
    };
    if (m_metric && listed(*m_metric))
        co_return;
    // "requests" is preferred, then the first entry. An empty catalogue leaves the choice unset,
    // which clears the metric.
    std::optional<QString> choice;
    if (listed(u"requests"_s))
        choice = u"requests"_s;
    else if (!catalogue.isEmpty())
        choice = catalogue.first().name.wire();
    setMetric(choice);
}

QCoro::Task<> MetricExplorerStore::loadTagKeys(CloudAPI &api, CancellationToken cancel)
{
    if (!m_metric) {
        // Drops a request still under way, whose reply would otherwise refill the list cleared
        // next.
        m_tags.invalidate();
        assign(m_tagKeys, QList<Outside>(), &MetricExplorerStore::tagKeysChanged);
        // The lambda captures nothing, so its coroutine does not depend on the temporary closure.
        return []() -> QCoro::Task<> { co_return; }();
    }
    return runTagKeys(api, *m_metric, std::move(cancel));
}

QCoro::Task<> MetricExplorerStore::runTagKeys(CloudAPI &api, QString metric, CancellationToken cancel)
{
    const auto guard = alive();
    // Named: see Gcc12Coroutines.h.
    const auto keysCall
        = [&api, metric](CancellationToken token) { return api.metricTagKeys(metric, std::move(token)); };
    auto keysTask = fetch(m_tags, keysCall, std::move(cancel));
    auto keys = co_await keysTask;
    // Outdated by a newer request or another metric: nothing applies, not even "no tag keys".
    if (!*guard || !keys || m_metric != metric)
        co_return;
    applyTagKeys(*keys ? **keys : QList<Outside>());
}

bool MetricExplorerStore::hasTagKey(const QString &key) const
{
    return std::ranges::any_of(m_tagKeys, [&key](const Outside &tag) { return tag.wire() == key; });
}

// The new list is stored first because hasTagKey reads it. A tag key still listed is kept;
// otherwise the first one takes over, so "country" becomes "plan" when the keys are now "plan" and
// "region". Without keys, grouping by tag falls back to None.
void MetricExplorerStore::applyTagKeys(const QList<Outside> &keys)
{
    assign(m_tagKeys, keys, &MetricExplorerStore::tagKeysChanged);
    if (!hasTagKey(m_tagKey))
        setTagKey(keys.isEmpty() ? QString() : keys.first().wire());
    if (m_grouping == Grouping::Tag && keys.isEmpty())
        setGrouping(Grouping::None);
}

QCoro::Task<> MetricExplorerStore::query(
    CloudAPI &api, Handler handle, std::optional<QString> appId, MetricRange range, CancellationToken cancel)
{
    if (!m_metric)
        return []() -> QCoro::Task<> { co_return; }();
    ++m_generation;
    Q_EMIT generationChanged();
    // The choices are captured by value, so changing them later does not alter this request. The
    // api is captured by reference and must outlive the load.
    auto make = [&api, metric = *m_metric, agg = m_agg, groupBy = groupBy(), range, appId](
                    CancellationToken token) {
        return api.query(metric, agg, groupBy, range, appId, std::move(token));
    };
    auto apply = [this](MetricQueryResult &&result) {
        m_result = std::move(result);
        Q_EMIT resultChanged();
    };
    return runLoad(m_query, std::move(make), std::move(apply), std::move(handle), std::move(cancel));
}

} // namespace Pelorin

#include "moc_MetricExplorerStore.cpp"
