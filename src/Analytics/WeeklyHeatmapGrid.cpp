/*
 * Turns a sparse list of heatmap records into the complete week that the widget draws. squares()
 * indexes the records by day and hour, then walks all 168 positions, so hours without a record
 * still get a square and a text.
 */
#include "Analytics/WeeklyHeatmapGrid.h"

#include "PelorinKit/Fmt.h"

#include <QHash>
#include <QObject>

namespace Pelorin::WeeklyHeatmapGrid {

namespace {

// The separator keeps keys apart: without it, day 1 hour 12 and day 11 hour 2 would both read
// "112".
QString heatmapKey(qint64 day, qint64 hour)
{
    return QString::number(day) + u'-' + QString::number(hour);
}

} // namespace

const QStringList &days()
{
    static const QStringList names { QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"),
        QStringLiteral("Wed"), QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat") };
    return names;
}

double scaleMaximum(const QList<AnalyticsHeatmapCell> &cells)
{
    // Starting at 1 keeps the division in squares() away from zero when there are no cells or all
    // counts are 0.
    double maximum = 1;
    for (const AnalyticsHeatmapCell &cell : cells)
        maximum = std::max(maximum, cell.count);
    return maximum;
}

QList<Square> squares(const QList<AnalyticsHeatmapCell> &cells)
{
    QHash<QString, AnalyticsHeatmapCell> index;
    for (const AnalyticsHeatmapCell &cell : cells) {
        const QString key = heatmapKey(cell.day, cell.hour);
        // Later duplicates are ignored rather than added up.
        if (!index.contains(key))
            index.insert(key, cell);
    }
    const double maximum = scaleMaximum(cells);
    QList<Square> grid;
    grid.reserve(7 * 24);
    for (int day = 0; day < 7; ++day) {
        for (int hour = 0; hour < 24; ++hour) {
            Square square { day, hour, 0, 0, {} };
            const auto cell = index.constFind(heatmapKey(day, hour));
            if (cell != index.cend())
                square.count = cell->count;
            // A missing cell leaves the count at 0 and ends up here too, so the other branch can
            // dereference the iterator: a count other than 0 proves the cell was found.
            if (square.count == 0) {
                square.toolTip = QObject::tr("%1 %2:00 — no runs").arg(days().at(day)).arg(hour);
            } else {
                // Maps counts onto 0.2 to 1, so even a single run stands out from an empty square:
                // with a maximum of 10, 5 runs give 0.6 and 10 give 1.
                square.opacity = 0.8 * square.count / maximum + 0.2;
                // The record holds the rate as 0 to 100 and the formatter is given a fraction, so
                // 87.5 is passed as 0.875; an absent rate stays absent.
                const std::optional<double> rate = cell->successRate;
                square.toolTip = QObject::tr("%1 %2:00 — %3 runs, %4 succeeded")
                                     .arg(days().at(day))
                                     .arg(hour)
                                     .arg(saturatingInt64(square.count))
                                     .arg(Fmt::percent(rate ? std::optional(*rate / 100) : std::nullopt));
            }
            grid.append(square);
        }
    }
    return grid;
}

} // namespace Pelorin::WeeklyHeatmapGrid
