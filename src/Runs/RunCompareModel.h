#pragma once
// The comparison of two to four runs: the runs as the runner reports them, in the order asked for,
// and their steps aligned by step index into rows, each marked when the runs' outcomes differ. The
// content (summary cards, chart, steps grid) reads it. A newer load cancels the older one.
// Main thread. changed() fires on any change of the published state.
#include "Shared/Clock.h"
#include "Shared/JSONDecoder.h"
#include "Shared/LoadState.h"
#include "Shared/Outside.h"
#include "Shared/ShownText.h"
#include "Shared/TaskRunner.h"
#include "Workflows/RunRecords.h"
#include "Workflows/WFRunner.h"

#include <QMap>
#include <QObject>
#include <QSet>

namespace Pelorin {

struct RunCompareCell
{
    Outside status; // "—" when the runner gave none; "missing": the run did not reach the step
    std::optional<double> durationMs;
    std::optional<Outside> error;

    // Every member may be left out: a cell without a status shows "—", as one that is no object.
    static constexpr bool anyValue = true;
    static RunCompareCell decode(JSONDecoder &decoder);
    friend bool operator==(const RunCompareCell &, const RunCompareCell &) = default;
};

// One step of a run's steps reply; one without a readable index is dropped, never read as step 0.
struct CompareStep
{
    std::optional<qint64> stepIndex;
    RunCompareCell cell;

    static CompareStep decode(JSONDecoder &decoder)
    {
        CompareStep step;
        step.stepIndex = decoder.optional<qint64>("stepIndex");
        step.cell = RunCompareCell::decode(decoder);
        return step;
    }
    friend bool operator==(const CompareStep &, const CompareStep &) = default;
};
struct RunCompareStepRow
{
    qint64 id = 0; // the step index, from 0
    QMap<QString, RunCompareCell> cells; // by run id
    bool differs = false;
    friend bool operator==(const RunCompareStepRow &, const RunCompareStepRow &) = default;
};

// One bar of the durations chart.
struct RunCompareDurationPoint
{
    QString id; // "<runId>-<step index>"
    QString step; // step index + 1
    QString run; // "Run <position + 1>"
    double seconds = 0;
    friend bool operator==(const RunCompareDurationPoint &, const RunCompareDurationPoint &) = default;
};

class RunCompareModel : public QObject
{
    Q_OBJECT
public:
    RunCompareModel(
        WFRunnerLink runner, QStringList runIds, Clock &clock = Clock::system(), QObject *parent = nullptr);

    const QStringList &runIds() const { return m_runIds; }
    const QList<WorkflowRun> &runs() const { return m_runs; }
    const QList<RunCompareStepRow> &stepDiff() const { return m_stepDiff; }
    const LoadState &state() const { return m_state; }
    // The parts that couldn't be read while the rest shows ("Couldn't load: the steps of run 2."
    // over the reasons); empty when every part read.
    const QString &unread() const { return m_unread; }
    // Whether the steps of run `id` couldn't be read: its cells are unknown, not missing.
    bool stepsUnread(const QString &id) const { return m_unreadRuns.contains(id); }
    bool onlyDifferences() const { return m_onlyDifferences; }
    void setOnlyDifferences(bool on);
    // The rows the steps grid shows: only the differing ones while onlyDifferences() is on.
    QList<RunCompareStepRow> visibleSteps() const;
    // Every step with a duration, run by run, each run's steps ascending (the filter does not apply).
    QList<RunCompareDurationPoint> durationPoints() const;
    ShownText subtitle() const; // "<n> runs", always plural
    QDateTime now() const { return m_clock.now(); }

    // Starts a load, cancelling one that runs.
    void reload();
    QCoro::Task<> load(CancellationToken cancel);

    // The difference rule for one step, over the runs of `runs` only.
    static bool differs(qint64 index, const QMap<QString, RunCompareCell> &cells,
        const QList<WorkflowRun> &runs, const QSet<qint64> &serverDifferences);
    // (end or now) − (start or now) in milliseconds.
    static double runDurationMs(const WorkflowRun &run, const QDateTime &now);
    // "+2.5s vs run 1" / "−3.0s vs run 1" (U+2212); nothing for the first run.
    static QString deltaText(double deltaMs);
    static QString runLabel(int position) { return QStringLiteral("Run ") + QString::number(position + 1); }

Q_SIGNALS:
    void changed();

private:
    struct StepCell
    {
        qint64 index = 0;
        RunCompareCell cell;
    };
    QCoro::Task<std::expected<QList<StepCell>, RunnerError>> fetchSteps(
        QString runId, CancellationToken cancel);
    void setState(LoadState state);

    WFRunnerLink m_runner;
    QStringList m_runIds;
    Clock &m_clock;
    QList<WorkflowRun> m_runs;
    QList<RunCompareStepRow> m_stepDiff;
    LoadState m_state;
    QString m_unread;
    QSet<QString> m_unreadRuns;
    bool m_onlyDifferences = false;
    TaskRunner m_load;
};

} // namespace Pelorin
