/*
 * Answers the workflows page's requests by forwarding them to the application model, its deep
 * links and the runs navigation. It keeps no state beyond the reference to the model, so answers
 * are current at the time of the call.
 */
#include "AppWorkflowsHost.h"

#include "AppModel/AppModel.h"
#include "AppModel/DeepLinks.h"
#include "AppModel/RunsNavigation.h"

namespace Pelorin {

WFRunnerLink AppWorkflowsHost::runner() const
{
    return { m_model.supervisor(), m_model.auth() };
}

EventStream &AppWorkflowsHost::events() const
{
    return m_model.events();
}

UserDefaults &AppWorkflowsHost::defaults() const
{
    return m_model.defaults();
}

QStringList AppWorkflowsHost::activeWorkflowRuns() const
{
    return m_model.activeWorkflowRuns();
}

// The connection ends when `context` is destroyed, so the callback may use what `context` owns.
void AppWorkflowsHost::watchActiveWorkflowRuns(QObject *context, std::function<void()> changed)
{
    QObject::connect(&m_model, &AppModel::activeRunsChanged, context, std::move(changed));
}

std::optional<QString> AppWorkflowsHost::pendingWorkflowRun() const
{
    return m_model.deepLinks().id(DeepLinks::Target::WorkflowRun);
}

void AppWorkflowsHost::clearPendingWorkflowRun()
{
    m_model.deepLinks().setId(DeepLinks::Target::WorkflowRun, std::nullopt);
}

void AppWorkflowsHost::watchPendingWorkflowRun(QObject *context, std::function<void()> changed)
{
    // The signal covers all deep link targets; the filter keeps changes to others from reaching
    // the callback.
    QObject::connect(&m_model.deepLinks(), &DeepLinks::changed, context,
        [changed = std::move(changed)](DeepLinks::Target target) {
            if (target == DeepLinks::Target::WorkflowRun)
                changed();
        });
}

void AppWorkflowsHost::showRuns(const QString &workflowId, const Outside &workflowName)
{
    // The request is set before the page is switched, so it is already waiting when the runs page
    // is selected.
    RunsNavigation::of(m_model.auth())
        .setPending(RunsNavigation::Request { .workflowId = workflowId, .workflowName = workflowName });
    m_model.setSelection(SidebarItem::Runs);
}

} // namespace Pelorin
