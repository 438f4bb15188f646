#include "WFTagRules.h"

namespace Pelorin::WFTagRules {

QStringList filteredSuggestions(const QStringList &suggestions, const QStringList &tags, const QString &draft)
{
    QStringList out;
    for (const QString &suggestion : suggestions) {
        if (tags.contains(suggestion))
            continue;
        if (!draft.isEmpty() && !suggestion.contains(draft, Qt::CaseInsensitive))
            continue;
        out.append(suggestion);
    }
    return out;
}

QStringList adding(const QStringList &tags, const QString &draft)
{
    const QString tag = draft.trimmed();
    if (tag.isEmpty() || tag.size() > MaxTagLength || tags.contains(tag))
        return tags;
    return tags + QStringList { tag };
}

QStringList removing(const QStringList &tags, const QString &tag)
{
    QStringList out = tags;
    out.removeAll(tag);
    return out;
}

} // namespace Pelorin::WFTagRules
