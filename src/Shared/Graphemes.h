#pragma once
// Counting user-perceived characters (grapheme clusters): "é" written as "e" and an accent, a family
// emoji and "\r\n" are one each, as the limits and counts a user reads are counted.
#include <QStringView>

namespace Pelorin {

qsizetype graphemeCount(QStringView text);

} // namespace Pelorin
