#pragma once
// What the Runs page should show when it next looks: one run to open, or the list filtered by a workflow
// and a status. Set by links and other pages, taken (and cleared) by the Runs page. One per runner
// account (a read store of RunnerAuth::account()), so a run or workflow of one account is never
// asked of the next. Main thread only.
#include "Shared/Outside.h"

#include <QObject>
#include <QString>
#include <optional>

namespace Pelorin {

class RunnerAuth;

class RunsNavigation : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        std::optional<QString> workflowId;
        // Shown in the workflow filter until the page's own workflow list knows the id.
        std::optional<Outside> workflowName;
        // The raw word of a run status filter.
        std::optional<QString> status;
        std::optional<QString> runId;
        friend bool operator==(const Request &, const Request &) = default;
    };

    // The runner account's (the one signed in, or signed in last).
    static RunsNavigation &of(RunnerAuth &auth);

    const std::optional<Request> &pending() const { return m_pending; }
    void setPending(std::optional<Request> request);

Q_SIGNALS:
    void pendingChanged();

private:
    std::optional<Request> m_pending;
};

} // namespace Pelorin
