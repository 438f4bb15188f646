#pragma once
// The daily analytics replies (users and revenue, code activity, page analytics) carry day keys
// "yyyy-MM-dd" in the computer's current time zone, the zone their request names as "tz". Up to
// weeklyAfter keys the charts draw one bucket per day; beyond, one per seven consecutive days counted
// from the first key (not calendar weeks). Pure functions; any thread.
#include "Shared/Outside.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace Pelorin::DayKeys {

inline constexpr qsizetype weeklyAfter = 120;
inline constexpr qsizetype weekLength = 7;

// More than weeklyAfter keys: the count of keys decides, never the length of a series.
bool isWeekly(const QList<Outside> &days);
// "week" or "day".
QString bucketName(const QList<Outside> &days);
// Each key as its local midnight (the start of the day where midnight does not exist); a key that is
// not a date is left out.
QList<QDateTime> dates(const QList<Outside> &days);
// One date per chart bucket: every date, or every seventh counted among the dates that parsed.
QList<QDateTime> chartDates(const QList<Outside> &days);
// Sums of consecutive chunks of seven (the last may be shorter).
QList<double> weeklySums(const QList<double> &values);
// `values` unchanged when daily, else weeklySums.
QList<double> fold(const QList<Outside> &days, const QList<double> &values);
// The key of `date` ("yyyy-MM-dd"), as the cloud would send it.
Outside key(QDate date);

} // namespace Pelorin::DayKeys
