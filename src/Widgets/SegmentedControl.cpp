#include "Widgets/SegmentedControl.h"

#include "Widgets/FlowLayout.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QButtonGroup>
#include <QToolButton>

namespace Pelorin {

namespace {

QLayout *segmentsLayout(SegmentedControl::Overflow overflow)
{
    if (overflow == SegmentedControl::Overflow::Wrap)
        return new FlowLayout(nullptr, Flow::Style { .spacing = 0, .align = Flow::RowAlign::Centre });
    auto *row = new QBoxLayout(QBoxLayout::LeftToRight);
    row->setSpacing(0);
    return row;
}

} // namespace

SegmentedControl::SegmentedControl(QWidget *parent, Overflow overflow)
    : ChoiceButtons(segmentsLayout(overflow), parent)
{
    connect(group(), &QButtonGroup::buttonToggled, this, &SegmentedControl::markChecked);
    connect(&Theme::instance(), &Theme::schemeChanged, this, &SegmentedControl::markChecked);
    setPointer(this);
    // One joined group at its natural width: given a wider cell (a form's field, a card's row) it
    // does not spread its segments apart.
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Maximum);
    setSizePolicy(policy);
}

void SegmentedControl::markChecked()
{
    // Fusion's checked tool button is hard to tell apart in the dark scheme: the checked segment
    // takes the selection colours.
    for (QAbstractButton *button : group()->buttons()) {
        QPalette colours = palette();
        if (button->isChecked()) {
            colours.setColor(QPalette::Button, colours.color(QPalette::Highlight));
            colours.setColor(QPalette::ButtonText, colours.color(QPalette::HighlightedText));
        }
        button->setPalette(colours);
    }
}

QAbstractButton *SegmentedControl::makeButton(const QString &label)
{
    auto *button = new QToolButton(this);
    button->setText(label);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(72);
    setPointer(button);
    return button;
}

} // namespace Pelorin

#include "moc_SegmentedControl.cpp"
