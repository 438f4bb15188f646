#pragma once
// The two chats' replies cut into blocks by each line's start. One reader, two small grammars:
//  - CloudAgent: one paragraph per line as it stood, headings "#" to "####" and a space, runs of
//    list lines ("- ", "* ", "1. ") gathered into one List; a CR LF pair is no line break.
//  - DesktopAgent: ordinary lines joined into a paragraph until a blank line, headings of any
//    number of "#", one ListItem per "- ", "* " or "• " line, a numbered line its own paragraph, and
//    fenced code (an unclosed fence runs to the end).
// Whatever else stays text. Pure; any thread.
#include <QList>
#include <QString>
#include <QStringList>

namespace Pelorin::MarkdownBlocks {

enum class Grammar { CloudAgent, DesktopAgent };

struct Block
{
    enum class Kind { Paragraph, Heading, ListItem, List, Code };
    Kind kind = Kind::Paragraph;
    QString text; // empty for a List
    QStringList items; // a List's items without their marks

    friend bool operator==(const Block &, const Block &) = default;
};

// Where reading a text that only grows can start again: the first `blocks` blocks come from the
// text before `offset` (whole lines, with nothing still open) and stay whatever follows.
struct Resume
{
    qsizetype offset = 0;
    qsizetype blocks = 0;
};

QList<Block> blocks(QStringView text, Grammar grammar);
// The blocks of `text`, and its last resume point in `resume`.
QList<Block> blocks(QStringView text, Grammar grammar, Resume &resume);

} // namespace Pelorin::MarkdownBlocks
