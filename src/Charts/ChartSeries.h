#pragma once
// The data of a time chart: named series of optional values over equal-width time buckets.
#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace Pelorin {

struct ChartSeriesData
{
    QString key; // unique within one chart
    QString label;
    QColor color;
    // One entry per bucket; a missing entry (or one past the end) means no data for that bucket.
    QList<std::optional<double>> values;
    std::optional<QString> appId; // enables drilling into the app the series stands for

    std::optional<double> valueAt(qsizetype index) const
    {
        return index >= 0 && index < values.size() ? values.at(index) : std::nullopt;
    }
};

enum class ChartKind { StackedBar, Line };
enum class ChartSummaryMode { Sum, Avg };

} // namespace Pelorin
