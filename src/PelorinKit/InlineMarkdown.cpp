/*
 * Parses markdown line by line into styled runs and marks search matches in them. parse() sets the
 * outer blanks of a line aside, and parseCore() escapes what would open a block and gives the rest
 * to md4c. The md4c callbacks are plain functions, so the state of a parse lives in the Collector
 * handed to them as user data. Highlighting comes afterwards and works on the joined visible text
 * of the runs, so a match can start in one run and end in another.
 */
#include "PelorinKit/InlineMarkdown.h"

#include <md4c.h>

namespace Pelorin::InlineMarkdown {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The end of the line counts as a blank because a lone "#" or "-" already opens an empty block.
bool blankOrEnd(QStringView text, qsizetype at)
{
    return at >= text.size() || isBlank(text[at]);
}

qsizetype runLength(QStringView text, QChar c)
{
    qsizetype n = 0;
    while (n < text.size() && text[n] == c)
        ++n;
    return n;
}

// Needs a non-empty text. Blanks between the marks are allowed: "* * *" is a rule, "--" and "-a-"
// are not.
bool isThematicBreak(QStringView text)
{
    const QChar c = text.front();
    if (c != u'-' && c != u'*' && c != u'_')
        return false;
    qsizetype count = 0;
    for (QChar x : text) {
        if (x == c)
            ++count;
        else if (!isBlank(x))
            return false;
    }
    return count >= 3;
}

// Where a backslash must go so that a line which CommonMark would open as a block (heading, quote,
// list item, rule, fence, link definition) stays paragraph text; -1 when the line is safe. Only
// ASCII punctuation can be escaped, so a numbered item escapes its "." or ")".
qsizetype blockStarterEscape(QStringView line)
{
    // The line must not be empty; parse() passes on only lines with something left after trimming.
    const QChar c = line.front();
    if (c == u'>')
        return 0;
    if (c == u'#') {
        // Seven marks or "#x" open no heading in CommonMark and need no escape.
        const qsizetype n = runLength(line, c);
        return n <= 6 && blankOrEnd(line, n) ? 0 : -1;
    }
    if ((c == u'-' || c == u'+' || c == u'*') && blankOrEnd(line, 1))
        return 0;
    if (isThematicBreak(line))
        return 0;
    if (c == u'`' || c == u'~') {
        const qsizetype n = runLength(line, c);
        // A backtick fence may have no further backtick on its line, so "```a```" is an inline
        // code span and must stay unescaped. Tilde fences have no such limit.
        if (n >= 3 && (c == u'~' || !line.sliced(n).contains(u'`')))
            return 0;
        return -1;
    }
    if (c.isDigit() && c.unicode() < 128) {
        qsizetype n = 0;
        // Counting stops at ten digits, enough to tell that a number is too long for a list item,
        // which takes nine at most. For "12. x" the result is 2, and the line becomes "12\. x".
        while (n < line.size() && n < 10 && line[n].unicode() < 128 && line[n].isDigit())
            ++n;
        if (n <= 9 && n < line.size() && (line[n] == u'.' || line[n] == u')') && blankOrEnd(line, n + 1))
            return n;
        return -1;
    }
    // A link definition such as "[a]: b" produces no output in md4c, so without the escape the
    // line would vanish. "[a](b)" is left alone.
    if (c == u'[') {
        const qsizetype close = line.indexOf(u']');
        if (close > 0 && close + 1 < line.size() && line[close + 1] == u':')
            return 0;
    }
    return -1;
}

QString decodeEntity(QStringView entity)
{
    static const std::pair<QStringView, QChar> named[] = {
        { u"&amp;", u'&' },
        { u"&lt;", u'<' },
        { u"&gt;", u'>' },
        { u"&quot;", u'"' },
        { u"&apos;", u'\'' },
        { u"&nbsp;", QChar(0xA0) },
    };
    for (const auto &[name, c] : named) {
        if (entity == name)
            return QString(c);
    }
    if (entity.startsWith(u"&#") && entity.endsWith(u';')) {
        // Drops the "&#" and the ";": "&#x41;" leaves "x41", read in base 16 as 65, an "A".
        QStringView digits = entity.sliced(2, entity.size() - 3);
        int base = 10;
        if (digits.startsWith(u'x') || digits.startsWith(u'X')) {
            digits = digits.sliced(1);
            base = 16;
        }
        bool ok = false;
        const uint code = digits.toUInt(&ok, base);
        // Zero, surrogates and values beyond Unicode are no characters and become U+FFFD.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString(QChar(QChar::ReplacementCharacter));
        // A code above 0xFFFF needs two UTF-16 units, which a single QChar could not hold.
        const char32_t c32 = code;
        return QString::fromUcs4(&c32, 1);
    }
    return entity.toString(); // an unknown name stays as written
}

// Gathers the runs of one md4c parse. The depths are counters, not flags, so closing an inner span
// leaves an outer one of the same kind in force.
struct Collector
{
    QList<InlineRun> runs;
    int depth[5] {}; // bold, italic, code, strike, link
    QList<QString> hrefs;
    bool unexpectedBlock = false;

