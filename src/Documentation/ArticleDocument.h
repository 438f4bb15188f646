#pragma once
// Draws a topic's blocks into a QTextDocument with QTextCursor, so one text view shows the whole
// article and selection runs across it. Block and inline markup become formats; no text is ever
// read as HTML.
#include "PelorinKit/DocArticle.h"
#include "PelorinKit/InlineMarkdown.h"

#include <QFont>
#include <QList>
#include <QPalette>
#include <QTextCharFormat>
#include <utility>

class QTextDocument;
class QTextFrame;
class QTextCursor;

namespace Pelorin {

struct ArticleStyle
{
    QFont base;
    QPalette palette;
    qreal devicePixelRatio = 1.0; // of the screen the article is shown on, for the callout signs

    static constexpr double highlightOpacity = 0.45;
};

struct ArticleCodeBlock
{
    QTextFrame *frame = nullptr;
    QString text; // raw, as the copy button writes it
};

// Text a search may mark: the visible text of one heading, paragraph, bullet, callout or table
// data cell and where it starts in the document. Code blocks and header cells are never listed.
struct ArticleText
{
    int position = 0;
    QString text;
};

struct Article
{
    QList<ArticleCodeBlock> codeBlocks;
    QList<ArticleText> searchable;
};

namespace ArticleDocument {

// Clears `document` and draws `blocks` into it. The highlight is not part of the document: a
// keystroke only paints new marks over it, so the article (and its tables) is never laid out again.
Article build(QTextDocument &document, const QList<DocBlock> &blocks, const ArticleStyle &style);

// Document ranges (position, length) of every match of `query` in the article's searchable text.
QList<std::pair<int, int>> highlightRanges(const Article &article, QStringView query);

QTextCharFormat highlightFormat();

} // namespace ArticleDocument

} // namespace Pelorin
