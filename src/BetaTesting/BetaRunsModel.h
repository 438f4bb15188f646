#pragma once
// The page of one webapp: its runs and named tests, kept current from progress events, and the
// webapp itself refreshed after an edit.
//
// Rules:
// - The newest load started wins; a failed load keeps both lists as they were.
// - A progress event of a listed run is merged into it; one of an unknown run, or with a terminal
//   status, first merges the events already waiting, then reloads once. Dropped events reload once.
//
// Main thread only.
#include "BetaTesting/BetaTestRecord.h"
#include "BetaTesting/BetaTestingRecords.h"
#include "Runner/EventStream.h"
#include "Shared/LoadState.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/NewestLoad.h"

#include <QObject>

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
    // The run started last; the first of the list when none has a start.
    std::optional<BetaRun> latest() const;

    QCoro::Task<> reload();
    void refresh();
    QCoro::Task<> reloadProject();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> load(CancellationToken cancel);
    QCoro::Task<> listen(EventStream::Subscription events, CancellationToken cancel);
    // Merges a progress event; true when it asks for a reload.
    bool merge(const RunnerEvent &event);

    AppModel &m_app;
    BetaProject m_project;
    QList<BetaRun> m_runs;
    QList<BetaTest> m_tests;
    LoadState m_state;
    bool m_started = false;
    NewestLoad m_load;
    TaskRunner m_events;
};

} // namespace Pelorin
