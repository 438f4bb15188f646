#pragma once
#include <QString>

namespace Pelorin {
// Up to two initials of a person's name, split at spaces, "@" and "."; each is the first letter
// of its piece, so markup or punctuation in a name gives none ("<b>Dan</b>" gives "D"); a piece
// without a letter is skipped. "?" when there are none.
QString initials(const QString &name);
} // namespace Pelorin
