#pragma once
// Counting user-perceived characters (grapheme clusters): "é" written as "e" and an accent, a family
// emoji and "\r\n" are one each, as the limits and counts a user reads are counted.
#include <QString>
#include <QStringView>

namespace Pelorin {

qsizetype graphemeCount(QStringView text);

// The first `count` user-perceived characters of `text`, or all of it when it has no more.
QString firstGraphemes(const QString &text, qsizetype count);

} // namespace Pelorin
