#pragma once
// A column of radio buttons, one per choice: the picker of a setting with a few long choices.
#include "Widgets/ChoiceButtons.h"

namespace Pelorin {

class RadioGroup : public ChoiceButtons
{
    Q_OBJECT
public:
    explicit RadioGroup(QWidget *parent = nullptr);

protected:
    QAbstractButton *makeButton(const QString &label) override;
};

} // namespace Pelorin
