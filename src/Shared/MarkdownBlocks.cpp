/*
 * Cuts a text at its line breaks and feeds the lines in order to a Reader, which keeps finished
 * blocks apart from the one still being gathered. A line that cannot extend the open block closes
 * it first, so blocks come out in text order. After each complete line with nothing left open, the
 * position and block count are noted as the place to resume. The last line is read outside that
 * loop, and finish() then closes what remains.
 */
#include "Shared/MarkdownBlocks.h"

#include "Shared/TextTrim.h"

#include <QRegularExpression>

#include <optional>

using namespace Qt::StringLiterals;

namespace Pelorin::MarkdownBlocks {

namespace {

// A cloud list line's item: after "- ", "* " or digits and ". ".
std::optional<QString> cloudListItem(QStringView line)
{
    if (line.startsWith(u"- ") || line.startsWith(u"* "))
        return line.sliced(2).toString();
    // For "12. x", digits ends at 2 and the item starts at 4, giving "x"; "12.x" is no item.
    qsizetype digits = 0;
    while (digits < line.size() && line[digits].isNumber())
        ++digits;
    if (digits == 0 || !line.sliced(digits).startsWith(u". "))
        return std::nullopt;
    return line.sliced(digits + 2).toString();
}

class Reader
{
public:
    explicit Reader(Grammar grammar)
        : m_grammar(grammar)
    { }

    void read(QStringView line) { m_grammar == Grammar::CloudAgent ? readCloud(line) : readDesktop(line); }

    // Nothing open that a later line could still extend.
    bool settled() const { return m_list.isEmpty() && m_paragraph.isEmpty() && !m_fence; }
    qsizetype size() const { return m_result.size(); }

    // Call once, after the last line: the result is moved out. An open fence and an open paragraph
    // never coexist, since opening a fence flushes and later lines go to the fence alone.
    QList<Block> finish()
    {
        if (m_fence)
            m_result.append(Block { Block::Kind::Code, m_fence->join(u'\n'), {} });
        m_fence.reset();
        flush();
        return std::move(m_result);
    }

private:
    // One grammar fills just the list and the other just the paragraph, so at most one block is
    // added here.
    void flush()
    {
        if (!m_list.isEmpty())
            m_result.append(Block { Block::Kind::List, {}, std::exchange(m_list, {}) });
        if (!m_paragraph.isEmpty())
            m_result.append(Block { Block::Kind::Paragraph, m_paragraph.join(u'\n'), {} });
        m_paragraph.clear();
    }

    void readCloud(QStringView line)
    {
        const QStringView trimmed = trimmedHorizontallyView(line);
        if (std::optional<QString> item = cloudListItem(trimmed)) {
            m_list.append(std::move(*item));
            return;
        }
        // No list item, so the run ends here, before this line's own block is added; a blank line
        // ends it too and adds nothing.
        flush();
        if (trimmed.isEmpty())
            return;
        const qsizetype space = trimmed.indexOf(u' ');
        // The first space must directly follow one to four marks: "## a" has it at 2 with two
        // marks, while "##a b" has it at 3 and stays a paragraph, as does "##### a".
        if (trimmed.startsWith(u'#') && space > 0 && space <= 4
            && trimmed.first(space).count(u'#') == space) {
            m_result.append(Block { Block::Kind::Heading, trimmed.sliced(space + 1).toString(), {} });
            return;
        }
        m_result.append(Block { Block::Kind::Paragraph, line.toString(), {} });
    }

    void readDesktop(QStringView line)
    {
        static const QRegularExpression numbered(u"^\\d+[.)]\\s"_s);
        const QStringView trimmed = trimmedHorizontallyView(line);
        // Tested before all else, so inside a fence blank lines and lines like "# a" stay code.
        // Text after the marks is dropped.
        if (trimmed.startsWith(u"```")) {
            if (m_fence) {
                m_result.append(Block { Block::Kind::Code, m_fence->join(u'\n'), {} });
                m_fence.reset();
            } else {
                flush();
                m_fence.emplace();
            }
        } else if (m_fence) {
            m_fence->append(line.toString());
        } else if (trimmed.isEmpty()) {
            flush();
        } else if (trimmed.startsWith(u'#')) {
            flush();
            qsizetype marks = 0;
            while (marks < trimmed.size() && trimmed[marks] == u'#')
                ++marks;
            m_result.append(Block {
                Block::Kind::Heading, trimmedHorizontallyView(trimmed.sliced(marks)).toString(), {} });
        } else if (trimmed.startsWith(u"- ") || trimmed.startsWith(u"* ") || trimmed.startsWith(u"\u2022 ")) {
            flush();
            m_result.append(Block { Block::Kind::ListItem, trimmed.sliced(2).toString(), {} });
        } else if (trimmed.front().isDigit() && numbered.match(trimmed.toString()).hasMatch()) {
            flush();
            m_result.append(Block { Block::Kind::Paragraph, trimmed.toString(), {} });
        } else {
            m_paragraph.append(trimmed.toString());
        }
    }

    Grammar m_grammar;
    QList<Block> m_result;
    QStringList m_list; // cloud: the list run still open
    QStringList m_paragraph; // desktop: the lines joined so far
    std::optional<QStringList> m_fence; // desktop: the open fence's lines
};

} // namespace

QList<Block> blocks(QStringView text, Grammar grammar)
{
    Resume resume;
    return blocks(text, grammar, resume);
}

QList<Block> blocks(QStringView text, Grammar grammar, Resume &resume)
{
    resume = {};
    Reader reader(grammar);
    qsizetype start = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (text[index] != u'\n')
            continue;
        // The cloud agent's CR LF pair is one character of the reply, not a line break.
        if (grammar == Grammar::CloudAgent && index > 0 && text[index - 1] == u'\r')
            continue;
        reader.read(text.sliced(start, index - start));
        start = index + 1;
        // In the desktop grammar "a\n\nb" leaves offset 3 and blocks 1: after "a" the paragraph is
        // still open, and the blank line closes it.
        if (reader.settled())
            resume = Resume { start, reader.size() };
    }
    // This line has no break yet and may still grow, so it never moves the resume point.
    reader.read(text.sliced(start));
    return reader.finish();
}

} // namespace Pelorin::MarkdownBlocks
