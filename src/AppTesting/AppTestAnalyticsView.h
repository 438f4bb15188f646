#pragma once
// "App Testing Analytics": the summary tiles across projects, the project picker with Open Runs,
// then the chosen project's pass rate by run, 26 weeks of activity, flaky scenarios and route
// coverage; Refresh and Export CSV in the toolbar, the failed action's banner and the toast. It
// loads the summary when first shown, and a project whenever the picker changes.
#include "AppTesting/AppTestAnalyticsModel.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class ErrorBanner;
class NavPath;
class RefreshButton;
class StatTile;
class StatsChart;

class AppTestAnalyticsView : public QWidget
{
    Q_OBJECT
public:
    using TrendPoint = AppTestAnalyticsModel::TrendPoint;

    AppTestAnalyticsView(AppTestAnalyticsModel *model, NavPath &path, QWidget *parent = nullptr);
    static AppTestAnalyticsView *make(
        AppModel &app, const std::optional<QString> &initialProjectId, NavPath &path);

    AppTestAnalyticsModel &model() const { return *m_model; }
    QComboBox *projectPicker() const { return m_picker; }
    QPushButton *openRunsButton() const { return m_openRuns; }
    QList<StatTile *> tiles() const { return m_tiles; }
    ErrorBanner *banner() const { return m_banner; }
    StatsChart *trendChart() const { return m_chart; }
    QTableView *flakinessTable() const { return m_table; }
    bool showsSections() const;
    // The texts of the tiles as shown: title, value and detail of each.
    QStringList tileTexts() const;

    // A legend entry: a small rounded square of `color` and the label.
    static QWidget *legend(const QColor &color, const QString &label);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildSections();
    void syncTiles();
    void syncPicker();
    void syncSections();
    void syncCoverage();

    AppTestAnalyticsModel *m_model;
    AppTestFlakinessTableModel *m_rows;
    NavPath &m_path;
    RefreshButton *m_refresh;
    ErrorBanner *m_banner;
    QList<StatTile *> m_tiles;
    QComboBox *m_picker;
    QPushButton *m_openRuns;
    QStackedWidget *m_body;
    QStackedWidget *m_trend;
    QLabel *m_trendText;
    StatsChart *m_chart;
    QStackedWidget *m_activity;
    QLabel *m_activityNone = nullptr;
    QWidget *m_heatmapBox;
    QStackedWidget *m_flaky;
    QLabel *m_flakyNone = nullptr;
    QTableView *m_table;
    class AppTestCoverageView *m_coverage;
    QPushButton *m_analyze;
};

} // namespace Pelorin
