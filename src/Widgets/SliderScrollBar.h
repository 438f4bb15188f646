#pragma once
// A scroll bar that repaints what a change of its range or value changes: where the slider was and
// is, or nothing when the slider stays put. On a long list a new row or a growing last row moves the
// slider by a pixel at most, while a repaint of the whole bar fills its whole length.
#include <QScrollBar>

#include <optional>

namespace Pelorin {

class SliderScrollBar : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;

    // Sets the range from 0, the page step and, when given, the value as one change: the bar
    // repaints for where it ends up, not for the steps in between.
    void place(int maximum, int pageStep, std::optional<int> value);

protected:
    void sliderChange(SliderChange change) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void repaintChange(SliderChange change);

    struct Drawn
    {
        QRect slider;
        bool empty = false;
        bool atStart = false;
        bool atEnd = false;
    };
    std::optional<Drawn> m_drawn; // as last drawn
    bool m_placing = false;
};

} // namespace Pelorin
