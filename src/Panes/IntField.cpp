#include "Panes/IntField.h"

#include "Panes/PaneStyle.h"
#include "Widgets/Labels.h"
#include "Widgets/Layout.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <limits>

namespace Pelorin {

using namespace Layouting;

namespace {

// The field's title: 140 wide where the row has room, so the boxes of a form's fields line up;
// short of room it wraps rather than pushing the box past the pane's edge.
class FieldTitle : public WrappingLabel
{
public:
    using WrappingLabel::WrappingLabel;
    QSize sizeHint() const override { return WrappingLabel::sizeHint().expandedTo({ 140, 0 }); }
};

} // namespace

IntField::IntField(const ShownText &title, PaneValue<int> value, int minimum, int maximum,
    std::optional<ShownText> unit, QWidget *parent)
    : QWidget(parent)
    , m_value(std::move(value))
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_spin(new QSpinBox(this))
{
    // The box itself takes any value, so a stored value outside the range shows as it is.
    m_spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    m_spin->setGroupSeparatorShown(false);
    m_spin->setAlignment(Qt::AlignRight);
    m_spin->setKeyboardTracking(false); // commits on Return or leaving, not per keystroke
    m_spin->setFixedWidth(100);
    m_spin->setAccessibleName(title);
    auto *label = new FieldTitle(title);
    auto *unitLabel = PaneStyle::secondaryLabel(unit.value_or(ShownText()));
    unitLabel->setVisible(unit.has_value());
    Row { spacing(12), label, Row { spacing(6), m_spin, unitLabel }, Stretch() }.attachTo(this);

    showValue(m_value.get());
    connect(m_spin, &QSpinBox::valueChanged, this, [this](int typed) {
        const int bounded = clamped(typed, m_minimum, m_maximum);
        if (bounded != typed)
            showValue(bounded);
        m_value.set(bounded);
    });
    m_value.observe(this, [this] {
        const int current = m_value.get();
        if (!m_shown) {
            showValue(current);
            return;
        }
        const int bounded = clamped(current, m_minimum, m_maximum);
        showValue(bounded);
        if (bounded != current)
            m_value.set(bounded);
    });
}

void IntField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_shown = true;
}

void IntField::showValue(int value)
{
    const QSignalBlocker block(m_spin);
    m_spin->setValue(value);
}

} // namespace Pelorin

#include "moc_IntField.cpp"
