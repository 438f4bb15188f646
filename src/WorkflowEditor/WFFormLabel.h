#pragma once

#include <QLabel>
#include <QTextLayout>

#include <memory>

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

private:
    QTextLayout m_layout;
    QRectF m_bounds; // of the lines, relative to the rectangle
    int m_flags;
};

// A label of the step form. The form is painted whole each time it is shown (a selection, a wrap, an
// undo), and QLabel shapes its text again at each paint: this one keeps the laid-out lines for its
// text, font and size and draws them where QLabel would, so the pixels are the same. Labels showing
// rich text, a pixmap, a frame, a margin or an indent, selectable text or a mnemonic are painted by
// QLabel.
class WFFormLabel : public QLabel
{
public:
    explicit WFFormLabel(const QString &text, QWidget *parent = nullptr);
    explicit WFFormLabel(QWidget *parent = nullptr)
        : WFFormLabel(QString(), parent)
    { }
    ~WFFormLabel() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Lines
    {
        QString text;
        QFont font;
        QSize size;
        int flags = 0;
        WFTextLines lines;
    };
    bool plain() const;
    const WFTextLines &lines(const QRect &rect, int flags);
    std::unique_ptr<Lines> m_lines;
};

} // namespace Pelorin
