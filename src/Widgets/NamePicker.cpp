#include "Widgets/NamePicker.h"

#include "Shared/OutsideText.h"

#include <QComboBox>

namespace Pelorin {

void fitNamePicker(QComboBox *box, int characters)
{
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(characters);
    if (!box->toolTip().isEmpty())
        return;
    const auto tip = [box] {
        const QFontMetrics metrics(box->font());
        const QString name = box->currentText();
        const bool cut = name.size() > 4 * box->minimumContentsLength()
            || metrics.horizontalAdvance(OutsideText::elided(name, 4 * box->minimumContentsLength()))
                > metrics.averageCharWidth() * box->minimumContentsLength();
        box->setToolTip(cut ? OutsideText::toolTip(name) : QString());
    };
    QObject::connect(box, &QComboBox::currentTextChanged, box, tip);
    tip();
}

} // namespace Pelorin
