/*
 * Paints status dots and pill-shaped labels, and builds the status, severity, tag and count badges
 * from one Capsule whose Look makes the difference. The text builders shorten the text first, and
 * the badge gets a tooltip when what it shows differs from the whole. Colours are passed as
 * functions and asked for at each paint, so a repaint is enough to pick up a new theme.
 * Capsule::sizeHint() and paintEvent() rest on the same font, padding and gaps and have to change
 * together.
 */
#include "Widgets/Badges.h"

#include "Shared/OutsideText.h"

#include "Shared/RunStatus.h"
#include "Shared/TitleCase.h"
#include "Widgets/Icons.h"
#include "Widgets/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace Pelorin {

// `color` must hold a function: it is called at each paint without a check, unlike a Capsule's
// tint, which falls back to the accent colour.
StatusDot::StatusDot(std::function<QColor()> color, int size, QWidget *parent)
    : QWidget(parent)
    , m_color(std::move(color))
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusDot::setColor(std::function<QColor()> color)
{
    m_color = std::move(color);
    update();
}

void StatusDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half the width of the outline, which would otherwise be cut at the widget's edge
    // when the dot fills it.
    const QRectF r = QRectF(QPointF(0, 0), QSizeF(m_size, m_size)).adjusted(0.25, 0.25, -0.25, -0.25);
    p.setBrush(m_color());
    p.setPen(QPen(QColor(0, 0, 0, 26), 0.5));
    p.drawEllipse(r.translated((width() - m_size) / 2.0, (height() - m_size) / 2.0));
}

Capsule::Capsule(Look look, QWidget *parent)
    : QWidget(parent)
    , m_look(std::move(look))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The text is painted, not held by a label, so a screen reader gets it from this name;
    // setLook() has to renew it.
    setAccessibleName(m_look.text);
}

void Capsule::setLook(Look look)
{
    m_look = std::move(look);
    setAccessibleName(m_look.text);
    // A new text or padding changes sizeHint(), and the layout learns of it only through this;
    // update() covers a look of the same size.
    updateGeometry();
    update();
}

QFont Capsule::textFont() const
{
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * m_look.pointSizeFactor);
    f.setWeight(m_look.weight);
    return f;
}

QSize Capsule::sizeHint() const
{
    const QFontMetrics fm(textFont());
    int w = fm.horizontalAdvance(m_look.text);
    const int h = fm.height();
    // The symbol is a square as high as the text, with a gap of 4.
    if (!m_look.symbol.isEmpty())
        w += h + 4;
    const QMargins &pad = m_look.padding;
    // Never narrower than high, so a short text gives a circle: 7 wide and 16 high with side
    // padding of 4 makes 15, raised to 16.
    return { std::max(w + pad.left() + pad.right(), h + pad.top() + pad.bottom()),
        h + pad.top() + pad.bottom() };
}

void Capsule::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tint = m_look.tint ? m_look.tint() : Theme::accent();
    const QRectF r = rect();
    const double radius = r.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(m_look.filled ? tint : Theme::withAlpha(tint, m_look.fillOpacity));
    p.drawRoundedRect(r, radius, radius);
    const QColor fg = m_look.filled ? QColor(Qt::white) : tint;
    QRect content = rect().marginsRemoved(m_look.padding);
    if (!m_look.symbol.isEmpty()) {
        const int s = QFontMetrics(textFont()).height();
        const QRect iconRect(content.left(), content.top() + (content.height() - s) / 2, s, s);
        p.drawPixmap(iconRect, Icons::pixmap(m_look.symbol, s, fg, devicePixelRatioF()));
        // QRect::right() is the last pixel inside, so 5 leaves the gap of 4 that sizeHint()
        // counted: from left 6 with a symbol of 14, right() is 19 and the text starts at 24.
        content.setLeft(iconRect.right() + 5);
    }
    p.setFont(textFont());
    p.setPen(fg);
    // A filled capsule can be wider than its text because of the minimum width, so its text is
    // centred.
    p.drawText(content, m_look.filled ? Qt::AlignCenter : Qt::AlignVCenter | Qt::AlignLeft, m_look.text);
}

// Draws a pill without a widget and returns its width, so that the caller can place what follows.
// The painter's pen, brush and font are left changed.
int paintCapsule(QPainter *painter, QPoint topLeft, int height, const QString &text, const QString &symbol,
    const QColor &tint, const QFont &font, double fillOpacity)
{
    const QFontMetrics metrics(font);
    const int icon = symbol.isEmpty() ? 0 : metrics.height() - 2;
    // 7 on each side: a text 40 wide with metrics 16 high has an icon of 14 and gives 14 + 40 + 18
    // = 72. The text starts at 25 and ends at 65, 7 before the edge.
    const int width = 14 + metrics.horizontalAdvance(text) + (icon ? icon + 4 : 0);
    const QRectF box(topLeft, QSizeF(width, height));
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::withAlpha(tint, fillOpacity));
    painter->drawRoundedRect(box, height / 2.0, height / 2.0);
    int x = topLeft.x() + 7;
    if (icon) {
        painter->drawPixmap(x, topLeft.y() + (height - icon) / 2,
            Icons::pixmap(symbol, icon, tint, painter->device()->devicePixelRatioF()));
        x += icon + 4;
    }
    painter->setFont(font);
    painter->setPen(tint);
    painter->drawText(QRect(x, topLeft.y(), width, height), Qt::AlignVCenter | Qt::AlignLeft, text);
    return width;
}

