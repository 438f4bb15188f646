/*
 * Reads reply text in one pass, sorting each line by how it starts once blanks are trimmed.
 * Ordinary lines gather in a pending paragraph and fenced lines in a pending fence, until a later
 * line or the end of the text turns them into a block. After a complete line that leaves neither
 * pending, the pass moves its resume point, from which a longer text can be read on.
 */
#include "RunnerAgent/RunnerMarkdown.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

bool runnerMarkdownIsSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringView runnerMarkdownTrimmed(QStringView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && runnerMarkdownIsSpace(line[start]))
        ++start;
    while (end > start && runnerMarkdownIsSpace(line[end - 1]))
        --end;
    return line.sliced(start, end - start);
}

} // namespace

QList<RunnerMarkdown::Block> RunnerMarkdown::blocks(QStringView text)
{
    Resume resume;
    return blocks(text, resume);
}

QList<RunnerMarkdown::Block> RunnerMarkdown::blocks(QStringView text, Resume &resume)
{
    resume = {};
    static const QRegularExpression numbered(u"^\\d+[.)]\\s"_s);
    QList<Block> result;
    QStringList paragraph;
    std::optional<QStringList> fence;
    const auto flush = [&] {
        if (!paragraph.isEmpty()) {
            result.append(Block { Block::Kind::Paragraph, paragraph.join(u'\n') });
            paragraph.clear();
        }
    };
    // A text ending in a line feed gives one more, empty line: "```\na\n" yields the code "a\n".
    for (qsizetype start = 0; start <= text.size();) {
        const qsizetype feed = text.indexOf(u'\n', start);
        const qsizetype end = feed < 0 ? text.size() : feed;
        const QStringView line = text.sliced(start, end - start);
        start = end + 1;
        const QStringView trimmed = runnerMarkdownTrimmed(line);
        // Tested before the open fence, so that it can close one; the rest of the line is dropped.
        if (trimmed.startsWith(u"```")) {
            if (fence) {
                result.append(Block { Block::Kind::Code, fence->join(u'\n') });
                fence.reset();
            } else {
                flush();
                fence.emplace();
            }
        } else if (fence) {
            // The untrimmed line, as code needs its indentation.
            fence->append(line.toString());
        } else if (trimmed.isEmpty()) {
            flush();
        } else if (trimmed.startsWith(u'#')) {
            flush();
            qsizetype marks = 0;
            while (marks < trimmed.size() && trimmed[marks] == u'#')
                ++marks;
            // No blank is needed after the marks: "##Plan" gives "Plan".
            result.append(
                Block { Block::Kind::Heading, runnerMarkdownTrimmed(trimmed.sliced(marks)).toString() });
        } else if (trimmed.startsWith(u"- ") || trimmed.startsWith(u"* ") || trimmed.startsWith(u"\u2022 ")) {
            flush();
            result.append(Block { Block::Kind::Bullet, trimmed.sliced(2).toString() });
        } else if (trimmed.front().isDigit() && numbered.match(trimmed.toString()).hasMatch()) {
            flush();
            result.append(Block { Block::Kind::Paragraph, trimmed.toString() });
        } else {
            paragraph.append(trimmed.toString());
        }
        // A last line without its feed may still grow, and a pending paragraph may gain lines. "-
        // a\nb" resumes at offset 4 with one block.
        if (feed >= 0 && !fence && paragraph.isEmpty())
            resume = Resume { start, result.size() };
    }
    if (fence)
        result.append(Block { Block::Kind::Code, fence->join(u'\n') });
    flush();
    return result;
}

} // namespace Pelorin
