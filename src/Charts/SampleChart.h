#pragma once
// A live chart of a time series drawn by QCustomPlot on a date axis: one line over an area filled
// with a fading gradient, several lines with a legend, or bars and a line on one shared axis. Every
// sample is one point (one bar) of each series, plotted as it is. Samples are appended as they
// arrive, the oldest dropped past `capacity`, and the plot is redrawn once per event-loop turn
// however many arrive in it. While it holds no sample, "Waiting for samples…" shows over the axes.
// Colours are named, so a palette or scheme change redraws in the new colours. Main thread.
#include "Shared/NamedColor.h"

#include <QList>
#include <QWidget>
#include <memory>

class QLabel;

namespace Pelorin {

class SampleChart : public QWidget
{
    Q_OBJECT
public:
    enum class Kind {
        Area, // one series: a line over a gradient from the accent colour
        Lines, // every series a line of its colour, with a legend
        BarsAndLine, // the first series as bars at 60 % opacity, the second as a line
    };
    struct Series
    {
        QString name; // in the legend of Lines
        NamedColor color = NamedColor::Accent;
    };
    static constexpr int chartHeight = 180;

    SampleChart(Kind kind, QList<Series> series, const QString &valueLabel, QWidget *parent = nullptr);
    ~SampleChart() override;

    void setCapacity(qsizetype capacity);
    // What shows over the axes while the chart holds no sample: "Waiting for samples…" until
    // changed (the samples that could not be read say so).
    void setEmptyText(const QString &text);
    // Replaces every point: `keys` are seconds since 1970; `values` holds one list per series, each
    // as long as `keys`.
    void setSamples(const QList<double> &keys, const QList<QList<double>> &values);
    // One point per series, `values` in series order.
    void append(double key, const QList<double> &values);

    // Wide enough that a row of cards shares its width evenly.
    QSize sizeHint() const override { return { 640, chartHeight }; }
    QSize minimumSizeHint() const override { return { 200, chartHeight }; }

    qsizetype pointCount() const; // points of the first series, for tests
    QList<double> keys() const; // of the first series, in order, for tests
    QList<double> values(int series) const; // for tests
    QLabel *overlay() const;
    QColor seriesColor(int series) const; // as drawn now, for tests

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    void rescale();
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace Pelorin