    InlineRun::Styles styles() const
    {
        InlineRun::Styles s;
        if (depth[0])
            s |= InlineRun::Bold;
        if (depth[1])
            s |= InlineRun::Italic;
        if (depth[2])
            s |= InlineRun::Code;
        if (depth[3])
            s |= InlineRun::Strike;
        if (depth[4])
            s |= InlineRun::Link;
        return s;
    }

    void append(const QString &text)
    {
        const InlineRun::Styles s = styles();
        const QString href = depth[4] && !hrefs.isEmpty() ? hrefs.back() : QString();
        // md4c delivers text in pieces; joining equal neighbours makes one run of "a &amp; b"
        // although the entity arrives separately.
        if (!runs.isEmpty() && runs.back().styles == s && runs.back().href == href)
            runs.back().text += text;
        else
            runs.append(InlineRun { text, s, href });
    }
};

// The result indexes Collector::depth, so the two orders must stay the same; -1 means the span has
// no style.
int slot(MD_SPANTYPE type)
{
    switch (type) {
    case MD_SPAN_STRONG:
        return 0;
    case MD_SPAN_EM:
        return 1;
    case MD_SPAN_CODE:
        return 2;
    case MD_SPAN_DEL:
        return 3;
    case MD_SPAN_A:
        return 4;
    default:
        return -1; // images show their description as text; nothing is fetched
    }
}

// The text has a length and no promised terminator. Entities inside a link target are not decoded.
QString attribute(const MD_ATTRIBUTE &attr)
{
    return QString::fromUtf8(attr.text, attr.size);
}

int enterBlock(MD_BLOCKTYPE type, void *, void *data)
{
    // Only noted here: returning 0 lets md4c finish, and parseCore() then discards the result.
    if (type != MD_BLOCK_DOC && type != MD_BLOCK_P)
        static_cast<Collector *>(data)->unexpectedBlock = true;
    return 0;
}

int leaveBlock(MD_BLOCKTYPE, void *, void *)
{
    return 0;
}

int enterSpan(MD_SPANTYPE type, void *detail, void *data)
{
    auto *c = static_cast<Collector *>(data);
    const int i = slot(type);
    if (i < 0)
        return 0;
    // Pushed before the link's text arrives, so that append() finds it at the back.
    if (type == MD_SPAN_A)
        c->hrefs.append(attribute(static_cast<MD_SPAN_A_DETAIL *>(detail)->href));
    ++c->depth[i];
    return 0;
}

int leaveSpan(MD_SPANTYPE type, void *, void *data)
{
    auto *c = static_cast<Collector *>(data);
    const int i = slot(type);
    // Must skip the same spans as enterSpan(), or a depth would fall below zero.
    if (i < 0)
        return 0;
    if (type == MD_SPAN_A && !c->hrefs.isEmpty())
        c->hrefs.removeLast();
    --c->depth[i];
    return 0;
}

int text(MD_TEXTTYPE type, const MD_CHAR *chars, MD_SIZE size, void *data)
{
    auto *c = static_cast<Collector *>(data);
    switch (type) {
    case MD_TEXT_NULLCHAR:
        c->append(QString(QChar(QChar::ReplacementCharacter)));
        break;
    case MD_TEXT_BR:
    case MD_TEXT_SOFTBR:
        c->append(QStringLiteral(" "));
        break;
    case MD_TEXT_ENTITY:
        c->append(decodeEntity(QString::fromUtf8(chars, size)));
        break;
    // Normal and code text. Tags come through here too, as MD_FLAG_NOHTML makes them normal text.
    default:
        c->append(QString::fromUtf8(chars, size));
        break;
    }
    return 0;
}

// Dropping empty runs here lets parse() pass a line's blanks without testing for them.
void appendRun(QList<InlineRun> &runs, InlineRun run)
{
    if (run.text.isEmpty())
        return;
    if (!runs.isEmpty() && runs.back().styles == run.styles && runs.back().href == run.href)
        runs.back().text += run.text;
    else
        runs.append(std::move(run));
}

// One line without its outer whitespace; nothing when md4c fails or sees a block.
std::optional<QList<InlineRun>> parseCore(QStringView core)
{
    QString escaped = core.toString();
    if (const qsizetype at = blockStarterEscape(core); at >= 0)
        escaped.insert(at, u'\\');
    const QByteArray utf8 = escaped.toUtf8();

    MD_PARSER parser {};
    parser.flags = MD_FLAG_STRIKETHROUGH | MD_FLAG_NOHTML | MD_FLAG_NOINDENTEDCODEBLOCKS;
    parser.enter_block = enterBlock;
    parser.leave_block = leaveBlock;
    parser.enter_span = enterSpan;
    parser.leave_span = leaveSpan;
    parser.text = text;
    Collector collector;
    if (md_parse(utf8.constData(), MD_SIZE(utf8.size()), &parser, &collector) != 0
        || collector.unexpectedBlock)
        return std::nullopt;
    return collector.runs;
}

} // namespace

