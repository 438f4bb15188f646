#include "Runs/RunCompareModel.h"

#include "PelorinKit/Fmt.h"
#include "Runner/ErrorReporting.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"

namespace Pelorin {

RunCompareCell RunCompareCell::fromJSON(const JSONValue &json)
{
    return { json["status"].string().value_or(QStringLiteral("—")), json["durationMs"].doubleValue(),
        json["error"].string() };
}

RunCompareModel::RunCompareModel(WFRunnerLink runner, QStringList runIds, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_runner(runner)
    , m_runIds(std::move(runIds))
    , m_clock(clock)
{ }

void RunCompareModel::setOnlyDifferences(bool on)
{
    if (on == m_onlyDifferences)
        return;
    m_onlyDifferences = on;
    Q_EMIT changed();
}

QList<RunCompareStepRow> RunCompareModel::visibleSteps() const
{
    if (!m_onlyDifferences)
        return m_stepDiff;
    QList<RunCompareStepRow> rows;
    for (const RunCompareStepRow &row : m_stepDiff) {
        if (row.differs)
            rows.append(row);
    }
    return rows;
}

QList<RunCompareDurationPoint> RunCompareModel::durationPoints() const
{
    QList<RunCompareDurationPoint> points;
    for (int i = 0; i < m_runs.size(); ++i) {
        const QString &id = m_runs.at(i).id;
        for (const RunCompareStepRow &row : m_stepDiff) {
            const auto cell = row.cells.constFind(id);
            if (cell == row.cells.cend() || !cell->durationMs)
                continue;
            points.append({ id + u'-' + QString::number(row.id), QString::number(row.id + 1), runLabel(i),
                *cell->durationMs / 1000.0 });
        }
    }
    return points;
}

QString RunCompareModel::subtitle() const
{
    return QString::number(m_runIds.size()) + QStringLiteral(" runs");
}

void RunCompareModel::setState(LoadState state)
{
    m_state = std::move(state);
    Q_EMIT changed();
}

void RunCompareModel::reload()
{
    m_load.start([this](CancellationToken cancel) { return load(cancel); });
}

bool RunCompareModel::differs(qint64 index, const QMap<QString, RunCompareCell> &cells,
    const QList<WorkflowRun> &runs, const QSet<qint64> &serverDifferences)
{
    if (serverDifferences.contains(index))
        return true;
    QSet<QString> statuses;
    QList<double> durations;
    for (const WorkflowRun &run : runs) {
        const auto cell = cells.constFind(run.id);
        statuses.insert(cell == cells.cend() ? QStringLiteral("missing") : cell->status);
        if (cell != cells.cend() && cell->durationMs)
            durations.append(*cell->durationMs);
    }
    if (statuses.size() >= 2)
        return true;
    if (durations.isEmpty())
        return false;
    const double fastest = *std::min_element(durations.cbegin(), durations.cend());
    const double slowest = *std::max_element(durations.cbegin(), durations.cend());
    const double threshold = fastest <= 50 ? 100 : 2 * fastest;
    return slowest > threshold;
}

double RunCompareModel::runDurationMs(const WorkflowRun &run, const QDateTime &now)
{
    return double(run.startedAt.value_or(now).msecsTo(run.completedAt.value_or(now)));
}

QString RunCompareModel::deltaText(double deltaMs)
{
    return (deltaMs >= 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) + Fmt::duration(std::abs(deltaMs))
        + QStringLiteral(" vs run 1");
}

QCoro::Task<std::optional<JSONValue>> RunCompareModel::fetchSteps(QString runId, CancellationToken cancel)
{
    // A failed steps request is silent: the run's cells come from the comparison alone.
    const RunnerClient client = m_runner.auth.client(m_runner.supervisor.endpoint());
    HttpRequest request { .path = UrlPath::segments({ "runs", runId, "steps" }),
        .cancel = std::move(cancel) };
    const auto reply = co_await client.send(std::move(request));
    // Of another shape, the steps are as good as a failed request.
    auto steps = RunnerClient::listIn(reply, "steps");
    if (!steps)
        co_return std::nullopt;
    co_return *steps;
}

QCoro::Task<> RunCompareModel::load(CancellationToken cancel)
{
    QPointer self(this);
    setState(LoadState::loading());
    if (m_runIds.size() < 2 || m_runIds.size() > 4) {
        setState(LoadState::failed(QStringLiteral("Pick between 2 and 4 runs to compare.")));
        co_return;
    }
    HttpRequest request { .path = "/runs/compare", .cancel = cancel };
    request.query.append({ QStringLiteral("ids"), m_runIds.join(u',') });
    const auto reply = co_await WFRunner::send(m_runner, std::move(request));
    if (!self)
        co_return;
    if (!reply) {
        if (!WFRunner::isCancellation(reply.error()) && !cancel.isCancelled())
            setState(LoadState::failed(WFRunner::message(reply.error())));
        co_return;
    }
    if (cancel.isCancelled())
        co_return;
    // Read as none, a reply without its runs would say none of them is on the runner.
    const auto listed = RunnerClient::listIn(reply, "runs");
    if (!listed) {
        setState(LoadState::failed(WFRunner::message(listed.error())));
        co_return;
    }
    QHash<QString, WorkflowRun> byId;
    for (const JSONValue &json : listed->elements()) {
        WorkflowRun run = WorkflowRun::fromJSON(json);
        if (!byId.contains(run.id))
            byId.insert(run.id, std::move(run));
    }
    QList<WorkflowRun> runs;
    for (const QString &id : std::as_const(m_runIds)) {
        if (const auto found = byId.constFind(id); found != byId.cend())
            runs.append(*found);
    }
    if (runs.isEmpty()) {
        // Nothing to show would otherwise leave a spinner up for ever.
        m_runs.clear();
        setState(LoadState::failed(QStringLiteral("None of these runs is on the runner.")));
        co_return;
    }
    m_runs = runs;
    Q_EMIT changed();

    QSet<qint64> serverDifferences;
    const QList<JSONValue> serverRows = (*reply)["comparison"]["stepDiff"].elements();
    for (const JSONValue &row : serverRows) {
        if (const std::optional<qint64> index = row.isObject() ? row["stepIndex"].intValue() : std::nullopt)
            serverDifferences.insert(*index);
    }

    // All step requests at once; each is awaited in turn, and they finish in any order.
    std::vector<QCoro::Task<std::optional<JSONValue>>> requests;
    for (const QString &id : std::as_const(m_runIds))
        requests.push_back(fetchSteps(id, cancel));
    QMap<qint64, QMap<QString, RunCompareCell>> table;
    for (size_t i = 0; i < requests.size(); ++i) {
        const std::optional<JSONValue> steps = co_await std::move(requests[i]);
        if (!self || cancel.isCancelled())
            co_return;
        if (!steps)
            continue;
        for (const JSONValue &step : steps->elements()) {
            const std::optional<qint64> index = step.isObject() ? step["stepIndex"].intValue() : std::nullopt;
            if (index)
                table[*index].insert(m_runIds.at(qsizetype(i)), RunCompareCell::fromJSON(step));
        }
    }
    for (const JSONValue &row : serverRows) {
        const std::optional<qint64> index = row.isObject() ? row["stepIndex"].intValue() : std::nullopt;
        if (!index)
            continue;
        const JSONValue differences = row["differences"];
        if (!differences.isObject())
            continue;
        for (const auto &[runId, value] : differences.members()) {
            QMap<QString, RunCompareCell> &cells = table[*index];
            if (!cells.contains(runId))
                cells.insert(runId, RunCompareCell::fromJSON(value));
        }
    }
    QList<RunCompareStepRow> rows;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it->isEmpty())
            continue;
        rows.append({ it.key(), *it, differs(it.key(), *it, m_runs, serverDifferences) });
    }
    m_stepDiff = std::move(rows);
    setState(LoadState::loaded());
}

} // namespace Pelorin

#include "moc_RunCompareModel.cpp"
