#include "Shared/OutsideText.h"

#include "Shared/Graphemes.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Pelorin::OutsideText {

namespace {

bool isLineBreak(char16_t c)
{
    switch (c) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x0085: // next line
    case QChar::LineSeparator:
    case QChar::ParagraphSeparator:
        return true;
    default:
        return false;
    }
}

bool opensEmbedding(char16_t c)
{
    return c == 0x202a || c == 0x202b || c == 0x202d || c == 0x202e;
}

bool opensIsolate(char16_t c)
{
    return c >= 0x2066 && c <= 0x2068;
}

bool isNoncharacter(char32_t c)
{
    return (c >= 0xfdd0 && c <= 0xfdef) || (c & 0xfffe) == 0xfffe;
}

// How the text's own direction controls pair up, as the layout pairs them within one paragraph.
struct Pairing
{
    // A closer without its opener, and an opener a paragraph break or its isolate's end closed.
    QList<qsizetype> unpaired;
    // Openers still open where the text ends, outermost first.
    QList<qsizetype> open;
};

Pairing pairing(QStringView text)
{
    Pairing out;
    QList<qsizetype> &open = out.open;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (opensEmbedding(c) || opensIsolate(c)) {
            open.append(i);
        } else if (c == 0x202c) {
            if (!open.isEmpty() && opensEmbedding(text[open.last()].unicode()))
                open.removeLast();
            else
                out.unpaired.append(i);
        } else if (c == 0x2069) {
            qsizetype opener = open.size() - 1;
            while (opener >= 0 && !opensIsolate(text[open[opener]].unicode()))
                --opener;
            if (opener < 0) {
                out.unpaired.append(i);
                continue;
            }
            out.unpaired.append(open.sliced(opener + 1));
            open.resize(opener);
        } else if (QChar::direction(char32_t(c)) == QChar::DirB) {
            out.unpaired.append(open);
            open.clear();
        }
    }
    std::sort(out.unpaired.begin(), out.unpaired.end());
    return out;
}

// `text` without the positions in `left` (sorted), each noncharacter as U+FFFD: a rich text reads
// U+FDD0 and U+FDD1 as a frame's edges, and a label broke our sentence there onto two lines.
QString keptOf(QStringView text, const QList<qsizetype> &left)
{
    QString out;
    out.reserve(text.size() + 2);
    qsizetype next = 0; // in `left`
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (next < left.size() && left[next] == i) {
            ++next;
            continue;
        }
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
        if (isNoncharacter(c)) {
            out += u'\ufffd';
            i += c > 0xffff ? 1 : 0;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The shown form of `kept`, the start of a text: its own direction controls paired, and when `cut`,
// what it left open closed before our "…", which would otherwise be drawn inside the name's
// embedding, at its front. Unpaired ones are left out, as they are of a name in our sentence.
QString bounded(QStringView kept, bool cut)
{
    Pairing pairs = pairing(kept);
    if (!cut) {
        pairs.unpaired.append(pairs.open);
        std::sort(pairs.unpaired.begin(), pairs.unpaired.end());
        return keptOf(kept, pairs.unpaired);
    }
    QString out = keptOf(kept, pairs.unpaired);
    for (qsizetype i = pairs.open.size() - 1; i >= 0; --i)
        out += opensIsolate(kept[pairs.open[i]].unicode()) ? u'\u2069' : u'\u202c';
    return out + u'…';
}

// Where a cut at `at` or before it keeps whole characters as the user reads them: a letter with its
// marks, a syllable, a pair, an emoji sequence and CR LF are one. Only the text up to the cut is read.
qsizetype characterStart(QStringView text, qsizetype at)
{
    if (at <= 0)
        return 0;
    if (at >= text.size())
        return text.size();
    const QStringView reach = text.first(std::min(text.size(), at + 2));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, reach.data(), reach.size());
    finder.setPosition(at);
    if (finder.isAtBoundary())
        return at;
    return std::max<qsizetype>(finder.toPreviousBoundary(), 0);
}

} // namespace

QString elided(QStringView text, qsizetype limit)
{
    if (text.size() <= limit)
        return bounded(text, false);
    return bounded(text.first(characterStart(text, std::max<qsizetype>(limit - 1, 0))), true);
}

QString shownPart(QStringView text, qsizetype limit, qsizetype lines)
{
    // Every break the layout starts a line at counts: a run of U+2028 laid out as many lines as "\n".
    qsizetype lineBreaks = 0;
    const qsizetype end = std::min(text.size(), limit + 1);
    for (qsizetype i = 0; i + 1 < end; ++i) {
        if (!isLineBreak(text[i].unicode()) || (text[i] == u'\r' && text[i + 1] == u'\n')
            || ++lineBreaks < lines)
            continue;
        // One ellipsis, whichever limit cut the text; a CR LF goes whole, or its CR alone is a line.
        const bool crlf = text[i] == u'\n' && i > 0 && text[i - 1] == u'\r';
        return bounded(text.first(crlf ? i - 1 : i), true);
    }
    return elided(text, limit);
}

QString rowText(QStringView text, qsizetype lines)
{
    return shownPart(text, rowLimit * std::max<qsizetype>(1, lines), lines);
}

