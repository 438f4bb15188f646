#pragma once

#include <QCache>
#include <QFont>
#include <QProxyStyle>

namespace Pelorin {

class WFTextLines;

// The style of the step form's line edits and buttons: the application's, but a field's panel (its
// rounded, anti-aliased outline and fill, stroked again at each paint of the form) is drawn once per
// size, state and palette and then copied, and a button's text keeps its laid-out lines.
class WFFormStyle : public QProxyStyle
{
public:
    // One for the application, made on first use from the application's style.
    static WFFormStyle *instance();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
        const QString &text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
    // How many texts it has laid out to keep: one drawn again in the same font, size and flags is
    // not laid out again.
    int textsLaidOut() const { return m_textsLaidOut; }

private:
    struct TextKey
    {
        QString text;
        QFont font; // as the painter holds it
        int dpi = 0; // of the device the font is resolved for
        QSize size;
        int flags = 0;
        friend bool operator==(const TextKey &, const TextKey &) = default;
        friend size_t qHash(const TextKey &key, size_t seed)
        {
            return qHashMulti(
                seed, key.text, key.font, key.dpi, key.size.width(), key.size.height(), key.flags);
        }
    };
    mutable QCache<TextKey, WFTextLines> m_texts { 256 };
    mutable int m_textsLaidOut = 0;
    explicit WFFormStyle(QStyle *base);
};

} // namespace Pelorin
