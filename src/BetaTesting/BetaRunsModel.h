#pragma once
// The page of one webapp: its runs and named tests, kept current from progress events, and the
// webapp itself refreshed after an edit.
//
// Rules:
// - The newest load started wins. Each list that reads is taken; one that fails (or isn't a list)
//   keeps what it was, fails the load and is named in its message while the other is taken.
// - A progress event of a listed run is merged into it; one of an unknown run, or with a terminal
//   status, first merges the events already waiting, then reloads once. Dropped events, and the
//   stream connected again, reload once.
// - Actions (stop, delete) reload afterwards, after a failure too, and never edit the lists in
//   place; their failure is the page's one banner line. They run on after the page goes.
// - A comparison needs two different runs that are both listed.
//
// Main thread only.
#include "BetaTesting/BetaTestRecord.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTesting/BetaTestingRecords.h"
#include "Runner/EventStream.h"
#include "Shared/ActionError.h"
#include "Shared/HttpCall.h"
#include "Shared/LoadState.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/NewestLoad.h"
#include "TestingKit/RetryAction.h"
#include "TestingKit/TestingToastText.h"

#include <QObject>
#include <QSet>

namespace Pelorin {

class AppModel;

class BetaRunsModel : public QObject
{
    Q_OBJECT
public:
    BetaRunsModel(AppModel &app, BetaProject project, QObject *parent = nullptr);
    ~BetaRunsModel() override;

    void start(); // the first load and the event listener; call once

    const BetaProject &project() const { return m_project; }
    const QList<BetaRun> &runs() const { return m_runs; }
    const QList<BetaTest> &tests() const { return m_tests; }
    const LoadState &loadState() const { return m_state; }
    // Whether a load has read the list; a count of one never read is no count.
    bool runsRead() const { return m_runsRead; }
    bool testsRead() const { return m_testsRead; }
    // The run started last; the first of the list when none has a start.
    std::optional<BetaRun> latest() const;

    QCoro::Task<> reload();
    void refresh();
    QCoro::Task<> reloadProject();

    // The runs table: its sort (a header click puts the key first, the same key again reverses it)
    // and its selection by run id, kept across reloads.
    enum class RunSortKey { Status, Started, Findings, Pages, Duration };
    struct RunSortRule
    {
        RunSortKey key = RunSortKey::Started;
        Qt::SortOrder order = Qt::DescendingOrder;
        friend bool operator==(const RunSortRule &, const RunSortRule &) = default;
    };
    const QList<RunSortRule> &runSortOrder() const { return m_runSort; }
    void sortRunsBy(RunSortKey key);
    QList<BetaRun> sortedRuns() const; // stable; ties keep the runner's order
    const QSet<QString> &selection() const { return m_selection; }
    void setSelection(QSet<QString> ids);
    std::optional<QString> testSelection() const { return m_testSelection; }
    void setTestSelection(std::optional<QString> id) { m_testSelection = std::move(id); }

    // The "Test" column: the named test's name, else "Child run" or "Quick run".
    QString testName(const BetaRun &run) const;
    // The comparison of the listed runs among `ids`, older first; none unless exactly two
    // different listed runs are named.
    std::optional<BetaRoute> compareRoute(const QSet<QString> &ids) const;
    const BetaRun *run(const QString &id) const;
    const BetaTest *test(const QString &id) const;
    // A copy of `test` to create under this webapp: no id, " copy" after its name.
    BetaTest duplicate(const BetaTest &test) const;

    QCoro::Task<> stop(QString runId);
    QCoro::Task<> deleteRun(QString runId);
    QCoro::Task<> deleteTest(BetaTest test);

    ActionErrorSlot &actionError() { return m_actionError; }
    // The banner's Retry: clears the error and sends the failed action again.
    void retryAction();
    TestingToastText &toast() { return m_toast; }

Q_SIGNALS:
    void changed();
    void selectionChanged();

private:
    QCoro::Task<> load(CancellationToken cancel);
    QCoro::Task<> listen(EventStream::Subscription events, CancellationToken cancel);
    // Merges a progress event; true when it asks for a reload.
    bool merge(const RunnerEvent &event);
    QCoro::Task<> act(HttpRequest request, std::optional<QString> deselect);

    AppModel &m_app;
    BetaProject m_project;
    QList<BetaRun> m_runs;
    QList<BetaTest> m_tests;
    LoadState m_state;
    bool m_runsRead = false;
    bool m_testsRead = false;
    QList<RunSortRule> m_runSort { RunSortRule {} };
    QSet<QString> m_selection;
    std::optional<QString> m_testSelection;
    ActionErrorSlot m_actionError;
    RetryAction m_retry;
    TestingToastText m_toast;
    bool m_started = false;
    NewestLoad m_load;
    TaskRunner m_events;
};

} // namespace Pelorin
