/*
 * Leaves inline styling to InlineMarkdown::parse() and prepares literal text for it by putting a
 * backslash before markup characters.
 */
#include "PelorinKit/AgentMarkdown.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

QList<InlineRun> AgentMarkdown::inlineRuns(QStringView text)
{
    return InlineMarkdown::parse(text);
}

QString AgentMarkdown::escaped(QStringView text)
{
    static const QString special = u"\\`*_[]()#!<>"_s;
    QString out;
    // Worst case: every character gets escaped.
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (special.contains(c))
            out.append(u'\\');
        out.append(c);
    }
    return out;
}

} // namespace Pelorin
