/*
 * Adapts AppModel to the ApprovalHost interface, so that code written against the interface needs
 * no knowledge of the model.
 */
#pragma once
// The application model as the approval queues see it. Main thread; lives as long as the model.
#include "Approvals/ApprovalHost.h"

namespace Pelorin {

// A declaration is enough for the reference kept below; the full class is needed in the .cpp.
class AppModel;

class AppApprovalHost final : public ApprovalHost
{
public:
    AppApprovalHost(AppModel &model, Clock &clock)
        : m_model(model)
        , m_clock(clock)
    { }

    RunnerClient runnerClient() const override;
    void runnerFailed(const RunnerError &error) override;
    EventStream &events() const override;
    Clock &clock() const override { return m_clock; }
    bool isRunnerReady() const override;
    QStringList activeWorkflowRuns() const override;
    void watchReadiness(QObject *context, std::function<void()> changed) override;
    void watchActiveWorkflowRuns(QObject *context, std::function<void()> changed) override;
    void confirmationArrived(
        const QString &title, const QString &body, const std::optional<QString> &workflowRunId) override;
    void openRun(const QString &runId) override;

private:
    // Neither reference is owned, and the constructor only stores them, so it may be given a model
    // that is still being built.
    AppModel &m_model;
    Clock &m_clock;
};

} // namespace Pelorin
