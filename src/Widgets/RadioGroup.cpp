#include "Widgets/RadioGroup.h"

#include <QRadioButton>

namespace Pelorin {

RadioGroup::RadioGroup(QWidget *parent)
    : ChoiceButtons(QBoxLayout::TopToBottom, 4, parent)
{ }

QAbstractButton *RadioGroup::makeButton(const QString &label)
{
    return new QRadioButton(label, this);
}

} // namespace Pelorin

#include "moc_RadioGroup.cpp"
