#pragma once
// The formatters every page uses for dates, ratios and durations. A missing or unusable value gives
// "—". Pure functions of their input, the current QLocale and, for relative dates, `now`.
#include "PelorinKit/PLFormat.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace Pelorin::Fmt {

// "just now" within 45 s either way; else the locale's short relative text ("5 min. ago", "yesterday"),
// or with counted words one that never names the day or the week ("1 day ago"), for a date after
// words of a sentence ("Last run 1 day ago").
QString relative(const std::optional<QDateTime> &date, const QDateTime &now = QDateTime::currentDateTimeUtc(),
    PLFormat::RelativeWords words = PLFormat::RelativeWords::Named);
// A fraction as a whole percent in the current locale: 0.5 -> "50%".
QString percent(std::optional<double> fraction);
// "999ms", "1.5s", "1m 1s", "1h 1m"; locale-independent.
QString duration(std::optional<double> milliseconds);

} // namespace Pelorin::Fmt
