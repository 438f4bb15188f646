#pragma once
// Named series over equal-width time buckets, as stacked bars or lines, with a legend above the plot
// that hides, shows and isolates series (Ctrl- or Alt-click), a hover callout and click-to-drill.
#include "TimeChartModel.h"

#include <QWidget>

class QLabel;
class QMenu;

namespace Pelorin {

class TimeChartPlot;
class FlowLayout;

class TimeChart : public QWidget
{
    Q_OBJECT
public:
    explicit TimeChart(QWidget *parent = nullptr);

    void setInputs(TimeChartInputs inputs) { m_model.setInputs(std::move(inputs)); }
    TimeChartModel &model() { return m_model; }
    TimeChartPlot *plot() const { return m_plot; }
    QWidget *legend() const { return m_legend; }
    QLabel *emptyText() const { return m_empty; }
    // The context menu of one legend entry (the caller owns it).
    QMenu *legendMenu(const QString &key, QWidget *parent);

private:
    void rebuildLegend();
    void updateState();

    TimeChartModel m_model;
    QWidget *m_legend;
    FlowLayout *m_legendLayout;
    QLabel *m_empty;
    TimeChartPlot *m_plot;
};

} // namespace Pelorin
