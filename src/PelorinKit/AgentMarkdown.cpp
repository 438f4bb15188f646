#include "PelorinKit/AgentMarkdown.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

bool agentMarkdownIsSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringView agentMarkdownTrimmed(QStringView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && agentMarkdownIsSpace(line[start]))
        ++start;
    while (end > start && agentMarkdownIsSpace(line[end - 1]))
        --end;
    return line.sliced(start, end - start);
}

std::optional<QString> agentMarkdownBullet(QStringView line)
{
    if (line.startsWith(u"- ") || line.startsWith(u"* "))
        return line.sliced(2).toString();
    qsizetype digits = 0;
    while (digits < line.size() && line[digits].isNumber())
        ++digits;
    if (digits == 0 || !line.sliced(digits).startsWith(u". "))
        return std::nullopt;
    return line.sliced(digits + 2).toString();
}

} // namespace

QList<AgentMarkdown::Block> AgentMarkdown::blocks(QStringView text)
{
    Resume resume;
    return blocks(text, resume);
}

QList<AgentMarkdown::Block> AgentMarkdown::blocks(QStringView text, Resume &resume)
{
    resume = {};
    QList<Block> result;
    QStringList pending;
    const auto flush = [&] {
        if (!pending.isEmpty()) {
            result.append(Block { Block::Kind::Bullets, {}, pending });
            pending.clear();
        }
    };
    const auto read = [&](QStringView line) {
        const QStringView trimmed = agentMarkdownTrimmed(line);
        if (std::optional<QString> item = agentMarkdownBullet(trimmed)) {
            pending.append(std::move(*item));
            return;
        }
        flush();
        if (trimmed.isEmpty())
            return;
        const qsizetype space = trimmed.indexOf(u' ');
        if (trimmed.startsWith(u'#') && space > 0 && space <= 4
            && trimmed.first(space).count(u'#') == space) {
            result.append(Block { Block::Kind::Heading, trimmed.sliced(space + 1).toString(), {} });
            return;
        }
        result.append(Block { Block::Kind::Paragraph, line.toString(), {} });
    };
    // A CR LF pair is one character of the reply, not a line break.
    qsizetype start = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (text[index] == u'\n' && !(index > 0 && text[index - 1] == u'\r')) {
            read(text.sliced(start, index - start));
            start = index + 1;
            // A list run may go on with the next line: only past its end are the blocks settled.
            if (pending.isEmpty())
                resume = Resume { start, result.size() };
        }
    }
    read(text.sliced(start));
    flush();
    return result;
}

QList<InlineRun> AgentMarkdown::inlineRuns(QStringView text)
{
    return InlineMarkdown::parse(text);
}

QString AgentMarkdown::escaped(QStringView text)
{
    static const QString special = u"\\`*_[]()#!<>"_s;
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (special.contains(c))
            out.append(u'\\');
        out.append(c);
    }
    return out;
}

} // namespace Pelorin
