/*
 * Computes list edits as new values; the caller's list stays unchanged until it stores the result.
 */
#include "Settings/System/SysStringList.h"

namespace Pelorin::SysStringList {

QString normalized(const QString &draft)
{
    return draft.trimmed().toLower();
}

std::optional<Outside> addition(const QList<Outside> &items, const QString &draft)
{
    Outside entry(normalized(draft));
    // With "a.com" listed, " A.com " adds nothing; a listed "A.com" would not stop it.
    if (entry.isEmpty() || items.contains(entry))
        return std::nullopt;
    return entry;
}

QList<Outside> removing(const QList<Outside> &items, const Outside &entry)
{
    QList<Outside> result = items;
    result.removeAll(entry);
    return result;
}

} // namespace Pelorin::SysStringList
