#pragma once
// A row of exclusive buttons, one per choice, with the pointing hand over it.
#include "Widgets/ChoiceButtons.h"

namespace Pelorin {

class SegmentedControl : public ChoiceButtons
{
    Q_OBJECT
public:
    // Squeeze: one row that shrinks its segments. Wrap: segments keep their labels and go on to a
    // second row where the width runs out.
    enum class Overflow { Squeeze, Wrap };
    explicit SegmentedControl(QWidget *parent = nullptr, Overflow overflow = Overflow::Squeeze);

protected:
    QAbstractButton *makeButton(const QString &label) override;

private:
    void markChecked();
};

} // namespace Pelorin
