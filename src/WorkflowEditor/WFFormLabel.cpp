/*
 * Lays out plain text once for a given size and flags, then paints it from the kept layout.
 * plain() is the precondition: it accepts the texts and flags that the layout here can handle. The
 * constructor works out the lines, their bounds and the area their glyphs cover; draw() reuses the
 * stored vertical offset but aligns each line to the rectangle it gets, so that rectangle should
 * have the size given at construction.
 */
#include "WFFormLabel.h"

#include "WFFormStyle.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextDocument>

#include <cmath>

namespace Pelorin {

namespace {

// Where a line of `advance` starts in a rectangle `width` wide, as QPainter::drawText aligns it.
qreal alignedX(int flags, qreal width, qreal advance)
{
    // With width 100 and advance 40, right gives 60, centre 30 and left 0.
    if (flags & Qt::AlignRight)
        return width - advance;
    if (flags & Qt::AlignHCenter)
        return (width - advance) / 2;
    return 0;
}

} // namespace

bool WFTextLines::plain(const QString &text, int flags)
{
    // Expanding tabs changes nothing in a text without tabs (QLabel asks for it by default).
    constexpr int handled = (int(Qt::AlignHorizontal_Mask) & ~int(Qt::AlignJustify))
        | int(Qt::AlignVertical_Mask) | int(Qt::TextWordWrap) | int(Qt::TextShowMnemonic)
        | int(Qt::TextHideMnemonic) | int(Qt::TextForceLeftToRight) | int(Qt::TextExpandTabs);
    if (text.isEmpty() || (flags & ~handled) || text.back().isSpace())
        return false;
    // Refusing any ampersand is what lets plain() accept the mnemonic flags: there is never a
    // mnemonic to resolve.
    for (const QChar c : text) {
        if (c == u'\t' || c == u'\r' || c == u'&' || c == QChar(0x9c))
            return false;
    }
    return true;
}

WFTextLines::WFTextLines(const QString &text, const QFont &font, QSize size, int flags)
    : m_flags(flags)
{
    QString shown = text;
    // QTextLayout breaks lines at the separator character, not at a newline.
    shown.replace(u'\n', QChar::LineSeparator);
    m_layout.setText(shown);
    m_layout.setFont(font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    // The layout stays left-aligned; alignedX() shifts each line when it is measured or drawn.
    option.setAlignment(Qt::AlignLeft);
    m_layout.setTextOption(option);
    m_layout.setCacheEnabled(true);
    const bool wrap = flags & Qt::TextWordWrap;
    // Without wrapping the width is practically endless, so only separators break lines.
    const qreal lineWidth = wrap ? std::max<qreal>(0, size.width()) : qreal(0x01000000);
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = -leading;
    qreal width = 0;
    m_layout.beginLayout();
    for (;;) {
        QTextLine line = m_layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        // The line that reaches the bottom edge is kept, and those after it are not laid out.
        if (height >= size.height())
            break;
    }
    m_layout.endLayout();
    qreal y = 0;
    if (flags & Qt::AlignBottom)
        y = size.height() - height;
    else if (flags & Qt::AlignVCenter)
        y = (size.height() - height) / 2;
    m_bounds = QRectF(alignedX(flags, size.width(), width), y, width, height);
    // The glyphs' own boxes, and a margin for their antialiased edges; lines that do not fit are
    // clipped to the rectangle.
    QRectF ink;
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        const QTextLine line = m_layout.lineAt(i);
        const qreal lineX = alignedX(flags, size.width(), line.horizontalAdvance());
        for (const QGlyphRun &run : line.glyphRuns())
            ink |= run.boundingRect().translated(lineX, y);
    }
    m_ink = ink.toAlignedRect().adjusted(-2, -2, 2, 2);
    // Same test as the clip in draw(), so the ink area matches what gets painted.
    if (!QRectF(QPointF(), QSizeF(size)).contains(m_bounds))
        m_ink &= QRect(QPoint(), size);
}

void WFTextLines::draw(QPainter &painter, const QRect &rect) const
{
    if (painter.pen().style() == Qt::NoPen)
        return;
    const bool clip = !QRectF(rect).contains(m_bounds.translated(rect.topLeft()));
    if (clip) {
        painter.save();
        // Intersecting keeps a clip the caller has already set.
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        const QTextLine line = m_layout.lineAt(i);
        const qreal x = alignedX(m_flags, rect.width(), line.horizontalAdvance());
        // The line adds its own position within the layout, so only the block's offset is passed.
        line.draw(&painter, QPointF(rect.x() + x, rect.y() + m_bounds.y()));
    }
    if (clip)
        painter.restore();
}

WFFormLabel::WFFormLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    // QWidget does not take ownership of a style, so the instance must outlive the label.
    setStyle(WFFormStyle::instance());
}

} // namespace Pelorin