ShownText statusTitle(const Outside &status)
{
    // A status of the runner's own shows as its bounded first line: a cell draws this at each
    // paint, and only that much is worked on.
    return titleCased(status, u'_');
}

ShownText statusBadgeText(const Outside &status)
{
    // Cut before it is recased, so the casing works on no more than the badge shows.
    return statusTitle(Outside(OutsideText::elided(status.wire(), tagLimit)));
}

ShownText severityBadgeText(const Outside &severity)
{
    // A severity is one short word; the badge sits in narrow headers and rows. Only a word of the
    // runner's vocabulary is recased.
    const Outside shown(OutsideText::elided(severity.wire(), tagLimit / 2));
    return isVocabularyWord(shown.wire(), u'_') ? Outside(capitalised(shown.wire())).shown() : shown.shown();
}

Capsule *makeStatusBadge(const Outside &status, QWidget *parent)
{
    // Colour and symbol come from the whole status, not from its shortened text. The name of the
    // colour is captured and Theme::color() is asked at each paint.
    const NamedColor color = RunStatus::color(status.wire());
    auto *badge = new Capsule({ statusBadgeText(status), RunStatus::symbol(status.wire()),
                                  [color] { return Theme::color(color); } },
        parent);
    if (badge->text() != statusTitle(status))
        badge->setToolTip(status.toolTip());
    return badge;
}

Capsule *makeSeverityBadge(const Outside &severity, QWidget *parent)
{
    const NamedColor color = RunStatus::color(severity.wire());
    Capsule::Look look { severityBadgeText(severity), {}, [color] { return Theme::color(color); } };
    look.fillOpacity = 0.14;
    look.weight = QFont::DemiBold;
    auto *badge = new Capsule(look, parent);
    const QString &whole = severity.wire();
    // The whole word is recased by the same rule before the comparison, so "high" shown as "High"
    // gets no tooltip. `look` is still intact here because the capsule took a copy.
    if (look.text != (isVocabularyWord(whole, u'_') ? capitalised(whole) : whole))
        badge->setToolTip(severity.toolTip());
    return badge;
}

namespace {

// A tag keeps its ideal width: a long one shows its start (`shown`), whole in the tooltip, so it
// never widens its row.
Capsule *tagCapsule(ShownText shown, const QString &whole, const ShownText &toolTip,
    std::function<QColor()> tint, QWidget *parent)
{
    Capsule::Look look { std::move(shown), {}, std::move(tint) };
    look.fillOpacity = 0.12;
    look.padding = QMargins(6, 1, 6, 1);
    look.pointSizeFactor = 0.8;
    auto *capsule = new Capsule(look, parent);
    // Compares look.text because `shown` was moved from above.
    if (look.text != whole)
        capsule->setToolTip(toolTip);
    return capsule;
}

} // namespace

Capsule *makeTagCapsule(const Outside &text, std::function<QColor()> tint, QWidget *parent)
{
    return tagCapsule(Outside(OutsideText::elided(text.wire(), tagLimit)).shown(), text.wire(),
        text.toolTip(), std::move(tint), parent);
}

// For text already in its shown form: there is no raw value to go back to, so the tooltip is made
// from the shown text itself.
Capsule *makeTagCapsule(const ShownText &text, std::function<QColor()> tint, QWidget *parent)
{
    return tagCapsule(
        OutsideText::elided(text, tagLimit), text, OutsideText::toolTip(text), std::move(tint), parent);
}

namespace {

// Used for a new badge and for each new count, so both look alike. No padding above or below: the
// badge is as high as its line of text.
Capsule::Look countLook(qint64 count)
{
    Capsule::Look look { ShownText::ours(QString::number(count)), {}, [] { return Theme::accent(); } };
    look.filled = true;
    look.padding = QMargins(4, 0, 4, 0);
    look.pointSizeFactor = 0.75;
    look.weight = QFont::Bold;
    return look;
}

} // namespace

Capsule *makeCountBadge(int count, QWidget *parent)
{
    auto *badge = new Capsule(countLook(count), parent);
    // Zero and negative counts hide the badge instead of showing a number.
    badge->setVisible(count > 0);
    return badge;
}

void setCount(Capsule *badge, qint64 count)
{
    // Replaces the whole look, so styling given to the badge elsewhere is lost. The look comes
    // first, so a badge that appears already has its new number.
    badge->setLook(countLook(count));
    badge->setVisible(count > 0);
}

} // namespace Pelorin

#include "moc_Badges.cpp"
