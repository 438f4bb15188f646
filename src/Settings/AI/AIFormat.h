#pragma once
// Costs of AI requests, in US dollars, in the user's current locale.
#include <QString>
#include <optional>

namespace Pelorin::AIFormat {

// "—" for no amount; otherwise the locale's USD amount with four decimals below one dollar (zero
// and negative amounts included) and two from one dollar up.
QString usd(std::optional<double> value);

} // namespace Pelorin::AIFormat
