#pragma once
// The plot of a page's card and its look: the card background, hairline axes without ticks, dotted
// grid lines and labels in the secondary text colour of `palette`. Built into the plots' library
// only (PlotBackends.h).
#include <QColor>
#include <cmath>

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
    explicit CardPlot(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};

// Tick labels that give way to the room the axis has: where neighbours would overlap, only every
// second (third, …) label shows, starting from the first, so a half-width chart or thirty days of
// bars reads instead of printing labels over each other. The ticks stay.
class FittingLabels
{
public:
    explicit FittingLabels(QCPAxis *axis)
        : m_axis(axis)
    { }
    virtual ~FittingLabels() = default;

    // The library makes the ticks before it lays the axis out: the labels were chosen for another
    // length than the axis now has. A CardPlot then draws once more.
    bool isStale() const;

protected:
    void fit(const QVector<double> &ticks, QVector<QString> *tickLabels);

private:
    int length() const;

    QCPAxis *m_axis;
    int m_length = -1; // of the axis when the labels were chosen
};

// Text ticks whose labels fit.
class FittingTickerText : public QCPAxisTickerText, public FittingLabels
{
public:
    explicit FittingTickerText(QCPAxis *axis)
        : FittingLabels(axis)
    { }

    void generate(const QCPRange &range, const QLocale &locale, QChar formatChar, int precision,
        QVector<double> &ticks, QVector<double> *subTicks, QVector<QString> *tickLabels) override;
};

// Date and time ticks whose labels fit. With `wholeDays` the step is never under a day, so a date
// label ("Dec 27") never shows twice.
class FittingTickerDateTime : public QCPAxisTickerDateTime, public FittingLabels
{
public:
    FittingTickerDateTime(QCPAxis *axis, bool wholeDays)
        : FittingLabels(axis)
        , m_wholeDays(wholeDays)
    { }

    void generate(const QCPRange &range, const QLocale &locale, QChar formatChar, int precision,
        QVector<double> &ticks, QVector<double> *subTicks, QVector<QString> *tickLabels) override;

protected:
    double getTickStep(const QCPRange &range) override;

private:
    bool m_wholeDays;
};

// The step of about `rough` that reads: 1, 2 or 5 times a power of ten, never under `least`
// (669 becomes 1000, 0.3 becomes 0.5).
inline double niceTickStep(double rough, double least = 0)
{
    if (!(rough > least) || !std::isfinite(rough))
        return least > 0 ? least : 1;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double mantissa : { 1.0, 2.0, 5.0 }) {
        if (mantissa * power >= rough * (1 - 1e-9))
            return mantissa * power;
    }
    return 10 * power;
}

// `background`: the card's. Returns the secondary text colour it used, for legends and captions.
QColor styleCardPlot(QCustomPlot &plot, const QPalette &palette, const QColor &background);

// The plot's legend on a row of its own under the plot, packed to the left, where a platform chart
// puts its automatic legend: no bar or line ever runs under it. While the legend is hidden the row
// is out of the layout, so the plot keeps the whole height.
class LegendRow
{
public:
    explicit LegendRow(QCustomPlot &plot);
    // After the legend's visibility changed.
    void place();

private:
    QCustomPlot &m_plot;
    QCPLayoutGrid *m_row; // the plot owns it, in its layout or out
};

} // namespace Pelorin
