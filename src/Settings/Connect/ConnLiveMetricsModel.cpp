#include "Settings/Connect/ConnLiveMetricsModel.h"

#include "AppModel/AppModel.h"
#include "PelorinKit/Fmt.h"
#include "Settings/System/SysRunner.h"

#include <QPointer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

QCoro::Task<PaneResult> connLiveFetch(
    RunnerClient client, CancellationToken cancel, QPointer<ConnLiveMetricsModel> model)
{
    auto all = sysGetAll(
        std::move(client), { u"/analytics/metrics"_s, u"/analytics/metrics/history"_s }, cancel, 1);
    const std::vector<SysReply> replies = co_await std::move(all);
    if (!replies[0])
        co_return std::unexpected(PaneError(replies[0].error()));
    if (!model)
        co_return PaneResult();
    if (PaneResult read = model->applyMetrics(*replies[0]); !read)
        co_return read;
    // The tiles show while the hourly history that failed is named (an earlier one stays).
    PaneResult loaded;
    const PaneResult history
        = replies[1] ? model->applyHistory(*replies[1]) : std::unexpected(PaneError(replies[1].error()));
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
    const JSONValue m = m_metrics;
    auto count = [&](const char *key) { return QString::number(m[key].intValue().value_or(0)); };
    return { { u"Runs (1h)"_s, count("totalRuns") }, { u"Active"_s, count("activeRuns") },
        { u"Failed"_s, count("failedRuns") },
        { u"Success rate"_s, Fmt::percent(m["successRate"].doubleValue().value_or(0) / 100) },
        { u"Avg duration"_s, Fmt::duration(m["avgDurationMs"].doubleValue()) } };
}

ConnLiveMetricsModel::Hours ConnLiveMetricsModel::hours() const
{
    Hours out;
    for (const JSONValue &element : m_history) {
        const std::optional<QDateTime> hour = element["hour"].date();
        if (!hour)
            continue;
        out.hours.append(*hour);
        out.runs.append(double(element["runs"].intValue().value_or(0)));
        out.failures.append(double(element["failures"].intValue().value_or(0)));
    }
    return out;
}

bool ConnLiveMetricsModel::noRuns() const
{
    return std::ranges::none_of(
        m_history, [](const JSONValue &e) { return e["runs"].intValue().value_or(0) != 0; });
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
    if (!m_app.isRunnerReady() || m_state->phase().kind != LoadState::Kind::Loaded)
        return []() -> QCoro::Task<> { co_return; }();
    return load();
}

PaneResult ConnLiveMetricsModel::applyMetrics(const JSONValue &metrics)
{
    const auto read = RunnerClient::objectIn(metrics, nullptr);
    if (!read)
        return std::unexpected(PaneError(read.error()));
    // An object without a single figure is no metrics, never a row of zeros.
    static const QStringList figures { u"totalRuns"_s, u"activeRuns"_s, u"failedRuns"_s, u"successRate"_s,
        u"avgDurationMs"_s };
    if (std::ranges::none_of(figures, [&](const QString &key) { return read->contains(key); }))
        return std::unexpected(PaneError(RunnerError::unreadable()));
    m_metrics = *read;
    Q_EMIT changed();
    return PaneResult();
}

PaneResult ConnLiveMetricsModel::applyHistory(const JSONValue &history)
{
    const auto read = RunnerClient::listIn(history, nullptr);
    if (!read)
        return std::unexpected(PaneError(read.error()));
    m_history = read->elements();
    m_historyRead = true;
    Q_EMIT changed();
    return PaneResult();
}

} // namespace Pelorin

#include "moc_ConnLiveMetricsModel.cpp"
