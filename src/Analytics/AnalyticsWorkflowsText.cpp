/*
 * Turns the runner's analytics records into rows and list entries that are ready to show, with no
 * widgets and no stored state. Table rows are first joined with their health by workflow id, then
 * ordered by a list of sort criteria that header clicks rearrange. The smaller lists keep the
 * order received and are cut to a fixed length where they have one. Absent figures stay absent up
 * to the text, where they become a dash, except where a default is filled in.
 */
#include "Analytics/AnalyticsWorkflowsText.h"

#include "PelorinKit/Fmt.h"
#include "Shared/OutsideText.h"
#include "Workflows/WFStepCatalog.h"

#include <QHash>
#include <QObject>
#include <QTimeZone>
#include <algorithm>
#include <limits>

namespace Pelorin {

// The substitute lies some 73 million years before 1970, earlier than any real run. Rows without a
// run therefore tie with each other and keep their order.
QDateTime AnalyticsWorkflowRow::lastKey() const
{
    return last.value_or(
        QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min() / 4, QTimeZone::utc()));
}

namespace AnalyticsWorkflowsText {

namespace {

int workflowsCompare(const AnalyticsWorkflowRow &a, const AnalyticsWorkflowRow &b, Column column)
{
    // Only "less than" is asked of the values. An empty optional is less than any filled one, so
    // absent figures come first ascending and last descending.
    const auto order = [](const auto &x, const auto &y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (column) {
    case Column::Workflow:
        return order(a.name, b.name);
    case Column::Runs:
        return order(a.runs, b.runs);
    case Column::Success:
        return order(a.success, b.success);
    case Column::AvgDuration:
        return order(a.avg, b.avg);
    case Column::LastRun:
        return order(a.lastKey(), b.lastKey());
    }
    return 0;
}

const QString workflowsNone = QStringLiteral("—");

QString workflowsCount(std::optional<qint64> count)
{
    return count ? QString::number(*count) : workflowsNone;
}

} // namespace

QList<AnalyticsWorkflowRow> rows(const AnalyticsData &data)
{
    QHash<QString, QString> health;
    for (const WorkflowHealthEntry &entry : data.health) {
        // The check keeps the first entry of an id; a plain insert would let the last one win.
        if (!health.contains(entry.workflowId.wire()))
            health.insert(entry.workflowId.wire(), entry.status.value_or(Outside()).wire());
    }
    QList<AnalyticsWorkflowRow> list;
    for (const WorkflowStatsEntry &entry : data.workflows) {
        AnalyticsWorkflowRow row;
        row.id = entry.workflowId.wire();
        row.name = entry.workflowName.value_or(Outside(row.id));
        row.shownName = row.name.row();
        row.runs = entry.totalRuns;
        row.success = entry.successRate;
        row.avg = entry.avgDurationMs.value_or(0); // a missing average shows 0ms
        row.last = entry.lastRunAt;
        // A workflow without a health entry gets an empty text here, which healthColor() maps to
        // the secondary colour.
        row.health = health.value(row.id);
        // A health of the runner's own is hover text: only its start is worked on.
        row.shownHealth = capitalized(OutsideText::rowText(row.health));
        list.append(row);
    }
    return list;
}

QList<AnalyticsWorkflowRow> sorted(QList<AnalyticsWorkflowRow> list, const QList<SortCriterion> &sort)
{
    // The first criterion that tells two rows apart decides. With Success ascending, then runs
    // descending, two workflows at 90% with 5 and 9 runs come out as 9, then 5.
    std::stable_sort(
        list.begin(), list.end(), [&](const AnalyticsWorkflowRow &a, const AnalyticsWorkflowRow &b) {
            for (const SortCriterion &criterion : sort) {
                const int c = workflowsCompare(a, b, criterion.column);
                if (c != 0)
                    return criterion.ascending ? c < 0 : c > 0;
            }
            // Equal rows must compare as false both ways; the stable sort then leaves them as they
            // were.
            return false;
        });
    return list;
}

QList<SortCriterion> withFirst(QList<SortCriterion> sort, Column column, bool ascending)
{
    // Dropping the column's older criterion keeps each column in the list at most once. Runs
    // descending, Success ascending becomes runs ascending, Success ascending when Runs is clicked
    // for ascending order.
    sort.removeIf([column](const SortCriterion &c) { return c.column == column; });
    sort.prepend({ column, ascending });
    return sort;
}

QList<SortCriterion> defaultSort()
{
    return { { Column::Runs, false } };
}

NamedColor healthColor(const QString &health)
{
    // The comparison is exact, case included: "Critical" or an unknown word falls through to the
    // secondary colour.
    if (health == u"critical")
        return NamedColor::Red;
    if (health == u"warning" || health == u"degraded")
        return NamedColor::Orange;
    if (health == u"healthy")
        return NamedColor::Green;
    return NamedColor::Secondary;
}

QString capitalized(const QString &text)
{
    QString out = text.toLower();
    bool start = true;
    for (QChar &c : out) {
        if (start && c.isLetter())
            c = c.toUpper();
        // Only white space opens a new word, so "NOT-OK yet" becomes "Not-ok Yet". A word that
        // begins with a digit or sign gets no capital.
        start = c.isSpace();
    }
    return out;
}

bool successWarns(std::optional<double> success)
{
    // An absent share does not warn, and neither does exactly 80.
    return success && *success < 80;
}

int tableHeight(qsizetype rows)
{
    // Fourteen rows give 404; fifteen would give 430 and are held at 420, from where the table
    // scrolls. The 26 must match the row height the tab sets.
    return int(std::min<qsizetype>(26 * rows + 40, 420));
}

std::optional<AnalyticsWorkflowRow> firstIn(const QList<AnalyticsWorkflowRow> &list, const QSet<QString> &ids)
{
    for (const AnalyticsWorkflowRow &row : list)
        if (ids.contains(row.id))
            return row;
    return std::nullopt;
}

ShownText stepLabel(const std::optional<Outside> &type)
{
    // No type gives an empty label, not a dash.
    if (!type)
        return {};
    if (const WFStepKind *kind = WFStepCatalog::kind(type->wire()))
        return ShownText::ours(kind->label);
    // A kind of the runner's own shows as its start: a row or chart label is one bounded line.
    return type->row();
}

QList<Entry> mostFailures(const QList<AnalyticsFailingWorkflow> &topFailed)
{
    QList<Entry> list;
    for (const AnalyticsFailingWorkflow &entry : topFailed) {
        Entry e;
        e.text = entry.workflowName.shown();
        e.openName = entry.workflowName;
        // Each count is replaced on its own: "3 of 12", or "— of 12" when the failures are absent.
        e.figures = ShownText::ours(
            QObject::tr("%1 of %2").arg(workflowsCount(entry.failedRuns), workflowsCount(entry.totalRuns)));
        e.tint = NamedColor::Red;
        e.openId = entry.workflowId.wire();
        list.append(e);
    }
    return list;
}

QList<Entry> flakiness(const QList<AnalyticsFlakiness> &scores)
{
    QList<Entry> list;
    // Takes the first ten as received, without sorting by rate; a shorter list is taken whole.
    for (const AnalyticsFlakiness &entry : scores.mid(0, 10)) {
        const std::optional<double> rate = entry.flakinessRate;
        Entry e;
        e.text = stepLabel(entry.stepType);
        e.figures = ShownText::ours(rate ? QString::asprintf("%.0f%%", *rate) : workflowsNone);
        // Only the bar is clamped: a rate of 130 reads "130%" beside a full bar. An absent rate
        // reads as a dash beside an empty bar.
        e.bar = std::clamp(rate.value_or(0), 0.0, 100.0);
        // Exactly 20 is still orange.
        e.tint = rate.value_or(0) > 20 ? NamedColor::Red : NamedColor::Orange;
        e.toolTip = QObject::tr("%1 of %2 executions failed")
                        .arg(workflowsCount(entry.failedCount), workflowsCount(entry.total));
        list.append(e);
    }
    return list;
}

QList<Entry> failingTogether(const QList<AnalyticsCorrelatedFailure> &groups)
{
    QList<Entry> list;
    for (const AnalyticsCorrelatedFailure &entry : groups.mid(0, 6)) {
        Entry e;
        // Each name in its own isolate: one written right to left cannot reorder the others.
        e.text = OutsideText::joined(entry.workflowNames, QStringLiteral(" + "));
        e.figures = ShownText::ours(
            entry.count ? QString::number(*entry.count) + QStringLiteral("\u00d7") : workflowsNone);
        list.append(e);
    }
    return list;
}

QList<Entry> dormant(const QList<AnalyticsDormantWorkflow> &workflows, const QDateTime &now)
{
    QList<Entry> list;
    for (const AnalyticsDormantWorkflow &entry : workflows.mid(0, 8)) {
        Entry e;
        e.text = entry.workflowName.shown();
        e.figures = ShownText::ours(Fmt::relative(entry.lastRunAt, now));
        list.append(e);
    }
    return list;
}

QList<std::pair<QString, double>> stepTime(const QList<AnalyticsStepTime> &breakdown)
{
    QList<std::pair<QString, double>> list;
    // The cut to ten comes before the skip: if two of the first ten have no duration, eight bars
    // remain and no later entry moves up.
    for (const AnalyticsStepTime &entry : breakdown.mid(0, 10))
        if (entry.totalDurationMs)
            list.append({ stepLabel(entry.stepType), *entry.totalDurationMs / 1000 });
    return list;
}

} // namespace AnalyticsWorkflowsText

} // namespace Pelorin
