#include "Analytics/AnalyticsOverviewText.h"

#include "PelorinKit/Fmt.h"
#include "Shared/CountedWords.h"
#include "Shared/OutsideText.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace Pelorin {

namespace {

const QString overviewMinus = QStringLiteral("\u2212");

std::optional<double> overviewDouble(const std::optional<JSONValue> &value, const char *key)
{
    if (!value)
        return std::nullopt;
    return (*value)[key].doubleValue();
}

qint64 overviewInt(const std::optional<JSONValue> &value, const char *key)
{
    if (!value)
        return 0;
    return (*value)[key].intValue().value_or(0);
}

} // namespace

namespace AnalyticsOverviewTabDay {

std::optional<QDateTime> parse(const std::optional<QString> &text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!text || !shape.match(*text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(*text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(date, QTime(0, 0), QTimeZone::utc());
}

} // namespace AnalyticsOverviewTabDay

namespace AnalyticsOverviewText {

std::optional<QString> runComparison(
    const std::optional<JSONValue> &stats, const std::optional<JSONValue> &previous)
{
    const std::optional<double> current = overviewDouble(stats, "totalRuns");
    const std::optional<double> before = overviewDouble(previous, "totalRuns");
    if (!previous || !current || !before)
        return std::nullopt;
    if (*before > 0) {
        const double change = (*current - *before) / *before;
        return (change >= 0 ? QStringLiteral("+") : overviewMinus) + Fmt::percent(std::abs(change))
            + QObject::tr(" vs previous");
    }
    if (*current > 0)
        return QObject::tr("New this period");
    return std::nullopt;
}

std::optional<QString> successComparison(
    const std::optional<JSONValue> &stats, const std::optional<JSONValue> &previous)
{
    const std::optional<double> current = overviewDouble(stats, "successRate");
    const std::optional<double> before = overviewDouble(previous, "successRate");
    if (!previous || !current || !before)
        return std::nullopt;
    const double diff = *current - *before;
    return (diff >= 0 ? QStringLiteral("+") : overviewMinus) + QString::asprintf("%.0f", std::abs(diff))
        + QObject::tr(" pts vs previous");
}

QList<Tile> tiles(const AnalyticsData &data)
{
    const std::optional<JSONValue> &stats = data.stats;
    const std::optional<JSONValue> &p = data.percentiles;
    const QString none = QStringLiteral("—");
    const QString p50p95 = Fmt::duration(overviewDouble(p, "p50")) + QStringLiteral(" / ")
        + Fmt::duration(overviewDouble(p, "p95"));
    const QString p99 = QObject::tr("p99 %1").arg(Fmt::duration(overviewDouble(p, "p99")));
    // Totals no load read are no zeros: the page's banner names them.
    if (!stats)
        return {
            { QObject::tr("Runs"), none, std::nullopt, QStringLiteral("play.circle"), NamedColor::Accent },
            { QObject::tr("Success rate"), none, std::nullopt, QStringLiteral("checkmark.circle"),
                NamedColor::Green },
            { QObject::tr("Failed"), none, std::nullopt, QStringLiteral("xmark.octagon"), NamedColor::Red },
            { QObject::tr("Avg duration"), none, std::nullopt, QStringLiteral("timer"), NamedColor::Accent },
            { QObject::tr("p50 / p95"), p50p95, p99, QStringLiteral("chart.bar"), NamedColor::Accent },
        };
    return {
        { QObject::tr("Runs"), QString::number(overviewInt(stats, "totalRuns")),
            runComparison(stats, data.previous), QStringLiteral("play.circle"), NamedColor::Accent },
        { QObject::tr("Success rate"), Fmt::percent(overviewDouble(stats, "successRate").value_or(0) / 100),
            successComparison(stats, data.previous), QStringLiteral("checkmark.circle"), NamedColor::Green },
        { QObject::tr("Failed"), QString::number(overviewInt(stats, "failedRuns")),
            QObject::tr("%1 stopped").arg(overviewInt(stats, "stoppedRuns")), QStringLiteral("xmark.octagon"),
            NamedColor::Red },
        { QObject::tr("Avg duration"), Fmt::duration(overviewDouble(stats, "avgDurationMs")),
            counted(overviewInt(stats, "totalSteps"), u"step", u"steps") + u" run", QStringLiteral("timer"),
            NamedColor::Accent },
        { QObject::tr("p50 / p95"), p50p95, p99, QStringLiteral("chart.bar"), NamedColor::Accent },
    };
}

bool showsEmptyState(const AnalyticsData &data)
{
    // Totals no load read are none the runner lacks: the page's banner names them.
    if (!data.stats)
        return false;
    const std::optional<qint64> total = (*data.stats)["totalRuns"].intValue();
    return !total || *total == 0;
}

QString icon(const std::optional<QString> &word)
{
    if (word == u"error" || word == u"critical" || word == u"danger")
        return QStringLiteral("exclamationmark.octagon.fill");
    if (word == u"warning" || word == u"warn")
        return QStringLiteral("exclamationmark.triangle.fill");
    if (word == u"success")
        return QStringLiteral("checkmark.seal.fill");
    return QStringLiteral("lightbulb.fill");
}

NamedColor color(const std::optional<QString> &word)
{
    if (word == u"error" || word == u"critical" || word == u"danger")
        return NamedColor::Red;
    if (word == u"warning" || word == u"warn")
        return NamedColor::Orange;
    if (word == u"success")
        return NamedColor::Green;
    return NamedColor::Yellow;
}

QList<Insight> insights(const QList<JSONValue> &cards)
{
    QList<Insight> rows;
    for (const JSONValue &card : cards) {
        std::optional<QString> word = card["severity"].string();
        if (!word)
            word = card["type"].string();
        rows.append({ icon(word), color(word), card["title"].string().value_or(QString()),
            card["body"].string().value_or(QString()) });
    }
    return rows;
}

QList<Anomaly> anomalies(const QList<JSONValue> &list)
{
    QList<Anomaly> rows;
    for (const JSONValue &anomaly : list) {
        const double value = anomaly["value"].doubleValue().value_or(0);
        const double baseline = anomaly["baseline"].doubleValue().value_or(0);
        const double deviation = anomaly["deviation"].doubleValue().value_or(0);
        rows.append(
            { anomaly["direction"].string() == u"below", anomaly["workflowName"].string().value_or(QString()),
                Fmt::percent(value / 100) + QObject::tr(" vs ") + Fmt::percent(baseline / 100)
                    + QStringLiteral(" \u00b7 ") + QString::asprintf("%.1f\u03c3", deviation) });
    }
    return rows;
}

QList<AnalyticsOverviewDayPoint> dayPoints(const QList<JSONValue> &timeseries)
{
    QList<AnalyticsOverviewDayPoint> points;
    for (const JSONValue &element : timeseries) {
        const std::optional<QDateTime> day
            = AnalyticsOverviewTabDay::parse(element["date"].string().value_or(QString()));
        if (!day)
            continue;
        const double completed = element["completed"].doubleValue().value_or(0);
        const double failed = element["failed"].doubleValue().value_or(0);
        const double runs = element["runs"].doubleValue().value_or(0);
        points.append({ QUuid::createUuid(), *day, QStringLiteral("Completed"), completed });
        points.append({ QUuid::createUuid(), *day, QStringLiteral("Failed"), failed });
        points.append(
            { QUuid::createUuid(), *day, QStringLiteral("Other"), std::max(runs - completed - failed, 0.0) });
    }
    return points;
}

QList<std::pair<QDateTime, double>> successPoints(const QList<JSONValue> &timeseries)
{
    QList<std::pair<QDateTime, double>> points;
    for (const JSONValue &element : timeseries) {
        const std::optional<QDateTime> day
            = AnalyticsOverviewTabDay::parse(element["date"].string().value_or(QString()));
        if (day)
            points.append({ *day, element["successRate"].doubleValue().value_or(0) });
    }
    return points;
}

QString lastWord(const QString &key)
{
    const QStringList words = key.split(u' ', Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.last();
}

QList<HistogramBar> histogram(const QList<JSONValue> &buckets)
{
    QList<HistogramBar> bars;
    for (qsizetype i = 0; i < buckets.size(); ++i) {
        const QString bucket = buckets.at(i)["bucket"].string().value_or(QString());
        bars.append({ OutsideText::sentence(QStringLiteral("%1. %2"), i + 1, bucket),
            lastWord(QString::number(i + 1) + u". " + bucket),
            buckets.at(i)["count"].doubleValue().value_or(0) });
    }
    return bars;
}

QString answerText(const JSONValue &answer)
{
    return answer["answer"].string().value_or(QString());
}

QString answerCaption(const JSONValue &answer)
{
    QStringList parts;
    const std::optional<double> confidence = answer["confidence"].doubleValue();
    if (confidence && *confidence > 0)
        parts.append(QObject::tr("Confidence %1").arg(Fmt::percent(*confidence)));
    const QStringList sources = answer["sources"].stringArray();
    if (!sources.isEmpty())
        parts.append(OutsideText::sentence(QObject::tr("Sources: %1"), sources.join(QStringLiteral(", "))));
    return parts.join(QStringLiteral("  "));
}

QString trimmedQuestion(const QString &question)
{
    qsizetype start = 0;
    qsizetype end = question.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(question.at(start)))
        ++start;
    while (end > start && blank(question.at(end - 1)))
        --end;
    return question.mid(start, end - start);
}

} // namespace AnalyticsOverviewText

} // namespace Pelorin
