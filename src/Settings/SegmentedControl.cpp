/*
 * Shows a row of checkable tool buttons held in an exclusive QButtonGroup, where a button's id is
 * its index in the list given to setOptions(). A click reaches listeners as activated(), while a
 * change of check, by click or by code, goes to markChecked() for recolouring. Options come before
 * a selection: new buttons start unchecked.
 */
#include "Settings/SegmentedControl.h"

#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace Pelorin {

SegmentedControl::SegmentedControl(QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedControl::activated);
    connect(m_group, &QButtonGroup::buttonToggled, this, &SegmentedControl::markChecked);
    connect(&Theme::instance(), &Theme::schemeChanged, this, &SegmentedControl::markChecked);
    setPointer(this);
}

void SegmentedControl::markChecked()
{
    // Fusion's checked tool button is hard to tell apart in the dark scheme: the checked segment
    // takes the selection colours.
    for (QAbstractButton *button : m_group->buttons()) {
        // Each pass starts from the control's own palette, so a segment that lost its check drops
        // the selection colours.
        QPalette colours = palette();
        if (button->isChecked()) {
            colours.setColor(QPalette::Button, colours.color(QPalette::Highlight));
            colours.setColor(QPalette::ButtonText, colours.color(QPalette::HighlightedText));
        }
        button->setPalette(colours);
    }
}

void SegmentedControl::setOptions(const QStringList &labels)
{
    // buttons() returns a copy of the list, so deleting does not disturb the loop; a deleted
    // button leaves the group and the layout by itself.
    for (QAbstractButton *button : m_group->buttons())
        delete button;
    for (int i = 0; i < labels.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setText(labels.at(i));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMinimumWidth(72);
        setPointer(button);
        m_group->addButton(button, i);
        layout()->addWidget(button);
    }
}

QStringList SegmentedControl::options() const
{
    QStringList labels;
    for (QAbstractButton *button : m_group->buttons())
        labels.append(button->text());
    return labels;
}

int SegmentedControl::currentIndex() const
{
    return m_group->checkedId();
}

void SegmentedControl::setCurrentIndex(int index)
{
    if (QAbstractButton *button = m_group->button(index)) {
        button->setChecked(true);
        return;
    }
    // No segment for the value: none checked.
    m_group->setExclusive(false);
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for this
    // loop and restored after it. currentIndex() then gives -1.
    for (QAbstractButton *button : m_group->buttons())
        button->setChecked(false);
    m_group->setExclusive(true);
}

} // namespace Pelorin
