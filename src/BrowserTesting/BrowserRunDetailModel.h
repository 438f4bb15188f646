#pragma once
// The state of one Browser Testing run's page: the run, its console text, its per-test results, the
// load state, the stop under way and the failed stop's alert; the load, the live events and Stop.
//
// Rules:
// - A load reads the run, then its results. The run replaces the shown one; its output replaces the
//   console only when it is at least as long, so a reload never shortens a live console. A failed
//   results request keeps the results; a failed run request keeps everything, and while no run is
//   shown it ends the load before the results.
// - Events of this run only: "browser_test_output" appends its chunk's text (a number or boolean
//   as its text; null, arrays and objects nothing); "browser_test_progress" merges into the run and,
//   when it finishes the run, reloads before the next event. After events were dropped unread,
//   the page reloads once.
// - The console never stays above `outputCap` user-perceived characters: past it, it keeps its last
//   `outputKeep`. Characters are counted only once the text's UTF-16 length passes the cap.
// - "Run in Terminal" leaves the command for the Terminal page and selects it.
//
// Main thread only. Signals fire only on change.
#include "BrowserTesting/BrowserTestingRecords.h"
#include "Runner/EventStream.h"
#include "Shared/ActionError.h"
#include "Shared/LoadState.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/NewestLoad.h"
#include "TestingKit/PageEvents.h"

#include <QObject>
#include <optional>
#include <utility>

namespace Pelorin {

class AppModel;

// The console text of a run, capped as above. Plain value; any thread.
class BrowserConsoleText
{
public:
    static constexpr qsizetype outputCap = 600'000;
    static constexpr qsizetype outputKeep = 500'000;

    const QString &text() const { return m_text; }
    // Appends; true when the text was cut back.
    bool append(QStringView chunk);
    // Replaces the text when `text` has at least as many characters; true when it did.
    bool replaceIfLonger(const QString &text);

    // UTF-16 units cut from the front since the last call; 0 after a replacement.
    qsizetype takeDropped() { return std::exchange(m_dropped, 0); }

private:
    bool countAndCap();
    bool cap();
    bool cutFront(qsizetype cut);

    QString m_text;
    // Characters of m_text when known, else -1; kept only once the text is long.
    qsizetype m_characters = -1;
    qsizetype m_dropped = 0;
};

class BrowserRunDetailModel : public QObject
{
    Q_OBJECT
public:
    enum class ResultSort { TestName, Duration };

    BrowserRunDetailModel(AppModel &app, QString runId, QObject *parent = nullptr);
    ~BrowserRunDetailModel() override;

    AppModel &app() const { return m_app; }
    const QString &runId() const { return m_runId; }
    // The first load and the listener, until the model goes. Call once.
    void start();

    const std::optional<BrowserTestRun> &run() const { return m_run; }
    const QString &output() const { return m_output.text(); }
    // For a console that follows the output: what was cut from its front since the last call.
    qsizetype takeOutputDropped() { return m_output.takeDropped(); }
    const QList<BrowserTestResult> &results() const { return m_results; }
    const LoadState &loadState() const { return m_state; }
    bool stopping() const { return m_stopping; }
    ActionErrorSlot &actionError() { return m_actionError; }

    // Derived.
    bool inProgress() const { return m_run && m_run->isActive(); }
    ShownText title() const; // "Run", or the kind label and " run"
    ShownText subtitle() const; // the runner label and the start
    // The tiles' figures, ours.
    ShownText passedValue() const;
    ShownText failedValue() const;
    ShownText totalValue() const;
    ShownText durationValue(const QDateTime &now) const;
    std::optional<QString> exitCodeText() const; // "Exit code 1" for a finished run
    QString emptyOutputText() const;
    ShownText emptyResultsTitle() const;
    ShownText emptyResultsText() const;
    QList<BrowserTestResult> sortedResults(ResultSort sort, Qt::SortOrder order) const;
    const BrowserTestResult *result(const QString &id) const;

    // Leaves the command for the Terminal page, then shows it.
    void runInTerminal(const QString &command);

    QCoro::Task<> reload();
    void refresh() { reload(); }
    QCoro::Task<> stop();

    // One runner event; a progress event that finishes the run reloads.
    QCoro::Task<> handle(RunnerEvent event);

Q_SIGNALS:
    void runChanged();
    void outputChanged();
    void resultsChanged();
    void loadStateChanged();
    void stoppingChanged();

private:
    QCoro::Task<> load(CancellationToken cancel);
    void setRun(std::optional<BrowserTestRun> run);
    void setResults(QList<BrowserTestResult> results);
    void setLoadState(LoadState state);
    void setStopping(bool stopping);

    AppModel &m_app;
    QString m_runId;
    std::optional<BrowserTestRun> m_run;
    BrowserConsoleText m_output;
    QList<BrowserTestResult> m_results;
    LoadState m_state;
    bool m_stopping = false;
    ActionErrorSlot m_actionError;
    NewestLoad m_load;
    PageEvents m_events;
};

} // namespace Pelorin
