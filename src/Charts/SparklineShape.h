#pragma once
// Where a sparkline's points fall in its box: x spreads the positions over the width, y spans the
// values and zero (the area's base). Non-finite values break the line. Pure function.
#include <QList>
#include <QPolygonF>
#include <QRectF>

namespace Pelorin {

struct SparklineShape
{
    QList<QPolygonF> runs; // unbroken stretches of points, left to right; a run may be one point
    double baseline = 0; // y of the value 0

    static SparklineShape fit(const QList<double> &values, const QRectF &box);
};

} // namespace Pelorin
