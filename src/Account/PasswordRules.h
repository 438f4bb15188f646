#pragma once
// The local password rules of the Profile page: early feedback only (the runner applies its own
// policy). Characters are user-perceived characters (grapheme clusters). Pure; any thread.
#include <QString>
#include <optional>

namespace Pelorin::PasswordRules {

inline constexpr int minimumLength = 8;
inline constexpr int maximumLength = 1024;

// The first rule the pair breaks, as the user reads it, or nothing when it is acceptable: empty,
// too short, too long, fewer than 3 of the classes uppercase / lowercase / number / symbol, then
// equal to the confirmation (canonically), else a mismatch or a missing confirmation.
std::optional<QString> issue(const QString &password, const QString &confirm);

} // namespace Pelorin::PasswordRules
