/*
 * Turns a list of values into pixel positions in a box, starting a new run after each gap of
 * non-finite values. The two-argument form works out a range that includes zero and hands it to
 * the three-argument form, which does the mapping; the filled area is then built from one run at a
 * time.
 */
#include "SparklineShape.h"

#include <cmath>

namespace Pelorin {

SparklineShape SparklineShape::fit(const QList<double> &values, const QRectF &box)
{
    // Starting both at 0 keeps zero in the range: values 3 to 5 give 0 to 5.
    double low = 0, high = 0;
    for (double v : values)
        if (std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    return fit(values, box, { low, high });
}

SparklineShape SparklineShape::fit(const QList<double> &values, const QRectF &box, Range range)
{
    SparklineShape shape;
    const double low = range.low, high = range.high;
    // A flat zero line sits on the bottom edge.
    const double span = high > low ? high - low : 1;
    // Screen y grows downwards, hence the subtraction: in a range of 0 to 4, value 1 lies a
    // quarter of the height above the bottom.
    const auto yOf = [&](double v) { return box.bottom() - (v - low) / span * box.height(); };
    const qsizetype n = values.size();
    const auto xOf = [&](qsizetype i) {
        return n > 1 ? box.left() + double(i) / double(n - 1) * box.width() : box.center().x();
    };
    shape.baseline = yOf(0);
    QPolygonF run;
    for (qsizetype i = 0; i < n; ++i) {
        if (std::isfinite(values.at(i))) {
            // The index counts skipped values too, so a gap keeps its width.
            run.append(QPointF(xOf(i), yOf(values.at(i))));
        } else if (!run.isEmpty()) {
            shape.runs.append(run);
            run.clear();
        }
    }
    if (!run.isEmpty())
        shape.runs.append(run);
    return shape;
}

QPainterPath SparklineShape::areaUnder(const QPolygonF &run) const
{
    QPainterPath area;
    if (run.isEmpty())
        return area;
    area.moveTo(run.first().x(), baseline);
    for (const QPointF &point : run)
        area.lineTo(point);
    area.lineTo(run.last().x(), baseline);
    area.closeSubpath();
    return area;
}

} // namespace Pelorin
