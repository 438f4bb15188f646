#pragma once
// One App Testing run's report: the run, its results and its project's pass-rate trend, the
// project's route coverage on request, the figures the report shows, and its exports (the
// runner's Markdown, the client's results CSV) and share token.
//
// Rules:
// - The run and its results are asked together; each is taken when it reads, and one that doesn't
//   keeps what was shown of it and is named ("Couldn't load: the run."); the trend follows for the
//   run's project once both read. Loads may overlap; the newest started wins. A failed trend, or one of the
//   wrong shape, keeps the trend shown and fails the load state over the shown report; one the runner has
//   none of (404) is empty.
// - The coverage is asked only on request; the newest request wins.
// - Results CSV: "scenario,status,viewport,durationMs,retries,error", one line per result in reply
//   order, no line feed after the last. Scenario, viewport and error are always quoted; the status
//   only when it holds a comma, quote or line break; cells a spreadsheet would run get a leading
//   "'" (Shared/CsvCells.h).
// - A share reply without a "token" text fails and leaves the clipboard alone.
// - Ids go into request paths as one segment each.
// - Actions run to their end after the page goes and touch this model only while it lives.
//
// Main thread only. `changed` fires after every change of what the report shows.
#include "AppTesting/AppTestFiles.h"
#include "Runner/RunnerError.h"
#include "Shared/Clock.h"
#include "Shared/LoadState.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/AppTestRecords.h"
#include "TestingKit/AppTestStats.h"
#include "TestingKit/NewestLoad.h"
#include "TestingKit/RetryAction.h"
#include "TestingKit/TestingToastText.h"
#include "Workflows/WFRunner.h"

#include <QObject>
#include <optional>

namespace Pelorin {

class AppTestReportModel : public QObject
{
    Q_OBJECT
public:
    struct PriorityRow
    {
        QString priority;
        qint64 passed = 0;
        qint64 total = 0;
        friend bool operator==(const PriorityRow &, const PriorityRow &) = default;
    };

    AppTestReportModel(WFRunnerLink runner, Clock &clock, QString runId, std::optional<Outside> title = {},
        AppTestFiles files = {}, QObject *parent = nullptr);
    ~AppTestReportModel() override;

    const QString &runId() const { return m_runId; }
    // The header's line: the routed title, else the runner's run id.
    ShownText subtitle() const { return m_title ? m_title->shown() : Outside(m_runId).shown(); }
    const std::optional<AppTestRun> &run() const { return m_run; }
    const QList<AppTestResult> &results() const { return m_results; }
    // Whether a load has read the results: their failures show without the run when it couldn't be read.
    bool resultsRead() const { return m_resultsRead; }
    const QList<double> &sparkline() const { return m_sparkline; }
    const LoadState &loadState() const { return m_state; }
    const std::optional<AppTestCoverage> &coverage() const { return m_coverage; }
    const LoadState &coverageState() const { return m_coverageState; }
    const std::optional<ShownText> &actionError() const { return m_actionError; }
    void clearActionError();
    void retryAction(); // the failed export or share again
    TestingToastText &toast() { return m_toast; }

    // Derived from the shown run and results.
    static QString grade(const AppTestRun &run); // "A" … "F", "—" without scenarios
    QList<AppTestResult> failures() const; // every result whose status is not exactly "passed"
    QList<qsizetype> failureIndexes() const; // where the failures are in results()
    static QList<PriorityRow> priorityBreakdown(const AppTestRun &run, const QList<AppTestResult> &results);
    static QByteArray resultsCSV(const QList<AppTestResult> &results);
    QString markdownFileName() const; // "app-test-report-" and the id's first 8 characters
    QString csvFileName() const;

    void refresh(); // load(), in its own task
    QCoro::Task<> load(); // returns once the newest load has ended
    QCoro::Task<> loadCoverage(QString projectId);
    QCoro::Task<> exportMarkdown();
    void exportCSV();
    QCoro::Task<> share();

Q_SIGNALS:
    void changed();
    void loadStateChanged();
    void coverageChanged();
    void actionErrorChanged();

private:
    QCoro::Task<> fetch(CancellationToken cancel);
    QCoro::Task<> fetchCoverage(QString projectId, CancellationToken cancel);
    UrlPath runPath(const QStringList &tail = {}) const;
    void setLoadState(LoadState state);
    void failAction(const ShownText &message, RetryAction::Action again);
    void saved(
        const std::expected<bool, QString> &written, const ShownText &toast, RetryAction::Action again);

    WFRunnerLink m_runner;
    QString m_runId;
    std::optional<Outside> m_title;
    AppTestFiles m_files;
    std::optional<AppTestRun> m_run;
    QList<AppTestResult> m_results;
    bool m_resultsRead = false;
    QList<double> m_sparkline;
    LoadState m_state;
    std::optional<AppTestCoverage> m_coverage;
    LoadState m_coverageState;
    std::optional<ShownText> m_actionError;
    RetryAction m_retry;
    TestingToastText m_toast;
    CancellationSource m_lifetime;
    NewestLoad m_load;
    NewestLoad m_coverageLoad;
};

} // namespace Pelorin
