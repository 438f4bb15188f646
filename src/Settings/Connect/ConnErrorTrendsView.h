#pragma once
// The Errors tab: the runs and failures of the runner's last days in three tiles, and one chart of
// the failed runs per day as bars with the day's error rate as a line on the same axis. Main thread.
#include <QWidget>

namespace Pelorin {

class AppModel;
class ConnErrorTrendsModel;
class RunnerPane;
class StatTile;
class TimeChart;

class ConnErrorTrendsView : public QWidget
{
    Q_OBJECT
public:
    explicit ConnErrorTrendsView(AppModel &app, QWidget *parent = nullptr);

    ConnErrorTrendsModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    const QList<StatTile *> &tiles() const { return m_tiles; }
    TimeChart *chart() const { return m_chart; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    ConnErrorTrendsModel *m_model;
    QList<StatTile *> m_tiles;
    TimeChart *m_chart;
    RunnerPane *m_gate = nullptr;
};

} // namespace Pelorin
