/*
 * Loads the runs to compare and lines their steps up by step index for a view to read. load()
 * first asks for the runs together with the runner's own list of differences and publishes the
 * runs, then reads the steps of every asked run through fetchSteps(). The cells go into a table
 * sorted by step index, gaps are filled from the runner's differences, and differs() marks the
 * rows. News goes out through changed(), so the fields a listener reads have to be set before it
 * fires. After a wait, load() writes only if the model still exists and its token is not
 * cancelled.
 */
#include "Runs/RunCompareModel.h"

#include "PelorinKit/Fmt.h"
#include "Runner/ErrorReporting.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"

namespace Pelorin {

namespace {

using CompareStepsReply = ListUnder<"steps", CompareStep>;

// A step the runner found to differ, with the outcome of each run it names.
struct CompareServerRow
{
    std::optional<qint64> stepIndex; // a row without one is skipped
    std::optional<QMap<QString, RunCompareCell>> differences; // of another kind: none
    static constexpr FieldTable fields {
        field("stepIndex", &CompareServerRow::stepIndex),
        field("differences", &CompareServerRow::differences, Wire::NoneIfOtherKind {}),
    };
};

struct CompareComparison
{
    std::optional<QList<CompareServerRow>> stepDiff;
    static constexpr FieldTable fields { field("stepDiff", &CompareComparison::stepDiff) };
};

struct CompareReply
{
    QList<WorkflowRun> runs;
    // Without a comparison the rows come from the fetched steps alone, and differs() has no word
    // from the runner to go by.
    std::optional<CompareComparison> comparison;
    static constexpr FieldTable fields {
        field("runs", &CompareReply::runs),
        field("comparison", &CompareReply::comparison),
    };
};

} // namespace

// A duration that was not read stays empty instead of becoming 0, so differs() and
// durationPoints() can leave it out.
RunCompareCell RunCompareCell::decode(JSONDecoder &decoder)
{
    return { decoder.optional<Outside>("status").value_or(Outside(QStringLiteral("—"))),
        decoder.optional<double>("durationMs"), decoder.optional<Outside>("error") };
}

RunCompareModel::RunCompareModel(WFRunnerLink runner, QStringList runIds, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_runner(runner)
    , m_runIds(std::move(runIds))
    , m_clock(clock)
{ }

void RunCompareModel::setOnlyDifferences(bool on)
{
    // The view sets its toggle from this value and the toggle calls back here; stopping on an
    // equal value keeps that from going round.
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
        const QString &id = m_runs.at(i).id.wire();
        for (const RunCompareStepRow &row : m_stepDiff) {
            const auto cell = row.cells.constFind(id);
            if (cell == row.cells.cend() || !cell->durationMs)
                continue;
            // With run "a" first, its cell of step index 2 at 1500 ms gives "a-2", "3", "Run 1"
            // and 1.5 seconds.
            points.append({ id + u'-' + QString::number(row.id), QString::number(row.id + 1), runLabel(i),
                *cell->durationMs / 1000.0 });
        }
    }
    return points;
}

ShownText RunCompareModel::subtitle() const
{
    return ShownText::ours(QStringLiteral("%1 runs").arg(m_runIds.size()));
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

// A step differs when the runner said so, when the runs show two or more statuses, or when the
// slowest run is well behind the fastest. A run without a cell counts with the status "missing",
// so a step that only some runs reached differs.
bool RunCompareModel::differs(qint64 index, const QMap<QString, RunCompareCell> &cells,
    const QList<WorkflowRun> &runs, const QSet<qint64> &serverDifferences)
{
    if (serverDifferences.contains(index))
        return true;
    QSet<Outside> statuses;
    QList<double> durations;
    for (const WorkflowRun &run : runs) {
        const auto cell = cells.constFind(run.id.wire());
        statuses.insert(cell == cells.cend() ? Outside(QStringLiteral("missing")) : cell->status);
        if (cell != cells.cend() && cell->durationMs)
            durations.append(*cell->durationMs);
    }
    if (statuses.size() >= 2)
        return true;
    if (durations.isEmpty())
        return false;
    const double fastest = *std::min_element(durations.cbegin(), durations.cend());
    const double slowest = *std::max_element(durations.cbegin(), durations.cend());
    // The slowest must pass twice the fastest, but at least 100 ms, so that short steps are not
    // marked for jitter: 30 and 90 ms are alike, 30 and 101 ms differ, 400 and 800 ms are alike,
    // 400 and 801 ms differ. A single duration cannot pass its own threshold.
    const double threshold = fastest <= 50 ? 100 : 2 * fastest;
    return slowest > threshold;
}

// A run still going is measured up to now, and one with neither time gives 0. The caller passes
// now in, so several runs can be measured against the same instant.
double RunCompareModel::runDurationMs(const WorkflowRun &run, const QDateTime &now)
{
    return double(run.startedAt.value_or(now).msecsTo(run.completedAt.value_or(now)));
}

QString RunCompareModel::deltaText(double deltaMs)
{
    // The sign is written here and the formatter gets the absolute value; a difference of zero
    // takes the plus.
    return (deltaMs >= 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) + Fmt::duration(std::abs(deltaMs))
        + QStringLiteral(" vs run 1");
}

// Nothing of the model is touched after the wait, so a reply that comes once the model is gone
// does no harm here; load() makes that check for its own part.
QCoro::Task<std::expected<QList<RunCompareModel::StepCell>, RunnerError>> RunCompareModel::fetchSteps(
    QString runId, CancellationToken cancel)
{
    const RunnerClient client = m_runner.auth.client(m_runner.supervisor.endpoint());
    HttpRequest request { .path = UrlPath::segments({ "runs", runId, "steps" }),
        .cancel = std::move(cancel) };
    const auto reply = co_await client.get<CompareStepsReply>(std::move(request));
    if (!reply)
        co_return std::unexpected(reply.error());
    QList<StepCell> cells;
    cells.reserve(reply->items.size());
    for (const CompareStep &step : reply->items) {
        if (step.stepIndex)
            cells.append({ *step.stepIndex, step.cell });
    }
    co_return cells;
}

QCoro::Task<> RunCompareModel::load(CancellationToken cancel)
{
    // The model may be destroyed during any co_await below; self turns null then, and no member
    // may be used.
    QPointer self(this);
    setState(LoadState::loading());
    if (m_runIds.size() < 2 || m_runIds.size() > 4) {
        setState(LoadState::failed(ShownText::ours(QStringLiteral("Pick between 2 and 4 runs to compare."))));
        co_return;
    }
    HttpRequest request { .path = "/runs/compare", .cancel = cancel };
    request.query.append({ QStringLiteral("ids"), m_runIds.join(u',') });
    // Read as none, a reply without its runs would say none of them is on the runner.
    auto listed = co_await WFRunner::get<CompareReply>(m_runner, std::move(request));
    if (!self)
        co_return;
    if (!listed) {
        // A cancelled load leaves the state as it is, so it cannot put a failure over what a newer
        // load has set.
        if (!WFRunner::isCancellation(listed.error()) && !cancel.isCancelled())
            setState(LoadState::failed(WFRunner::message(listed.error())));
        co_return;
    }
    if (cancel.isCancelled())
        co_return;
    QHash<QString, WorkflowRun> byId;
    for (WorkflowRun &run : listed->runs) {
        // The first of two runs with the same id is kept.
        if (!byId.contains(run.id.wire()))
            byId.insert(run.id.wire(), std::move(run));
    }
    // The order is that of m_runIds, not of the reply, since labels, colours and the baseline go
    // by position. Ids the reply lacks are left out, which moves later runs up.
    QList<WorkflowRun> runs;
    for (const QString &id : std::as_const(m_runIds)) {
        if (const auto found = byId.constFind(id); found != byId.cend())
            runs.append(*found);
    }
    if (runs.isEmpty()) {
        // Nothing to show would otherwise leave a spinner up for ever.
        m_runs.clear();
        setState(LoadState::failed(ShownText::ours(QStringLiteral("None of these runs is on the runner."))));
        co_return;
    }
    m_runs = runs;
    // The runs go out before their steps are read, so the summary cards need not wait for the step
    // requests.
    Q_EMIT changed();

    QSet<qint64> serverDifferences;
    const QList<CompareServerRow> serverRows = listed->comparison
        ? listed->comparison->stepDiff.value_or(QList<CompareServerRow>())
        : QList<CompareServerRow>();
    for (const CompareServerRow &row : serverRows) {
        if (row.stepIndex)
            serverDifferences.insert(*row.stepIndex);
    }

    // All step requests at once; each is awaited in turn, and they finish in any order.
    std::vector<QCoro::Task<std::expected<QList<StepCell>, RunnerError>>> requests;
    for (const QString &id : std::as_const(m_runIds))
        requests.push_back(fetchSteps(id, cancel));
    QMap<qint64, QMap<QString, RunCompareCell>> table;
    // A run whose steps couldn't be read is named, and compared on nothing: its cells are unknown,
    // not missing.
    QSet<QString> unreadRuns;
    QStringList unreadParts;
    QStringList reasons;
    for (size_t i = 0; i < requests.size(); ++i) {
        const auto steps = co_await std::move(requests[i]);
        // Checked after each wait, before m_runIds and m_runs are read again.
        if (!self || cancel.isCancelled())
            co_return;
        const QString &runId = m_runIds.at(qsizetype(i));
        if (!steps) {
            if (WFRunner::isCancellation(steps.error()))
                co_return;
            const auto position = std::find_if(
                m_runs.cbegin(), m_runs.cend(), [&runId](const WorkflowRun &run) { return run.id == runId; });
            // Only the runs on show are named; the steps of one the runner doesn't know say nothing.
            if (position == m_runs.cend())
                continue;
            unreadRuns.insert(runId);
            // The number is the position on show, the same as in runLabel(): if a, b and c were
            // asked for and b is unknown, failed steps of c are named as run 2.
            unreadParts.append(u"the steps of run " + QString::number(position - m_runs.cbegin() + 1));
            // Runs that failed for the same reason give that reason once.
            if (const QString reason = WFRunner::message(steps.error()); !reasons.contains(reason))
                reasons.append(reason);
            continue;
        }
        for (const StepCell &step : *steps)
            table[step.index].insert(runId, step.cell);
    }
    for (const CompareServerRow &row : serverRows) {
        if (!row.differences || !row.stepIndex)
            continue;
        // The runner's differences only fill cells that the fetched steps left open. A run whose
        // steps could not be read stays without cells, so that it is not half filled.
        for (auto it = row.differences->cbegin(); it != row.differences->cend(); ++it) {
            QMap<QString, RunCompareCell> &cells = table[*row.stepIndex];
            if (!cells.contains(it.key()) && !unreadRuns.contains(it.key()))
                cells.insert(it.key(), *it);
        }
    }
    // Left in, a run with unread steps would count as "missing" in differs() and mark the steps
    // that the other runs reached.
    QList<WorkflowRun> compared;
    for (const WorkflowRun &run : std::as_const(m_runs)) {
        if (!unreadRuns.contains(run.id.wire()))
            compared.append(run);
    }
    QList<RunCompareStepRow> rows;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        // The lookup in the loop above creates an entry for a step even when no cell is added to
        // it; such a step gets no row.
        if (it->isEmpty())
            continue;
        rows.append({ it.key(), *it, differs(it.key(), *it, compared, serverDifferences) });
    }
    // Rows, unread text and unread runs are all stored before setState() fires changed(), so the
    // view sees them together.
    m_stepDiff = std::move(rows);
    m_unread = unreadParts.isEmpty()
        ? QString()
        : u"Couldn't load: " + unreadParts.join(QStringLiteral(", ")) + u".\n" + reasons.join(u'\n');
    m_unreadRuns = std::move(unreadRuns);
    setState(LoadState::loaded());
}

} // namespace Pelorin

#include "moc_RunCompareModel.cpp"
