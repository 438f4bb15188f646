#pragma once
// A list the runner sent (scopes, step types, channels) shown on one line: each item bounded and
// isolated, so no item's direction moves the separators or its neighbours.
#include "Shared/Outside.h"

#include <QList>
#include <QString>

namespace Pelorin {

inline ShownText connShownList(const QList<Outside> &items, const QString &separator = QStringLiteral(", "))
{
    return OutsideText::joined(items, separator);
}

} // namespace Pelorin
