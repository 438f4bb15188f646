#pragma once
// Where a sparkline's points fall in its box: x spreads the positions over the width, y spans the
// values and zero (the area's base), or a fixed range the caller gives (rates plotted from -0.05 to
// 1.05, so full and empty rates are not clipped). Non-finite values break the line. Pure function.
#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

namespace Pelorin {

struct SparklineShape
{
    QList<QPolygonF> runs; // unbroken stretches of points, left to right; a run may be one point
    double baseline = 0; // y of the value 0

    struct Range
    {
        double low = 0;
        double high = 1;
    };
    static constexpr Range rateRange { -0.05, 1.05 };

    static SparklineShape fit(const QList<double> &values, const QRectF &box);
    static SparklineShape fit(const QList<double> &values, const QRectF &box, Range range);
    // The area between `run` and the baseline, in straight segments, so it always lies under the line.
    QPainterPath areaUnder(const QPolygonF &run) const;
};

} // namespace Pelorin
