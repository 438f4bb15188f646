/*
 * Builds one radio button per label inside an exclusive QButtonGroup whose ids are the label
 * positions, so the group itself holds the selection and no index is stored beside it.
 */
#include "Settings/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Pelorin {

RadioGroup::RadioGroup(QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // idClicked reports clicks, not setChecked(), which keeps setCurrentIndex() silent.
    connect(m_group, &QButtonGroup::idClicked, this, &RadioGroup::activated);
}

void RadioGroup::setOptions(const QStringList &labels)
{
    // Deleting a button also takes it out of the group and the layout, so ids can start at 0
    // again.
    for (QAbstractButton *button : m_group->buttons())
        delete button;
    for (int i = 0; i < labels.size(); ++i) {
        auto *button = new QRadioButton(labels.at(i), this);
        m_group->addButton(button, i);
        layout()->addWidget(button);
    }
}

QStringList RadioGroup::options() const
{
    QStringList labels;
    for (QAbstractButton *button : m_group->buttons())
        labels.append(button->text());
    return labels;
}

int RadioGroup::currentIndex() const
{
    return m_group->checkedId();
}

void RadioGroup::setCurrentIndex(int index)
{
    if (QAbstractButton *button = m_group->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
    // clearing. An index without a button, such as -1, ends up here.
    m_group->setExclusive(false);
    for (QAbstractButton *button : m_group->buttons())
        button->setChecked(false);
    m_group->setExclusive(true);
}

} // namespace Pelorin
