#pragma once
// The Overview tab of the Analytics page: the five tiles, the empty state, the insight cards, runs
// and success per day, the duration histogram, the weekly heatmap, the anomalies and the question
// box. Rebuilt from the page model's record when it changes; the question's state lives in the
// tab's own AnalyticsAskModel and starts afresh each time the tab is shown.
#include "Analytics/AnalyticsAskModel.h"
#include "Analytics/AnalyticsData.h"
#include "Analytics/AnalyticsOverviewText.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class RunnerAnalyticsModel;
class StatsChart;
class WFWeeklyHeatmap;

class AnalyticsOverviewTab : public QWidget
{
    Q_OBJECT
public:
    using DayPoint = AnalyticsOverviewDayPoint;

    AnalyticsOverviewTab(RunnerAnalyticsModel &page, QWidget *parent = nullptr);

    AnalyticsAskModel &askModel() const { return *m_ask; }
    QLineEdit *questionField() const { return m_question; }
    QPushButton *askButton() const { return m_askButton; }
    QLabel *answerLabel() const { return m_answer; }
    QLabel *answerCaption() const { return m_caption; }
    StatsChart *volumeChart() const { return m_volume; }
    StatsChart *successChart() const { return m_success; }
    StatsChart *histogramChart() const { return m_histogram; }
    WFWeeklyHeatmap *heatmap() const { return m_heatmap; }

private:
    void rebuild();
    void syncAsk();
    QWidget *askCard();

    RunnerAnalyticsModel &m_page;
    AnalyticsAskModel *m_ask;
    QVBoxLayout *m_sections;
    QWidget *m_body = nullptr;
    AnalyticsData m_shown; // what the sections were built from, without the return on investment
    StatsChart *m_volume = nullptr;
    StatsChart *m_success = nullptr;
    StatsChart *m_histogram = nullptr;
    WFWeeklyHeatmap *m_heatmap = nullptr;
    QLineEdit *m_question = nullptr;
    QPushButton *m_askButton = nullptr;
    QLabel *m_answer = nullptr;
    QLabel *m_caption = nullptr;
};

} // namespace Pelorin
