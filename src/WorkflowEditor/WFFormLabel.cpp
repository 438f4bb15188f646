#include "WFFormLabel.h"

#include <QPainter>
#include <QStyleOption>
#include <QTextDocument>

#include <cmath>

namespace Pelorin {

WFFormLabel::WFFormLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{ }

WFFormLabel::~WFFormLabel() = default;

// What QLabel draws as one call of the style's drawItemText: its text in its font, nothing else.
bool WFFormLabel::plain() const
{
    if (text().isEmpty() || frameShape() != QFrame::NoFrame || margin() != 0 || indent() > 0 || buddy()
        || layoutDirection() != Qt::LeftToRight
        || (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)))
        return false;
    if (textFormat() == Qt::RichText || textFormat() == Qt::MarkdownText
        || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text())))
        return false;
    for (const QChar c : text()) {
        if (c == u'\t' || c == u'\r' || c == QChar(0x9c))
            return false;
    }
    return true;
}

// The lines as QPainter::drawText lays them out in a rectangle: whole-pixel line tops, lines past
// the rectangle's bottom left out, and the block placed by the vertical alignment.
const WFFormLabel::Lines &WFFormLabel::lines(const QRect &rect, int flags)
{
    if (m_lines && m_lines->size == rect.size() && m_lines->flags == flags && m_lines->text == text()
        && m_lines->font == font())
        return *m_lines;
    m_lines = std::make_unique<Lines>();
    Lines &l = *m_lines;
    l.text = text();
    l.font = font();
    l.size = rect.size();
    l.flags = flags;
    QString shown = l.text;
    shown.replace(u'\n', QChar::LineSeparator);
    l.layout.setText(shown);
    l.layout.setFont(QFont(l.font, this));
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    l.layout.setTextOption(option);
    l.layout.setCacheEnabled(true);
    const bool wrap = flags & Qt::TextWordWrap;
    const qreal lineWidth = wrap ? std::max<qreal>(0, rect.width()) : qreal(0x01000000);
    const qreal leading = QFontMetricsF(l.layout.font()).leading();
    qreal height = -leading;
    qreal width = 0;
    l.layout.beginLayout();
    for (;;) {
        QTextLine line = l.layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        if (height >= rect.height())
            break;
    }
    l.layout.endLayout();
    qreal y = 0;
    if (flags & Qt::AlignBottom)
        y = rect.height() - height;
    else if (flags & Qt::AlignVCenter)
        y = (rect.height() - height) / 2;
    qreal x = 0;
    if (flags & Qt::AlignRight)
        x = rect.width() - width;
    else if (flags & Qt::AlignHCenter)
        x = (rect.width() - width) / 2;
    l.bounds = QRectF(x, y, width, height);
    return l;
}

void WFFormLabel::paintEvent(QPaintEvent *event)
{
    if (!plain()) {
        QLabel::paintEvent(event);
        return;
    }
    const QRect rect = contentsRect();
    const int flags = int(QStyle::visualAlignment(Qt::LeftToRight, alignment()))
        | (wordWrap() ? int(Qt::TextWordWrap) : 0);
    const Lines &l = lines(rect, flags);
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));
    const QRectF bounds = l.bounds.translated(rect.topLeft());
    const bool clip = !QRectF(rect).contains(bounds);
    if (clip)
        painter.setClipRect(rect, Qt::IntersectClip);
    for (int i = 0; i < l.layout.lineCount(); ++i) {
        const QTextLine line = l.layout.lineAt(i);
        qreal x = 0;
        if (flags & Qt::AlignRight)
            x = rect.width() - line.horizontalAdvance();
        else if (flags & Qt::AlignHCenter)
            x = (rect.width() - line.horizontalAdvance()) / 2;
        line.draw(&painter, QPointF(rect.x() + x, rect.y() + bounds.y() - rect.y()));
    }
}

} // namespace Pelorin
