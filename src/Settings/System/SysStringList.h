#pragma once
// The editing rules of a list of short strings (domains and the like): what "Add" appends and
// what a row's remove button takes away. Pure functions.
#include "Shared/Outside.h"

#include <QList>
#include <QString>
#include <optional>

namespace Pelorin::SysStringList {

// The draft as it would be added: trimmed, lower-case.
QString normalized(const QString &draft);
// The entry the draft adds: nothing when it is empty or already in `items` (exact comparison).
std::optional<Outside> addition(const QList<Outside> &items, const QString &draft);
// `items` without every entry equal to `entry`, the others in order.
QList<Outside> removing(const QList<Outside> &items, const Outside &entry);

} // namespace Pelorin::SysStringList
