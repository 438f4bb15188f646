#pragma once
// One terminal's screen: libvterm's screen layer (UTF-8, alternate screen on) fed with the shell's
// output, plus a bounded scrollback ring, the cursor, and what the program asks of the terminal
// (title, current folder, clipboard copies, bell). Keys and pastes go in through the keyboard
// calls; whatever the terminal answers (typed bytes and replies to the program's queries) comes
// out through typed(). No widget: the session owns its screen, so screen and scrollback survive
// every view and every reconnect.
//
// Lines are addressed in one range: 0 .. scrollbackCount() - 1 are scrollback lines, oldest
// first, then the rows of the screen. Main thread only.
//
// Signals after each write() or resize(), in this order and only when something changed:
// damaged(first, last) in screen rows (inclusive), scrollbackChanged(), cursorChanged(); the
// program's requests (titleChanged, directoryReported, copyRequested, bell) come as they are met.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <deque>
#include <memory>
#include <vector>

namespace Pelorin {

struct TerminalColor
{
    enum class Kind : quint8 { Default, Indexed, Rgb };
    Kind kind = Kind::Default;
    quint8 r = 0; // the palette index of Indexed
    quint8 g = 0;
    quint8 b = 0;

    static TerminalColor indexed(quint8 index) { return { Kind::Indexed, index, 0, 0 }; }
    static TerminalColor rgb(quint8 r, quint8 g, quint8 b) { return { Kind::Rgb, r, g, b }; }
    friend bool operator==(const TerminalColor &, const TerminalColor &) = default;
};

struct TerminalCell
{
    enum Attribute : quint8 {
        Bold = 1,
        Italic = 2,
        Underline = 4,
        Reverse = 8,
        Strike = 16,
        Blink = 32,
        DoubleUnderline = 64,
    };
    char32_t ch = 0; // 0: blank
    quint8 width = 1; // 2: the left half of a wide character; 0: its right half
    quint8 attributes = 0;
    quint16 marks = 0; // combining marks: 1 + their offset in the line's `marks`, 0 for none
    TerminalColor fg;
    TerminalColor bg;

    // Same look: a run of cells drawn with one pen and one background.
    bool sameStyle(const TerminalCell &other) const
    {
        return attributes == other.attributes && fg == other.fg && bg == other.bg;
    }
};

struct TerminalLine
{
    std::vector<TerminalCell> cells; // may be shorter than the screen: the rest is blank
    std::u32string marks; // each cell's combining marks, 0-terminated
    // The cell's text: its character and its combining marks; empty for a blank or a right half.
    QString text(int column) const;
};

struct TerminalPos
{
    int line = 0; // in the one range of scrollback and screen
    int column = 0;
    friend auto operator<=>(const TerminalPos &, const TerminalPos &) = default;
};

class TerminalScreen : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultScrollbackLimit = 10'000;
    // An unterminated string command at the end of a write waits for the rest up to this size.
    static constexpr qsizetype maxHeldStringBytes = 1 << 20;
    static constexpr size_t writeChunkBytes = 16 * 1024;

    enum class Key {
        Enter,
        Tab,
        Backspace,
        Escape,
        Up,
        Down,
        Left,
        Right,
        Insert,
        Delete,
        Home,
        End,
        PageUp,
        PageDown,
        F1, // F1 .. F12 follow in order
    };
    enum Modifier { NoModifier = 0, Shift = 1, Alt = 2, Control = 4 };
    Q_DECLARE_FLAGS(Modifiers, Modifier)

    explicit TerminalScreen(int rows = 24, int cols = 80, int scrollbackLimit = defaultScrollbackLimit,
        QObject *parent = nullptr);
    ~TerminalScreen() override;

    // The program's output. Bytes may split UTF-8 sequences and escape sequences anywhere.
    void write(QByteArrayView bytes);
    // Both at least 1; else ignored. Emits resized() when the size changed.
    void resize(int rows, int cols);
    int rows() const { return m_rows; }
    int cols() const { return m_cols; }

    // --- lines ---
    int scrollbackCount() const { return int(m_scrollback.size()); }
    int lineCount() const { return scrollbackCount() + m_rows; }
    // A scrollback or screen line; blank beyond the end.
    void readLine(int line, TerminalLine &out) const;
    TerminalLine line(int line) const
    {
        TerminalLine out;
        readLine(line, out);
        return out;
    }
    // The text of lines, trailing blanks of each line dropped, lines joined by "\n". From `from`
    // up to but not including `to`, both in reading order.
    QString text(TerminalPos from, TerminalPos to) const;
    QString lineText(int line) const;

    // --- cursor and modes ---
    int cursorRow() const { return m_cursorRow; }
    int cursorColumn() const { return m_cursorCol; }
    bool cursorVisible() const { return m_cursorVisible; }
    bool altScreen() const { return m_altScreen; }
    bool reverseVideo() const { return m_reverse; }

    // --- input: the bytes come out of typed() ---
    void key(Key key, Modifiers modifiers = NoModifier);
    void character(char32_t c, Modifiers modifiers = NoModifier);
    // Line breaks become carriage returns and control characters other than tab go; bracketed
    // when the program turned that mode on.
    void paste(const QString &text);

Q_SIGNALS:
    void damaged(int firstRow, int lastRow);
    void scrollbackChanged();
    void cursorChanged();
    void resized(int rows, int cols);
    void typed(const QByteArray &bytes);
    void titleChanged(const QString &title);
    // The text after "7;" of an OSC 7 report, e.g. "file://host/home/ada".
    void directoryReported(const QString &text);
    // The decoded bytes of an OSC 52 copy.
    void copyRequested(const QByteArray &bytes);
    void bell();

public:
    struct Callbacks; // libvterm's callbacks, in the .cpp

private:
    friend struct Callbacks;

    void pushLine(int cols, const void *cells);
    bool popLine(int cols, void *cells);
    void damage(int first, int last);
    void handleOsc(QByteArrayView command);
    void finishChanges();
    void startChanges();

    // A line that left the screen, kept small: it is written once and read only when shown, and
    // the scrollback holds thousands.
    struct ScrollbackLine
    {
        struct Style
        {
            int column = 0; // where the run of this style starts
            quint8 attributes = 0;
            TerminalColor fg;
            TerminalColor bg;
        };
        std::vector<char32_t> chars; // a cell's character; 0 for blank, a marker for a right half
        std::vector<Style> styles; // in column order, the first at column 0
        std::u32string marks; // per cell with combining marks: its column, the marks, 0
    };
    void readScrollback(const ScrollbackLine &in, TerminalLine &out) const;

    struct VTermHandle;
    std::unique_ptr<VTermHandle> m_vt;
    int m_rows;
    int m_cols;
    int m_scrollbackLimit;
    std::deque<ScrollbackLine> m_scrollback;
    std::vector<ScrollbackLine> m_spareLines; // dropped lines kept for their storage
    QByteArray m_held; // an unterminated string command waiting for its end
    QByteArray m_typed; // the terminal's answer during the current call

    int m_cursorRow = 0;
    int m_cursorCol = 0;
    bool m_cursorVisible = true;
    bool m_altScreen = false;
    bool m_reverse = false;

    // Changes collected during one write.
    int m_damageFirst = -1;
    int m_damageLast = -1;
    bool m_scrollbackDirty = false;
    bool m_cursorDirty = false;
    int m_writing = 0;
};

} // namespace Pelorin

Q_DECLARE_OPERATORS_FOR_FLAGS(Pelorin::TerminalScreen::Modifiers)
