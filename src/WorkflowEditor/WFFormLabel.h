#pragma once

#include <QLabel>
#include <QTextLayout>

class QPainter;

namespace Pelorin {

// Text laid out in a rectangle's size as QPainter::drawText lays it out (whole-pixel line tops,
// lines past the bottom left out, the block placed by the alignment), kept to be drawn again
// without shaping it again.
class WFTextLines
{
public:
    // Whether drawText would draw the text with these flags as plain lines: no tabs, mnemonics,
    // length variants or trailing spaces, left to right.
    static bool plain(const QString &text, int flags);
    // The font as the painter holds it (resolved for its device).
    WFTextLines(const QString &text, const QFont &font, QSize size, int flags);
    // With the painter's pen, in a rectangle of the size given.
    void draw(QPainter &painter, const QRect &rect) const;
    // The pixels the lines can touch, relative to the rectangle.
    QRect ink() const { return m_ink; }

private:
    QTextLayout m_layout;
    QRectF m_bounds; // of the lines, relative to the rectangle
    QRect m_ink;
    int m_flags;
};

// A label of the step form. The form is painted whole each time it is shown (a selection, a wrap, an
// undo), and QLabel shapes its text again at each paint: this one draws its text through the form's
// style, which keeps the laid-out lines, so the pixels are QLabel's.
class WFFormLabel : public QLabel
{
public:
    explicit WFFormLabel(const QString &text, QWidget *parent = nullptr);
    explicit WFFormLabel(QWidget *parent = nullptr)
        : WFFormLabel(QString(), parent)
    { }
};

} // namespace Pelorin
