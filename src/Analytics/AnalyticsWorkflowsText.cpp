#include "Analytics/AnalyticsWorkflowsText.h"

#include "PelorinKit/Fmt.h"
#include "Workflows/WFStepCatalog.h"

#include <QHash>
#include <QObject>
#include <QTimeZone>
#include <algorithm>
#include <limits>

namespace Pelorin {

QDateTime AnalyticsWorkflowRow::lastKey() const
{
    return last.value_or(
        QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min() / 4, QTimeZone::utc()));
}

namespace AnalyticsWorkflowsText {

namespace {

int workflowsCompare(const AnalyticsWorkflowRow &a, const AnalyticsWorkflowRow &b, Column column)
{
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

QString workflowsText(const JSONValue &value, const char *key)
{
    return value[key].string().value_or(QString());
}

} // namespace

QList<AnalyticsWorkflowRow> rows(const AnalyticsData &data)
{
    QHash<QString, QString> health;
    for (const JSONValue &entry : data.health) {
        const QString id = workflowsText(entry, "workflowId");
        if (!health.contains(id))
            health.insert(id, workflowsText(entry, "status"));
    }
    QList<AnalyticsWorkflowRow> list;
    for (const JSONValue &entry : data.workflows) {
        AnalyticsWorkflowRow row;
        row.id = workflowsText(entry, "workflowId");
        row.name = entry["workflowName"].string().value_or(row.id);
        row.runs = entry["totalRuns"].intValue().value_or(0);
        row.success = entry["successRate"].doubleValue().value_or(0);
        row.avg = entry["avgDurationMs"].doubleValue().value_or(0);
        row.last = entry["lastRunAt"].date();
        row.health = health.value(row.id);
        list.append(row);
    }
    return list;
}

QList<AnalyticsWorkflowRow> sorted(QList<AnalyticsWorkflowRow> list, const QList<SortCriterion> &sort)
{
    std::stable_sort(
        list.begin(), list.end(), [&](const AnalyticsWorkflowRow &a, const AnalyticsWorkflowRow &b) {
            for (const SortCriterion &criterion : sort) {
                const int c = workflowsCompare(a, b, criterion.column);
                if (c != 0)
                    return criterion.ascending ? c < 0 : c > 0;
            }
            return false;
        });
    return list;
}

QList<SortCriterion> withFirst(QList<SortCriterion> sort, Column column, bool ascending)
{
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
        start = c.isSpace();
    }
    return out;
}

bool successWarns(double success)
{
    return success < 80;
}

int tableHeight(qsizetype rows)
{
    return int(std::min<qsizetype>(26 * rows + 40, 420));
}

std::optional<AnalyticsWorkflowRow> firstIn(const QList<AnalyticsWorkflowRow> &list, const QSet<QString> &ids)
{
    for (const AnalyticsWorkflowRow &row : list)
        if (ids.contains(row.id))
            return row;
    return std::nullopt;
}

QString stepLabel(const JSONValue &entry)
{
    return stepLabel(entry["stepType"].string());
}

QString stepLabel(const std::optional<QString> &type)
{
    if (!type)
        return {};
    if (const WFStepKind *kind = WFStepCatalog::kind(*type))
        return kind->label;
    return *type;
}

QList<Entry> mostFailures(const QList<JSONValue> &topFailed)
{
    QList<Entry> list;
    for (const JSONValue &entry : topFailed) {
        Entry e;
        e.text = workflowsText(entry, "workflowName");
        e.figures = QObject::tr("%1 of %2")
                        .arg(entry["failedRuns"].intValue().value_or(0))
                        .arg(entry["totalRuns"].intValue().value_or(0));
        e.tint = NamedColor::Red;
        e.openId = workflowsText(entry, "workflowId");
        e.openName = e.text;
        list.append(e);
    }
    return list;
}

QList<Entry> flakiness(const QList<JSONValue> &scores)
{
    QList<Entry> list;
    for (const JSONValue &entry : scores.mid(0, 10)) {
        const double rate = entry["flakinessRate"].doubleValue().value_or(0);
        Entry e;
        e.text = stepLabel(entry);
        e.figures = QString::asprintf("%.0f%%", rate);
        e.bar = std::clamp(rate, 0.0, 100.0);
        e.tint = rate > 20 ? NamedColor::Red : NamedColor::Orange;
        e.toolTip = QObject::tr("%1 of %2 executions failed")
                        .arg(entry["failedCount"].intValue().value_or(0))
                        .arg(entry["total"].intValue().value_or(0));
        list.append(e);
    }
    return list;
}

QList<Entry> failingTogether(const QList<JSONValue> &groups)
{
    QList<Entry> list;
    for (const JSONValue &entry : groups.mid(0, 6)) {
        Entry e;
        e.text = entry["workflowNames"].stringArray().join(QStringLiteral(" + "));
        e.figures = QString::number(entry["count"].intValue().value_or(0)) + QStringLiteral("\u00d7");
        list.append(e);
    }
    return list;
}

QList<Entry> dormant(const QList<JSONValue> &workflows, const QDateTime &now)
{
    QList<Entry> list;
    for (const JSONValue &entry : workflows.mid(0, 8)) {
        Entry e;
        e.text = workflowsText(entry, "workflowName");
        e.figures = Fmt::relative(entry["lastRunAt"].date(), now);
        list.append(e);
    }
    return list;
}

QList<std::pair<QString, double>> stepTime(const QList<JSONValue> &breakdown)
{
    QList<std::pair<QString, double>> list;
    for (const JSONValue &entry : breakdown.mid(0, 10))
        list.append({ stepLabel(entry), entry["totalDurationMs"].doubleValue().value_or(0) / 1000 });
    return list;
}

} // namespace AnalyticsWorkflowsText

} // namespace Pelorin
