#include "Terminal/TerminalView.h"

#include "Widgets/Theme.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QtMath>

namespace Pelorin {

namespace {

// The sixteen ANSI colours, one set that reads on a dark background and one on a light one.
constexpr QRgb viewDarkAnsi[16] = { 0x1d1f21, 0xe0605c, 0x6cbf68, 0xd6b35a, 0x5f9ded, 0xc27bd6, 0x4fb8c4,
    0xc5c8c6, 0x70757a, 0xff7b72, 0x8fde88, 0xf2d27a, 0x8bb8ff, 0xdfa0f0, 0x7fd9e3, 0xffffff };
constexpr QRgb viewLightAnsi[16] = { 0x1d1f21, 0xc0352c, 0x2f8a32, 0x9a6b00, 0x2a5fc2, 0x9439a8, 0x1a7f8c,
    0x8a8d90, 0x5c6166, 0xe0443a, 0x3aa63f, 0xb58400, 0x3b78e7, 0xb04ccc, 0x239aaa, 0xb8bcc0 };

QRgb viewCubeColor(int index)
{
    if (index < 232) {
        const int i = index - 16;
        const auto level = [](int v) { return v == 0 ? 0 : 55 + v * 40; };
        return qRgb(level(i / 36), level((i / 6) % 6), level(i % 6));
    }
    const int grey = 8 + (index - 232) * 10;
    return qRgb(grey, grey, grey);
}

const QRegularExpression &viewLinkPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(https?://[^\s<>"'`]+)"));
    return pattern;
}

} // namespace

TerminalView::TerminalView(TerminalScreen &screen, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_screen(&screen)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    applyFont();

    connect(&screen, &TerminalScreen::damaged, this, &TerminalView::screenDamaged);
    connect(&screen, &TerminalScreen::scrollbackChanged, this, &TerminalView::syncScrollRange);
    connect(&screen, &TerminalScreen::resized, this, [this] {
        syncScrollRange();
        viewport()->update();
    });
    connect(&screen, &TerminalScreen::bell, this, [] { QApplication::beep(); });
    connect(&screen, &QObject::destroyed, this, [this] { viewport()->update(); });
    syncScrollRange();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TerminalView::applyFont()
{
    m_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_font.setPointSizeF(12);
    m_font.setStyleHint(QFont::Monospace);
    m_font.setKerning(false);
    const QFontMetricsF metrics(m_font);
    const qreal advance = metrics.horizontalAdvance(QLatin1Char('M'));
    m_cellWidth = qMax(1, qCeil(advance));
    m_cellHeight = qMax(1, qCeil(metrics.height()));
    m_ascent = qRound(metrics.ascent());
    // Each variant's glyphs are spaced to the whole-pixel cell, so a run of text stays on the grid.
    for (int variant = 0; variant < 4; ++variant) {
        QFont font = m_font;
        font.setBold(variant & 1);
        font.setItalic(variant & 2);
        font.setLetterSpacing(
            QFont::AbsoluteSpacing, m_cellWidth - QFontMetricsF(font).horizontalAdvance(QLatin1Char('M')));
        m_variants[variant] = font;
    }
    m_font = m_variants[0];
    fitScreen();
    viewport()->update();
}

void TerminalView::fitScreen()
{
    if (!m_screen)
        return;
    const QSize area = viewport()->size();
    const int cols = area.width() / m_cellWidth;
    const int rows = area.height() / m_cellHeight;
    // A hidden or collapsed view says nothing about the shell's size.
    if (cols >= 1 && rows >= 1)
        m_screen->resize(rows, cols);
}

int TerminalView::topLine() const
{
    return verticalScrollBar()->value();
}

bool TerminalView::followsOutput() const
{
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

void TerminalView::syncScrollRange()
{
    if (!m_screen)
        return;
    QScrollBar *bar = verticalScrollBar();
    const bool follow = followsOutput();
    bar->setPageStep(m_screen->rows());
    bar->setSingleStep(1);
    bar->setRange(0, m_screen->scrollbackCount());
    if (follow)
        bar->setValue(bar->maximum());
    viewport()->update();
}

void TerminalView::screenDamaged(int firstRow, int lastRow)
{
    if (!m_screen)
        return;
    if (hasSelection() && !m_selecting)
        clearSelection();
    const int base = m_screen->scrollbackCount();
    updateLines(base + firstRow, base + lastRow);
}

void TerminalView::updateLines(int firstLine, int lastLine)
{
    const int top = topLine();
    const int first = qMax(firstLine, top) - top;
    const int last = lastLine - top;
    if (last < 0 || first * m_cellHeight > viewport()->height())
        return;
    viewport()->update(
        QRect(0, first * m_cellHeight, viewport()->width(), (last - first + 1) * m_cellHeight));
}

void TerminalView::scrollContentsBy(int, int)
{
    viewport()->update();
}

QColor TerminalView::resolve(const TerminalColor &color, bool foreground, const QPalette &palette)
{
    switch (color.kind) {
    case TerminalColor::Kind::Default:
        return palette.color(foreground ? QPalette::Text : QPalette::Base);
    case TerminalColor::Kind::Indexed:
        if (color.r < 16) {
            const bool dark = palette.color(QPalette::Base).lightness() < 128;
            return QColor::fromRgb((dark ? viewDarkAnsi : viewLightAnsi)[color.r]);
        }
        return QColor::fromRgb(viewCubeColor(color.r));
    case TerminalColor::Kind::Rgb:
        return QColor(color.r, color.g, color.b);
    }
    return palette.color(QPalette::Text);
}

void TerminalView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QPalette &pal = palette();
    painter.fillRect(event->rect(), pal.color(QPalette::Base));
    if (!m_screen)
        return;
    const int top = topLine();
    const int firstRow = qMax(0, event->rect().top() / m_cellHeight);
    const int lastRow = qMin(m_screen->rows() - 1 + 1, event->rect().bottom() / m_cellHeight);
    TerminalLine line;
    for (int row = firstRow; row <= lastRow; ++row) {
        const int index = top + row;
        if (index >= m_screen->lineCount())
            break;
        m_screen->readLine(index, line);
        paintLine(painter, index, row * m_cellHeight, line);
    }

    // The caret: a filled accent cell while the view has the keyboard, an outline otherwise.
    const int caretLine = m_screen->scrollbackCount() + m_screen->cursorRow();
    const int caretRow = caretLine - top;
    if (m_screen->cursorVisible() && caretRow >= 0 && caretRow * m_cellHeight < viewport()->height()) {
        const QRect cell(
            m_screen->cursorColumn() * m_cellWidth, caretRow * m_cellHeight, m_cellWidth, m_cellHeight);
        const QColor accent = Theme::accent();
        if (hasFocus()) {
            painter.fillRect(cell, accent);
            m_screen->readLine(caretLine, line);
            const QString text = line.text(m_screen->cursorColumn());
            if (!text.isEmpty()) {
                painter.setFont(m_font);
                painter.setPen(pal.color(QPalette::Base));
                painter.drawText(QPointF(cell.left(), cell.top() + m_ascent), text);
            }
        } else {
            painter.setPen(accent);
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
        }
    }
}

void TerminalView::paintLine(QPainter &painter, int index, int y, const TerminalLine &line)
{
    const QPalette &pal = palette();
    const bool screenReverse = m_screen->reverseVideo();
    std::optional<TerminalPos> selFrom;
    std::optional<TerminalPos> selTo;
    if (hasSelection()) {
        selFrom = std::min(*m_anchor, *m_extent);
        selTo = std::max(*m_anchor, *m_extent);
    }
    const auto selected = [&](int col) {
        if (!selFrom)
            return false;
        const TerminalPos p { index, col };
        return *selFrom <= p && p < *selTo;
    };
    const auto colorsOf = [&](const TerminalCell &cell, int col) {
        QColor fg = resolve(cell.fg, true, pal);
        QColor bg = resolve(cell.bg, false, pal);
        if (bool(cell.attributes & TerminalCell::Reverse) != screenReverse)
            std::swap(fg, bg);
        if (selected(col)) {
            fg = pal.color(QPalette::HighlightedText);
            bg = pal.color(QPalette::Highlight);
        }
        return std::make_pair(fg, bg);
    };

    const int count = int(line.cells.size());
    // Backgrounds, in runs of one colour.
    const QColor base = pal.color(QPalette::Base);
    int runStart = 0;
    QColor runColor;
    const auto flushBackground = [&](int end) {
        if (end > runStart && runColor.isValid() && runColor != base)
            painter.fillRect(
                QRect(runStart * m_cellWidth, y, (end - runStart) * m_cellWidth, m_cellHeight), runColor);
    };
    const int selectionEnd = selTo && selTo->line == index
        ? selTo->column
        : (selTo && selTo->line > index ? m_screen->cols() : 0);
    const int columns = qMax(count, selectionEnd);
    for (int col = 0; col < columns; ++col) {
        const TerminalCell cell = col < count ? line.cells[size_t(col)] : TerminalCell {};
        const QColor bg = colorsOf(cell, col).second;
        if (col == 0 || bg != runColor) {
            flushBackground(col);
            runStart = col;
            runColor = bg;
        }
    }
    flushBackground(columns);

    // Text: plain ASCII cells of one look in one run; every other character in its own cell.
    QString run;
    int runX = 0;
    const TerminalCell *runCell = nullptr;
    QColor runFg;
    const auto fontFor = [this](const TerminalCell &cell) {
        QFont font = m_variants[(cell.attributes & TerminalCell::Bold ? 1 : 0)
            | (cell.attributes & TerminalCell::Italic ? 2 : 0)];
        font.setUnderline(cell.attributes & TerminalCell::Underline);
        font.setStrikeOut(cell.attributes & TerminalCell::Strike);
        return font;
    };
    const auto flushText = [&] {
        if (run.isEmpty() || !runCell)
            return;
        painter.setFont(fontFor(*runCell));
        painter.setPen(runFg);
        painter.drawText(QPointF(runX, y + m_ascent), run);
        run.clear();
    };
    for (int col = 0; col < count; ++col) {
        const TerminalCell &cell = line.cells[size_t(col)];
        if (cell.width == 0)
            continue;
        const QColor fg = colorsOf(cell, col).first;
        const bool plain = cell.ch >= 0x20 && cell.ch < 0x7F && cell.width == 1 && !cell.marks;
        const bool underlined = cell.attributes & (TerminalCell::Underline | TerminalCell::Strike);
        if (cell.ch == 0 && !underlined) {
            flushText();
            runCell = nullptr;
            continue;
        }
        if (plain && runCell && runCell->sameStyle(cell) && fg == runFg && !run.isEmpty()) {
            run += QChar(char16_t(cell.ch));
            continue;
        }
        flushText();
        runCell = &cell;
        runFg = fg;
        runX = col * m_cellWidth;
        if (plain || cell.ch == 0) {
            run = cell.ch ? QString(QChar(char16_t(cell.ch))) : QStringLiteral(" ");
            continue;
        }
        painter.setFont(fontFor(cell));
        painter.setPen(fg);
        painter.drawText(QPointF(runX, y + m_ascent), line.text(col));
        runCell = nullptr;
    }
    flushText();
}

void TerminalView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    fitScreen();
    syncScrollRange();
}

bool TerminalView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Every key the shell takes is its own, before the window's shortcuts, but the window's
        // Ctrl+Shift ones (Ctrl+Shift+T) and our own; a key the shell has no input for (Ctrl+1…9,
        // Ctrl+,) stays the window's, or it would reach neither.
        auto *key = static_cast<QKeyEvent *>(event);
        const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        const bool ours = key->key() == Qt::Key_C || key->key() == Qt::Key_V;
        if (mods == (Qt::ControlModifier | Qt::ShiftModifier) ? ours : sendKey(key, false)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool TerminalView::focusNextPrevChild(bool)
{
    return false; // Tab belongs to the shell
}

void TerminalView::keyPressEvent(QKeyEvent *event)
{
    const auto mods = event->modifiers();
    const bool ctrlShift = (mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier);
    if (ctrlShift && event->key() == Qt::Key_C) {
        copy();
        return;
    }
    if (ctrlShift && event->key() == Qt::Key_V) {
        paste();
        return;
    }
    if ((mods & Qt::ShiftModifier) && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        const int step = verticalScrollBar()->pageStep();
        verticalScrollBar()->setValue(
            verticalScrollBar()->value() + (event->key() == Qt::Key_PageUp ? -step : step));
        return;
    }
    if (sendKey(event)) {
        // Typing brings the prompt back into view.
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        clearSelection();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool TerminalView::sendKey(const QKeyEvent *event, bool send)
{
    if (!m_screen)
        return false;
    using K = TerminalScreen::Key;
    TerminalScreen::Modifiers mods;
    if (event->modifiers() & Qt::ShiftModifier)
        mods |= TerminalScreen::Shift;
    if (event->modifiers() & Qt::AltModifier)
        mods |= TerminalScreen::Alt;
    if (event->modifiers() & Qt::ControlModifier)
        mods |= TerminalScreen::Control;

    static const QHash<int, K> keys {
        { Qt::Key_Return, K::Enter },
        { Qt::Key_Enter, K::Enter },
        { Qt::Key_Tab, K::Tab },
        { Qt::Key_Backspace, K::Backspace },
        { Qt::Key_Escape, K::Escape },
        { Qt::Key_Up, K::Up },
        { Qt::Key_Down, K::Down },
        { Qt::Key_Left, K::Left },
        { Qt::Key_Right, K::Right },
        { Qt::Key_Insert, K::Insert },
        { Qt::Key_Delete, K::Delete },
        { Qt::Key_Home, K::Home },
        { Qt::Key_End, K::End },
        { Qt::Key_PageUp, K::PageUp },
        { Qt::Key_PageDown, K::PageDown },
    };
    const int key = event->key();
    if (key == Qt::Key_Backtab) {
        if (send)
            m_screen->key(K::Tab, mods | TerminalScreen::Shift);
        return true;
    }
    if (const auto found = keys.constFind(key); found != keys.cend()) {
        if (send)
            m_screen->key(*found, mods);
        return true;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        if (send)
            m_screen->key(K(int(K::F1) + key - Qt::Key_F1), mods);
        return true;
    }
    if (mods & TerminalScreen::Control) {
        // Ctrl with a letter or one of @ [ \ ] ^ _ is the control character; Ctrl+Space is NUL.
        char32_t c = 0;
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            c = char32_t(key - Qt::Key_A + 1);
        else if (key >= Qt::Key_At && key <= Qt::Key_Underscore)
            c = char32_t(key & 0x1F);
        else if (key == Qt::Key_Space)
            c = 0;
        else
            return false;
        if (send)
            m_screen->character(c, mods & TerminalScreen::Alt);
        return true;
    }
    const QString text = event->text();
    bool sent = false;
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x20 || c == 0x7F)
            continue;
        if (send)
            m_screen->character(c, mods & TerminalScreen::Alt);
        sent = true;
    }
    if (!sent && (mods & TerminalScreen::Alt) && key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
        // Alt+letter may come without text: the letter as the keyboard has it.
        char32_t c = char32_t(key);
        if (key >= Qt::Key_A && key <= Qt::Key_Z && !(mods & TerminalScreen::Shift))
            c = char32_t(key - Qt::Key_A + 'a');
        if (send)
            m_screen->character(c, TerminalScreen::Alt);
        sent = true;
    }
    return sent;
}

void TerminalView::inputMethodEvent(QInputMethodEvent *event)
{
    if (m_screen && !event->commitString().isEmpty()) {
        for (const char32_t c : event->commitString().toUcs4())
            m_screen->character(c);
    }
    event->accept();
}

TerminalPos TerminalView::positionAt(QPoint point) const
{
    const int row = qMax(0, point.y()) / m_cellHeight;
    const int col = qBound(0, (point.x() + m_cellWidth / 2) / m_cellWidth, m_screen ? m_screen->cols() : 0);
    return { topLine() + row, col };
}

void TerminalView::setSelection(TerminalPos from, TerminalPos to)
{
    m_anchor = from;
    m_extent = to;
    viewport()->update();
}

void TerminalView::clearSelection()
{
    if (!m_anchor && !m_extent)
        return;
    m_anchor.reset();
    m_extent.reset();
    viewport()->update();
}

QString TerminalView::selectedText() const
{
    if (!m_screen || !hasSelection())
        return {};
    return m_screen->text(std::min(*m_anchor, *m_extent), std::max(*m_anchor, *m_extent));
}

void TerminalView::copy()
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void TerminalView::paste()
{
    const QString text = QApplication::clipboard()->text();
    if (m_screen && !text.isEmpty())
        m_screen->paste(text);
}

std::optional<QUrl> TerminalView::linkAt(TerminalPos position) const
{
    if (!m_screen)
        return std::nullopt;
    // One character per column, so a match's offsets are columns.
    const TerminalLine line = m_screen->line(position.line);
    QString text;
    for (const TerminalCell &cell : line.cells)
        text += cell.ch >= 0x20 && cell.ch < 0x7F && cell.width == 1 ? QChar(char16_t(cell.ch)) : QChar(u' ');
    auto matches = viewLinkPattern().globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        if (position.column >= match.capturedStart() && position.column < match.capturedEnd()) {
            QString address = match.captured();
            while (!address.isEmpty() && QStringLiteral(".,;:!?)]}").contains(address.back()))
                address.chop(1);
            const QUrl url(address, QUrl::StrictMode);
            if (url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https")
                && !url.host().isEmpty())
                return url;
        }
    }
    return std::nullopt;
}

void TerminalView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    if (event->modifiers() & Qt::ControlModifier) {
        const TerminalPos cell { topLine() + point.y() / m_cellHeight, point.x() / m_cellWidth };
        if (const auto url = linkAt(cell)) {
            Q_EMIT linkActivated(*url);
            return;
        }
    }
    clearSelection();
    m_anchor = m_extent = positionAt(point);
    m_selecting = true;
}

void TerminalView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selecting)
        return;
    m_extent = positionAt(event->position().toPoint());
    viewport()->update();
}

void TerminalView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_selecting && event->button() == Qt::LeftButton) {
        m_selecting = false;
        m_extent = positionAt(event->position().toPoint());
        viewport()->update();
    }
}

void TerminalView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A word: the run of non-blank cells under the pointer.
    if (!m_screen || event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const int lineIndex = topLine() + point.y() / m_cellHeight;
    const int col = point.x() / m_cellWidth;
    const TerminalLine line = m_screen->line(lineIndex);
    const auto blank = [&](int c) {
        return c < 0 || c >= int(line.cells.size()) || line.cells[size_t(c)].ch == 0
            || line.cells[size_t(c)].ch == U' ';
    };
    if (blank(col))
        return;
    int start = col;
    int end = col;
    while (!blank(start - 1))
        --start;
    while (!blank(end + 1))
        ++end;
    m_selecting = false;
    setSelection({ lineIndex, start }, { lineIndex, end + 1 });
}

void TerminalView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TerminalView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TerminalView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        viewport()->update();
}

} // namespace Pelorin

#include "moc_TerminalView.cpp"
