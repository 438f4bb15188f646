#pragma once
// The desktop agent's reply text cut into blocks by each line's start: paragraphs (ordinary lines
// joined, or one numbered line), headings, bullets and fenced code. Whatever else stays text; an
// unclosed fence runs to the end. Pure; any thread.
#include <QList>
#include <QString>

namespace Pelorin::RunnerMarkdown {

struct Block
{
    enum class Kind { Paragraph, Heading, Bullet, Code };
    Kind kind = Kind::Paragraph;
    QString text;

    friend bool operator==(const Block &, const Block &) = default;
};

QList<Block> blocks(QStringView text);

// Where reading a text that only grows can start again: the first `blocks` blocks come from the
// text before `offset` (a whole line, read with nothing pending) and stay whatever follows.
struct Resume
{
    qsizetype offset = 0;
    qsizetype blocks = 0;
};

// The blocks of `text`, and its last resume point in `resume`.
QList<Block> blocks(QStringView text, Resume &resume);

} // namespace Pelorin::RunnerMarkdown
