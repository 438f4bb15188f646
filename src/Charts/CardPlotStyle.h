#pragma once
// The look of a QCustomPlot drawn on a page's card: the card background, hairline axes without
// ticks, dotted grid lines and labels in the secondary text colour of `palette`.
#include <QColor>

class QCustomPlot;
class QPalette;

namespace Pelorin {

// Returns the secondary text colour it used, for legends and captions.
QColor styleCardPlot(QCustomPlot &plot, const QPalette &palette);

} // namespace Pelorin
