#pragma once
// ISO 8601 internet date-times, the form the runner and the cloud write.
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace Pelorin::ISODate {

// ISO 8601 internet date-time, with fractional seconds or without; a zone designator is required.
// Years 0000 to 9999, also after the offset is applied. Thread-safe.
std::optional<QDateTime> parse(QStringView text);

// "yyyy-MM-ddTHH:mm:ssZ" in UTC, the fraction of the second dropped; parse() reads it back for
// every date it returned. Year 0 is the year before year 1 (Qt's year -1). Years beyond 0000 to 9999
// get a sign ("-0001", "+10000"), which parse() refuses; an invalid date gives an empty text.
// Thread-safe.
QString format(const QDateTime &date);

} // namespace Pelorin::ISODate
