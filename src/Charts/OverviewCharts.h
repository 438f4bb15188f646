#pragma once
// The three charts of a traffic overview: requests by app across the width, then error rate and
// latency side by side (stacked below 760 wide).
#include "OverviewSeries.h"

#include <QWidget>

namespace Pelorin {

class TimeChart;

class OverviewCharts : public QWidget
{
    Q_OBJECT
public:
    // `onDrill` receives the app id of a clicked request bar or latency line; empty: no drilling.
    OverviewCharts(const MetricsOverview &overview, bool single,
        std::function<void(const QString &appId)> onDrill = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;

    TimeChart *requests() const { return m_charts.at(0); }
    TimeChart *errorRate() const { return m_charts.at(1); }
    TimeChart *latency() const { return m_charts.at(2); }

private:
    QList<TimeChart *> m_charts;
};

} // namespace Pelorin
