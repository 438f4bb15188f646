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
QList<InlineRun> inlineRuns(QStringView text);
// `text` with a backslash before each character markdown could take for markup, so inline
// styling shows exactly its characters.
QString escaped(QStringView text);

} // namespace AgentMarkdown

} // namespace Pelorin
