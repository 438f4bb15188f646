#pragma once
// Path texts as users type them, made comparable: a leading "~" becomes the home folder, repeated
// and trailing "/" and "." components go, and ".." is resolved only in an absolute path. Symbolic
// links are never followed and the disk is never read. Also the byte counts users read.
#include <QString>

namespace Pelorin {

// `home`: the folder a leading tilde stands for (the user's home folder when empty).
QString standardizedPath(const QString &path, const QString &home = {});

namespace Fmt {
// Decimal units in the locale's form: 1,500 -> "1.5 KB"; negative counts show as 0 bytes.
QString byteCount(qint64 bytes);
} // namespace Fmt

} // namespace Pelorin
