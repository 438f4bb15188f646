#pragma once
// The maths of a wrapping row layout: children left to right, a new row when the next one does not
// fit; never reorders, never shrinks (a child wider than the width gets a row of its own). No
// widgets; any thread.
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <limits>
#include <optional>

namespace Pelorin::Flow {

// Where a child shorter than its row sits.
enum class RowAlign { Centre, Top };

struct Style
{
    double spacing = 0; // between children in a row and between rows
    RowAlign align = RowAlign::Centre;
    // The width rows wrap at when none is proposed (the size hint); infinite: one row.
    double openWidth = std::numeric_limits<double>::infinity();
};

struct Row
{
    QList<int> items;
    double width = 0;
    double height = 0;
};

QList<Row> arrange(const QList<QSizeF> &sizes, double width, double spacing);
// The widest row and the rows' height together.
QSizeF sizeThatFits(const QList<QSizeF> &sizes, std::optional<double> width, const Style &style);
// Top-left placed, rows wrapping at the width of `bounds`; one rectangle per child, in order.
QList<QRectF> place(const QList<QSizeF> &sizes, const QRectF &bounds, const Style &style);

} // namespace Pelorin::Flow
