#include "Terminal/TerminalScreen.h"

#include "Shared/LazyLibrary.h"

#include <QPointer>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string_view>
#include <vterm.h>

namespace Pelorin {

namespace {

// libvterm, opened with the first terminal: the start need not load it. (Its colour setters are
// inline in the header.)
struct Libvterm
{
    LazyLibrary library { "libvterm.so.0" };
    PELORIN_LAZY_FUNCTION(library, vterm_free);
    PELORIN_LAZY_FUNCTION(library, vterm_input_write);
    PELORIN_LAZY_FUNCTION(library, vterm_keyboard_end_paste);
    PELORIN_LAZY_FUNCTION(library, vterm_keyboard_key);
    PELORIN_LAZY_FUNCTION(library, vterm_keyboard_start_paste);
    PELORIN_LAZY_FUNCTION(library, vterm_keyboard_unichar);
    PELORIN_LAZY_FUNCTION(library, vterm_new);
    PELORIN_LAZY_FUNCTION(library, vterm_obtain_screen);
    PELORIN_LAZY_FUNCTION(library, vterm_obtain_state);
    PELORIN_LAZY_FUNCTION(library, vterm_output_set_callback);
    PELORIN_LAZY_FUNCTION(library, vterm_screen_enable_altscreen);
    PELORIN_LAZY_FUNCTION(library, vterm_screen_flush_damage);
    PELORIN_LAZY_FUNCTION(library, vterm_screen_get_cell);
    PELORIN_LAZY_FUNCTION(library, vterm_screen_reset);
    PELORIN_LAZY_FUNCTION(library, vterm_screen_set_callbacks);
    PELORIN_LAZY_FUNCTION(library, vterm_screen_set_damage_merge);
    PELORIN_LAZY_FUNCTION(library, vterm_screen_set_unrecognised_fallbacks);
    PELORIN_LAZY_FUNCTION(library, vterm_set_size);
    PELORIN_LAZY_FUNCTION(library, vterm_set_utf8);
    PELORIN_LAZY_FUNCTION(library, vterm_state_get_cursorpos);
    PELORIN_LAZY_FUNCTION(library, vterm_state_get_default_colors);
};

const Libvterm &libvterm()
{
    static Libvterm loaded;
    return loaded;
}

constexpr uint32_t screenRightHalf = 0xFFFFFFFF; // libvterm's first char of a wide character's right half

TerminalColor fromVTerm(const VTermColor &color, bool background)
{
    if (background ? VTERM_COLOR_IS_DEFAULT_BG(&color) : VTERM_COLOR_IS_DEFAULT_FG(&color))
        return {};
    if (VTERM_COLOR_IS_INDEXED(&color))
        return TerminalColor::indexed(color.indexed.idx);
    return TerminalColor::rgb(color.rgb.red, color.rgb.green, color.rgb.blue);
}

VTermColor toVTerm(const TerminalColor &color, const VTermColor &fallback)
{
    VTermColor out;
    switch (color.kind) {
    case TerminalColor::Kind::Default:
        return fallback;
    case TerminalColor::Kind::Indexed:
        vterm_color_indexed(&out, color.r);
        return out;
    case TerminalColor::Kind::Rgb:
        vterm_color_rgb(&out, color.r, color.g, color.b);
        return out;
    }
    return fallback;
}

// libvterm's cell keeps a cell's style (attributes, then both colours) in consecutive bytes: two
// cells with the same bytes there look the same.
constexpr size_t styleBytes = sizeof(VTermScreenCellAttrs) + 2 * sizeof(VTermColor);
static_assert(offsetof(VTermScreenCell, fg) == offsetof(VTermScreenCell, attrs) + sizeof(VTermScreenCellAttrs)
    && offsetof(VTermScreenCell, bg) == offsetof(VTermScreenCell, fg) + sizeof(VTermColor));

bool sameStyle(const VTermScreenCell &a, const VTermScreenCell &b)
{
    return std::memcmp(&a.attrs, &b.attrs, styleBytes) == 0;
}

quint8 attributesFrom(const VTermScreenCellAttrs &attrs)
{
    quint8 a = 0;
    if (attrs.bold)
        a |= TerminalCell::Bold;
    if (attrs.italic)
        a |= TerminalCell::Italic;
    if (attrs.underline)
        a |= TerminalCell::Underline;
    if (attrs.underline == VTERM_UNDERLINE_DOUBLE)
        a |= TerminalCell::DoubleUnderline;
    if (attrs.reverse)
        a |= TerminalCell::Reverse;
    if (attrs.strike)
        a |= TerminalCell::Strike;
    if (attrs.blink)
        a |= TerminalCell::Blink;
    return a;
}

// Turns `count` of libvterm's cells into ours, appended to `out`. A line is mostly long runs of
// one style, so the style is worked out once per run and only the characters cell by cell.
void appendCells(const VTermScreenCell *in, int count, TerminalLine &out)
{
    out.cells.reserve(out.cells.size() + size_t(count));
    for (int start = 0; start < count;) {
        TerminalCell styled;
        styled.attributes = attributesFrom(in[start].attrs);
        styled.fg = fromVTerm(in[start].fg, false);
        styled.bg = fromVTerm(in[start].bg, true);
        int end = start;
        do {
            const VTermScreenCell &from = in[end];
            TerminalCell cell = styled;
            if (from.chars[0] == screenRightHalf) {
                cell.width = 0;
            } else {
                cell.ch = from.chars[0];
                cell.width = from.width >= 2 ? 2 : 1;
                if (from.chars[1] != 0 && cell.ch != 0 && out.marks.size() < 0xFFFE) {
                    cell.marks = quint16(out.marks.size() + 1);
                    for (int i = 1; i < VTERM_MAX_CHARS_PER_CELL && from.chars[i]; ++i)
                        out.marks.push_back(from.chars[i]);
                    out.marks.push_back(0);
                }
            }
            out.cells.push_back(cell);
            ++end;
        } while (end < count && sameStyle(in[end], in[start]));
        start = end;
    }
}

bool isBlank(const TerminalCell &cell)
{
    return cell.ch == 0 && cell.width == 1 && cell.attributes == 0
        && cell.fg.kind == TerminalColor::Kind::Default && cell.bg.kind == TerminalColor::Kind::Default;
}

// The start of an OSC or DCS string that `data` ends inside (or of a lone ESC at its end), or npos. libvterm
// 0.1.4 loses the beginning of a string that one write leaves open, and misreads an ST whose ESC ends a
// write, so such a tail waits for the next write. Within a string, BEL ends it and CAN or SUB cancel it; any
// ESC ends it too (as ST, or by starting another sequence).
size_t openStringStart(std::string_view data)
{
    const auto opens = [&](size_t esc, size_t end) {
        return esc + 1 < end && (data[esc + 1] == ']' || data[esc + 1] == 'P')
            && data.substr(esc + 2, end - esc - 2).find_first_of("\x07\x18\x1a") == std::string_view::npos;
    };
    const size_t last = data.rfind('\x1b');
    if (last == std::string_view::npos)
        return std::string_view::npos;
    if (last + 1 < data.size())
        return opens(last, data.size()) ? last : std::string_view::npos;
    // A lone ESC at the end: the first half of an ST when a string is open before it, else
    // perhaps the start of one; it waits either way.
    const size_t previous = last == 0 ? std::string_view::npos : data.rfind('\x1b', last - 1);
    return previous != std::string_view::npos && opens(previous, last) ? previous : last;
}

// The length of the string command at the start of `data` (ESC ] or ESC P) through its end; npos
// when `data` ends before it does.
size_t stringEnd(std::string_view data)
{
    const size_t stop = data.find_first_of("\x07\x18\x1a\x1b", 2);
    if (stop == std::string_view::npos)
        return std::string_view::npos;
    if (data[stop] != '\x1b')
        return stop + 1;
    if (stop + 1 == data.size())
        return std::string_view::npos; // perhaps the first half of an ST
    return data[stop + 1] == '\\' ? stop + 2 : stop;
}

// How many bytes at the end of `data` begin a UTF-8 character that `data` ends inside; 0 when it ends
// between characters.
size_t cutCharacterLength(std::string_view data)
{
    for (size_t back = 1; back <= std::min<size_t>(3, data.size()); ++back) {
        const auto byte = static_cast<unsigned char>(data[data.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        if (byte < 0xC2 || byte > 0xF4)
            return 0; // not the start of a longer character
        const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        return length > back ? back : 0;
    }
    return 0;
}

QString withoutControls(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u != 0x7F && !(u >= 0x80 && u < 0xA0))
            out.append(c);
    }
    return out;
}

VTermKey vtermKey(TerminalScreen::Key key)
{
    using K = TerminalScreen::Key;
    switch (key) {
    case K::Enter:
        return VTERM_KEY_ENTER;
    case K::Tab:
        return VTERM_KEY_TAB;
    case K::Backspace:
        return VTERM_KEY_BACKSPACE;
    case K::Escape:
        return VTERM_KEY_ESCAPE;
    case K::Up:
        return VTERM_KEY_UP;
    case K::Down:
        return VTERM_KEY_DOWN;
    case K::Left:
        return VTERM_KEY_LEFT;
    case K::Right:
        return VTERM_KEY_RIGHT;
    case K::Insert:
        return VTERM_KEY_INS;
    case K::Delete:
        return VTERM_KEY_DEL;
    case K::Home:
        return VTERM_KEY_HOME;
    case K::End:
        return VTERM_KEY_END;
    case K::PageUp:
        return VTERM_KEY_PAGEUP;
    case K::PageDown:
        return VTERM_KEY_PAGEDOWN;
    default:
        break;
    }
    const int function = int(key) - int(K::F1) + 1;
    return function >= 1 && function <= 12 ? VTermKey(VTERM_KEY_FUNCTION(function)) : VTERM_KEY_NONE;
}

VTermModifier vtermModifiers(TerminalScreen::Modifiers modifiers)
{
    int out = VTERM_MOD_NONE;
    if (modifiers & TerminalScreen::Shift)
        out |= VTERM_MOD_SHIFT;
    if (modifiers & TerminalScreen::Alt)
        out |= VTERM_MOD_ALT;
    if (modifiers & TerminalScreen::Control)
        out |= VTERM_MOD_CTRL;
    return VTermModifier(out);
}

} // namespace

QString TerminalLine::text(int column) const
{
    if (column < 0 || column >= int(cells.size()))
        return {};
    const TerminalCell &cell = cells[size_t(column)];
    if (cell.ch == 0 || cell.width == 0)
        return {};
    std::u32string chars(1, cell.ch);
    if (cell.marks) {
        for (size_t i = cell.marks - 1u; i < marks.size() && marks[i]; ++i)
            chars.push_back(marks[i]);
    }
    return QString::fromUcs4(chars.data(), qsizetype(chars.size()));
}

struct TerminalScreen::VTermHandle
{
    VTerm *vt = nullptr;
    VTermScreen *screen = nullptr;
    VTermState *state = nullptr;
    // Requests met during a write, delivered once libvterm has returned: a receiver may do anything,
    // even destroy this screen.
    std::vector<std::function<void()>> deferred;
    // A screen row as libvterm hands it, read cell by cell; zeroed first, so the bits of the
    // attributes that libvterm does not set compare equal.
    std::vector<VTermScreenCell> row;
    ~VTermHandle()
    {
        if (vt)
            libvterm().vterm_free(vt);
    }
};

struct TerminalScreen::Callbacks
{
    static TerminalScreen *self(void *user) { return static_cast<TerminalScreen *>(user); }

