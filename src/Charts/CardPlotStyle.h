#pragma once
// The plot of a page's card and its look: the card background, hairline axes without ticks, dotted
// grid lines and labels in the secondary text colour of `palette`.
#include <QColor>

// The library's header speaks Qt's keyword macros, which this build turns off.
#define signals Q_SIGNALS
#define foreach Q_FOREACH
#include <qcustomplot.h>
#undef foreach
#undef signals

class QPalette;

namespace Pelorin {

// A QCustomPlot that leaves the wheel to the page while it does not zoom: the library takes every
// wheel event, so a dashboard made mostly of charts would not scroll under the pointer.
class CardPlot : public QCustomPlot
{
public:
    using QCustomPlot::QCustomPlot;

protected:
    void wheelEvent(QWheelEvent *event) override;
};

// Returns the secondary text colour it used, for legends and captions.
QColor styleCardPlot(QCustomPlot &plot, const QPalette &palette);

} // namespace Pelorin
