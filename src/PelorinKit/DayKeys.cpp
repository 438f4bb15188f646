/*
 * Decides between daily and weekly chart buckets and converts day keys, dates and values to match.
 * isWeekly() is the single switch that the bucket name, dates and sums all follow.
 */
#include "PelorinKit/DayKeys.h"

namespace Pelorin::DayKeys {

bool isWeekly(const QList<Outside> &days)
{
    // Strictly more: 120 keys stay daily, 121 turn weekly.
    return days.size() > weeklyAfter;
}

QString bucketName(const QList<Outside> &days)
{
    return isWeekly(days) ? QStringLiteral("week") : QStringLiteral("day");
}

QList<QDateTime> dates(const QList<Outside> &days)
{
    QList<QDateTime> result;
    result.reserve(days.size());
    for (const Outside &day : days) {
        const QDate date = QDate::fromString(day.wire(), QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            result.append(date.startOfDay());
    }
    return result;
}

QList<QDateTime> chartDates(const QList<Outside> &days)
{
    const QList<QDateTime> all = dates(days);
    if (!isWeekly(days))
        return all;
    QList<QDateTime> result;
    // Takes the first date of each bucket: 121 dates give indexes 0, 7, up to 119, so 18 buckets,
    // as many as weeklySums makes of 121 values.
    for (qsizetype i = 0; i < all.size(); i += weekLength)
        result.append(all.at(i));
    return result;
}

QList<double> weeklySums(const QList<double> &values)
{
    QList<double> result;
    for (qsizetype start = 0; start < values.size(); start += weekLength) {
        double sum = 0;
        // The bound keeps a short last chunk inside the list; its sum is not scaled up to a full
        // week.
        for (qsizetype i = start; i < std::min(start + weekLength, values.size()); ++i)
            sum += values.at(i);
        result.append(sum);
    }
    return result;
}

QList<double> fold(const QList<Outside> &days, const QList<double> &values)
{
    return isWeekly(days) ? weeklySums(values) : values;
}

Outside key(QDate date)
{
    return Outside(date.toString(QStringLiteral("yyyy-MM-dd")));
}

} // namespace Pelorin::DayKeys
