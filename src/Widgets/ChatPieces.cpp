/*
 * Builds the widgets of a chat row; each call returns a new one without a parent, so the caller
 * has to place it in a layout or delete it. Colours are settled when a widget is built: the
 * avatar's gradient goes into a pixmap shared through QPixmapCache, the bubble's accent into its
 * style sheet, so another look needs a new widget. The bubble works out its own width, from the
 * font and margins it has when a layout asks.
 */
#include "Widgets/ChatPieces.h"

#include "Widgets/Icons.h"
#include "Widgets/Theme.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QToolButton>

#include <algorithm>

namespace Pelorin {

QWidget *ChatPieces::avatar(int size, const QString &symbol, const QGradientStops &stops)
{
    auto *label = new QLabel;
    const qreal ratio = label->devicePixelRatioF();
    // Drawn once for each look, then shared: a transcript shows one avatar per reply.
    QString key = u"chatAvatar:" + symbol + u':' + QString::number(size) + u':' + QString::number(ratio);
    // Positions and colours both go into the key, or two gradients behind one symbol would share a
    // picture.
    for (const QGradientStop &stop : stops)
        key += u':' + QString::number(stop.first) + u'=' + QString::number(stop.second.rgba(), 16);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        // At size 28 and ratio 2 this holds 56 by 56 pixels, while the painter below still counts
        // in 28.
        pixmap = QPixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, size, size);
        gradient.setStops(stops);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawEllipse(QRectF(0, 0, size, size));
        const int glyph = size / 2;
        p.drawPixmap(QPointF((size - glyph) / 2.0, (size - glyph) / 2.0),
            Icons::pixmap(symbol, glyph, Qt::white, ratio));
        p.end();
        QPixmapCache::insert(key, pixmap);
    }
    label->setPixmap(pixmap);
    label->setFixedSize(size, size);
    label->setAccessibleName(QString());
    return label;
}

namespace {

// Asks for its text's width on one line, up to `widest`: a wrapping label's own guess breaks even
// a short text into lines. Narrower room wraps it, as any wrapping label.
class UserBubble : public QLabel
{
public:
    UserBubble(const QString &text, int widest)
        : QLabel(text)
        , m_widest(widest)
    { }

    QSize sizeHint() const override
    {
        if (m_widest <= 0)
            return QLabel::sizeHint();
        const QFontMetrics metrics(font());
        int natural = 0;
        for (const QStringView line : QStringView(text()).split(u'\n'))
            natural = std::max(natural, metrics.horizontalAdvance(line.toString()));
        const QMargins margins = contentsMargins();
        const int width = std::min(natural + margins.left() + margins.right() + 2, m_widest);
        return { width, heightForWidth(width) };
    }

private:
    int m_widest;
};

} // namespace

QLabel *ChatPieces::userBubble(const ShownText &text, qreal opacity, int widest)
{
    auto *bubble = new UserBubble(text, widest);
    bubble->setTextFormat(Qt::PlainText);
    bubble->setWordWrap(true);
    bubble->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bubble->setContentsMargins(12, 8, 12, 8);
    bubble->setObjectName(QStringLiteral("chatBubble"));
    // The name selector keeps the rule to this label, and the ARGB form carries the opacity, which
    // a plain colour name drops.
    bubble->setStyleSheet(QStringLiteral("#chatBubble { background: %1; color: white; border-radius: 14px; }")
                              .arg(Theme::withAlpha(Theme::accent(), opacity).name(QColor::HexArgb)));
    return bubble;
}

QLabel *ChatPieces::symbol(const QString &name, const QColor &tint, int size)
{
    auto *label = new QLabel;
    label->setPixmap(Icons::pixmap(name, size, tint, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

QToolButton *ChatPieces::iconButton(const QString &symbol, const QString &name, const QString &tip)
{
    auto *button = new QToolButton;
    button->setIcon(Icons::get(symbol));
    button->setAutoRaise(true);
    button->setAccessibleName(name);
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace Pelorin
