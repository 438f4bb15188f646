#pragma once
// Draws one terminal screen and turns keys, pastes and the mouse into terminal input. The screen
// (and its scrollback) belongs to the session; a view may be made, moved between hosts and
// destroyed at any time without touching it.
//
// Cells follow the fixed-pitch system font at 12 pt; the view's size in cells becomes the screen's
// size (and so the shell's). Colours: the palette's Base and Text for the defaults, the accent for
// the caret, so light and dark follow the theme; 16, 256 and true colours as the program asks.
// Keys: Ctrl belongs to the shell (Ctrl+C is ^C); Ctrl+Shift+C copies the selection and
// Ctrl+Shift+V pastes; other Ctrl+Shift keys are left to the window's shortcuts. Alt is Meta.
// Ctrl+click opens an http or https address under the pointer. The wheel scrolls the scrollback;
// new output scrolls to the bottom unless the user scrolled away from it.
//
// Main thread.
#include "Terminal/TerminalScreen.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <optional>

namespace Pelorin {

class TerminalView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TerminalView(TerminalScreen &screen, QWidget *parent = nullptr);

    TerminalScreen *screen() const { return m_screen; }
    QSize cellSize() const { return { m_cellWidth, m_cellHeight }; }
    // The first line shown, in the screen's one range of scrollback and screen lines.
    int topLine() const;
    bool followsOutput() const;

    // The cell under a point of the viewport.
    TerminalPos positionAt(QPoint point) const;
    void setSelection(TerminalPos from, TerminalPos to);
    void clearSelection();
    bool hasSelection() const { return m_anchor && m_extent && *m_anchor != *m_extent; }
    QString selectedText() const;
    void copy();
    void paste();
    // The http or https address shown at a cell, if any.
    std::optional<QUrl> linkAt(TerminalPos position) const;

    // The colour a cell's colour has in `palette`.
    static QColor resolve(const TerminalColor &color, bool foreground, const QPalette &palette);

Q_SIGNALS:
    // The user asked to open a link (Ctrl+click); the page decides how.
    void linkActivated(const QUrl &url);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    void applyFont();
    void fitScreen();
    void syncScrollRange();
    void screenDamaged(int firstRow, int lastRow);
    void updateLines(int firstLine, int lastLine);
    // Sends the key's input to the shell; false, sending nothing, for a key the shell has no input
    // for. With `send` false it only tells which.
    bool sendKey(const QKeyEvent *event, bool send = true);
    void paintLine(QPainter &painter, int line, int y, const TerminalLine &cells);

    QPointer<TerminalScreen> m_screen;
    QFont m_font;
    QFont m_variants[4]; // plain, bold, italic, bold italic
    int m_cellWidth = 8;
    int m_cellHeight = 16;
    int m_ascent = 12;
    std::optional<TerminalPos> m_anchor;
    std::optional<TerminalPos> m_extent;
    bool m_selecting = false;
};

} // namespace Pelorin
