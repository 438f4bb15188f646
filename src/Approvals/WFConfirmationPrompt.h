#pragma once
// The state of the workflow approval sheet for one item: the reason field, the Approve arming after
// a replan, the countdown, the rows it shows, and the answers. The answer in flight belongs to the
// center (keyed by the item's id), so a sheet shown again for the same item is busy too. Approve does
// nothing unless armed and idle; the countdown only informs. Main thread; the view owns it.
#include "Approvals/WFPendingConfirmation.h"
#include "Shared/Clock.h"
#include "Shared/TaskRunner.h"

#include <QObject>
#include <QPointer>

namespace Pelorin {

class ApprovalHost;
class WorkflowConfirmationCenter;

class WFConfirmationPrompt : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds replanArmingDelay { 1500 };

    WFConfirmationPrompt(WorkflowConfirmationCenter &center, ApprovalHost &host,
        WFPendingConfirmation confirmation, qsizetype queueCount, QObject *parent = nullptr);

    const WFPendingConfirmation &confirmation() const { return m_confirmation; }
    qsizetype queueCount() const { return m_queueCount; }
    bool busy() const;
    bool approveArmed() const { return m_approveArmed; }
    bool denying() const { return m_denying; }
    const QString &reason() const { return m_reason; }
    void setReason(const QString &reason) { m_reason = reason; }
    const std::optional<ShownText> &error() const { return m_error; }

    QString subtitle() const; // "Invoice sync · step 3"
    qint64 secondsLeft() const;
    QString countdownText() const; // "42s" or "Expired"
    QString countdownCaption() const;
    bool countdownUrgent() const { return secondsLeft() <= 10; }
    std::optional<double> confidence() const;
    std::optional<QString> expectedResult() const;
    JSONValue actionParams() const; // null when there are none to show

    void addReason();
    void approve();
    void deny();
    void openRun();
    void decideLater();
    // The sheet was closed by the window: nothing presented, unless an answer is under way.
    void close();

Q_SIGNALS:
    void changed(); // busy, approveArmed, denying or error

private:
    QCoro::Task<> arm(CancellationToken cancel);
    QCoro::Task<> answer(bool approved);

    QPointer<WorkflowConfirmationCenter> m_center;
    ApprovalHost &m_host;
    WFPendingConfirmation m_confirmation;
    qsizetype m_queueCount;
    QString m_reason;
    bool m_denying = false;
    bool m_approveArmed = true;
    std::optional<ShownText> m_error;
    TaskRunner m_arming;
};

} // namespace Pelorin
