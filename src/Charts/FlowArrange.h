#pragma once
// The maths of a wrapping row layout: children left to right, a new row when the next one does not
// fit; never reorders, never shrinks (a child wider than the width gets a row of its own).
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace Pelorin::Flow {

struct Row
{
    QList<int> items;
    double width = 0;
    double height = 0;
};

QList<Row> arrange(const QList<QSizeF> &sizes, double width, double spacing);
// Width unspecified: one row.
QSizeF sizeThatFits(const QList<QSizeF> &sizes, std::optional<double> width, double spacing);
// Top-left placed, each child centred vertically in its row; one rectangle per child, in order.
QList<QRectF> place(const QList<QSizeF> &sizes, const QRectF &bounds, double spacing);

} // namespace Pelorin::Flow
