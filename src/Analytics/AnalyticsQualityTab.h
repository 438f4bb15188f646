#pragma once
// The Quality tab of the Analytics page: human intervention, hours and money saved at the hourly
// rate (edited here, stored by the page, sent with the ROI request) and the quality trend.
// Rebuilt when the page's record changes.
#include "Analytics/AnalyticsQualityText.h"

#include <QWidget>

class QLineEdit;
class QSpinBox;
class QVBoxLayout;

namespace Pelorin {

class RunnerAnalyticsModel;
class StatsChart;

class AnalyticsQualityTab : public QWidget
{
    Q_OBJECT
public:
    using QPoint = AnalyticsQualityPoint;

    AnalyticsQualityTab(RunnerAnalyticsModel &page, QWidget *parent = nullptr);

    QLineEdit *rateField() const { return m_rate; }
    QSpinBox *rateStepper() const { return m_stepper; }
    StatsChart *trendChart() const { return m_trend; }

private:
    void rebuild();
    void showRate();
    void rateChanged(double rate);

    RunnerAnalyticsModel &m_page;
    QVBoxLayout *m_column;
    QWidget *m_tiles = nullptr;
    QWidget *m_trendCard = nullptr;
    QLineEdit *m_rate;
    QSpinBox *m_stepper;
    StatsChart *m_trend = nullptr;
};

} // namespace Pelorin
