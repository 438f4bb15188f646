#pragma once
// The texts the system data panes share: a date with its time, a relative time, a backup's file
// line. Pure functions of their input and the current locale.
#include "Shared/Outside.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace Pelorin::SysText {

// An abbreviated date with a short time in the local zone ("5 Mar 2025, 14:05"); "—" without one.
QString dateTime(const std::optional<QDateTime> &date);
// "just now" within 45 seconds of `now`, else the short relative form ("5 min. ago").
QString relative(const QDateTime &date, const QDateTime &now);
// "name · 1.2 MB", or "name · —" without a size.
ShownText backupFileText(const Outside &filename, std::optional<double> size);

} // namespace Pelorin::SysText
