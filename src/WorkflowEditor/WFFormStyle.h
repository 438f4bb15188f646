#pragma once

#include <QCache>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QProxyStyle>

namespace Pelorin {

class WFTextLines;

// The style of the step form's line edits, buttons and labels: the application's, but a field's
// panel (its rounded, anti-aliased outline and fill, stroked again at each paint of the form) is
// drawn once per size, state and palette and then copied, and a text keeps its laid-out lines and,
// drawn straight into an image, the pixels it made there, to copy over the same pixels again. It
// wraps the style under the application's own proxy, so check boxes and choice boxes (whose
// indicators the application's proxy draws its own way) keep the application's style.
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
    // How many texts it has copied from the pixels it kept, instead of drawing them.
    int textsCopied() const { return m_textsCopied; }

private:
    struct TextKey
    {
        QString text;
        QFont font; // as the painter holds it
        int dpi = 0; // of the device the font is resolved for
        QSize size;
        int flags = 0;
        friend bool operator==(const TextKey &, const TextKey &) = default;
        friend size_t qHash(const TextKey &key, size_t seed = 0)
        {
            return qHashMulti(
                seed, key.text, key.font, key.dpi, key.size.width(), key.size.height(), key.flags);
        }
    };
    // A field's panel, as the style underneath draws it.
    struct PanelKey
    {
        QSize size;
        qreal ratio = 1;
        int state = 0;
        qint64 palette = 0;
        int lineWidth = 0;
        int midLineWidth = 0;
        int features = 0;
        friend bool operator==(const PanelKey &, const PanelKey &) = default;
        friend size_t qHash(const PanelKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.size.width(), key.size.height(), key.ratio, key.state, key.palette,
                key.lineWidth, key.midLineWidth, key.features);
        }
    };
    // A text drawn over pixels of the image the painter draws into.
    struct DrawnKey
    {
        TextKey text;
        QRgba64 pen;
        int hints = 0;
        QImage::Format format = QImage::Format_Invalid;
        QRect place; // of the pixels kept, relative to the text's rectangle
        friend bool operator==(const DrawnKey &, const DrawnKey &) = default;
        friend size_t qHash(const DrawnKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, quint64(key.pen), key.hints, int(key.format), key.place.x(),
                key.place.y(), key.place.width(), key.place.height());
        }
    };
    struct Drawn
    {
        QImage ground; // before the text
        QImage drawn; // after it
    };
    void drawLines(QPainter *painter, const QRect &rect, const TextKey &key, const WFTextLines &lines) const;
    mutable QCache<PanelKey, QPixmap> m_panels { 2 << 20 }; // bytes
    mutable QCache<TextKey, WFTextLines> m_texts { 256 };
    mutable QCache<DrawnKey, Drawn> m_drawn { 4 << 20 }; // bytes
    mutable int m_textsLaidOut = 0;
    mutable int m_textsCopied = 0;
    explicit WFFormStyle(QStyle *base);
};

} // namespace Pelorin
