#pragma once
// The small markdown of the cloud agent's replies, read line by line: paragraphs (one per line),
// headings ("#" to "####" and a space) and runs of list lines ("- ", "* ", "1. "), flat. No code
// blocks, quotes or tables. inline() styles one block's text. Pure; any thread.
#include "PelorinKit/InlineMarkdown.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Pelorin {

namespace AgentMarkdown {

struct Block
{
    enum class Kind { Paragraph, Heading, Bullets };
    Kind kind = Kind::Paragraph;
    // Paragraph: the line as it stood; Heading: the text after the marks and one space.
    QString text;
    // Bullets: the items without their marks.
    QStringList items;

    friend bool operator==(const Block &, const Block &) = default;
};

QList<Block> blocks(QStringView text);

// Where reading a text that only grows can start again: the first `blocks` blocks come from the
// text before `offset` (whole lines, with no list run still open) and stay whatever follows.
struct Resume
{
    qsizetype offset = 0;
    qsizetype blocks = 0;
};

// The blocks of `text`, and its last resume point in `resume`.
QList<Block> blocks(QStringView text, Resume &resume);
QList<InlineRun> inlineRuns(QStringView text);
// `text` with a backslash before each character markdown could take for markup, so inline
// styling shows exactly its characters.
QString escaped(QStringView text);

} // namespace AgentMarkdown

} // namespace Pelorin
