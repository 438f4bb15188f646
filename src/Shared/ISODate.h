#pragma once
// ISO 8601 internet date-times, the form the runner and the cloud write.
#include <QDateTime>
#include <QStringView>
#include <optional>

namespace Pelorin::ISODate {

// ISO 8601 internet date-time, with fractional seconds or without; a zone designator is required.
// Thread-safe.
std::optional<QDateTime> parse(QStringView text);

} // namespace Pelorin::ISODate
