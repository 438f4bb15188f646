#pragma once
// The cloud agent's inline markdown: inlineRuns() styles one block's text (the blocks are
// MarkdownBlocks' CloudAgent grammar). Pure; any thread.
#include "PelorinKit/InlineMarkdown.h"

#include <QList>
#include <QString>

namespace Pelorin {

namespace AgentMarkdown {

QList<InlineRun> inlineRuns(QStringView text);
// `text` with a backslash before each character markdown could take for markup, so inline
// styling shows exactly its characters.
QString escaped(QStringView text);

} // namespace AgentMarkdown

} // namespace Pelorin
