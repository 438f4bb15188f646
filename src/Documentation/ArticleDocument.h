#pragma once
// Draws a topic's blocks into a QTextDocument with QTextCursor, so one text view shows the whole
// article and selection runs across it. Block and inline markup become formats; no text is ever
// read as HTML.
#include "PelorinKit/DocArticle.h"
#include "PelorinKit/InlineMarkdown.h"

#include <QFont>
#include <QList>
#include <QPalette>

class QTextDocument;
class QTextFrame;
class QTextCursor;
class QTextCharFormat;

namespace Pelorin {

struct ArticleStyle
{
    QFont base;
    QPalette palette;

    static constexpr double highlightOpacity = 0.45;
};

struct ArticleCodeBlock
{
    QTextFrame *frame = nullptr;
    QString text; // raw, as the copy button writes it
};

namespace ArticleDocument {

// Clears `document` and draws `blocks` into it with `highlight` marked. Returns the code blocks.
QList<ArticleCodeBlock> build(QTextDocument &document, const QList<DocBlock> &blocks,
    const QString &highlight, const ArticleStyle &style);

// Inserts styled runs at the cursor with `base` as the starting character format.
void insertRuns(QTextCursor &cursor, const QList<InlineRun> &runs, const QTextCharFormat &base,
    const ArticleStyle &style);

} // namespace ArticleDocument

} // namespace Pelorin
