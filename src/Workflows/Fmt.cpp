/*
 * Turns a duration in milliseconds into short text, in coarser units as it grows.
 */
#include "Fmt.h"

#include <cmath>

namespace Pelorin::Fmt {

QString duration(std::optional<double> ms)
{
    static const QString none = QStringLiteral("—");
    if (!ms || std::isnan(*ms) || *ms < 0)
        return none;
    if (*ms < 1000)
        return QString::number(qint64(*ms)) + u"ms";
    const double seconds = *ms / 1000;
    if (seconds < 60)
        return QString::asprintf("%.1fs", seconds);
    if (!(seconds < 9223372036854775808.0)) // whole seconds must fit 64 bits
        return none;
    // 3725000 ms is 3725 whole seconds: 3725 / 3600 is 1 and the remaining 125 / 60 is 2, so "1h
    // 2m", the last 5 seconds dropped.
    const auto whole = qint64(seconds);
    if (whole >= 3600)
        return QString::number(whole / 3600) + u"h " + QString::number(whole % 3600 / 60) + u'm';
    return QString::number(whole / 60) + u"m " + QString::number(whole % 60) + u's';
}

} // namespace Pelorin::Fmt
