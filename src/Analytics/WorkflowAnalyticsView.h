#pragma once
// The analytics page of one workflow: its tiles, run volume, duration distribution, steps, where
// it fails, the AI summary and its recent runs, over the shared analytics window, following its
// runs live. A thin view over WorkflowAnalyticsModel, which it owns and starts when it is made.
#include "Analytics/WorkflowAnalyticsModel.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class ErrorBanner;
class RefreshButton;
class StatsChart;

class WorkflowAnalyticsView : public QWidget
{
    Q_OBJECT
public:
    using OnOpenRun = std::function<void(const QString &runId)>;

    WorkflowAnalyticsView(AppModel &app, const QString &workflowId, const Outside &workflowName,
        OnOpenRun onOpenRun, QWidget *parent = nullptr);

    WorkflowAnalyticsModel &model() const { return *m_model; }
    QLabel *subtitle() const { return m_subtitle; }
    ErrorBanner *banner() const { return m_banner; }
    QComboBox *periodPicker() const { return m_period; }
    RefreshButton *refreshButton() const { return m_refresh; }
    QPushButton *analyzeButton() const { return m_analyze; }
    QWidget *body() const { return m_body; }
    StatsChart *volumeChart() const { return m_volume; }

private:
    void rebuild();
    void syncHeader();
    void syncAI();
    QWidget *stepTable();
    QWidget *runsList();

    WorkflowAnalyticsModel *m_model;
    OnOpenRun m_onOpenRun;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_body = nullptr;
    QLabel *m_subtitle = nullptr;
    ErrorBanner *m_banner = nullptr;
    QComboBox *m_period = nullptr;
    RefreshButton *m_refresh = nullptr;
    QPushButton *m_analyze = nullptr;
    QWidget *m_aiBody = nullptr;
    QVBoxLayout *m_aiColumn = nullptr;
    StatsChart *m_volume = nullptr;
};

} // namespace Pelorin
