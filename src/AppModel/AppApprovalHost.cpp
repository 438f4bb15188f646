/*
 * Answers the approval queues by passing their questions on to the application model's supervisor,
 * runner account and event stream. Nothing is cached, so an answer is as current as the service
 * behind it. The watch methods hand callbacks to Qt with a context object, whose destruction ends
 * the connection.
 */
#include "AppModel/AppApprovalHost.h"

#include "AppModel/AppModel.h"
#include "AppModel/RunsNavigation.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerAuth.h"

namespace Pelorin {

RunnerClient AppApprovalHost::runnerClient() const
{
    // The endpoint is read at each call, so the client follows the supervisor to a new one.
    return m_model.auth().client(m_model.supervisor().endpoint());
}

void AppApprovalHost::runnerFailed(const RunnerError &error)
{
    m_model.auth().handle(error);
}

EventStream &AppApprovalHost::events() const
{
    return m_model.events();
}

bool AppApprovalHost::isRunnerReady() const
{
    return m_model.isRunnerReady();
}

QStringList AppApprovalHost::activeWorkflowRuns() const
{
    return m_model.activeWorkflowRuns();
}

void AppApprovalHost::watchReadiness(QObject *context, std::function<void()> changed)
{
    // Readiness rests on both the phase and the sign-in, so both signals are watched. The callback
    // may run without readiness having changed. The first connection copies it and the last one
    // moves it.
    QObject::connect(&m_model.supervisor(), &RunnerSupervisor::phaseChanged, context, changed);
    QObject::connect(&m_model.auth(), &RunnerAuth::stateChanged, context, std::move(changed));
}

void AppApprovalHost::watchActiveWorkflowRuns(QObject *context, std::function<void()> changed)
{
    QObject::connect(&m_model, &AppModel::activeRunsChanged, context, std::move(changed));
}

void AppApprovalHost::confirmationArrived(
    const QString &title, const QString &body, const std::optional<QString> &workflowRunId)
{
    std::optional<NotificationRoute> route;
    if (workflowRunId)
        route = NotificationRoute { NotificationRoute::Kind::Workflow, *workflowRunId };
    m_model.confirmationArrived(title, body, route);
}

void AppApprovalHost::openRun(const QString &runId)
{
    // Only once the page shown lets go: a request left behind would open the run on a later visit.
    m_model.setSelection(SidebarItem::Runs, [runId, auth = &m_model.auth()] {
        // The run id is held by copy, since this may run after openRun has returned.
        RunsNavigation::of(*auth).setPending(RunsNavigation::Request { .runId = runId });
    });
}

} // namespace Pelorin
