#pragma once
// The two queues of actions waiting for the user's approval: risky desktop actions of the runner's
// agent, and AI steps of workflow runs. Until the approvals land they hold nothing and start nothing;
// they keep the names and the entry points the application model calls. Main thread.
#include <QObject>

namespace Pelorin {

class AppModel;

class DesktopConfirmationCenter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts following runner events for the life of the process.
    void start(AppModel &model);
};

class WorkflowConfirmationCenter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    static WorkflowConfirmationCenter &shared();
    void start(AppModel &model);
};

} // namespace Pelorin
