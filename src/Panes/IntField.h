#pragma once
// A bounded integer: a label, a number field with a stepper, an optional unit. A new value outside
// the range (typed, stepped or set by the pane) is replaced by the nearest bound once the field has
// shown; the value it first shows with (what a pane loaded before its content showed) is shown as it
// is, so a runner's value out of range is no edit of the user's.
#include "Panes/PaneValue.h"
#include "Shared/ShownText.h"

#include <QWidget>
#include <algorithm>
#include <optional>

class QSpinBox;

namespace Pelorin {

class IntField : public QWidget
{
    Q_OBJECT
public:
    IntField(const ShownText &title, PaneValue<int> value, int minimum, int maximum,
        std::optional<ShownText> unit = std::nullopt, QWidget *parent = nullptr);

    QSpinBox *spinBox() const { return m_spin; }
    static int clamped(int value, int minimum, int maximum) { return std::clamp(value, minimum, maximum); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showValue(int value);

    PaneValue<int> m_value;
    int m_minimum;
    int m_maximum;
    QSpinBox *m_spin;
    bool m_shown = false;
};

} // namespace Pelorin
