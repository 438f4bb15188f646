#pragma once
// The application model as the workflows page sees it. Main thread; lives as long as the page.
#include "WorkflowsHost.h"

namespace Pelorin {

class AppModel;

class AppWorkflowsHost final : public WorkflowsHost
{
public:
    explicit AppWorkflowsHost(AppModel &model)
        : m_model(model)
    { }

    WFRunnerLink runner() const override;
    EventStream &events() const override;
    UserDefaults &defaults() const override;
    QStringList activeWorkflowRuns() const override;
    void watchActiveWorkflowRuns(QObject *context, std::function<void()> changed) override;
    std::optional<QString> pendingWorkflowRun() const override;
    void clearPendingWorkflowRun() override;
    void watchPendingWorkflowRun(QObject *context, std::function<void()> changed) override;
    void showRuns(const QString &workflowId, const Outside &workflowName) override;

private:
    AppModel &m_model;
};

} // namespace Pelorin
