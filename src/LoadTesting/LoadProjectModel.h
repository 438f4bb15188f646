#pragma once
// The page of one load-testing project: the project (found in the runner's first 200), its runs
// (200 at most) and its stress configurations, kept current by the progress events of its runs,
// and the actions that start a pytest or a stress run, stop a run, have the runner's AI write a
// pytest file from a configuration and delete a configuration.
//
// Rules:
// - A load asks for the projects, then the runs, then the configurations, one after another. The
//   newest load started wins; whoever awaits a reload awaits the newest. A failed request, or a
//   reply without its list, fails the load and keeps what the page showed; of the runs and the
//   configurations the one that reads is taken and the other named.
// - An event of this project for a run not listed reloads; for a listed run it sets the status
//   (and a pytest run's counters) in place, and reloads once the run has finished. After dropped
//   events the page reloads once.
// - A started run opens (pushed on the list page's path) after the reload that lists it; a start
//   reply naming no run opens nothing, shows the start's failure and reloads.
// - A configuration from the generation sheet is listed first and opened in the editor; a saved one
//   replaces its entry. A reply that carries no configuration of an id reloads the configurations.
// - Ids go into request paths as one segment each.
// - Actions run to their end after the page goes and touch this model only while it lives.
//
// Main thread only. Signals fire only on change.
#include "LoadTesting/LoadTestingRecords.h"
#include "LoadTesting/LoadTestingRunner.h"
#include "Runner/EventStream.h"
#include "Shared/ActionError.h"
#include "Shared/LoadState.h"
#include "Shared/NavPath.h"
#include "TestingKit/NewestLoad.h"
#include "TestingKit/PageEvents.h"

#include <QObject>
#include <QPointer>

namespace Pelorin {

class AppModel;

// The four figures of a project's header.
struct LoadProjectTiles
{
    ShownText runs; // the project's total
    std::optional<ShownText> runsDetail; // "Last 5 min. ago"
    ShownText failedRuns;
    ShownText peakRps;
    ShownText bestP95;
    friend bool operator==(const LoadProjectTiles &, const LoadProjectTiles &) = default;
};

class LoadProjectModel : public QObject
{
    Q_OBJECT
public:
    enum class RunSortKey { Started, Duration };
    struct RunSort
    {
        RunSortKey key = RunSortKey::Started;
        Qt::SortOrder order = Qt::DescendingOrder;
        friend bool operator==(const RunSort &, const RunSort &) = default;
    };
    static constexpr qsizetype listLimit = 200;

    // `path` is the list page's stack, on which runs open.
    LoadProjectModel(AppModel &app, QString projectId, NavPath &path, QObject *parent = nullptr);
    ~LoadProjectModel() override;

    AppModel &app() const { return m_app; }
    const QString &projectId() const { return m_projectId; }
    // The first load and the event listener, until the model goes. Call once.
    void start();

    const std::optional<LoadTestProject> &project() const { return m_project; }
    const QList<LoadTestRun> &runs() const { return m_runs; }
    const QList<LoadTestConfig> &configs() const { return m_configs; }
    const LoadState &loadState() const { return m_state; }
    bool starting() const { return m_starting; }
    const std::optional<QString> &pytestBusy() const { return m_pytestBusy; }
    const std::optional<ShownText> &notice() const { return m_notice; }
    ActionErrorSlot &actionError() { return m_actionError; }
    const RunSort &runSort() const { return m_runSort; }
    void setRunSort(RunSort sort);

    // Derived.
    std::optional<LoadTestRun> active() const; // the first active run in stored order
    QList<LoadTestRun> sortedRuns() const;
    ShownText title() const; // the name, or "Project"
    ShownText subtitle() const; // "Built-in stress · https://…"
    bool offersPytest() const; // a project not in "builtin" mode
    bool showsConfigs() const; // a project not in "pytest" mode
    bool canStart() const { return !m_starting && !active(); }
    // Why a config without its id offers none of its actions: the words its refused request says.
    static ShownText noIdText();
    bool canRun(const LoadTestConfig &config) const
    {
        return canStart() && !config.endpoints.isEmpty() && !config.id.isMade();
    }
    QString runPytestHelp() const;
    LoadProjectTiles tiles(const QDateTime &now) const;
    // The first of `ids` in stored order, the one a menu acts on.
    std::optional<LoadTestRun> menuRun(const QSet<QString> &ids) const;
    // The project's working folder when it is an existing folder.
    std::optional<QString> folderToOpen() const;

    void openRun(const QString &id);

    QCoro::Task<> reload();
    void refresh();
    QCoro::Task<> reloadConfigs();
    QCoro::Task<> startPytest();
    QCoro::Task<> runConfig(LoadTestConfig config);
    QCoro::Task<> generatePytest(LoadTestConfig config);
    QCoro::Task<> stop(LoadTestRun run);
    QCoro::Task<> deleteConfig(LoadTestConfig config);

    // From the sheets: a generated configuration goes first and opens in the editor; a saved one
    // replaces the entry of its id (none: nothing changes).
    void configGenerated(const LoadTestConfig &config);
    void configSaved(const LoadTestConfig &config);

    QCoro::Task<> handle(RunnerEvent event);

    // Whether the newest load read the list, as "None yet" may only say of one that did.
    bool runsShown() const { return m_runsRead && !m_runsFailed; }
    bool configsShown() const { return m_configsRead && !m_configsFailed; }

Q_SIGNALS:
    void projectChanged();
    void runsChanged();
    void configsChanged();
    void loadStateChanged();
    void startingChanged();
    void pytestBusyChanged();
    void noticeChanged();
    void runSortChanged();
    void editConfigRequested(const Pelorin::LoadTestConfig &config);

private:
    QCoro::Task<> load(CancellationToken cancel);
    QCoro::Task<> loadConfigs(CancellationToken cancel);
    QCoro::Task<> startRun(UrlPath path, JSONValue body, ShownText failureTitle);
    UrlPath projectPath(const QString &tail) const;
    void takeConfigs(std::expected<LoadTestConfigsReply, RunnerError> configs);
    void settleLoadState();
    void setProject(std::optional<LoadTestProject> project);
    void setRuns(QList<LoadTestRun> runs);
    void setConfigs(QList<LoadTestConfig> configs);
    void setLoadState(LoadState state);
    void setStarting(bool starting);
    void setPytestBusy(std::optional<QString> id);
    void setNotice(std::optional<ShownText> notice);

    AppModel &m_app;
    QString m_projectId;
    QPointer<NavPath> m_path;
    std::optional<LoadTestProject> m_project;
    QList<LoadTestRun> m_runs;
    // Each part's failure of the newest read, if it failed.
    std::optional<RunnerError> m_projectFailed;
    bool m_runsRead = false;
    std::optional<RunnerError> m_runsFailed;
    bool m_configsRead = false;
    std::optional<RunnerError> m_configsFailed;
    QList<LoadTestConfig> m_configs;
    LoadState m_state;
    bool m_starting = false;
    std::optional<QString> m_pytestBusy;
    std::optional<ShownText> m_notice;
    ActionErrorSlot m_actionError;
    RunSort m_runSort;
    NewestLoad m_load;
    TaskRunner m_configLoad;
    PageEvents m_events;
};

} // namespace Pelorin
