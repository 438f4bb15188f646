#include "Panes/SecretField.h"

#include "Panes/PaneBinding.h"
#include "Panes/PaneStyle.h"
#include "Widgets/Layout.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Pelorin {

using namespace Layouting;

SecretField::SecretField(const ShownText &title, std::optional<ShownText> detail, PaneValue<bool> isSet,
    PaneValue<QString> text, std::function<void()> onClear, QWidget *parent)
    : QWidget(parent)
    , m_isSet(std::move(isSet))
    , m_text(std::move(text))
    , m_field(new QLineEdit(this))
    , m_detail(PaneStyle::captionLabel(detail.value_or(ShownText())))
    , m_seal(PaneStyle::symbolLabel(QStringLiteral("checkmark.seal.fill"), NamedColor::Green, 16, this))
    , m_clear(new QPushButton(tr("Clear"), this))
{
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    m_field->setAccessibleName(title);
    m_seal->setToolTip(tr("A value is stored"));
    makePlainPointerButton(m_clear);
    QPalette red = m_clear->palette();
    red.setColor(QPalette::ButtonText, Theme::color(NamedColor::Red));
    m_clear->setPalette(red);
    m_canClear = bool(onClear);
    if (onClear)
        connect(m_clear, &QPushButton::clicked, this, std::move(onClear));
    m_clear->setVisible(false);

    auto *label = PaneStyle::plainLabel(title);
    m_detail->setWordWrap(true);
    m_detail->setVisible(detail.has_value());
    m_heading = Column { spacing(2), label, m_detail }.emerge();
    m_heading->setMinimumWidth(140);
    Row { spacing(12), m_heading, Row { spacing(6), m_field, m_seal, m_clear } }.attachTo(this);

    bindTo(m_field, m_text);
    m_isSet.observe(this, [this] { update(); });
    m_text.observe(this, [this] { update(); });
    connect(m_field, &QLineEdit::textChanged, this, &SecretField::update);
    update();
}

void SecretField::setDetail(const std::optional<ShownText> &detail)
{
    m_detail->setText(detail.value_or(ShownText()));
    m_detail->setVisible(detail.has_value());
}

void SecretField::hideHeading()
{
    m_heading->hide();
}

void SecretField::update()
{
    const bool stored = m_isSet.get();
    m_field->setPlaceholderText(stored ? QStringLiteral(u"Saved \u00b7 type to replace") : tr("Not set"));
    const bool untouched = stored && m_field->text().isEmpty();
    m_seal->setVisible(untouched);
    m_clear->setVisible(untouched && m_canClear);
}

} // namespace Pelorin

#include "moc_SecretField.cpp"
