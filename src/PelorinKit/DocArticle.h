#pragma once
// The block structure of a documentation topic. The topics use a small line-based dialect, not
// CommonMark: "# " and "## " headings, "- " bullets, "> " callouts, "|" tables, fenced code and
// "---" rules; everything else (deeper headings, numbered lists, "* " bullets, indented lines) is
// paragraph text. Inline styling inside a block is InlineMarkdown's.
//
// Pure values and functions; any thread.
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace Pelorin {

struct DocBlock
{
    enum class Kind { H1, H2, Para, Bullet, Code, Callout, Table, Rule };

    Kind kind = Kind::Para;
    QString text; // empty for tables and rules
    bool warn = false; // callouts: the warning sign, else information
    QList<QStringList> rows; // tables: the header row first; separator rows dropped

    friend bool operator==(const DocBlock &, const DocBlock &) = default;
};

namespace DocArticle {

// The blocks of `markdown` in document order. Never fails: a fence never closed runs to the end.
QList<DocBlock> parse(QStringView markdown);

// The cells of one trimmed table row ("| a \| b | c |" gives "a | b" and "c").
QStringList splitCells(QStringView row);

} // namespace DocArticle

} // namespace Pelorin
