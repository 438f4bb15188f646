#include "Widgets/SegmentedControl.h"

#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QButtonGroup>
#include <QToolButton>

namespace Pelorin {

SegmentedControl::SegmentedControl(QWidget *parent)
    : ChoiceButtons(QBoxLayout::LeftToRight, 0, parent)
{
    connect(group(), &QButtonGroup::buttonToggled, this, &SegmentedControl::markChecked);
    connect(&Theme::instance(), &Theme::schemeChanged, this, &SegmentedControl::markChecked);
    setPointer(this);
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
