#pragma once
// A bounded integer: a label, a number field with a stepper, an optional unit. A new value outside
// the range (typed, stepped or set by the pane) is replaced by the nearest bound; the value present
// when the field is built is shown as it is.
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

private:
    void show(int value);

    PaneValue<int> m_value;
    int m_minimum;
    int m_maximum;
    QSpinBox *m_spin;
};

} // namespace Pelorin
