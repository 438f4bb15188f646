#pragma once
// Stand-in for the shared formatters until they land: the one text the workflow code needs.
#include <QString>
#include <optional>

namespace Pelorin::Fmt {

// "—" when absent, negative, not a number or beyond 2^63 seconds; "250ms", "1.5s", "1m 30s", "2h 1m".
QString duration(std::optional<double> ms);

} // namespace Pelorin::Fmt
