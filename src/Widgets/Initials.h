#pragma once
#include <QString>

namespace Pelorin {
// Up to two initials of a person's name, split at spaces, "@" and "."; "?" when there are none.
QString initials(const QString &name);
} // namespace Pelorin