// Each line is parsed alone, so markup cannot span a line break: a "**" closed only on the next
// line stays as text.
QList<InlineRun> parse(QStringView markdown)
{
    QList<InlineRun> runs;
    const QList<QStringView> lines = markdown.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QStringView line = lines[n];
        // The break goes in as a plain run and merges with plain neighbours, so the visible text
        // keeps the line count of the input.
        if (n > 0)
            appendRun(runs, InlineRun { QStringLiteral("\n") });
        qsizetype begin = 0;
        qsizetype end = line.size();
        while (begin < end && isBlank(line[begin]))
            ++begin;
        while (end > begin && isBlank(line[end - 1]))
            --end;
        if (begin == end) {
            appendRun(runs, InlineRun { line.toString() });
            continue;
        }
        // md4c drops the whitespace around a paragraph, so it is kept outside the parse.
        appendRun(runs, InlineRun { line.first(begin).toString() });
        const QStringView core = line.sliced(begin, end - begin);
        // The fallback uses the core itself, without the backslash parseCore() may have put into
        // its copy.
        if (const auto styled = parseCore(core)) {
            for (const InlineRun &run : *styled)
                appendRun(runs, run);
        } else {
            appendRun(runs, InlineRun { core.toString() });
        }
        appendRun(runs, InlineRun { line.sliced(end).toString() });
    }
    return runs;
}

QString visibleText(const QList<InlineRun> &runs)
{
    QString text;
    for (const InlineRun &run : runs)
        text += run.text;
    return text;
}

QList<std::pair<qsizetype, qsizetype>> matches(QStringView text, QStringView query)
{
    qsizetype begin = 0;
    qsizetype end = query.size();
    while (begin < end && isBlank(query[begin]))
        ++begin;
    while (end > begin && isBlank(query[end - 1]))
        --end;
    const QStringView needle = query.sliced(begin, end - begin);
    QList<std::pair<qsizetype, qsizetype>> found;
    // An empty needle would be found at every position and the search below would never advance.
    if (needle.isEmpty())
        return found;
    // Matches do not overlap: "aa" in "aaa" is found once, at 0.
    for (qsizetype at = text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(needle, at + needle.size(), Qt::CaseInsensitive))
        found.append({ at, needle.size() });
    return found;
}

QList<InlineRun> highlighted(QList<InlineRun> runs, QStringView query)
{
    // Positions count in the joined text, and runStart translates them for each run. With runs
    // "ab" and "cd" and the query "bc", the match (1, 2) gives "a", "b", "c", "d", the middle two
    // highlighted in the style of their own runs.
    const auto found = matches(visibleText(runs), query);
    if (found.isEmpty())
        return runs;
    QList<InlineRun> result;
    qsizetype runStart = 0;
    qsizetype m = 0;
    for (InlineRun &run : runs) {
        const qsizetype runEnd = runStart + run.text.size();
        qsizetype at = runStart;
        while (at < runEnd) {
            // Matches come in ascending order, so m only moves forward and a match that crosses
            // into the next run is still current there.
            while (m < found.size() && found[m].first + found[m].second <= at)
                ++m;
            qsizetype cut = runEnd;
            bool inside = false;
            if (m < found.size()) {
                const qsizetype matchStart = found[m].first;
                const qsizetype matchEnd = matchStart + found[m].second;
                if (matchStart <= at) {
                    inside = true;
                    cut = std::min(runEnd, matchEnd);
                } else {
                    // Either cut lies beyond `at`, since a passed match was skipped above, so each
                    // turn takes at least one character.
                    cut = std::min(runEnd, matchStart);
                }
            }
            InlineRun piece { run.text.mid(at - runStart, cut - at), run.styles, run.href };
            if (inside)
                piece.styles |= InlineRun::Highlight;
            result.append(std::move(piece));
            at = cut;
        }
        runStart = runEnd;
    }
    return result;
}

} // namespace Pelorin::InlineMarkdown