QString shownWrapped(QStringView text, qsizetype limit, qsizetype lines, qsizetype run)
{
    const QString shown = shownPart(text, limit, lines);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, shown);
    QString out;
    out.reserve(shown.size() + shown.size() / run + 1);
    qsizetype from = 0;
    while (from < shown.size()) {
        qsizetype to = breaks.toNextBoundary();
        if (to < 0)
            to = shown.size();
        // A run with no place to break: a break after every `run` characters of it as the user
        // reads them, never inside one (a zero-width space before a mark gives no break).
        qsizetype at = from;
        while (to - at > run) {
            const QStringView rest = QStringView(shown).sliced(at, to - at);
            // A character is seldom many units: its start is looked for near, then in all the run.
            const QString near = rest.first(std::min(rest.size(), 8 * run)).toString();
            QString head = firstGraphemes(near, run);
            if (head.size() == near.size() && near.size() < rest.size())
                head = firstGraphemes(rest.toString(), run);
            if (head.size() >= rest.size())
                break;
            out += head;
            out += u'\u200B';
            at += head.size();
        }
        out += QStringView(shown).sliced(at, to - at);
        from = to;
    }
    return out;
}

bool drawsAmbiguously(char32_t c)
{
    if (c == u' ')
        return false;
    if (u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
        return true;
    switch (u_charType(UChar32(c))) {
    case U_FORMAT_CHAR:
    case U_CONTROL_CHAR:
    case U_UNASSIGNED:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    default:
        return false;
    }
}

namespace {

// A mark joins the character before it ("e" and U+0301 draw as "é"), and a character that
// normalisation changes can draw as what it becomes (U+212B as "Å", jamo as their syllable): either
// lets two different texts draw alike. Letters of any script draw as themselves.
bool drawsAsAnother(char32_t c)
{
    switch (u_charType(UChar32(c))) {
    case U_NON_SPACING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_ENCLOSING_MARK:
        return true;
    default:
        return u_getIntPropertyValue(UChar32(c), UCHAR_NFC_QUICK_CHECK) != UNORM_YES;
    }
}

} // namespace

QString codeOf(char32_t c)
{
    return u"⟨U+" + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0') + u"⟩";
}

QString shownExactly(QStringView text, QList<qsizetype> *starts)
{
    QString shown;
    shown.reserve(text.size() + 4);
    bool lineOpen = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (starts)
            starts->append(shown.size());
        const qsizetype start = i;
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // Only "\n" starts a line, and "⟨" always shows as its code, so no two texts show alike.
        if (c == u'\n') {
            if (lineOpen)
                shown += runOrderEnd;
            shown += QChar(c);
            lineOpen = false;
            continue;
        }
        if (!lineOpen)
            shown += runOrderStart;
        lineOpen = true;
        if (c == u'\t')
            shown += QChar(c);
        else if (c == U'⟨' || drawsAmbiguously(c) || drawsAsAnother(c))
            shown += codeOf(c);
        else
            shown += text.sliced(start, i + 1 - start);
    }
    if (lineOpen)
        shown += runOrderEnd;
    return shown;
}

QString inRunOrder(QStringView line)
{
    QString out;
    out.reserve(line.size() + 3);
    out += runOrderStart;
    for (const QChar c : line)
        if (c != u'\u200e' && c != u'\u202d' && c != runOrderEnd)
            out += c;
    return out + runOrderEnd;
}

namespace Internal {

QString sentenceValue(QStringView text)
{
    return isolated(shownPart(text));
}

QString sentenceValue(const ShownText &text)
{
    // A failure's message is shown to its details' limits; in a sentence, to a label's.
    return isolated(shownPart(text.text()));
}

} // namespace Internal

ShownText lines(const QList<ShownText> &texts)
{
    QString out;
    for (const ShownText &text : texts) {
        if (text.isEmpty())
            continue;
        if (!out.isEmpty())
            out += u'\n';
        out += text.text();
    }
    return Internal::shownForm(std::move(out));
}

ShownText joined(const QList<ShownText> &texts, const QString &separator)
{
    QString out;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += texts.at(i).text();
    }
    return Internal::shownForm(std::move(out));
}

QString exactStart(const QString &text, qsizetype limit)
{
    return limit < 0 || text.size() <= limit + 2 ? text : text.left(limit + 2);
}

QString toolTip(QStringView text)
{
    if (text.isEmpty())
        return {};
    const QString shown = elided(text, toolTipLimit);
    QString html;
    html.reserve(shown.size() + 96);
    // Blanks are kept as they are, at the start of a line too, and long lines still wrap.
    html += u"<qt><span style=\"white-space:pre-wrap\">"_s;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown[i];
        switch (c.unicode()) {
        case u'<':
        case u'>':
        case u'&':
        case u'"':
            html += QString(c).toHtmlEscaped();
            break;
        default:
            if (!isLineBreak(c.unicode()))
                html += c;
            else if (c != u'\r' || i + 1 == shown.size() || shown[i + 1] != u'\n')
                html += u"<br>"_s;
            break;
        }
    }
    html += u"</span></qt>"_s;
    return html;
}

QString isolated(QStringView text)
{
    // What a closer without its opener, or an opener still open where the isolate or the paragraph
    // ends, would have closed or opened is ours: they are left out.
    Pairing pairs = pairing(text);
    pairs.unpaired.append(pairs.open);
    std::sort(pairs.unpaired.begin(), pairs.unpaired.end());
    const QString kept = keptOf(text, pairs.unpaired);
    QString out;
    out.reserve(kept.size() + 2);
    out += u'\u2068';
    // An isolate ends with its paragraph: each of the text's paragraphs gets one of its own, so
    // none of its lines sets the direction of our words after it.
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QChar c = kept[i];
        if (QChar::direction(c.unicode()) != QChar::DirB) {
            out += c;
            continue;
        }
        out += u'\u2069';
        out += c;
        if (c == u'\r' && i + 1 < kept.size() && kept[i + 1] == u'\n')
            out += kept[++i];
        out += u'\u2068';
    }
    out += u'\u2069';
    return out;
}

} // namespace Pelorin::OutsideText
