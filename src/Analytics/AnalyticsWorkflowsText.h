#pragma once
// The Workflows tab's contents as values: the table rows (workflow statistics joined with their
// health, first health entry of a workflow winning), their stable multi-key sort, and the entries
// of its five smaller lists. Colours are named; the views resolve them. Pure functions.
#include "Analytics/AnalyticsData.h"
#include "Shared/NamedColor.h"

#include <QDateTime>
#include <QSet>

namespace Pelorin {

struct AnalyticsWorkflowRow
{
    QString id;
    Outside name; // the id when the runner sent no name
    QString shownName; // made once, with the row
    // Counts the runner left out are absent (shown as "—", sorted below every figure); an average
    // left out is 0.
    std::optional<qint64> runs;
    std::optional<double> success; // percent
    std::optional<double> avg; // milliseconds
    std::optional<QDateTime> last;
    QString health;
    QString shownHealth; // capitalised, its bounded start, made once with the row

    // Rows without a last run compare as the oldest.
    QDateTime lastKey() const;
    friend bool operator==(const AnalyticsWorkflowRow &, const AnalyticsWorkflowRow &) = default;
};

namespace AnalyticsWorkflowsText {

enum class Column { Workflow, Runs, Success, AvgDuration, LastRun };
inline constexpr int columnCount = 5;

struct SortCriterion
{
    Column column;
    bool ascending;
    friend bool operator==(const SortCriterion &, const SortCriterion &) = default;
};

QList<AnalyticsWorkflowRow> rows(const AnalyticsData &data);
// Stable: rows equal on every criterion keep their order.
QList<AnalyticsWorkflowRow> sorted(QList<AnalyticsWorkflowRow> rows, const QList<SortCriterion> &sort);
// The criteria after a header click: the column first, in `ascending` order, the rest behind it.
QList<SortCriterion> withFirst(QList<SortCriterion> sort, Column column, bool ascending);
QList<SortCriterion> defaultSort(); // runs, descending

NamedColor healthColor(const QString &health);
QString capitalized(const QString &text); // "healthy" → "Healthy", word by word
bool successWarns(std::optional<double> success); // below 80
int tableHeight(qsizetype rows); // min(26 × rows + 40, 420)
// The first row, in the runner's order, whose id is in `ids`.
std::optional<AnalyticsWorkflowRow> firstIn(
    const QList<AnalyticsWorkflowRow> &rows, const QSet<QString> &ids);

// The step catalog's label for a "stepType", else the text's bounded start.
ShownText stepLabel(const std::optional<Outside> &stepType);

struct Entry
{
    ShownText text; // shown
    ShownText figures;
    QString toolTip;
    double bar = 0; // flakiness bars: 0 … 100
    NamedColor tint = NamedColor::Secondary;
    QString openId; // "Most failures" only
    Outside openName;
};
QList<Entry> mostFailures(const QList<AnalyticsFailingWorkflow> &topFailed); // all
QList<Entry> flakiness(const QList<AnalyticsFlakiness> &scores); // the first 10
QList<Entry> failingTogether(const QList<AnalyticsCorrelatedFailure> &groups); // the first 6
QList<Entry> dormant(const QList<AnalyticsDormantWorkflow> &workflows, const QDateTime &now); // the first 8
// "Time by step type": step label and seconds of the first 10 that have a duration.
QList<std::pair<QString, double>> stepTime(const QList<AnalyticsStepTime> &breakdown);

} // namespace AnalyticsWorkflowsText

} // namespace Pelorin
