/*
 * Maps an on/off state and its two texts to a Capsule look, computed at construction and again
 * when the state flips.
 */
#include "Settings/Connect/ConnStatusPill.h"

#include "Widgets/Theme.h"

namespace Pelorin {

// The base is initialised before the members, so lookFor() reads both texts before they are moved
// from; it is static because the object doesn't exist yet.
ConnStatusPill::ConnStatusPill(bool on, QString onText, QString offText, QWidget *parent)
    : Capsule(lookFor(on, onText, offText), parent)
    , m_on(on)
    , m_onText(std::move(onText))
    , m_offText(std::move(offText))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ConnStatusPill::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    setLook(lookFor(on, m_onText, m_offText));
}

Capsule::Look ConnStatusPill::lookFor(bool on, const QString &onText, const QString &offText)
{
    Look look;
    look.text = ShownText::ours(on ? onText : offText); // our words, from our table of services
    look.symbol = on ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle.dashed");
    // A function rather than a fixed colour, so the theme is asked whenever the tint is needed.
    look.tint = on ? std::function<QColor()>([] { return Theme::color(NamedColor::Green); })
                   : std::function<QColor()>([] { return Theme::secondaryLabel(); });
    look.fillOpacity = 0.12;
    look.padding = QMargins(7, 2, 7, 2);
    look.weight = QFont::Medium;
    return look;
}

} // namespace Pelorin

#include "moc_ConnStatusPill.cpp"
