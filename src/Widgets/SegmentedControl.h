#pragma once
// A row of exclusive buttons, one per choice, with the pointing hand over it.
#include "Widgets/ChoiceButtons.h"

namespace Pelorin {

class SegmentedControl : public ChoiceButtons
{
    Q_OBJECT
public:
    explicit SegmentedControl(QWidget *parent = nullptr);

protected:
    QAbstractButton *makeButton(const QString &label) override;

private:
    void markChecked();
};

} // namespace Pelorin
