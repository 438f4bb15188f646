#pragma once
// Styled runs of inline markdown written into a QTextDocument: the one writer of the documentation
// articles and the agent chats. Links become anchors whose href is as written; the caller decides
// what a click may open.
#include "PelorinKit/InlineMarkdown.h"

#include <QPalette>
#include <QTextCharFormat>
#include <QTextCursor>

namespace Pelorin::InlineText {

// Inserts `runs` at the cursor, each on `base` with its styles; code on a faint fill, links in the
// palette's link colour.
void insertRuns(
    QTextCursor &cursor, const QList<InlineRun> &runs, const QTextCharFormat &base, const QPalette &palette);

} // namespace Pelorin::InlineText
