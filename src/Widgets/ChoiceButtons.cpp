/*
 * Keeps a set of exclusive buttons in step with a list of labels: a choice's index is both its
 * place in `m_labels` and its id in the button group. setOptions() makes the buttons through the
 * subclass's makeButton(), so it can run only once the base constructor is done. A click travels
 * from the group's idClicked to activated(); setChecked() does not set that off.
 */
#include "Widgets/ChoiceButtons.h"

#include <QAbstractButton>
#include <QButtonGroup>

namespace Pelorin {

namespace {

// A choice's title is plain text: "&" is an ampersand, not a mnemonic.
QString buttonText(QString label)
{
    // "R&D" becomes "R&&D" on the button, while `m_labels` keeps the single "&".
    return label.replace(u'&', QStringLiteral("&&"));
}

} // namespace

ChoiceButtons::ChoiceButtons(QBoxLayout::Direction direction, int spacing, QWidget *parent)
    : ChoiceButtons(new QBoxLayout(direction), parent)
{
    layout()->setSpacing(spacing);
}

ChoiceButtons::ChoiceButtons(QLayout *layout, QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    setLayout(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, &ChoiceButtons::activated);
}

// Deleting a button also takes it out of the group and the layout, which frees the ids from 0
// again; the earlier choice is not carried over.
void ChoiceButtons::setOptions(const QStringList &labels)
{
    for (QAbstractButton *button : m_group->buttons())
        delete button;
    m_labels = labels;
    for (int i = 0; i < labels.size(); ++i) {
        QAbstractButton *button = makeButton(buttonText(labels.at(i)));
        m_group->addButton(button, i);
        layout()->addWidget(button);
    }
}

void ChoiceButtons::relabel(int index, const QString &label)
{
    QAbstractButton *button = m_group->button(index);
    // An index without a button ends here, so the write to `m_labels` below stays in range.
    if (!button || m_labels.value(index) == label)
        return;
    m_labels[index] = label;
    button->setText(buttonText(label));
}

QStringList ChoiceButtons::options() const
{
    return m_labels;
}

int ChoiceButtons::currentIndex() const
{
    return m_group->checkedId();
}

void ChoiceButtons::setCurrentIndex(int index)
{
    if (QAbstractButton *button = m_group->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked: let go of it to uncheck them all.
    m_group->setExclusive(false);
    for (QAbstractButton *button : m_group->buttons())
        button->setChecked(false);
    m_group->setExclusive(true);
}

} // namespace Pelorin

#include "moc_ChoiceButtons.cpp"
