/*
 * Places dashboard items either as equal tiles in a grid or as a row that turns into a stack when
 * narrow. Both layouts derive sizes from the width they are given, and their height queries and
 * setGeometry share the same width calculations, so the height reported for a width is the height
 * the placement needs. Change the rules for both sides together, or items will overlap or leave
 * gaps.
 */
#include "Widgets/TileGrid.h"

#include <QWidget>

namespace Pelorin {

namespace {

int heightAt(QLayoutItem *item, int width)
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

} // namespace

TileGridLayout::TileGridLayout(int minWidth, int spacing, QWidget *parent)
    : ItemListLayout(parent)
    , m_minWidth(minWidth)
    , m_spacing(spacing)
{ }

// With 5 tiles in a width of 430, a minimum of 100 and a spacing of 10, 440 / 110 lets 4 fit; that
// takes 2 rows, and 5 tiles over 2 rows need 3 columns. The result is at least 1 even without
// tiles, because callers divide by it.
int TileGridLayout::columns(int count, double width, double minWidth, double spacing)
{
    if (count <= 0)
        return 1;
    if (!std::isfinite(width) || minWidth + spacing <= 0)
        return count;
    // The spacing is added to the width because a row has one gap fewer than it has tiles.
    const qint64 fit = qint64(std::max(0.0, (width + spacing) / (minWidth + spacing)));
    const qint64 guess = fit == 0 ? 1 : std::min<qint64>(fit, count);
    const qint64 rows = (count + guess - 1) / guess;
    return int((count + rows - 1) / rows);
}

// Every row gets the height of the tallest tile, measured at the tile width cut to whole pixels,
// as setGeometry hands it out.
TileGridLayout::Plan TileGridLayout::plan(double width) const
{
    Plan p;
    const int n = count();
    p.columns = columns(n, width, m_minWidth, m_spacing);
    p.rows = n == 0 ? 0 : (n + p.columns - 1) / p.columns;
    p.tileWidth = std::max(0.0, (width - m_spacing * (p.columns - 1)) / p.columns);
    for (QLayoutItem *item : m_items)
        p.rowHeight = std::max(p.rowHeight, heightAt(item, int(p.tileWidth)));
    return p;
}

QSize TileGridLayout::sizeHint() const
{
    // Asks for all tiles in one row at their minimum width; an empty layout still asks for the
    // width of one.
    const int n = std::max(count(), 1);
    const int width = m_minWidth * n + m_spacing * std::max(count() - 1, 0);
    return { width, heightForWidth(width) };
}

QSize TileGridLayout::minimumSize() const
{
    // The height of one row: at the narrowest width the tiles stack, and a window would otherwise be
    // held that tall at every width (taller than the screen on a dashboard). A narrower layout gets
    // its rows through heightForWidth.
    return { m_minWidth, heightForWidth(sizeHint().width()) };
}

int TileGridLayout::heightForWidth(int width) const
{
    const Plan p = plan(width);
    return p.rowHeight * p.rows + m_spacing * std::max(p.rows - 1, 0);
}

void TileGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const Plan p = plan(rect.width());
    for (int i = 0; i < m_items.size(); ++i) {
        const int column = i % p.columns;
        const int row = i / p.columns;
        // Each x is rounded from the exact column offset, so fractions don't add up: three columns
        // in 120 with a spacing of 10 are 33.33 wide and start at 0, 43 and 87.
        const int x = rect.left() + int(std::round(column * (p.tileWidth + m_spacing)));
        const int y = rect.top() + row * (p.rowHeight + m_spacing);
        m_items[i]->setGeometry(QRect(x, y, int(p.tileWidth), p.rowHeight));
    }
}

AdaptiveRowLayout::AdaptiveRowLayout(int threshold, int spacing, QWidget *parent)
    : ItemListLayout(parent)
    , m_threshold(threshold)
    , m_spacing(spacing)
{ }

// Ideals of 50, 200 and 300 in a width of 320 with a spacing of 10 leave 300, a share of 100 each:
// the first keeps 50 and the others get 125. The share is not worked out again after that. When
// every ideal is below it, the remaining width stays unused.
QList<double> AdaptiveRowLayout::widths(const QList<double> &ideal, double width, double spacing)
{
    const qsizetype n = ideal.size();
    double available = width - spacing * std::max<qsizetype>(n - 1, 0);
    const double share = available / std::max<qsizetype>(n, 1);
    QList<double> result(n, share);
    QList<qsizetype> flexible;
    for (qsizetype i = 0; i < n; ++i) {
        if (ideal[i] < share) {
            result[i] = ideal[i];
            available -= ideal[i];
        } else {
            flexible.append(i);
        }
    }
    for (qsizetype i : flexible)
        result[i] = available / flexible.size();
    return result;
}

QList<double> AdaptiveRowLayout::childWidths(int width) const
{
    QList<double> ideal;
    for (QLayoutItem *item : m_items)
        ideal.append(item->sizeHint().width());
    return widths(ideal, width, m_spacing);
}

int AdaptiveRowLayout::itemHeight(QLayoutItem *item, int width) const
{
    return heightAt(item, width);
}

QSize AdaptiveRowLayout::sizeHint() const
{
    return { m_threshold, heightForWidth(m_threshold) };
}

QSize AdaptiveRowLayout::minimumSize() const
{
    int width = 0;
    for (QLayoutItem *item : m_items)
        width = std::max(width, item->minimumSize().width());
    // The height side by side, as the tile grid's: the stacked height held a page's column that
    // tall at every width, and a page of wide cards then scrolled far past its last one. A narrow
    // row gets its stacked height through heightForWidth.
    return { width, heightForWidth(std::max(width, m_threshold)) };
}

int AdaptiveRowLayout::heightForWidth(int width) const
{
    if (stacks(width)) {
        int sum = 0;
        for (QLayoutItem *item : m_items)
            sum += itemHeight(item, width);
        return sum + m_spacing * std::max<qsizetype>(m_items.size() - 1, 0);
    }
    const QList<double> w = childWidths(width);
    int tallest = 0;
    for (qsizetype i = 0; i < m_items.size(); ++i)
        tallest = std::max(tallest, itemHeight(m_items[i], int(w[i])));
    return tallest;
}

void AdaptiveRowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (stacks(rect.width())) {
        int y = rect.top();
        for (QLayoutItem *item : m_items) {
            const int h = itemHeight(item, rect.width());
            item->setGeometry(QRect(rect.left(), y, rect.width(), h));
            y += h + m_spacing;
        }
        return;
    }
    // Side by side, children take the full height of the row, and x stays fractional until it is
    // rounded for each child.
    const QList<double> w = childWidths(rect.width());
    double x = rect.left();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        m_items[i]->setGeometry(QRect(int(std::round(x)), rect.top(), int(w[i]), rect.height()));
        x += w[i] + m_spacing;
    }
}

} // namespace Pelorin

#include "moc_TileGrid.cpp"
