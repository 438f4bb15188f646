/*
 * Turns one workflow's analytics records into the words, rows and figures that its page draws.
 * WorkflowAnalyticsView calls these functions each time it builds its header, body or AI card, and
 * passes in the time where one is needed. Nothing is kept between calls. The small helpers at the
 * top give an absent figure a dash, so the functions below can pass optional values straight
 * through.
 */
#include "Analytics/WorkflowAnalyticsText.h"

#include "Analytics/AnalyticsWorkflowsText.h"
#include "PelorinKit/Fmt.h"
#include "Shared/CountedWords.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"
#include "Workflows/WFStepCatalog.h"

#include <QLocale>
#include <QMap>

namespace Pelorin::WorkflowAnalyticsText {

namespace {

const QString none = QStringLiteral("—");

QString numberOr(const std::optional<qint64> &n)
{
    return n ? QString::number(*n) : none;
}

// The records hold percents while Fmt::percent is handed a fraction: a rate of 85 goes in as 0.85.
QString percentOr(const std::optional<double> &rate)
{
    return rate ? Fmt::percent(*rate / 100) : none;
}

// "3" for the step of index 2; "—" without one.
QString stepNumber(const std::optional<qint64> &index)
{
    // The 1 is added in double because adding it to the largest qint64 would overflow, which is
    // undefined; saturatingInt64 then brings the sum back to an integer.
    return index ? QString::number(saturatingInt64(double(*index) + 1)) : none;
}

} // namespace

ShownText subtitle(AnalyticsPeriod period, qint64 liveRuns)
{
    QString text = QObject::tr("Analytics · last %1").arg(AnalyticsPeriods::label(period));
    if (liveRuns >= 1)
        text += QObject::tr(" · %1 running").arg(liveRuns);
    return ShownText::ours(text);
}

ShownText emptyDescription(const Outside &workflowName, AnalyticsPeriod period)
{
    return OutsideText::sentence(QObject::tr("\u201c%1\u201d hasn't run in the last %2."), workflowName,
        AnalyticsPeriods::label(period));
}

QList<Tile> kpis(const std::optional<WorkflowStatsEntry> &stats,
    const std::optional<WorkflowHealthEntry> &health, const QDateTime &now)
{
    // Absent both when there is no health entry and when the entry has no status. An empty
    // optional equals neither word below, so the tint is then orange, as it is for an unknown
    // status.
    const std::optional<Outside> status = health ? health->status : std::nullopt;
    // Read through the optional's own test: GCC's -O2 flow analysis takes the copy made by a
    // conditional for uninitialised.
    const qint64 *recent = health && health->totalRunsLast7Days ? &*health->totalRunsLast7Days : nullptr;
    const NamedColor healthTint = status == u"critical"
        ? NamedColor::Red
        : (status == u"healthy" ? NamedColor::Green : NamedColor::Orange);
    // Without statistics an empty entry stands in: its figures are all absent, so the same four
    // tiles are built, with dashes instead of numbers.
    const WorkflowStatsEntry figures = stats.value_or(WorkflowStatsEntry {});
    using AnalyticsOverviewText::ourTile;
    // The runner's status word, capitalized, in its row form.
    Tile healthTile = ourTile(QObject::tr("Health"), none,
        recent ? std::optional(counted(*recent, u"run", u"runs") + u" in 7 days") : std::nullopt,
        QStringLiteral("heart.text.square"), healthTint);
    if (status)
        healthTile.value = Outside(AnalyticsWorkflowsText::capitalized(status->wire())).row();
    return {
        healthTile,
        ourTile(QObject::tr("Runs"), numberOr(figures.totalRuns),
            QObject::tr("%1 failed").arg(numberOr(figures.failedRuns)), QStringLiteral("play.circle"),
            NamedColor::Accent),
        ourTile(QObject::tr("Success rate"), percentOr(figures.successRate), std::nullopt,
            QStringLiteral("checkmark.circle"), NamedColor::Green),
        ourTile(QObject::tr("Avg duration"), Fmt::duration(figures.avgDurationMs),
            QObject::tr("Last run %1")
                .arg(Fmt::relative(figures.lastRunAt, now, PLFormat::RelativeWords::Counted)),
            QStringLiteral("timer"), NamedColor::Accent),
    };
}

// Counts in a hash and keeps the days in a separate list, because QHash iterates in no useful
// order. Two completed runs and one failed run on the same day give the counts 2, 1 and 0; the
// zero is listed too.
QList<WorkflowAnalyticsDayCount> dayCounts(const QList<WorkflowRun> &runs)
{
    QList<QDateTime> order;
    QHash<QDateTime, std::array<qint64, 3>> counts;
    for (const WorkflowRun &run : runs) {
        // A run that has no start belongs to no day, so it is left out of the chart.
        if (!run.startedAt)
            continue;
        // The day is taken after the change to local time: a run started at 23:30 UTC counts for
        // the next day in a zone two hours ahead.
        const QDateTime day = run.startedAt->toLocalTime().date().startOfDay();
        if (!counts.contains(day)) {
            order.append(day);
            counts.insert(day, { 0, 0, 0 });
        }
        auto &slot = counts[day];
        // Slot 0 is completed, 1 is failed and 2 is whatever else the status says, a run still in
        // progress included. The entries below read the slots in this order.
        ++slot[run.status == u"completed" ? 0 : (run.status == u"failed" ? 1 : 2)];
    }
    QList<WorkflowAnalyticsDayCount> list;
    for (const QDateTime &day : order) {
        const auto &slot = counts[day];
        // The outcome words stay untranslated because the view compares them to choose a series.
        // The ids are new on every call, so they can't match a day across two calls.
        list.append({ QUuid::createUuid(), day, QStringLiteral("Completed"), slot[0] });
        list.append({ QUuid::createUuid(), day, QStringLiteral("Failed"), slot[1] });
        list.append({ QUuid::createUuid(), day, QStringLiteral("Other"), slot[2] });
    }
    return list;
}

// Merges by the formatted label rather than by the bucket's end: two ends that format alike, with
// counts 3 and 4, become one bar of 7. Bars keep the order in which their labels first appear.
QList<std::pair<QString, double>> durationBars(const QList<WorkflowDurationBucket> &distribution)
{
    QList<std::pair<QString, double>> bars;
    for (const WorkflowDurationBucket &bucket : distribution) {
        const QString label = Fmt::duration(bucket.bucketEnd);
        const double count = bucket.count; // a bucket that counted nothing adds nothing
        auto same
            = std::find_if(bars.begin(), bars.end(), [&](const auto &bar) { return bar.first == label; });
        if (same == bars.end())
            bars.append({ label, count });
        else
            same->second += count;
    }
    return bars;
}

QList<StepRow> stepRows(const QList<WorkflowStepStat> &steps)
{
    QList<StepRow> rows;
    for (const WorkflowStepStat &step : steps) {
        StepRow row;
        row.step = ShownText::ours(stepNumber(step.stepIndex));
        // Null for a step without a type as well as for a type the catalog doesn't know; both get
        // the plain square below.
        const WFStepKind *kind = step.stepType ? WFStepCatalog::kind(step.stepType->wire()) : nullptr;
        row.type = AnalyticsWorkflowsText::stepLabel(step.stepType);
        row.symbol = kind ? kind->symbol : QStringLiteral("square");
        row.runs = ShownText::ours(numberOr(step.totalExecutions));
        row.success = step.successRate.value_or(0);
        row.successText = ShownText::ours(percentOr(step.successRate));
        // Needs the test for a rate, since an absent one was stored as 0 above and would turn the
        // bar red. A rate of exactly 80 doesn't warn.
        row.successWarns = step.successRate && row.success < 80;
        row.avg = ShownText::ours(Fmt::duration(step.avgDurationMs));
        row.p50 = ShownText::ours(Fmt::duration(step.p50DurationMs));
        row.p95 = ShownText::ours(Fmt::duration(step.p95DurationMs));
        rows.append(row);
    }
    return rows;
}

QList<CorrelationRow> correlationRows(const QList<WorkflowCorrelation> &correlation)
{
    QList<CorrelationRow> rows;
    for (const WorkflowCorrelation &entry : correlation) {
        CorrelationRow row;
        const QString title = QObject::tr("Step %1 · %2");
        const ShownText label = AnalyticsWorkflowsText::stepLabel(entry.stepType);
        // Two calls rather than one conditional argument, because the number and the dash are of
        // different types. Index 2 gives "Step 3".
        row.title = entry.stepIndex
            ? OutsideText::sentence(title, saturatingInt64(double(*entry.stepIndex) + 1), label)
            : OutsideText::sentence(title, none, label);
        row.figures = ShownText::ours(QObject::tr("%1 of %2 failures · %3")
                                          .arg(numberOr(entry.failureCount), numberOr(entry.totalRuns),
                                              percentOr(entry.correlationRate)));
        // Errors A, A, B, C, D give A, B, C: a repeat takes up none of the three places.
        for (const Outside &error : entry.commonErrors)
            if (!row.errors.contains(error) && row.errors.size() < 3)
                row.errors.append(error);
        rows.append(row);
    }
    return rows;
}

// Loading comes first, so a repeated analysis also reads "Analyzing…" while an earlier answer is
// there.
QString analyzeLabel(bool loading, bool hasAnswer)
{
    if (loading)
        return QObject::tr("Analyzing…");
    return hasAnswer ? QObject::tr("Analyze Again") : QObject::tr("Analyze");
}

AISummary aiSummary(const std::optional<WorkflowAIInsight> &ai)
{
    if (!ai)
        return {};
    return { ai->reason, ai->summary, ai->topIssue };
}

QList<RunRow> runRows(const QList<WorkflowRun> &runs, const QDateTime &now)
{
    QList<RunRow> rows;
    // Takes the first ten in the order given, without sorting; mid() gives fewer when the list is
    // shorter.
    for (const WorkflowRun &run : runs.mid(0, 10)) {
        RunRow row;
        row.id = run.id.wire();
        row.status = run.status;
        row.started = ShownText::ours(run.startedAt
                ? QLocale().toString(run.startedAt->toLocalTime(), QLocale::ShortFormat)
                : QStringLiteral("—"));
        row.error = run.error ? run.error->row() : ShownText();
        // An active run shows a dash whatever times it carries. For others the span is in
        // milliseconds: 10:00:00 to 10:01:30 is 90000. One that has no completion time is measured
        // up to now.
        if (RunStatus::isActive(run.status.wire())) {
            row.duration = ShownText::ours(QStringLiteral("—"));
        } else {
            const QDateTime start = run.startedAt.value_or(now);
            const QDateTime end = run.completedAt.value_or(now);
            row.duration = ShownText::ours(Fmt::duration(double(start.msecsTo(end))));
        }
        rows.append(row);
    }
    return rows;
}

} // namespace Pelorin::WorkflowAnalyticsText
