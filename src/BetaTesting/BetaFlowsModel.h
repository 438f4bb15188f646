#pragma once
// The concurrent flows tab of a webapp: its flows, the selected flow's runs, starting and deleting
// flows, and the runs reloaded on the webapp's concurrent-progress events.
//
// Rules:
// - The newest load of each list wins; a load ended by its own cancellation changes nothing. A
//   failed flows load (a reply without its list among them) keeps the flows, and a failed runs
//   load the flow's runs, each saying so in its state; both only for the runner account (and the
//   flow) they were read for: another's go.
// - The selection changes only by the user and by a started run, never by a load or a delete;
//   each change loads the selected flow's runs (none selected: no runs).
// - A failed start or delete sets `error`, which only clearError() clears; retry() also does it again.
// - Ids go into request paths as one segment.
//
// Main thread only.
#include "BetaTesting/BetaFlow.h"
#include "BetaTesting/BetaTestingRecords.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerError.h"
#include "Shared/KeptFor.h"
#include "Shared/LoadState.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/NewestLoad.h"
#include "TestingKit/PageEvents.h"
#include "TestingKit/RetryAction.h"

#include <QObject>
#include <optional>

namespace Pelorin {

class AppModel;
class BetaFlowEditorModel;
class TestingToastText;

class BetaFlowsModel : public QObject
{
    Q_OBJECT
public:
    BetaFlowsModel(AppModel &app, BetaProject project, QObject *parent = nullptr);
    ~BetaFlowsModel() override;

    void start(); // the first loads and the event listener; call once

    const BetaProject &project() const { return m_project; }
    const QList<BetaFlow> &flows() const { return m_flows; }
    const LoadState &loadState() const { return m_state; }
    const std::optional<QString> &selection() const { return m_selection; }
    const QList<BetaFlowRun> &flowRuns() const { return m_flowRuns; }
    const LoadState &runsState() const { return m_runsState; } // of the selected flow's runs
    const std::optional<ShownText> &error() const { return m_error; }
    TestingToastText &toast() const { return *m_toast; }
    // The first flow with this id.
    const BetaFlow *flow(const QString &id) const;

    void setSelection(std::optional<QString> id);
    void clearError();
    void retry(); // the banner's Retry: clears the error and does again what failed

    QCoro::Task<> load();
    void reload() { detach(load()); }
    QCoro::Task<> loadRuns();
    // Starts a run of the flow, then selects it and loads its runs.
    QCoro::Task<> run(BetaFlow flow);
    // The selected flow's run; nothing when no listed flow is selected.
    void runSelected();
    QCoro::Task<> remove(BetaFlow flow);

    // The editor of a new flow (the blank one) or of a listed one; owned by this model until its
    // sheet closes and its save has ended. A save shows "Flow saved" and reloads the flows.
    BetaFlowEditorModel *edit(std::optional<BetaFlow> flow);

Q_SIGNALS:
    void changed(); // flows, load state, selection or error
    void runsChanged();

private:
    QCoro::Task<> loadFlows(CancellationToken cancel);
    QCoro::Task<> loadFlowRuns(std::optional<QString> id, CancellationToken cancel);
    QCoro::Task<> handle(RunnerEvent event);
    void applyRuns(const KeptFor &owner, const std::expected<BetaFlowRunsReply, RunnerError> &reply);
    void setRuns(KeptFor owner, QList<BetaFlowRun> runs);
    void fail(const RunnerError &error);

    AppModel &m_app;
    BetaProject m_project;
    QList<BetaFlow> m_flows;
    KeptFor m_flowsFor; // whose flows m_flows are
    LoadState m_state;
    std::optional<QString> m_selection;
    QList<BetaFlowRun> m_flowRuns;
    KeptFor m_flowRunsFor; // the account and flow whose runs m_flowRuns are
    LoadState m_runsState;
    std::optional<ShownText> m_error;
    RetryAction m_retry;
    TestingToastText *m_toast;
    NewestLoad m_load;
    NewestLoad m_runs;
    PageEvents m_events;
};

} // namespace Pelorin
