#pragma once
// Text from outside the program (the runner, the cloud, a tested site, an imported file) where Qt
// would otherwise guess at markup or let the text's own direction marks reorder ours.
#include <QString>
#include <QStringView>

namespace Pelorin::OutsideText {

// The longest text a tooltip shows before it ends in an ellipsis.
inline constexpr qsizetype toolTipLimit = 2000;

// A tooltip that shows `text` as the characters it is: escaped inside <qt>…</qt>, so Qt never reads
// it as markup (no images, no links), with its line breaks and runs of spaces kept. Empty stays empty,
// so no tooltip shows.
QString toolTip(QStringView text);

// `text` between U+2068 and U+2069, for a name from outside put inside a sentence of ours: its own
// direction marks, an unclosed right-to-left override included, end with it.
QString isolated(QStringView text);

// `text` cut to at most `limit` characters, ending in "…" when cut; never splits a surrogate pair.
QString elided(QStringView text, qsizetype limit);

} // namespace Pelorin::OutsideText
