/*
 * Turns a decoded insights record into what the page shows: range texts, totals, chart buckets and
 * the sign-in note. Every question about buckets is answered by DayKeys from the same list of day
 * keys, so the bucket name, the dates and the folded series agree on whether a chart is daily or
 * weekly. The stored series are left as they are; chartSeries() builds its result anew on each
 * call.
 */
#include "PelorinKit/Insights.h"

#include "PelorinKit/DayKeys.h"
#include "Shared/OutsideText.h"

#include <cmath>

namespace Pelorin {

namespace {

using DayKeys::weekLength;

// Each chunk's mean over its own length, so a short last week is not diluted.
QList<double> weeklyRoundedMeans(const QList<double> &values)
{
    // Nine values of which the last two are 3 and 4 give two buckets: the first seven are divided
    // by 7, the last two by 2, and 3.5 rounds to 4. An empty list gives an empty result, so no
    // division by zero can occur.
    QList<double> result;
    for (qsizetype start = 0; start < values.size(); start += weekLength) {
        const qsizetype end = std::min(start + weekLength, values.size());
        double sum = 0;
        for (qsizetype i = start; i < end; ++i)
            sum += values.at(i);
        result.append(std::round(sum / double(end - start)));
    }
    return result;
}

QList<AppDailySeries> weeklySeries(const QList<AppDailySeries> &series)
{
    QList<AppDailySeries> result;
    result.reserve(series.size());
    for (const AppDailySeries &app : series)
        result.append(AppDailySeries { app.appId, app.name, app.color, DayKeys::weeklySums(app.values) });
    return result;
}

} // namespace

int days(InsightRange range)
{
    switch (range) {
    case InsightRange::Week:
        return 7;
    case InsightRange::Month:
        return 30;
    case InsightRange::Quarter:
        return 90;
    case InsightRange::HalfYear:
        return 180;
    case InsightRange::Year:
        return 365;
    }
    // Reached only by a value outside the enumerators. Without a default case, the compiler can
    // warn when a new range is missing above.
    return 0;
}

QString label(InsightRange range)
{
    if (range == InsightRange::Year)
        return QStringLiteral("Past year");
    return QStringLiteral("Past %1 days").arg(days(range));
}

QString shortLabel(InsightRange range)
{
    return wireText(range);
}

std::optional<double> InsightTotals::stickiness() const
{
    // With dau 30 and mau 120 this is 0.25. The test also keeps a zero mau from being a divisor.
    if (mau > 0)
        return dau / mau;
    return std::nullopt;
}

double AppDailySeries::total() const
{
    double sum = 0;
    for (double value : values)
        sum += value;
    return sum;
}

Outside TopSpender::displayName() const
{
    if (name)
        return *name;
    if (email)
        return *email;
    return Outside(QStringLiteral("Anonymous"));
}

bool Insights::isWeekly() const
{
    return DayKeys::isWeekly(days);
}

QString Insights::bucketName() const
{
    return DayKeys::bucketName(days);
}

QList<QDateTime> Insights::dayDates() const
{
    return DayKeys::dates(days);
}

QList<QDateTime> Insights::chartDates() const
{
    return DayKeys::chartDates(days);
}

InsightSeries Insights::chartSeries() const
{
    if (!isWeekly())
        return series;
    // New users and revenue add up over a week. Active users are averaged, since a sum would count
    // a person active on several days more than once.
    return InsightSeries { weeklySeries(series.newUsersByApp), weeklyRoundedMeans(series.activeUsers),
        weeklySeries(series.revenueByApp) };
}

QString Insights::signInExclusionNote() const
{
    QStringList names;
    // An absent list and an empty one both leave the names empty and so give no note.
    for (const SignInProviderStat &provider : signInProviders.value_or(QList<SignInProviderStat>()))
        names.append(OutsideText::sentence(QStringLiteral("%1"), provider.name));
    if (names.isEmpty())
        return {};
    return QStringLiteral(" \u00B7 excludes sign-in apps (") + names.join(QStringLiteral(", "))
        + QStringLiteral(")");
}

} // namespace Pelorin
