/*
 * A slider change compares the slider's new rectangle and end states with those in m_drawn to
 * choose a partial or a full repaint, and place() holds that back until its setters are done.
 */
#include "Widgets/SliderScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

#include <utility>

namespace Pelorin {

void SliderScrollBar::place(int maximum, int pageStep, std::optional<int> value)
{
    m_placing = true;
    setRange(0, maximum);
    setPageStep(pageStep);
    if (value)
        setValue(*value);
    m_placing = false;
    repaintChange(SliderValueChange);
}

void SliderScrollBar::sliderChange(SliderChange change)
{
    if (!m_placing)
        repaintChange(change);
}

void SliderScrollBar::repaintChange(SliderChange change)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const Drawn drawn { style()->subControlRect(
                            QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
        minimum() == maximum(), value() == minimum(), value() == maximum() };
    const std::optional<Drawn> before = std::exchange(m_drawn, drawn);
    // Moving from 0 to 1 in a range of 0 to 100 flips atStart and repaints the whole bar; 5 to 6
    // can repaint the slider alone.
    const bool onlySlider = (change == SliderRangeChange || change == SliderValueChange) && before
        && before->empty == drawn.empty && before->atStart == drawn.atStart && before->atEnd == drawn.atEnd
        && option.activeSubControls == QStyle::SC_None
        && !style()->styleHint(QStyle::SH_ScrollBar_Transient, &option, this);
    if (!onlySlider) {
        QScrollBar::sliderChange(change);
        return;
    }
    // The style draws the slider's edge a pixel outside its rect.
    if (before->slider != drawn.slider)
        update(before->slider.united(drawn.slider).adjusted(-2, -2, 2, 2));
}

void SliderScrollBar::resizeEvent(QResizeEvent *event)
{
    // The old rectangle belongs to the old size; without it the next change repaints the whole
    // bar.
    m_drawn.reset();
    QScrollBar::resizeEvent(event);
}

} // namespace Pelorin
