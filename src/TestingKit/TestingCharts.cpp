/*
 * Turns a list of days into heatmap cells, colour classes and spoken or hovering text. cells()
 * indexes the days by local date, lays out whole weeks and asks fill() for each cell's class; the
 * other functions only word what they are given.
 */
#include "TestingKit/TestingCharts.h"

#include "PelorinKit/Fmt.h"
#include "Shared/CountedWords.h"

#include <QHash>
#include <QLocale>

namespace Pelorin {

QList<TestingHeatmapGrid::Cell> TestingHeatmapGrid::cells(
    const QList<TestingHeatmapDay> &days, int weeks, QDate today)
{
    QHash<QDate, TestingHeatmapDay> byDay;
    for (const TestingHeatmapDay &day : days) {
        const QDate key = day.date.toLocalTime().date();
        if (!byDay.contains(key))
            byDay.insert(key, day);
    }
    QList<Cell> grid;
    if (weeks <= 0 || !today.isValid())
        return grid;
    // Qt counts Monday as 1 and Sunday as 7; the columns begin on a Sunday.
    const QDate weekStart = today.addDays(-(today.dayOfWeek() % 7));
    // For two weeks and today Wednesday, May 1, 2024, the last column begins on April 28 and the
    // first on April 21. The 14 cells end on May 4, and May 2 to 4 are marked as future.
    const QDate first = weekStart.addDays(-7 * qint64(weeks - 1));
    grid.reserve(7 * weeks);
    for (int i = 0; i < 7 * weeks; ++i) {
        Cell cell;
        cell.date = first.addDays(i);
        cell.future = cell.date > today;
        const auto found = byDay.constFind(cell.date);
        if (found != byDay.cend())
            cell.day = *found;
        cell.fill = fill(cell.day, cell.future);
        grid.append(std::move(cell));
    }
    return grid;
}

// The order matters: a future day stays clear even with data, and a day without runs is empty
// whatever its value. Runs without a rate get the accent; a rate of 0.9 is green, 0.75 orange,
// 0.59 red.
TestingHeatmapGrid::Fill TestingHeatmapGrid::fill(const std::optional<TestingHeatmapDay> &day, bool future)
{
    if (future)
        return Fill::Clear;
    if (!day || day->count <= 0)
        return Fill::Empty;
    if (!day->value)
        return Fill::Accent;
    if (*day->value >= 0.9)
        return Fill::Green;
    if (*day->value >= 0.6)
        return Fill::Orange;
    return Fill::Red;
}

QString TestingHeatmapGrid::tooltip(
    const Cell &cell, const std::function<QString(const TestingHeatmapDay &)> &valueLabel)
{
    const QString date = QLocale().toString(cell.date, QStringLiteral("MMM d, yyyy"));
    if (!cell.day)
        return date + u": no runs";
    return date + u": " + (valueLabel ? valueLabel(*cell.day) : QString());
}

QString TestingHeatmapGrid::accessibleLabel(const QList<TestingHeatmapDay> &days, int weeks)
{
    qint64 total = 0;
    for (const TestingHeatmapDay &day : days)
        total += day.count;
    return u"Activity over the last " + QString::number(weeks) + u" weeks: "
        + counted(total, u"run", u"runs");
}

std::optional<QString> TestingSparklineText::accessibleValue(const QList<double> &values)
{
    if (values.size() < 2)
        return std::nullopt;
    return u"Latest " + Fmt::percent(values.last());
}

} // namespace Pelorin
