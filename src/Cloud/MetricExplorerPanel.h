#pragma once
// The metric explorer's query card: metric, aggregation, grouping and top-N pickers over a line
// chart of the result and a one-line description of the query. The host gives the range and a
// refresh counter; the card owns its MetricExplorerPanelModel. Only per-app lines drill.
#include "Cloud/MetricExplorerPanelModel.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QStackedWidget;

namespace Pelorin {

class ErrorBanner;
class TimeChart;
struct ChartSeriesData;
struct TimeChartInputs;

class MetricExplorerPanel : public QWidget
{
    Q_OBJECT
public:
    struct Host
    {
        std::optional<QString> appId;
        QString title;
        std::function<void(const QString &appId)> onDrill; // empty: no drilling
        std::function<void(bool loading)> onLoading; // told of each change of the query's loading
    };

    MetricExplorerPanel(AppModel &app, Host host, QWidget *parent = nullptr);

    MetricExplorerPanelModel &model() const { return *m_model; }
    void setRange(MetricRange range) { m_model->setRange(range); }
    void setRefreshToken(qint64 token) { m_model->setRefreshToken(token); }

    QComboBox *metricPicker() const { return m_metric; }
    QComboBox *aggregationPicker() const { return m_agg; }
    QComboBox *groupPicker() const { return m_group; }
    QComboBox *topPicker() const { return m_top; }
    TimeChart *chart() const { return m_chart; }
    QLabel *message() const { return m_message; }
    QLabel *footer() const { return m_footer; }
    ErrorBanner *banner() const { return m_banner; }
    ErrorBanner *failure() const { return m_failure; } // a failure with nothing read to show
    QWidget *currentState() const;

    // The chart inputs of the store's current state (series colours, gaps, drill targets, format).
    static TimeChartInputs chartInputs(
        const MetricExplorerPanelModel &model, std::function<void(const QString &)> onDrill);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void syncPickers();
    void syncContent();

    MetricExplorerPanelModel *m_model;
    Host m_host;
    QComboBox *m_metric;
    QComboBox *m_agg;
    QComboBox *m_group;
    QLabel *m_by;
    QComboBox *m_top;
    QStackedWidget *m_states;
    QLabel *m_message;
    QWidget *m_busy;
    QWidget *m_result;
    ErrorBanner *m_banner;
    ErrorBanner *m_failure;
    TimeChart *m_chart;
    QLabel *m_footer;
    bool m_syncing = false;
    bool m_chartStale = true; // the chart's inputs are older than the store
};

} // namespace Pelorin