    static int damage(VTermRect rect, void *user)
    {
        self(user)->damage(rect.start_row, rect.end_row - 1);
        return 1;
    }
    static int moveCursor(VTermPos pos, VTermPos old, int visible, void *user)
    {
        TerminalScreen *s = self(user);
        s->damage(old.row, old.row);
        s->damage(pos.row, pos.row);
        s->m_cursorRow = pos.row;
        s->m_cursorCol = pos.col;
        s->m_cursorVisible = visible;
        s->m_cursorDirty = true;
        return 1;
    }
    static int setProperty(VTermProp prop, VTermValue *value, void *user)
    {
        TerminalScreen *s = self(user);
        switch (prop) {
        case VTERM_PROP_CURSORVISIBLE:
            s->m_cursorVisible = value->boolean;
            s->m_cursorDirty = true;
            s->damage(s->m_cursorRow, s->m_cursorRow);
            break;
        case VTERM_PROP_ALTSCREEN:
            s->m_altScreen = value->boolean;
            s->damage(0, s->m_rows - 1);
            break;
        case VTERM_PROP_REVERSE:
            s->m_reverse = value->boolean;
            s->damage(0, s->m_rows - 1);
            break;
        case VTERM_PROP_TITLE: {
            // 0.1.4 hands the whole title, NUL-terminated.
            const QString title = withoutControls(QString::fromUtf8(value->string ? value->string : ""));
            s->m_vt->deferred.push_back([s, title] { Q_EMIT s->titleChanged(title); });
            break;
        }
        default:
            break;
        }
        return 1;
    }
    static int bell(void *user)
    {
        TerminalScreen *s = self(user);
        s->m_vt->deferred.push_back([s] { Q_EMIT s->bell(); });
        return 1;
    }
    static int pushLine(int cols, const VTermScreenCell *cells, void *user)
    {
        self(user)->pushLine(cols, cells);
        return 1;
    }
    static int popLine(int cols, VTermScreenCell *cells, void *user)
    {
        return self(user)->popLine(cols, cells) ? 1 : 0;
    }
    static int osc(const char *command, size_t length, void *user)
    {
        // Longer than anything we let through is a length 0.1.4 made up; never read it.
        if (!command || length > size_t(2 * maxHeldStringBytes))
            return 0;
        self(user)->handleOsc(QByteArrayView(command, qsizetype(length)));
        return 1;
    }
    static void output(const char *bytes, size_t length, void *user)
    {
        // Every output call runs inside a write or a keyboard call; their end sends it in one piece.
        self(user)->m_typed.append(bytes, qsizetype(length));
    }
};

TerminalScreen::TerminalScreen(int rows, int cols, int scrollbackLimit, QObject *parent)
    : QObject(parent)
    , m_vt(std::make_unique<VTermHandle>())
    , m_rows(qMax(1, rows))
    , m_cols(qMax(1, cols))
    , m_scrollbackLimit(qMax(0, scrollbackLimit))
{
    static const VTermScreenCallbacks screenCallbacks = {
        .damage = &TerminalScreen::Callbacks::damage,
        .moverect = nullptr, // moved areas are reported as damage
        .movecursor = &TerminalScreen::Callbacks::moveCursor,
        .settermprop = &TerminalScreen::Callbacks::setProperty,
        .bell = &TerminalScreen::Callbacks::bell,
        .resize = nullptr,
        .sb_pushline = &TerminalScreen::Callbacks::pushLine,
        .sb_popline = &TerminalScreen::Callbacks::popLine,
    };

    static const VTermParserCallbacks screenFallbacks = {
        .text = nullptr,
        .control = nullptr,
        .escape = nullptr,
        .csi = nullptr,
        .osc = &TerminalScreen::Callbacks::osc,
        .dcs = nullptr,
        .resize = nullptr,
    };

    m_damageFirst = m_damageLast = -1;
    m_cursorDirty = false;
    // Without libvterm the screen stays empty and drops what it is sent.
    if (!libvterm().library.complete()) {
        qWarning("The terminal cannot draw: %s", qPrintable(libvterm().library.error()));
        return;
    }
    m_vt->vt = libvterm().vterm_new(m_rows, m_cols);
    libvterm().vterm_set_utf8(m_vt->vt, 1);
    m_vt->screen = libvterm().vterm_obtain_screen(m_vt->vt);
    m_vt->state = libvterm().vterm_obtain_state(m_vt->vt);
    libvterm().vterm_output_set_callback(m_vt->vt, &Callbacks::output, this);
    libvterm().vterm_screen_set_callbacks(m_vt->screen, &screenCallbacks, this);
    libvterm().vterm_screen_set_unrecognised_fallbacks(m_vt->screen, &screenFallbacks, this);
    libvterm().vterm_screen_enable_altscreen(m_vt->screen, 1);
    libvterm().vterm_screen_set_damage_merge(m_vt->screen, VTERM_DAMAGE_SCROLL);
    libvterm().vterm_screen_reset(m_vt->screen, 1);
}

TerminalScreen::~TerminalScreen() = default;

void TerminalScreen::startChanges()
{
    ++m_writing;
}

void TerminalScreen::finishChanges()
{
    if (--m_writing > 0)
        return;
    if (m_vt->screen)
        libvterm().vterm_screen_flush_damage(m_vt->screen);
    QPointer self(this);
    auto deferred = std::exchange(m_vt->deferred, {});
    if (!m_typed.isEmpty()) {
        Q_EMIT typed(std::exchange(m_typed, {}));
        if (!self)
            return;
    }
    if (m_damageFirst >= 0) {
        const int first = qMax(0, m_damageFirst);
        const int last = qMin(m_rows - 1, m_damageLast);
        m_damageFirst = m_damageLast = -1;
        if (first <= last)
            Q_EMIT damaged(first, last);
        if (!self)
            return;
    }
    if (std::exchange(m_scrollbackDirty, false)) {
        Q_EMIT scrollbackChanged();
        if (!self)
            return;
    }
    if (std::exchange(m_cursorDirty, false)) {
        Q_EMIT cursorChanged();
        if (!self)
            return;
    }
    for (const auto &request : deferred) {
        request();
        if (!self)
            return;
    }
}

void TerminalScreen::write(QByteArrayView bytes)
{
    if (!m_vt->vt)
        return;
    QByteArray joined;
    std::string_view data(bytes.data(), size_t(bytes.size()));
    if (!m_held.isEmpty()) {
        joined = std::exchange(m_held, {}) + bytes;
        data = std::string_view(joined.constData(), size_t(joined.size()));
    }
    startChanges();
    size_t pos = 0;
    bool held = false;
    while (pos < data.size() && !held) {
        // libvterm 0.1.4 copies each text run of a write onto the stack, four bytes a byte: it is fed
        // in pieces, each ending outside any string command.
        size_t end = std::min(data.size(), pos + writeChunkBytes);
        // A piece ends between UTF-8 characters: libvterm shows a character cut in two as two
        // replacement characters.
        if (end < data.size())
            end -= std::min(end - pos - 1, cutCharacterLength(data.substr(pos, end - pos)));
        const size_t open = openStringStart(data.substr(pos, end - pos));
        if (open != std::string_view::npos && open > 0 && end < data.size()) {
            end = pos + open;
        } else if (open != std::string_view::npos) {
            const size_t close = stringEnd(data.substr(pos + open));
            if (close == std::string_view::npos) {
                // Open up to the end of what we have: the rest waits for the next write.
                const size_t start = pos + open;
                if (data.size() - start <= size_t(maxHeldStringBytes)) {
                    m_held = QByteArray(data.data() + start, qsizetype(data.size() - start));
                    end = start;
                    held = true;
                } else {
                    end = data.size();
                }
            } else {
                end = pos + open + close;
            }
        }
        if (!held && end == data.size()) {
            // The rest of a character cut by the sender waits for the next write.
            const size_t cut = cutCharacterLength(data.substr(pos, end - pos));
            if (cut > 0) {
                m_held = QByteArray(data.data() + end - cut, qsizetype(cut));
                end -= cut;
                held = true;
            }
        }
        if (end > pos)
            libvterm().vterm_input_write(m_vt->vt, data.data() + pos, end - pos);
        pos = end;
    }
    finishChanges();
}

void TerminalScreen::resize(int rows, int cols)
{
    if (rows < 1 || cols < 1 || (rows == m_rows && cols == m_cols) || !m_vt->vt)
        return;
    startChanges();
    m_rows = rows;
    m_cols = cols;
    libvterm().vterm_set_size(m_vt->vt, rows, cols);
    VTermPos cursor;
    libvterm().vterm_state_get_cursorpos(m_vt->state, &cursor);
    m_cursorRow = cursor.row;
    m_cursorCol = cursor.col;
    m_cursorDirty = true;
    damage(0, rows - 1);
    m_vt->deferred.push_back([this, rows, cols] { Q_EMIT resized(rows, cols); });
    finishChanges();
}

void TerminalScreen::damage(int first, int last)
{
    if (first > last)
        return;
    m_damageFirst = m_damageFirst < 0 ? first : qMin(m_damageFirst, first);
    m_damageLast = qMax(m_damageLast, last);
}

void TerminalScreen::pushLine(int cols, const void *data)
{
    if (m_scrollbackLimit == 0)
        return;
    const auto *cells = static_cast<const VTermScreenCell *>(data);
    ScrollbackLine line;
    if (!m_spareLines.empty()) {
        line = std::move(m_spareLines.back());
        m_spareLines.pop_back();
        line.chars.clear();
        line.styles.clear();
        line.marks.clear();
    }
    int used = cols;
    while (used > 0 && cells[used - 1].chars[0] == 0 && !cells[used - 1].attrs.reverse
        && VTERM_COLOR_IS_DEFAULT_BG(&cells[used - 1].bg) && !cells[used - 1].attrs.underline)
        --used;
    line.chars.resize(size_t(used));
    for (int col = 0; col < used; ++col) {
        const VTermScreenCell &cell = cells[col];
        if (col == 0 || !sameStyle(cell, cells[col - 1]))
            line.styles.push_back(
                { col, attributesFrom(cell.attrs), fromVTerm(cell.fg, false), fromVTerm(cell.bg, true) });
        line.chars[size_t(col)] = cell.chars[0];
        if (cell.chars[1] != 0 && cell.chars[0] != 0 && cell.chars[0] != screenRightHalf) {
            line.marks.push_back(char32_t(col));
            for (int i = 1; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
                line.marks.push_back(cell.chars[i]);
            line.marks.push_back(0);
        }
    }
    m_scrollback.push_back(std::move(line));
    if (int(m_scrollback.size()) > m_scrollbackLimit) {
        if (m_spareLines.size() < 64)
            m_spareLines.push_back(std::move(m_scrollback.front()));
        m_scrollback.pop_front();
        // The next line to drop lends its storage to the next line pushed: it was written
        // thousands of lines ago and is out of the caches by now.
        if (!m_scrollback.empty()) {
            __builtin_prefetch(m_scrollback.front().chars.data(), 1);
            __builtin_prefetch(m_scrollback.front().styles.data(), 1);
        }
    }
    m_scrollbackDirty = true;
}

void TerminalScreen::readScrollback(const ScrollbackLine &in, TerminalLine &out) const
{
    const size_t count = in.chars.size();
    out.cells.resize(count);
    for (size_t s = 0; s < in.styles.size(); ++s) {
        const ScrollbackLine::Style &style = in.styles[s];
        TerminalCell styled;
        styled.attributes = style.attributes;
        styled.fg = style.fg;
        styled.bg = style.bg;
        const size_t end = s + 1 < in.styles.size() ? size_t(in.styles[s + 1].column) : count;
        for (size_t col = size_t(style.column); col < end; ++col) {
            TerminalCell &cell = out.cells[col];
            cell = styled;
            if (in.chars[col] == screenRightHalf) {
                cell.width = 0;
            } else {
                cell.ch = in.chars[col];
                // As libvterm tells: a character is wide when its right half follows.
                cell.width = col + 1 < count && in.chars[col + 1] == screenRightHalf ? 2 : 1;
            }
        }
    }
    for (size_t at = 0; at < in.marks.size();) {
        const size_t col = in.marks[at++];
        const size_t end = in.marks.find(char32_t(0), at);
        if (end == std::u32string::npos)
            break;
        if (col < count && out.marks.size() < 0xFFFE) {
            out.cells[col].marks = quint16(out.marks.size() + 1);
            out.marks.append(in.marks, at, end + 1 - at);
        }
        at = end + 1;
    }
}

bool TerminalScreen::popLine(int cols, void *data)
{
    if (m_scrollback.empty())
        return false;
    auto *cells = static_cast<VTermScreenCell *>(data);
    VTermColor defaultFg;
    VTermColor defaultBg;
    libvterm().vterm_state_get_default_colors(m_vt->state, &defaultFg, &defaultBg);
    TerminalLine line;
    readScrollback(m_scrollback.back(), line);
    for (int col = 0; col < cols; ++col) {
        VTermScreenCell &out = cells[col];
        out = VTermScreenCell {};
        out.width = 1;
        out.fg = defaultFg;
        out.bg = defaultBg;
        if (col >= int(line.cells.size()))
            continue;
        const TerminalCell &in = line.cells[size_t(col)];
        if (in.width == 0) {
            out.chars[0] = screenRightHalf;
        } else {
            out.chars[0] = in.ch;
            // A wide character cut by a narrower screen becomes a narrow one.
            out.width = char(in.width == 2 && col + 1 < cols ? 2 : 1);
            if (in.marks) {
                int n = 1;
                for (size_t i = in.marks - 1u;
                     i < line.marks.size() && line.marks[i] && n < VTERM_MAX_CHARS_PER_CELL; ++i)
                    out.chars[n++] = line.marks[i];
            }
        }
        out.attrs.bold = (in.attributes & TerminalCell::Bold) != 0;
        out.attrs.italic = (in.attributes & TerminalCell::Italic) != 0;
        out.attrs.underline = (in.attributes & TerminalCell::DoubleUnderline) ? VTERM_UNDERLINE_DOUBLE
            : (in.attributes & TerminalCell::Underline)                       ? VTERM_UNDERLINE_SINGLE
                                                                              : VTERM_UNDERLINE_OFF;
        out.attrs.reverse = (in.attributes & TerminalCell::Reverse) != 0;
        out.attrs.strike = (in.attributes & TerminalCell::Strike) != 0;
        out.attrs.blink = (in.attributes & TerminalCell::Blink) != 0;
        out.fg = toVTerm(in.fg, defaultFg);
        out.bg = toVTerm(in.bg, defaultBg);
    }
    m_scrollback.pop_back();
    m_scrollbackDirty = true;
    return true;
}

void TerminalScreen::handleOsc(QByteArrayView command)
{
    if (command.startsWith("7;")) {
        const QString text = QString::fromUtf8(command.sliced(2));
        m_vt->deferred.push_back([this, text] { Q_EMIT directoryReported(text); });
        return;
    }
    if (command.startsWith("52;")) {
        // "52;<targets>;<base64>"; a "?" asks to read the clipboard, which the shell may not.
        const QByteArrayView rest = command.sliced(3);
        const qsizetype semicolon = rest.indexOf(';');
        if (semicolon < 0)
            return;
        const QByteArrayView payload = rest.sliced(semicolon + 1);
        if (payload == "?")
            return;
        auto decoded
            = QByteArray::fromBase64Encoding(payload.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return;
        m_vt->deferred.push_back([this, bytes = std::move(*decoded)] { Q_EMIT copyRequested(bytes); });
    }
}

void TerminalScreen::readLine(int index, TerminalLine &out) const
{
    out.cells.clear();
    out.marks.clear();
    if (index < 0)
        return;
    if (index < scrollbackCount()) {
        readScrollback(m_scrollback[size_t(index)], out);
        return;
    }
    const int row = index - scrollbackCount();
    if (row >= m_rows || !m_vt->screen)
        return;
    std::vector<VTermScreenCell> &cells = m_vt->row;
    cells.resize(size_t(m_cols), VTermScreenCell {});
    const auto getCell = libvterm().vterm_screen_get_cell;
    for (int col = 0; col < m_cols; ++col)
        getCell(m_vt->screen, VTermPos { row, col }, &cells[size_t(col)]);
    appendCells(cells.data(), m_cols, out);
    while (!out.cells.empty() && isBlank(out.cells.back()))
        out.cells.pop_back();
}

QString TerminalScreen::lineText(int index) const
{
    return text({ index, 0 }, { index + 1, 0 });
}

QString TerminalScreen::text(TerminalPos from, TerminalPos to) const
{
    if (to < from)
        std::swap(from, to);
    QString out;
    TerminalLine line;
    for (int index = qMax(0, from.line); index <= to.line && index < lineCount(); ++index) {
        if (index == to.line && to.column == 0 && index > from.line)
            break;
        readLine(index, line);
        const int start = index == from.line ? from.column : 0;
        const int end = index == to.line ? to.column : int(line.cells.size());
        QString text;
        for (int col = qMax(0, start); col < end && col < int(line.cells.size()); ++col) {
            const TerminalCell &cell = line.cells[size_t(col)];
            if (cell.width == 0)
                continue;
            text += cell.ch == 0 ? QStringLiteral(" ") : line.text(col);
        }
        while (text.endsWith(u' '))
            text.chop(1);
        if (index > qMax(0, from.line))
            out += u'\n';
        out += text;
    }
    return out;
}

void TerminalScreen::key(Key key, Modifiers modifiers)
{
    const VTermKey k = vtermKey(key);
    if (k == VTERM_KEY_NONE || !m_vt->vt)
        return;
    startChanges();
    libvterm().vterm_keyboard_key(m_vt->vt, k, vtermModifiers(modifiers));
    finishChanges();
}

void TerminalScreen::character(char32_t c, Modifiers modifiers)
{
    if (!m_vt->vt)
        return;
    startChanges();
    libvterm().vterm_keyboard_unichar(m_vt->vt, uint32_t(c), vtermModifiers(modifiers));
    finishChanges();
}

// Pasted text is text: an ESC could end a bracketed paste early and run what follows, and other
// controls act as keys (Ctrl+C, Ctrl+D). Only tab and the line ends stay.
static bool pastedControl(char32_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\r') || (c >= 0x7f && c <= 0x9f);
}

void TerminalScreen::paste(const QString &text)
{
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    normalized.replace(u'\n', u'\r');
    if (!m_vt->vt)
        return;
    startChanges();
    libvterm().vterm_keyboard_start_paste(m_vt->vt);
    for (const char32_t c : normalized.toUcs4()) {
        if (!pastedControl(c))
            libvterm().vterm_keyboard_unichar(m_vt->vt, uint32_t(c), VTERM_MOD_NONE);
    }
    libvterm().vterm_keyboard_end_paste(m_vt->vt);
    finishChanges();
}

} // namespace Pelorin

#include "moc_TerminalScreen.cpp"
