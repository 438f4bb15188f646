#pragma once
// Text helpers of the runner pages: JSON pretty-printing and stripping terminal escape sequences
// from console output. Pure functions; any thread.
#include <QString>

namespace Pelorin::LocalTools {

// An array or object rewritten indented with sorted keys; any other text (scalars, invalid JSON)
// comes back unchanged.
QString prettyJSON(const QString &text);
// Control sequences (colours, cursor moves) and operating-system commands (titles, hyperlinks)
// removed; text without an escape character is returned as it is.
QString stripANSI(const QString &text);

} // namespace Pelorin::LocalTools
