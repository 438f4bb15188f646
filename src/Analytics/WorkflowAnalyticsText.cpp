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

std::optional<JSONValue> workflowTextMember(const std::optional<JSONValue> &value, const char *key)
{
    if (!value || !value->isObject())
        return std::nullopt;
    return (*value)[key];
}

} // namespace

QString subtitle(AnalyticsPeriod period, qint64 liveRuns)
{
    QString text = QObject::tr("Analytics · last %1").arg(AnalyticsPeriods::label(period));
    if (liveRuns >= 1)
        text += QObject::tr(" · %1 running").arg(liveRuns);
    return text;
}

QString emptyDescription(const QString &workflowName, AnalyticsPeriod period)
{
    return OutsideText::sentence(QObject::tr("\u201c%1\u201d hasn't run in the last %2."), workflowName,
        AnalyticsPeriods::label(period));
}

QList<Tile> kpis(
    const std::optional<JSONValue> &stats, const std::optional<JSONValue> &health, const QDateTime &now)
{
    const auto member = [](const std::optional<JSONValue> &value, const char *key) {
        return workflowTextMember(value, key).value_or(JSONValue());
    };
    const std::optional<QString> status = member(health, "status").string();
    const std::optional<qint64> recent = member(health, "totalRunsLast7Days").intValue();
    const NamedColor healthTint = status == u"critical"
        ? NamedColor::Red
        : (status == u"healthy" ? NamedColor::Green : NamedColor::Orange);
    return {
        { QObject::tr("Health"), status ? AnalyticsWorkflowsText::capitalized(*status) : QStringLiteral("—"),
            recent ? std::optional(counted(*recent, u"run", u"runs") + u" in 7 days") : std::nullopt,
            QStringLiteral("heart.text.square"), healthTint },
        { QObject::tr("Runs"), QString::number(member(stats, "totalRuns").intValue().value_or(0)),
            QObject::tr("%1 failed").arg(member(stats, "failedRuns").intValue().value_or(0)),
            QStringLiteral("play.circle"), NamedColor::Accent },
        { QObject::tr("Success rate"),
            Fmt::percent(member(stats, "successRate").doubleValue().value_or(0) / 100), std::nullopt,
            QStringLiteral("checkmark.circle"), NamedColor::Green },
        { QObject::tr("Avg duration"), Fmt::duration(member(stats, "avgDurationMs").doubleValue()),
            QObject::tr("Last run %1")
                .arg(Fmt::relative(member(stats, "lastRunAt").date(), now, PLFormat::RelativeWords::Counted)),
            QStringLiteral("timer"), NamedColor::Accent },
    };
}

QList<WorkflowAnalyticsDayCount> dayCounts(const QList<WorkflowRun> &runs)
{
    QList<QDateTime> order;
    QHash<QDateTime, std::array<qint64, 3>> counts;
    for (const WorkflowRun &run : runs) {
        if (!run.startedAt)
            continue;
        const QDateTime day = run.startedAt->toLocalTime().date().startOfDay();
        if (!counts.contains(day)) {
            order.append(day);
            counts.insert(day, { 0, 0, 0 });
        }
        auto &slot = counts[day];
        ++slot[run.status == u"completed" ? 0 : (run.status == u"failed" ? 1 : 2)];
    }
    QList<WorkflowAnalyticsDayCount> list;
    for (const QDateTime &day : order) {
        const auto &slot = counts[day];
        list.append({ QUuid::createUuid(), day, QStringLiteral("Completed"), slot[0] });
        list.append({ QUuid::createUuid(), day, QStringLiteral("Failed"), slot[1] });
        list.append({ QUuid::createUuid(), day, QStringLiteral("Other"), slot[2] });
    }
    return list;
}

QList<std::pair<QString, double>> durationBars(const QList<JSONValue> &distribution)
{
    QList<std::pair<QString, double>> bars;
    for (const JSONValue &bucket : distribution) {
        const QString label = Fmt::duration(bucket["bucketEnd"].doubleValue());
        const double count = bucket["count"].doubleValue().value_or(0);
        auto same
            = std::find_if(bars.begin(), bars.end(), [&](const auto &bar) { return bar.first == label; });
        if (same == bars.end())
            bars.append({ label, count });
        else
            same->second += count;
    }
    return bars;
}

QList<StepRow> stepRows(const QList<JSONValue> &steps)
{
    QList<StepRow> rows;
    for (const JSONValue &step : steps) {
        StepRow row;
        row.step = QString::number(saturatingInt64(double(step["stepIndex"].intValue().value_or(0)) + 1));
        const WFStepKind *kind = WFStepCatalog::kind(step["stepType"].string());
        row.type = AnalyticsWorkflowsText::stepLabel(step);
        row.symbol = kind ? kind->symbol : QStringLiteral("square");
        row.runs = QString::number(step["totalExecutions"].intValue().value_or(0));
        row.success = step["successRate"].doubleValue().value_or(0);
        row.successText = Fmt::percent(row.success / 100);
        row.successWarns = row.success < 80;
        row.avg = Fmt::duration(step["avgDurationMs"].doubleValue());
        row.p50 = Fmt::duration(step["p50DurationMs"].doubleValue());
        row.p95 = Fmt::duration(step["p95DurationMs"].doubleValue());
        rows.append(row);
    }
    return rows;
}

QList<CorrelationRow> correlationRows(const QList<JSONValue> &correlation)
{
    QList<CorrelationRow> rows;
    for (const JSONValue &entry : correlation) {
        CorrelationRow row;
        const qint64 step = saturatingInt64(double(entry["stepIndex"].intValue().value_or(0)) + 1);
        row.title = OutsideText::sentence(
            QObject::tr("Step %1 · %2"), step, AnalyticsWorkflowsText::stepLabel(entry));
        row.figures = QObject::tr("%1 of %2 failures · %3")
                          .arg(entry["failureCount"].intValue().value_or(0))
                          .arg(entry["totalRuns"].intValue().value_or(0))
                          .arg(Fmt::percent(entry["correlationRate"].doubleValue().value_or(0) / 100));
        for (const QString &error : entry["commonErrors"].stringArray())
            if (!row.errors.contains(error) && row.errors.size() < 3)
                row.errors.append(error);
        rows.append(row);
    }
    return rows;
}

QString analyzeLabel(bool loading, bool hasAnswer)
{
    if (loading)
        return QObject::tr("Analyzing…");
    return hasAnswer ? QObject::tr("Analyze Again") : QObject::tr("Analyze");
}

AISummary aiSummary(const std::optional<JSONValue> &ai)
{
    if (!ai)
        return {};
    return { (*ai)["reason"].string(), (*ai)["summary"].string(), (*ai)["topIssue"].string() };
}

QList<RunRow> runRows(const QList<WorkflowRun> &runs, const QDateTime &now)
{
    QList<RunRow> rows;
    for (const WorkflowRun &run : runs.mid(0, 10)) {
        RunRow row;
        row.id = run.id;
        row.status = run.status;
        row.started = run.startedAt ? QLocale().toString(run.startedAt->toLocalTime(), QLocale::ShortFormat)
                                    : QStringLiteral("—");
        row.error = run.error.value_or(QString());
        if (RunStatus::isActive(run.status)) {
            row.duration = QStringLiteral("—");
        } else {
            const QDateTime start = run.startedAt.value_or(now);
            const QDateTime end = run.completedAt.value_or(now);
            row.duration = Fmt::duration(double(start.msecsTo(end)));
        }
        rows.append(row);
    }
    return rows;
}

} // namespace Pelorin::WorkflowAnalyticsText
