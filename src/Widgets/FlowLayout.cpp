/*
 * Adapts the row arithmetic of Flow to QLayout. Each size question and the final placement build a
 * fresh list of the items' size hints, so they agree for as long as the hints do. The layout owns
 * its items until takeAt hands one back.
 */
#include "FlowLayout.h"

#include <cmath>

namespace Pelorin {

FlowLayout::FlowLayout(QWidget *parent, Flow::Style style)
    : QLayout(parent)
    , m_style(style)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    qDeleteAll(m_items);
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items << item;
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QList<QSizeF> FlowLayout::sizes() const
{
    QList<QSizeF> result;
    // An empty item, such as a hidden widget, stays in the list as a zero size, so entry i is
    // still item i in setGeometry.
    for (auto *item : m_items)
        result << (item->isEmpty() ? QSizeF(0, 0) : QSizeF(item->sizeHint()));
    return result;
}

int FlowLayout::heightForWidth(int width) const
{
    // Rounded up: 20.2 asks for 21, where 20 would cut the last row.
    return int(std::ceil(Flow::sizeThatFits(sizes(), width, m_style).height()));
}

QSize FlowLayout::sizeHint() const
{
    return Flow::sizeThatFits(sizes(), std::nullopt, m_style).toSize();
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const auto &s : sizes())
        size = size.expandedTo(s.toSize());
    return size;
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const auto frames = Flow::place(sizes(), QRectF(rect), m_style);
    for (int i = 0; i < m_items.size(); ++i)
        m_items.at(i)->setGeometry(frames.at(i).toRect());
}

} // namespace Pelorin

#include "moc_FlowLayout.cpp"
