#pragma once
// Pending targets that a testing page consumes when it opens: a run, a session, a report or a beta
// finding to show. A page reads its target, opens it and sets it back to nothing. Every change of the
// selected page clears them all, but for a terminal command: a page leaves that before it selects
// the Terminal page, which runs it in a new tab. Main thread.
#include <QObject>
#include <QString>
#include <optional>

namespace Pelorin {

class DeepLinks : public QObject
{
    Q_OBJECT
public:
    struct Finding
    {
        QString runId;
        QString findingId;
        friend bool operator==(const Finding &, const Finding &) = default;
    };

    enum class Target {
        AppTestRun,
        BetaTestRun,
        WorkflowRun,
        LoadTestRun,
        BrowserTestRun,
        AutoTestSession,
        BetaFinding,
        AppTestReport,
        BetaTestReport,
        TerminalCommand, // a command line, not an id; kept by clearAll()
    };
    Q_ENUM(Target)

    using QObject::QObject;

    // The run or session id of a target (not BetaFinding); the command line of TerminalCommand.
    const std::optional<QString> &id(Target target) const { return m_ids[int(target)]; }
    void setId(Target target, std::optional<QString> id);
    const std::optional<Finding> &betaFinding() const { return m_betaFinding; }
    void setBetaFinding(std::optional<Finding> finding);

    // Every target up to BetaTestReport to nothing, in declaration order; only those that held a
    // value notify.
    void clearAll();

Q_SIGNALS:
    void changed(Pelorin::DeepLinks::Target target);

private:
    std::optional<QString> m_ids[int(Target::TerminalCommand) + 1];
    std::optional<Finding> m_betaFinding;
};

} // namespace Pelorin
