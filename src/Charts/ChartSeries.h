#pragma once
// The data of a time chart: named series of optional values over equal-width time buckets.
#include "Shared/ShownText.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace Pelorin {

enum class ChartKind { StackedBar, Line };
enum class ChartSummaryMode { Sum, Avg };

struct ChartSeriesData
{
    QString key; // unique within one chart
    ShownText label; // a name from outside as one of its shown forms, or ours
    QColor color;
    // One entry per bucket; a missing entry (or one past the end) means no data for that bucket.
    QList<std::optional<double>> values;
    std::optional<QString> appId; // enables drilling into the app the series stands for
    // Bars or a line for this series alone (bars and lines then share the one value axis); unset:
    // the chart's kind. Bar series stack among themselves.
    std::optional<ChartKind> kind;

    std::optional<double> valueAt(qsizetype index) const
    {
        return index >= 0 && index < values.size() ? values.at(index) : std::nullopt;
    }
};

} // namespace Pelorin
