/*
 * Lays the children out in one box layout whose direction each resize picks anew, by comparing the
 * widget's width with what the children want side by side.
 */
#include "Widgets/StackingRow.h"

#include <QBoxLayout>
#include <QResizeEvent>

#include <algorithm>

namespace Pelorin {

StackingRow::StackingRow(int spacing, QWidget *parent)
    : QWidget(parent)
    , m_box(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(spacing);
}

bool StackingRow::stacked() const
{
    return m_box->direction() == QBoxLayout::TopToBottom;
}

QSize StackingRow::minimumSizeHint() const
{
    int widest = 0;
    for (int i = 0; i < m_box->count(); ++i) {
        QLayoutItem *item = m_box->itemAt(i);
        if (!item->isEmpty())
            widest = std::max(widest, item->minimumSize().width());
    }
    // The height is that of the current direction, so it grows once the row stacks.
    return { widest, m_box->minimumSize().height() };
}

void StackingRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const auto direction = width() > sideBySide() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_box->direction() != direction)
        m_box->setDirection(direction);
}

// Empty items add neither width nor a gap. Hints of 100, 80 and 60 with spacing 8 give 240 + 16 =
// 256: at 256 the row stacks, from 257 it lies flat.
int StackingRow::sideBySide() const
{
    int width = 0;
    int shown = 0;
    for (int i = 0; i < m_box->count(); ++i) {
        QLayoutItem *item = m_box->itemAt(i);
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width();
        ++shown;
    }
    return width + m_box->spacing() * std::max(0, shown - 1);
}

} // namespace Pelorin

#include "moc_StackingRow.cpp"
