/*
 * Formats the loaded record into tiles, rows, chart points and captions, with no widgets and no
 * state kept between calls. Missing and zero stay apart throughout: a missing count becomes a dash
 * or drops its point or bar, while a 0 is shown as a value. Rates in the record run in percent and
 * are divided by 100 for Fmt::percent(), except the answer's confidence, which is a fraction
 * already. Text from the runner goes through wrapped(), shown(), row() or OutsideText::sentence()
 * before display.
 */
#include "Analytics/AnalyticsOverviewText.h"

#include "PelorinKit/Fmt.h"
#include "Shared/CountedWords.h"
#include "Shared/OutsideText.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace Pelorin {

namespace {

// The true minus sign, not a hyphen. Callers put it before an absolute value, so the sign appears
// once.
const QString overviewMinus = QStringLiteral("\u2212");

const QString overviewNone = QStringLiteral("—");

QString overviewCount(std::optional<qint64> count)
{
    return count ? QString::number(*count) : overviewNone;
}

// Fmt::percent() takes a fraction: 62 becomes 0.62 and prints as "62%". A missing value stays
// missing.
std::optional<double> overviewPercent(std::optional<double> percent)
{
    return percent ? std::optional(*percent / 100) : std::nullopt;
}

} // namespace

namespace AnalyticsOverviewTabDay {

// Two checks in turn: the pattern refuses 20240305, and the calendar refuses 2024-02-30, which has
// the right shape. UTC is named outright so that a day does not shift with the machine's time
// zone.
std::optional<QDateTime> parse(const std::optional<Outside> &text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!text || !shape.match(text->wire()).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(text->wire(), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(date, QTime(0, 0), QTimeZone::utc());
}

} // namespace AnalyticsOverviewTabDay

namespace AnalyticsOverviewText {

Tile ourTile(const QString &title, const QString &value, const std::optional<QString> &detail, QString symbol,
    NamedColor tint)
{
    return { ShownText::ours(title), ShownText::ours(value),
        detail ? std::optional(ShownText::ours(*detail)) : std::nullopt, std::move(symbol), tint };
}

// The change is relative to the previous total: 125 after 100 gives 0.25 and "+25%", 80 after 100
// gives "−20%", and an equal total takes the plus sign. A previous total of 0 cannot be divided
// by, so 5 after 0 reads "New this period" and 0 after 0 gives nothing.
std::optional<QString> runComparison(
    const std::optional<AnalyticsStats> &stats, const std::optional<AnalyticsStats> &previous)
{
    if (!stats || !previous)
        return std::nullopt;
    const double current = double(stats->totalRuns);
    const double before = double(previous->totalRuns);
    if (before > 0) {
        const double change = (current - before) / before;
        return (change >= 0 ? QStringLiteral("+") : overviewMinus) + Fmt::percent(std::abs(change))
            + QObject::tr(" vs previous");
    }
    if (current > 0)
        return QObject::tr("New this period");
    return std::nullopt;
}

// A plain difference in percentage points, not a relative change: 91 after 87 is "+4 pts". Both
// periods need a rate, or there is no line.
std::optional<QString> successComparison(
    const std::optional<AnalyticsStats> &stats, const std::optional<AnalyticsStats> &previous)
{
    if (!stats || !previous || !stats->successRate || !previous->successRate)
        return std::nullopt;
    const double diff = *stats->successRate - *previous->successRate;
    return (diff >= 0 ? QStringLiteral("+") : overviewMinus) + QString::asprintf("%.0f", std::abs(diff))
        + QObject::tr(" pts vs previous");
}

QList<Tile> tiles(const AnalyticsData &data)
{
    const std::optional<AnalyticsStats> &stats = data.stats;
    // Percentiles are read apart from the totals, so the last tile shows them in both branches
    // below, even when `stats` is missing.
    const AnalyticsPercentiles p = data.percentiles.value_or(AnalyticsPercentiles());
    const QString p50p95 = Fmt::duration(p.p50) + QStringLiteral(" / ") + Fmt::duration(p.p95);
    const QString p99 = QObject::tr("p99 %1").arg(Fmt::duration(p.p99));
    // Totals no load read are no zeros: the page's banner names them.
    if (!stats)
        return {
            ourTile(QObject::tr("Runs"), overviewNone, std::nullopt, QStringLiteral("play.circle"),
                NamedColor::Accent),
            ourTile(QObject::tr("Success rate"), overviewNone, std::nullopt,
                QStringLiteral("checkmark.circle"), NamedColor::Green),
            ourTile(QObject::tr("Failed"), overviewNone, std::nullopt, QStringLiteral("xmark.octagon"),
                NamedColor::Red),
            ourTile(QObject::tr("Avg duration"), overviewNone, std::nullopt, QStringLiteral("timer"),
                NamedColor::Accent),
            ourTile(QObject::tr("p50 / p95"), p50p95, p99, QStringLiteral("chart.bar"), NamedColor::Accent),
        };
    // A figure the runner left out shows as none, and so does a detail line made of it.
    const std::optional<QString> stopped = stats->stoppedRuns
        ? std::optional(QObject::tr("%1 stopped").arg(*stats->stoppedRuns))
        : std::nullopt;
    const std::optional<QString> steps = stats->totalSteps
        ? std::optional(counted(*stats->totalSteps, u"step", u"steps") + u" run")
        : std::nullopt;
    // Same titles, order, symbols and tints as the list without totals, so tiles keep their places
    // once figures arrive. Change the two together.
    return {
        ourTile(QObject::tr("Runs"), QString::number(stats->totalRuns), runComparison(stats, data.previous),
            QStringLiteral("play.circle"), NamedColor::Accent),
        ourTile(QObject::tr("Success rate"), Fmt::percent(overviewPercent(stats->successRate)),
            successComparison(stats, data.previous), QStringLiteral("checkmark.circle"), NamedColor::Green),
        ourTile(QObject::tr("Failed"), overviewCount(stats->failedRuns), stopped,
            QStringLiteral("xmark.octagon"), NamedColor::Red),
        ourTile(QObject::tr("Avg duration"), Fmt::duration(stats->avgDurationMs), steps,
            QStringLiteral("timer"), NamedColor::Accent),
        ourTile(QObject::tr("p50 / p95"), p50p95, p99, QStringLiteral("chart.bar"), NamedColor::Accent),
    };
}

bool showsEmptyState(const AnalyticsData &data)
{
    // Totals no load read are none the runner lacks: the page's banner names them.
    return data.stats && data.stats->totalRuns == 0;
}

// A missing word equals none of these literals and so falls through to the lightbulb, as does an
// unlisted one.
QString icon(const std::optional<Outside> &word)
{
    if (word == u"error" || word == u"critical" || word == u"danger")
        return QStringLiteral("exclamationmark.octagon.fill");
    if (word == u"warning" || word == u"warn")
        return QStringLiteral("exclamationmark.triangle.fill");
    if (word == u"success")
        return QStringLiteral("checkmark.seal.fill");
    return QStringLiteral("lightbulb.fill");
}

// Groups the words exactly as icon() does; a word added to one belongs in the other too, or symbol
// and colour disagree.
NamedColor color(const std::optional<Outside> &word)
{
    if (word == u"error" || word == u"critical" || word == u"danger")
        return NamedColor::Red;
    if (word == u"warning" || word == u"warn")
        return NamedColor::Orange;
    if (word == u"success")
        return NamedColor::Green;
    return NamedColor::Yellow;
}

QList<Insight> insights(const QList<AnalyticsInsightCard> &cards)
{
    QList<Insight> rows;
    for (const AnalyticsInsightCard &card : cards) {
        // Severity wins whenever it is present, even if unlisted: severity "info" with type
        // "warning" gives the yellow lightbulb, not the orange triangle.
        const std::optional<Outside> word = card.severity ? card.severity : card.type;
        rows.append({ icon(word), color(word), card.title.wrapped(), card.body.wrapped() });
    }
    return rows;
}

QList<Anomaly> anomalies(const QList<AnalyticsAnomaly> &list)
{
    QList<Anomaly> rows;
    for (const AnalyticsAnomaly &anomaly : list) {
        const QString deviation
            = anomaly.deviation ? QString::asprintf("%.1f\u03c3", *anomaly.deviation) : overviewNone;
        // Any direction but "below", a missing one included, counts as above. The three texts go
        // into one arg() call, which fills all the places in a single pass, so a percent sign in a
        // figure is not read as a marker.
        rows.append({ anomaly.direction == u"below", anomaly.workflowName.shown(),
            ShownText::ours(QObject::tr("%1 vs %2 \u00b7 %3")
                                .arg(Fmt::percent(overviewPercent(anomaly.value)),
                                    Fmt::percent(overviewPercent(anomaly.baseline)), deviation)) });
    }
    return rows;
}

// The ids are new on each call, so they cannot match a point with its counterpart from an earlier
// list.
QList<AnalyticsOverviewDayPoint> dayPoints(const QList<AnalyticsDayStats> &timeseries)
{
    QList<AnalyticsOverviewDayPoint> points;
    for (const AnalyticsDayStats &element : timeseries) {
        const std::optional<QDateTime> day = AnalyticsOverviewTabDay::parse(element.date);
        if (!day)
            continue;
        if (element.completed)
            points.append({ QUuid::createUuid(), *day, QStringLiteral("Completed"), *element.completed });
        if (element.failed)
            points.append({ QUuid::createUuid(), *day, QStringLiteral("Failed"), *element.failed });
        // The rest can be told only when all three counts are there: 10 runs, 7 completed and 2
        // failed leave 1. With 8 runs the sum would be −1, which becomes 0 so that no bar goes
        // negative.
        if (element.runs && element.completed && element.failed)
            points.append({ QUuid::createUuid(), *day, QStringLiteral("Other"),
                std::max(*element.runs - *element.completed - *element.failed, 0.0) });
    }
    return points;
}

QList<std::pair<QDateTime, double>> successPoints(const QList<AnalyticsDayStats> &timeseries)
{
    QList<std::pair<QDateTime, double>> points;
    for (const AnalyticsDayStats &element : timeseries) {
        const std::optional<QDateTime> day = AnalyticsOverviewTabDay::parse(element.date);
        // A day without a rate is left out and not plotted as 0.
        if (day && element.successRate)
            points.append({ *day, *element.successRate });
    }
    return points;
}

QString lastWord(const QString &key)
{
    const QStringList words = key.split(u' ', Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.last();
}

QList<HistogramBar> histogram(const QList<AnalyticsBucket> &buckets)
{
    QList<HistogramBar> bars;
    for (qsizetype i = 0; i < buckets.size(); ++i) {
        const AnalyticsBucket &bucket = buckets.at(i);
        // A bucket without a count gets no bar but still uses up its number: if the second of
        // three has none, the keys start with "1." and "3.". A count of 0 keeps its bar.
        if (!bucket.count)
            continue;
        const Outside &name = bucket.bucket;
        // The label is made from the row's start: splitting a megabyte into words held the page.
        const QString word = lastWord(name.row());
        bars.append({ OutsideText::sentence(QStringLiteral("%1. %2"), i + 1, name),
            word.isEmpty() ? QString::number(i + 1) + u'.' : word, *bucket.count });
    }
    return bars;
}

QString answerText(const AnalyticsAnswer &answer)
{
    return answer.answer ? answer.answer->wrapped() : QString();
}

QString answerCaption(const AnalyticsAnswer &answer)
{
    QStringList parts;
    // Already a fraction, so 0.87 prints as "87%" without a division; 0 is left out like a missing
    // value.
    if (answer.confidence && *answer.confidence > 0)
        parts.append(QObject::tr("Confidence %1").arg(Fmt::percent(*answer.confidence)));
    // Each source in its own isolate: one written right to left cannot reorder its neighbours.
    QStringList sources;
    for (const Outside &source : answer.sources.value_or(QList<Outside>()))
        sources.append(OutsideText::sentence(QStringLiteral("%1"), source));
    if (!sources.isEmpty())
        parts.append(QObject::tr("Sources: %1").arg(sources.join(QStringLiteral(", "))));
    return parts.join(QStringLiteral("  "));
}

// Moves both ends inward and stops at the first other character: two spaces, "a b", a line break
// and a space become "a b" with its line break. QString::trimmed() would drop the break too. A
// question of blanks alone ends with start equal to end and gives an empty string.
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
