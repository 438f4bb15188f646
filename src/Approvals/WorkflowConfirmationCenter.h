#pragma once
// The one queue of AI steps of workflow runs that wait for a person's decision. Checks each new
// request with the runner before queuing it, keeps at most one item per run and step (a newer plan
// replaces the older), decides which item the approval sheet presents, remembers the items put off,
// announces new items, and rebuilds the queue whenever the runner becomes ready, the active
// workflow runs change or the event stream is connected again. It also sends the answers: the in-flight
// answer belongs to the center, keyed by the item's id, so a sheet shown again for the same item cannot
// answer twice, and an item no longer queued gets no answer at all. Nothing here approves on its own:
// time-outs only inform.
//
// Main thread. Owned by the application model; start() runs once. Setters notify only on change.
#include "Approvals/PlanCheck.h"
#include "Approvals/WFPendingConfirmation.h"
#include "Runner/RunnerError.h"
#include "Shared/TaskRunner.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <chrono>
#include <memory>

namespace Pelorin {

class ApprovalHost;
class RunnerEvent;
template<typename T> class StateObserver;

class WorkflowConfirmationCenter : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds settleDelay { 250 };

    explicit WorkflowConfirmationCenter(QObject *parent = nullptr);
    ~WorkflowConfirmationCenter() override;

    // Starts the event task and recovery; later calls do nothing. `host` must outlive the center.
    void start(ApprovalHost &host);

    const QList<WFPendingConfirmation> &pending() const { return m_pending; }
    const std::optional<QString> &presentedID() const { return m_presentedID; }
    std::optional<WFPendingConfirmation> presented() const;
    const QSet<QString> &deferred() const { return m_deferred; }
    // Written only by the approval sheet and its presenter.
    const std::optional<ShownText> &notice() const { return m_notice; }
    void setNotice(std::optional<ShownText> notice);
    // The sheet was closed: nothing is presented until the next change presents something.
    void clearPresented() { setPresentedID(std::nullopt); }

    void focus(const QString &runId);
    void decideLater(const QString &id);
    // True when appended as a new entry, false when merged into or used to update a queued one.
    bool add(const WFPendingConfirmation &item);
    void remove(const QString &id);
    void removeStep(const QString &runId, qint64 stepIndex);
    void removeRun(const QString &runId);
    void keepOnly(const QSet<QString> &runs);
    void replacePlan(const WFPendingConfirmation &item, const WFPendingRow &row);
    QCoro::Task<PlanCheck> checkPlan(WFPendingConfirmation item);

    // The answer to one item: checks the plan first when approving without a runner hash, then
    // POSTs /runs/<runId>/confirm/<stepIndex>. Nothing is sent while an answer for the same id is
    // in flight or when the item is no longer queued. Returns the error text to show, if any.
    QCoro::Task<std::optional<ShownText>> answer(WFPendingConfirmation item, bool approved, QString reason);
    bool isAnswering(const QString &id) const { return m_answering.contains(id); }

    static ShownText noLongerWaiting();
    static ShownText planChangedError();

    // The runner event task's handling of one event; public for tests that feed events directly.
    QCoro::Task<> handle(RunnerEvent event);

Q_SIGNALS:
    void pendingChanged();
    void presentedIDChanged();
    void deferredChanged();
    void noticeChanged();
    void answeringChanged();

private:
    QCoro::Task<> listen(CancellationToken cancel);
    // Applies an event that needs no request; false for a confirmation request, which does.
    bool handleAtOnce(const RunnerEvent &event);
    QCoro::Task<> required(RunnerEvent event);
    QCoro::Task<> recoverAll();
    QCoro::Task<> recover(QString runId);
    // The runner's rows for the run, each with its stepIndex; unreadable when any isn't a row.
    QCoro::Task<std::expected<QList<WFPendingRow>, RunnerError>> pendingRows(QString runId);
    // Nothing when the list couldn't be read; the step's row, or nothing when the runner no longer waits
    // for it.
    QCoro::Task<std::optional<std::optional<WFPendingRow>>> waitingRow(QString runId, qint64 stepIndex);
    QCoro::Task<std::optional<Outside>> workflowName(QString runId);
    QCoro::Task<std::optional<ShownText>> send(WFPendingConfirmation item, bool approved, QString reason);
    void announce(const WFPendingConfirmation &item);
    void failed(const RunnerError &error) const;
    // The runner took the answer (or no longer knew the item): out of the queue, and out of the
    // lists that recoveries are still waiting for.
    void answered(const QString &id);
    bool isQueued(const QString &id) const;
    void setPending(QList<WFPendingConfirmation> pending);
    void setPresentedID(std::optional<QString> id);
    void setDeferred(QSet<QString> deferred);
    void setAnswering(const QString &id, bool answering);

    ApprovalHost *m_host = nullptr;
    QList<WFPendingConfirmation> m_pending;
    std::optional<QString> m_presentedID;
    std::optional<ShownText> m_notice;
    QSet<QString> m_deferred;
    QSet<QString> m_answering;
    int m_listing = 0; // recoveries waiting for a run's list
    quint64 m_answers = 0; // answers counted while any is waiting
    QHash<QString, quint64> m_answeredAt; // item id → its answer's count
    std::unique_ptr<StateObserver<QString>> m_observer;
    TaskRunner m_events;
    CancellationSource m_lifetime; // recovery passes and answers end with the center
};

} // namespace Pelorin
