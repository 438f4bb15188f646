#pragma once
// What the workflows page needs of the application around it, without knowing it: the runner
// link, the event stream, the user defaults, the active workflow runs, the run deep link and the
// Runs page. The application implements it (AppWorkflowsHost); tests use their own. Main thread.
#include "Shared/Outside.h"
#include "Workflows/WFRunner.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Pelorin {

class EventStream;
class UserDefaults;

class WorkflowsHost
{
public:
    virtual ~WorkflowsHost() = default;

    // The supervisor and the runner account, read at the moment of each call.
    virtual WFRunnerLink runner() const = 0;
    virtual EventStream &events() const = 0;
    virtual UserDefaults &defaults() const = 0;

    virtual QStringList activeWorkflowRuns() const = 0;
    // Calls `changed` (with `context` as the connection's context) when the active runs change.
    virtual void watchActiveWorkflowRuns(QObject *context, std::function<void()> changed) = 0;

    // The workflow run a link asked to show; the page takes it and clears it.
    virtual std::optional<QString> pendingWorkflowRun() const = 0;
    virtual void clearPendingWorkflowRun() = 0;
    virtual void watchPendingWorkflowRun(QObject *context, std::function<void()> changed) = 0;

    // Switches the window to the Runs page, filtered to one workflow.
    virtual void showRuns(const QString &workflowId, const Outside &workflowName) = 0;
};

} // namespace Pelorin
