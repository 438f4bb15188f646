#pragma once
// What the approval queues need of the application around them, without knowing it: the runner
// link, readiness, the active workflow runs, the user alert and the run page. The application
// model implements it; tests use their own. Main thread.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Pelorin {

class Clock;
class EventStream;
class RunnerClient;
class RunnerError;

class ApprovalHost
{
public:
    virtual ~ApprovalHost() = default;

    // A client for the runner's current endpoint with the account's session token.
    virtual RunnerClient runnerClient() const = 0;
    // After a failed runner call: the runner account's handling (an unauthorised answer signs out).
    virtual void runnerFailed(const RunnerError &error) = 0;
    virtual EventStream &events() const = 0;
    virtual Clock &clock() const = 0;

    // The supervisor is running and the runner account is signed in.
    virtual bool isRunnerReady() const = 0;
    virtual QStringList activeWorkflowRuns() const = 0;
    // Call `changed` (with `context` as the connections' context) whenever readiness, or the active
    // workflow runs, may have changed.
    virtual void watchReadiness(QObject *context, std::function<void()> changed) = 0;
    virtual void watchActiveWorkflowRuns(QObject *context, std::function<void()> changed) = 0;

    // Brings the main window forward and alerts the user; a workflow run id makes the alert open
    // that run.
    virtual void confirmationArrived(
        const QString &title, const QString &body, const std::optional<QString> &workflowRunId)
        = 0;
    // Shows the Runs page with that run.
    virtual void openRun(const QString &runId) = 0;
};

} // namespace Pelorin
