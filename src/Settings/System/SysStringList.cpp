#include "Settings/System/SysStringList.h"

namespace Pelorin::SysStringList {

QString normalized(const QString &draft)
{
    return draft.trimmed().toLower();
}

std::optional<QString> addition(const QStringList &items, const QString &draft)
{
    const QString entry = normalized(draft);
    if (entry.isEmpty() || items.contains(entry))
        return std::nullopt;
    return entry;
}

QStringList removing(const QStringList &items, const QString &entry)
{
    QStringList result = items;
    result.removeAll(entry);
    return result;
}

} // namespace Pelorin::SysStringList
