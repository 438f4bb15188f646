/*
 * Draws a legend button by hand, with swatch, label and optional value from left to right, and
 * turns its click into the toggled signal. sizeHint and paintEvent use the same constants and the
 * same elided label, so a layout change in one must be made in the other. The hidden state is set
 * at construction, and a click reports the wish without changing how the entry looks.
 */
#include "LegendEntry.h"
#include "Shared/OutsideText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace Pelorin {

namespace {
constexpr int swatchSize = 8;
constexpr int gap = 5;
constexpr int maxLabelWidth = 160;
constexpr QMargins padding(5, 2, 5, 2);
} // namespace

LegendEntry::LegendEntry(ShownText label, QColor color, QString value, bool hidden, QWidget *parent)
    : QAbstractButton(parent)
    , m_label(std::move(label))
    , m_color(std::move(color))
    , m_value(std::move(value))
    , m_hidden(hidden)
{
    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    caption.setStrikeOut(hidden);
    setFont(caption);
    setCursor(Qt::PointingHandCursor);
    // The overridden paintEvent draws m_label itself, so this text is not painted; accessibility
    // tools can read it as the button's name.
    setText(m_label);
    // The tooltip is built from the full label, since the painted one is cut at maxLabelWidth.
    setToolTip(OutsideText::toolTip(
        OutsideText::sentence(tr("%1 · click to toggle, Ctrl-click to isolate"), m_label)));
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT toggled(m_solo); });
}

QString LegendEntry::elidedLabel() const
{
    return fontMetrics().elidedText(m_label, Qt::ElideRight, maxLabelWidth);
}

QSize LegendEntry::sizeHint() const
{
    const auto metrics = fontMetrics();
    int width = swatchSize + gap + metrics.horizontalAdvance(elidedLabel());
    // The second gap is counted only with a value, so an entry without one ends right after its
    // label.
    if (!m_value.isEmpty())
        width += gap + metrics.horizontalAdvance(m_value);
    return QSize(width, std::max(metrics.height(), swatchSize)).grownBy(padding);
}

void LegendEntry::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect content = rect().marginsRemoved(padding);
    QColor secondary = palette().color(QPalette::PlaceholderText);
    QColor swatch = m_color;
    if (m_hidden) {
        swatch = secondary;
        swatch.setAlphaF(0.3f);
    }
    QPainterPath path;
    path.addRoundedRect(
        QRectF(content.left(), content.center().y() - swatchSize / 2.0 + 0.5, swatchSize, swatchSize), 2, 2);
    painter.fillPath(path, swatch);
    int x = content.left() + swatchSize + gap;
    const QString label = elidedLabel();
    painter.setPen(m_hidden ? secondary : palette().color(QPalette::WindowText));
    const int labelWidth = fontMetrics().horizontalAdvance(label);
    painter.drawText(
        QRect(x, content.top(), labelWidth, content.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
    x += labelWidth + gap;
    if (!m_value.isEmpty()) {
        painter.setPen(secondary);
        // QRect::right() is left + width - 1, so the + 1 gives the value the last pixel column
        // too.
        painter.drawText(QRect(x, content.top(), content.right() - x + 1, content.height()),
            Qt::AlignLeft | Qt::AlignVCenter, m_value);
    }
}

void LegendEntry::mouseReleaseEvent(QMouseEvent *event)
{
    // Must be set before the base class call, which emits clicked from inside; the constructor's
    // handler then passes m_solo on with toggled.
    m_solo = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    QAbstractButton::mouseReleaseEvent(event);
}

} // namespace Pelorin

#include "moc_LegendEntry.cpp"
