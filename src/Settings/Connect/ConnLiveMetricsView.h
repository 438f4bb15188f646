#pragma once
// The Live tab: five tiles of the runner's current run metrics and the runs and failures per hour
// of the last 24 hours, refreshed every 15 seconds while shown. Main thread.
#include "Shared/Cancellation.h"

#include <QWidget>

namespace Pelorin {

class AppModel;
class ConnLiveMetricsModel;
class RunnerPane;
class StatTile;
class TimeChart;

class ConnLiveMetricsView : public QWidget
{
    Q_OBJECT
public:
    explicit ConnLiveMetricsView(AppModel &app, QWidget *parent = nullptr);
    ~ConnLiveMetricsView() override;

    ConnLiveMetricsModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    const QList<StatTile *> &tiles() const { return m_tiles; }
    TimeChart *chart() const { return m_chart; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();

    AppModel &m_app;
    ConnLiveMetricsModel *m_model;
    QList<StatTile *> m_tiles;
    TimeChart *m_chart;
    RunnerPane *m_gate = nullptr;
    CancellationSource m_refreshing;
};

} // namespace Pelorin
