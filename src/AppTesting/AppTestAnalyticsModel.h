#pragma once
// App Testing analytics: the cross-project summary and the project list (which pick the default
// project), the selected project's pass rate by run, daily activity and flaky scenarios, its route
// coverage on request, and the runner's CSV export.
//
// Rules:
// - The summary and the projects are asked together; each is kept when it reads, and one failing
//   (or of the wrong shape) keeps what it was and is named in the banner. The default project is
//   chosen only while none is selected and once the projects read: the route's project when it
//   has one, else the latest tested project that is not archived.
// - A project's three requests go together and are applied together, and only while that project
//   is still the selected one; choosing another cancels them and drops the one before's figures.
//   Each part is taken when it reads; one that doesn't keeps this project's earlier figures, or
//   is unread (partUnread()), and is named in the banner.
// - The export is the runner's CSV with every formula-like cell neutralised.
// - A load's failure leaves the banner when that load next works, whichever way it was started; an
//   export's stays until its Retry, which exports again, or a dismissal. A load's Retry refreshes.
// - Ids go into request paths as one segment each.
//
// Main thread only. `changed` fires after every change of what the page shows.
#include "AppTesting/AppTestFiles.h"
#include "Shared/Clock.h"
#include "Shared/LoadState.h"
#include "Shared/NamedColor.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/AppTestRecords.h"
#include "TestingKit/AppTestStats.h"
#include "TestingKit/NewestLoad.h"
#include "TestingKit/RetryAction.h"
#include "TestingKit/TestingCharts.h"
#include "TestingKit/TestingToastText.h"
#include "Workflows/WFRunner.h"

#include <QAbstractTableModel>
#include <QObject>
#include <array>
#include <optional>

namespace Pelorin {

class AppTestAnalyticsModel : public QObject
{
    Q_OBJECT
public:
    // One run of the trend chart.
    struct TrendPoint
    {
        QString id; // the run id; a random UUID when the reply has none
        QDateTime date;
        double rate = 0; // as sent
        friend bool operator==(const TrendPoint &, const TrendPoint &) = default;
    };
    enum class FlakyColumn { Scenario, Score, Runs, Flips };
    struct FlakySort
    {
        FlakyColumn column = FlakyColumn::Score;
        Qt::SortOrder order = Qt::DescendingOrder;
        friend bool operator==(const FlakySort &, const FlakySort &) = default;
    };

    AppTestAnalyticsModel(WFRunnerLink runner, Clock &clock, std::optional<QString> initialProjectId,
        AppTestFiles files = {}, QObject *parent = nullptr);
    ~AppTestAnalyticsModel() override;

    const QList<AppTestProject> &projects() const { return m_projects; }
    const std::optional<QString> &projectId() const { return m_projectId; }
    // Loads the new project's data; none shows the "Choose a project" panel.
    void setProjectId(std::optional<QString> id);
    std::optional<AppTestProject> selectedProject() const;
    const AppTestSummary &summary() const { return m_summary; }
    const QList<TrendPoint> &trend() const { return m_trend; }
    const QList<TestingHeatmapDay> &heatmap() const { return m_heatmap; }
    const QList<AppTestFlakiness> &flakiness() const { return m_flakiness; } // reply order
    QList<AppTestFlakiness> sortedFlakiness() const;
    const FlakySort &flakySort() const { return m_flakySort; }
    void setFlakySort(FlakySort sort);
    const std::optional<AppTestCoverage> &coverage() const { return m_coverage; }
    const LoadState &coverageState() const { return m_coverageState; }
    const LoadState &loadState() const { return m_state; }
    // The export's failure, else the loads' ("Couldn't load: …", "Not refreshed: …"); none.
    std::optional<ShownText> error() const;
    enum class Part { Trend, Activity, Flakiness };
    static const QStringList &partNames(); // "Pass rate by run", "Activity", "Flakiness"
    // Whether the newest load of the project failed for the part with nothing of it ever read.
    bool partUnread(Part part) const { return m_unreadParts[std::size_t(part)]; }
    // Whether the summary has been read: its tiles show "—" until then.
    bool summaryRead() const { return m_summaryRead; }
    void clearError();
    void retry(); // the failed load (a refresh) or export again
    TestingToastText &toast() { return m_toast; }

    // The non-archived project tested last (the first of a tie, no date the earliest); none.
    static std::optional<QString> latestTested(const QList<AppTestProject> &projects);
    // Green from 0.9, orange from 0.6, else red.
    static NamedColor pointColor(double rate);
    // Red above 0.3, orange above 0.1, else green.
    static NamedColor scoreTint(double score);

    void start(); // the first showing: the summary, then the project it picks
    void refresh(); // the summary, then the selected project
    QCoro::Task<> loadSummary();
    QCoro::Task<> loadProject(CancellationToken cancel = {}); // `cancel`: a newer project's load
    QCoro::Task<> loadCoverage();
    QCoro::Task<> exportCSV();

Q_SIGNALS:
    void changed();
    void loadStateChanged();
    void coverageChanged();
    void errorChanged();

private:
    QCoro::Task<> refreshAll();
    QCoro::Task<> fetchCoverage(QString projectId, CancellationToken cancel);
    void fail(const ShownText &message, RetryAction::Action again);
    void setLoadFailure(ShownText &failure, ShownText text);

    WFRunnerLink m_runner;
    std::optional<QString> m_initialProjectId;
    AppTestFiles m_files;
    QList<AppTestProject> m_projects;
    std::optional<QString> m_projectId;
    AppTestSummary m_summary;
    QList<TrendPoint> m_trend;
    QList<TestingHeatmapDay> m_heatmap;
    QList<AppTestFlakiness> m_flakiness;
    FlakySort m_flakySort;
    std::optional<AppTestCoverage> m_coverage;
    LoadState m_coverageState;
    LoadState m_state;
    std::optional<ShownText> m_error; // the export's
    ShownText m_summaryFailure; // the newest summary load's, or empty
    ShownText m_projectFailure; // the newest project load's, or empty
    bool m_summaryRead = false;
    bool m_projectsRead = false;
    QString m_partsFor; // the project the parts were read for
    std::array<bool, 3> m_partsRead {};
    std::array<bool, 3> m_unreadParts {};
    RetryAction m_retry;
    TestingToastText m_toast;
    NewestLoad m_coverageLoad;
    bool m_started = false;
    CancellationSource m_lifetime;
    TaskRunner m_summaryTask;
    TaskRunner m_projectTask;
};

// The flakiness table: the page model's flaky scenarios in its sort. The score cell carries its
// fraction under GaugeRole and its tint (a NamedColor's integer) under TintRole for the gauge.
class AppTestFlakinessTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ScenarioColumn, ScoreColumn, RunsColumn, PassFailColumn, FlipsColumn, ColumnCount };
    enum Role { GaugeRole = Qt::UserRole + 1, TintRole };

    explicit AppTestFlakinessTableModel(AppTestAnalyticsModel &page, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order) override;
    static std::optional<AppTestAnalyticsModel::FlakyColumn> sortKey(int column);

private:
    void reload();

    void makeShown();

    AppTestAnalyticsModel &m_page;
    QList<AppTestFlakiness> m_rows;
    QStringList m_names; // what each row's Scenario cell draws, made when the rows are set
};

} // namespace Pelorin
