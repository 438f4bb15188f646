#pragma once
// Date texts of time buckets: axis ticks and callout headers. Formatted with ICU skeletons in the
// current QLocale and ICU's default time zone (the local zone), so the locale decides order,
// punctuation and digits. Main thread only (formatters are cached per locale).
#include <QDateTime>
#include <QList>
#include <QString>
#include <algorithm>
#include <optional>

namespace Pelorin::BucketLabel {

// The date in the locale's best pattern for an ICU skeleton: "yMMMd" gives "Mar 5, 2026".
QString withSkeleton(const char *skeleton, const QDateTime &date);
QString monthDay(const QDateTime &date); // "Jan 5"
QString time(const QDateTime &date); // "3:05 PM"
QString monthDayTime(const QDateTime &date); // "Jan 5, 3:05 PM": the two above, joined
QString weekdayDate(const QDateTime &date); // "Mon, Jan 5"

QString shortLabel(const QDateTime &date, qint64 bucketSeconds);
QString longLabel(const QDateTime &date, qint64 bucketSeconds);
// `previous` is the date of the previously labelled tick; `span` the chart's length in seconds.
QString tick(
    const QDateTime &date, const std::optional<QDateTime> &previous, qint64 bucketSeconds, double span);

// Axis labels that give way to the room they have: the smallest n for which every n-th label, from
// the first, keeps `gap` pixels from the next one shown. `positions` are the labels' centres along
// the axis, rising; `extents` their lengths along it.
// Inline: the plots' library uses it too.
inline int fittingStep(const QList<double> &positions, const QList<double> &extents, double gap)
{
    const qsizetype n = std::min(positions.size(), extents.size());
    const auto fits = [&](qsizetype step) {
        for (qsizetype i = step; i < n; i += step) {
            const qsizetype before = i - step;
            if (positions.at(i) - extents.at(i) / 2 < positions.at(before) + extents.at(before) / 2 + gap)
                return false;
        }
        return true;
    };
    qsizetype step = 1;
    while (step < n && !fits(step))
        ++step;
    return int(step);
}

} // namespace Pelorin::BucketLabel
