#pragma once
// Costs of AI requests, in US dollars, in the user's current locale.
#include <QString>
#include <optional>

namespace Pelorin::AIFormat {

// "—" for no amount; otherwise the locale's USD amount with four decimals below one dollar (zero
// and negative amounts included) and two from one dollar up.
QString usd(std::optional<double> value);
// An amount as a budget field shows it: the locale's USD text at the currency's own precision.
QString usdAmount(double value);
// What a budget field holds: a USD amount in the current locale, else a plain locale number; nothing
// for text that is neither.
std::optional<double> parseUsd(const QString &text);

} // namespace Pelorin::AIFormat
