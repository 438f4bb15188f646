#include "PelorinKit/Insights.h"

#include <cmath>

namespace Pelorin {

namespace {

constexpr qsizetype weekLength = 7;

QList<double> weeklySums(const QList<double> &values)
{
    QList<double> result;
    for (qsizetype start = 0; start < values.size(); start += weekLength) {
        double sum = 0;
        for (qsizetype i = start; i < std::min(start + weekLength, values.size()); ++i)
            sum += values.at(i);
        result.append(sum);
    }
    return result;
}

// Each chunk's mean over its own length, so a short last week is not diluted.
QList<double> weeklyRoundedMeans(const QList<double> &values)
{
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
        result.append(AppDailySeries { app.appId, app.name, app.color, weeklySums(app.values) });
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

QString TopSpender::displayName() const
{
    if (name)
        return *name;
    if (email)
        return *email;
    return QStringLiteral("Anonymous");
}

bool Insights::isWeekly() const
{
    return days.size() > weeklyAfter;
}

QString Insights::bucketName() const
{
    return isWeekly() ? QStringLiteral("week") : QStringLiteral("day");
}

QList<QDateTime> Insights::dayDates() const
{
    QList<QDateTime> result;
    result.reserve(days.size());
    for (const QString &key : days) {
        const QDate date = QDate::fromString(key, QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            result.append(date.startOfDay());
    }
    return result;
}

QList<QDateTime> Insights::chartDates() const
{
    const QList<QDateTime> dates = dayDates();
    if (!isWeekly())
        return dates;
    QList<QDateTime> result;
    for (qsizetype i = 0; i < dates.size(); i += weekLength)
        result.append(dates.at(i));
    return result;
}

InsightSeries Insights::chartSeries() const
{
    if (!isWeekly())
        return series;
    return InsightSeries { weeklySeries(series.newUsersByApp), weeklyRoundedMeans(series.activeUsers),
        weeklySeries(series.revenueByApp) };
}

QString Insights::signInExclusionNote() const
{
    QStringList names;
    for (const SignInProviderStat &provider : signInProviders.value_or(QList<SignInProviderStat>()))
        names.append(provider.name);
    if (names.isEmpty())
        return {};
    return QStringLiteral(" \u00B7 excludes sign-in apps (") + names.join(QStringLiteral(", "))
        + QStringLiteral(")");
}

} // namespace Pelorin
