/*
 * Lays items out left to right in rows that wrap at a width. arrange() picks the row breaks, and
 * both sizeThatFits() and place() go through it, so measuring and placing at the same width and
 * spacing agree.
 */
#include "FlowArrange.h"

#include <algorithm>

namespace Pelorin::Flow {

QList<Row> arrange(const QList<QSizeF> &sizes, double width, double spacing)
{
    QList<Row> rows(1);
    for (int i = 0; i < sizes.size(); ++i) {
        const QSizeF size = sizes.at(i);
        // At width 100 and spacing 10, widths 40 and 50 fill a row exactly (40 + 10 + 50), and a
        // following 30 starts the next. An item wider than the whole width still gets a row,
        // alone.
        if (!rows.last().items.isEmpty() && rows.last().width + spacing + size.width() > width)
            rows.append(Row {});
        Row &row = rows.last();
        row.width += size.width() + (row.items.isEmpty() ? 0 : spacing);
        row.height = std::max(row.height, size.height());
        row.items << i;
    }
    // Without items the starting row is still empty; dropping it gives callers an empty list.
    rows.removeIf([](const Row &row) { return row.items.isEmpty(); });
    return rows;
}

QSizeF sizeThatFits(const QList<QSizeF> &sizes, std::optional<double> width, const Style &style)
{
    const auto rows = arrange(sizes, width.value_or(style.openWidth), style.spacing);
    if (rows.isEmpty())
        return { 0, 0 };
    double w = 0, h = 0;
    for (const auto &row : rows) {
        w = std::max(w, row.width);
        h += row.height;
    }
    return { w, h + style.spacing * double(rows.size() - 1) };
}

QList<QRectF> place(const QList<QSizeF> &sizes, const QRectF &bounds, const Style &style)
{
    QList<QRectF> frames(sizes.size());
    double y = bounds.top();
    for (const auto &row : arrange(sizes, bounds.width(), style.spacing)) {
        double x = bounds.left();
        for (int i : row.items) {
            const QSizeF size = sizes.at(i);
            const double drop = style.align == RowAlign::Centre ? (row.height - size.height()) / 2 : 0;
            // Frames keep the order of `sizes`. Centred, an item 12 high in a row of 20 drops by
            // 4.
            frames[i] = QRectF(QPointF(x, y + drop), size);
            x += size.width() + style.spacing;
        }
        y += row.height + style.spacing;
    }
    return frames;
}

} // namespace Pelorin::Flow
