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

} // namespace Pelorin::RunnerMarkdown
