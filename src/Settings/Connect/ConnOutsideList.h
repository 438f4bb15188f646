#pragma once
// A list the runner sent (scopes, step types, channels) shown on one line: each item bounded and
// isolated, so no item's direction moves the separators or its neighbours.
#include "Shared/Outside.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Pelorin {

inline QString connShownList(const QList<Outside> &items, const QString &separator = QStringLiteral(", "))
{
    QStringList shown;
    shown.reserve(items.size());
    for (const Outside &item : items)
        shown.append(OutsideText::sentence(QStringLiteral("%1"), item));
    return shown.join(separator);
}

} // namespace Pelorin
