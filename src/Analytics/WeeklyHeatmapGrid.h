#pragma once
// The squares of the weekly heatmap: seven weekday rows (Sunday first) by 24 UTC hours, each with
// its run count, its fill strength and its hover text. Cells are indexed by "day-hour", the first
// cell of a square winning; every cell's count (duplicates and out-of-grid cells too) raises the
// scale maximum, which is never below 1. Pure functions.
#include "Analytics/AnalyticsRecords.h"

#include <QList>
#include <QString>

namespace Pelorin::WeeklyHeatmapGrid {

struct Square
{
    int day = 0; // 0 Sunday … 6 Saturday
    int hour = 0;
    double count = 0;
    double opacity = 0; // of the accent colour; 0 for an empty square
    QString toolTip;
};

const QStringList &days(); // "Sun" … "Sat"
double scaleMaximum(const QList<AnalyticsHeatmapCell> &cells);
// 168 squares, row by row.
QList<Square> squares(const QList<AnalyticsHeatmapCell> &cells);

} // namespace Pelorin::WeeklyHeatmapGrid
