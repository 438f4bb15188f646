/*
 * Fetches the run metrics and the hourly history together and turns them into tile texts and chart
 * series. load() hands PaneState an operation that runs connLiveFetch(), which passes the replies
 * to applyMetrics() and applyHistory(); these store them and emit changed() for the view to read
 * again. The metrics decide whether the load succeeds, while a failed history is reported beside
 * them as a failed part.
 */
#include "Settings/Connect/ConnLiveMetricsModel.h"

#include "AppModel/AppModel.h"
#include "PelorinKit/Fmt.h"
#include "Settings/Connect/ConnTasks.h"

#include <QPointer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// Both calls share this result type so that they fit in one vector for allOf(). Each is given the
// member it fills.
struct ConnLiveParts
{
    std::optional<ConnLiveMetrics> metrics;
    std::optional<QList<ConnLiveHour>> history;
};
using ConnLiveReply = std::expected<ConnLiveParts, RunnerError>;

QCoro::Task<PaneResult> connLiveFetch(
    RunnerClient client, CancellationToken cancel, QPointer<ConnLiveMetricsModel> model)
{
    std::vector<CallMaker<ConnLiveParts, RunnerError>> calls;
    calls.push_back(connPartGet(client, UrlPath(u"/analytics/metrics"_s), &ConnLiveParts::metrics));
    calls.push_back(connPartGet(client, UrlPath(u"/analytics/metrics/history"_s), &ConnLiveParts::history));
    auto all = allOf(std::move(calls), cancel, 1);
    // Replies are read by the order in which the calls were pushed: 0 is the metrics, 1 the
    // history.
    const std::vector<ConnLiveReply> replies = co_await std::move(all);
    if (!replies[0])
        co_return std::unexpected(PaneError(replies[0].error()));
    // The model can be destroyed during the wait; there is then nothing to fill, and that is no
    // failure.
    if (!model)
        co_return PaneResult();
    // Metrics that hold no figure end the load here, before the history is applied.
    if (PaneResult read = model->applyMetrics(*replies[0]->metrics); !read)
        co_return read;
    // The tiles show while the hourly history that failed is named (an earlier one stays).
    PaneResult loaded;
    const PaneResult history = replies[1] ? model->applyHistory(*replies[1]->history)
                                          : std::unexpected(PaneError(replies[1].error()));
    if (!history)
        loaded->failed(ConnLiveMetricsModel::tr("runs per hour"), history.error());
    co_return loaded;
}

} // namespace

ConnLiveMetricsModel::ConnLiveMetricsModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_state(new PaneState(app, this))
{ }

QList<ConnLiveMetricsModel::Tile> ConnLiveMetricsModel::tiles() const
{
    const ConnLiveMetrics &m = m_metrics;
    const QString none = u"\u2014"_s;
    auto count = [&](const std::optional<qint64> &value) { return value ? QString::number(*value) : none; };
    // Our labels over our counts.
    const auto tile = [](QString title, QString value) {
        return Tile { ShownText::ours(std::move(title)), ShownText::ours(std::move(value)) };
    };
    // The view picks symbol and tint by index, so this order has to match its connLiveLooks. The
    // success rate is divided by 100 for Fmt::percent: 87.5 goes in as 0.875.
    return { tile(u"Runs (1h)"_s, count(m.totalRuns)), tile(u"Active"_s, count(m.activeRuns)),
        tile(u"Failed"_s, count(m.failedRuns)),
        tile(u"Success rate"_s, m.successRate ? Fmt::percent(*m.successRate / 100) : none),
        tile(u"Avg duration"_s, Fmt::duration(m.avgDurationMs)) };
}

ConnLiveMetricsModel::Hours ConnLiveMetricsModel::hours() const
{
    Hours out;
    const auto figure = [](const std::optional<qint64> &value) {
        return value ? std::optional(double(*value)) : std::nullopt;
    };
    // An element without an hour is skipped in all three lists at once, so index i means the same
    // hour in each. A missing count stays nullopt instead of becoming 0.
    for (const ConnLiveHour &element : m_history) {
        if (!element.hour)
            continue;
        out.hours.append(*element.hour);
        out.runs.append(figure(element.runs));
        out.failures.append(figure(element.failures));
    }
    return out;
}

bool ConnLiveMetricsModel::noRuns() const
{
    // True for an empty history as well; counts of 0, none and 3 give false.
    return std::ranges::none_of(m_history, [](const ConnLiveHour &e) { return e.runs.value_or(0) != 0; });
}

QCoro::Task<> ConnLiveMetricsModel::load(CancellationToken cancel)
{
    return m_state->load(
        [self = QPointer(this)](RunnerClient client, CancellationToken token) {
            return connLiveFetch(std::move(client), std::move(token), self);
        },
        std::move(cancel));
}

QCoro::Task<> ConnLiveMetricsModel::refresh()
{
    // A skipped tick returns a task that finishes at once, so the caller has something to await
    // either way.
    if (!m_app.isRunnerReady() || m_state->phase().kind != LoadState::Kind::Loaded)
        return []() -> QCoro::Task<> { co_return; }();
    return load();
}

PaneResult ConnLiveMetricsModel::applyMetrics(const ConnLiveMetrics &metrics)
{
    // An object without a single figure is no metrics, never a row of dashes.
    if (!metrics.totalRuns && !metrics.activeRuns && !metrics.failedRuns && !metrics.successRate
        && !metrics.avgDurationMs)
        return std::unexpected(PaneError(RunnerError::unreadable()));
    m_metrics = metrics;
    Q_EMIT changed();
    return PaneResult();
}

PaneResult ConnLiveMetricsModel::applyMetrics(const JSONValue &metrics)
{
    const auto read = RunnerClient::decode<ConnLiveMetrics>(metrics);
    if (!read)
        return std::unexpected(PaneError(read.error()));
    return applyMetrics(*read);
}

PaneResult ConnLiveMetricsModel::applyHistory(QList<ConnLiveHour> history)
{
    m_history = std::move(history);
    // Set for an empty list too, so the view can tell a day without runs from a history not yet
    // read.
    m_historyRead = true;
    Q_EMIT changed();
    return PaneResult();
}

PaneResult ConnLiveMetricsModel::applyHistory(const JSONValue &history)
{
    auto read = RunnerClient::decode<QList<ConnLiveHour>>(history);
    if (!read)
        return std::unexpected(PaneError(read.error()));
    return applyHistory(std::move(*read));
}

} // namespace Pelorin

#include "moc_ConnLiveMetricsModel.cpp"
