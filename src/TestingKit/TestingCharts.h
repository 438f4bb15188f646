#pragma once
// The maths of the testing pages' small charts: the calendar heatmap's grid and cell colours, and
// the sparkline's spoken value. Pure functions of their inputs and the given day; any thread.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace Pelorin {

struct TestingHeatmapDay
{
    QDateTime date; // a moment within the day
    qint64 count = 0; // runs that day
    std::optional<double> value; // that day's pass rate
    friend bool operator==(const TestingHeatmapDay &, const TestingHeatmapDay &) = default;
};

namespace TestingHeatmapGrid {

enum class Fill { Clear, Empty, Accent, Green, Orange, Red };

struct Cell
{
    QDate date;
    std::optional<TestingHeatmapDay> day;
    bool future = false;
    Fill fill = Fill::Empty;
};

// `weeks` columns of seven days, Sunday first, oldest column first, the last the week of `today`:
// column c, row r is cells()[7c + r]. Days are keyed by their local calendar day; the first of a
// day wins.
QList<Cell> cells(const QList<TestingHeatmapDay> &days, int weeks, QDate today);
Fill fill(const std::optional<TestingHeatmapDay> &day, bool future);
// "May 1, 2024: no runs", or the date, ": " and `valueLabel` of the day.
QString tooltip(const Cell &cell, const std::function<QString(const TestingHeatmapDay &)> &valueLabel);
// "Activity over the last 26 weeks: 12 runs", counting every given day, those outside the grid too.
QString accessibleLabel(const QList<TestingHeatmapDay> &days, int weeks);

} // namespace TestingHeatmapGrid

namespace TestingSparklineText {
// "Latest 87%": the last value as a whole percent; nothing for fewer than two values.
std::optional<QString> accessibleValue(const QList<double> &values);
} // namespace TestingSparklineText

} // namespace Pelorin
