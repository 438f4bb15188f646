#pragma once
// Styled runs of inline markdown written into a QTextDocument: the one writer of the documentation
// articles and the agent chats. Links become anchors whose href is as written; the caller decides
// what a click may open.
#include "PelorinKit/InlineMarkdown.h"

#include <QPalette>
#include <QTextCharFormat>
#include <QTextCursor>

#include <array>
#include <optional>

namespace Pelorin::InlineText {

// The formats of runs on one base: code on a faint fill, links in the palette's link colour. Each
// style's format is made once, so a writer that keeps one across writes builds no format twice.
class RunFormats
{
public:
    RunFormats(const QTextCharFormat &base, const QPalette &palette);

    const QTextCharFormat &base() const { return m_base; }
    // The format of a run of these styles; a link's href is set by the caller.
    const QTextCharFormat &styled(int styles);

private:
    QTextCharFormat m_base;
    QPalette m_palette;
    std::array<std::optional<QTextCharFormat>, 32> m_styled;
};

// Inserts `runs` at the cursor, each on `base` with its styles.
void insertRuns(
    QTextCursor &cursor, const QList<InlineRun> &runs, const QTextCharFormat &base, const QPalette &palette);
void insertRuns(QTextCursor &cursor, const QList<InlineRun> &runs, RunFormats &formats);

} // namespace Pelorin::InlineText
