/*
 * Holds the sheet state for one workflow approval and passes the user's choice to the center.
 * approve() and deny() share answer(), which waits for the center's result and keeps a returned
 * error for display. Every state change is reported through the single changed() signal, so a
 * listener reads all values again. The countdown is computed from the host's clock on each call
 * and blocks no answer.
 */
#include "Approvals/WFConfirmationPrompt.h"

#include "Approvals/ApprovalHost.h"
#include "Approvals/WorkflowConfirmationCenter.h"
#include "Shared/OutsideText.h"

namespace Pelorin {

WFConfirmationPrompt::WFConfirmationPrompt(WorkflowConfirmationCenter &center, ApprovalHost &host,
    WFPendingConfirmation confirmation, qsizetype queueCount, QObject *parent)
    : QObject(parent)
    , m_center(&center)
    , m_host(host)
    , m_confirmation(std::move(confirmation))
    , m_queueCount(queueCount)
{
    connect(&center, &WorkflowConfirmationCenter::answeringChanged, this, &WFConfirmationPrompt::changed);
    // Approve starts armed by default; only a replanned step disarms it, for 1.5 s, giving the
    // user time to notice the new plan.
    if (m_confirmation.replanned) {
        m_approveArmed = false;
        m_arming.start([this](CancellationToken cancel) { return arm(cancel); });
    }
}

QCoro::Task<> WFConfirmationPrompt::arm(CancellationToken cancel)
{
    // Guards against the prompt being destroyed during the sleep.
    QPointer self(this);
    co_await m_host.clock().sleep(replanArmingDelay, cancel);
    if (!self || cancel.isCancelled())
        co_return;
    m_approveArmed = true;
    Q_EMIT changed();
}

bool WFConfirmationPrompt::busy() const
{
    return m_center && m_center->isAnswering(m_confirmation.id());
}

QString WFConfirmationPrompt::subtitle() const
{
    return OutsideText::sentence(QStringLiteral("%1 · step %2"),
        m_confirmation.workflowName.value_or(Outside(QStringLiteral("Workflow run"))),
        m_confirmation.stepIndex + 1);
}

qint64 WFConfirmationPrompt::secondsLeft() const
{
    // Without a deadline from the runner it is derived as `since` plus the timeout in seconds; the
    // conversion saturates, so a huge timeout cannot overflow.
    const QDateTime deadline = m_confirmation.deadline.value_or(
        m_confirmation.since.addMSecs(saturatingInt64(m_confirmation.timeout * 1000)));
    const qint64 ms = m_host.clock().now().msecsTo(deadline);
    // Rounds down: 42,900 ms gives 42, and 900 ms gives 0, which countdownText() shows as
    // "Expired".
    return ms > 0 ? ms / 1000 : 0;
}

QString WFConfirmationPrompt::countdownText() const
{
    const qint64 secs = secondsLeft();
    return secs > 0 ? QString::number(secs) + u's' : QStringLiteral("Expired");
}

QString WFConfirmationPrompt::countdownCaption() const
{
    return secondsLeft() > 0 ? QStringLiteral("until it's denied")
                             : QStringLiteral("the step may have failed");
}

std::optional<double> WFConfirmationPrompt::confidence() const
{
    return m_confirmation.target["confidence"].doubleValue();
}

std::optional<QString> WFConfirmationPrompt::expectedResult() const
{
    auto text = m_confirmation.plan["expected_after"].string();
    // An empty text counts as no expected result, so callers test only the optional.
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

JSONValue WFConfirmationPrompt::actionParams() const
{
    const JSONValue params = m_confirmation.plan["next_action"]["params"];
    // An empty object becomes null too, leaving callers one case to check.
    return params.isObject() && params.count() > 0 ? params : JSONValue();
}

void WFConfirmationPrompt::addReason()
{
    if (m_denying || busy())
        return;
    // Sends nothing and is never reset here; the denial goes out with deny().
    m_denying = true;
    Q_EMIT changed();
}

void WFConfirmationPrompt::approve()
{
    if (busy() || !m_approveArmed)
        return;
    detach(answer(true));
}

void WFConfirmationPrompt::deny()
{
    // Needs neither arming nor a reason.
    if (busy())
        return;
    detach(answer(false));
}

QCoro::Task<> WFConfirmationPrompt::answer(bool approved)
{
    if (!m_center)
        co_return;
    QPointer self(this);
    // The task belongs to the center: it completes even when the sheet closes meanwhile.
    // Named: see Gcc12Coroutines.h.
    QString reason = approved ? QString() : m_reason;
    QCoro::Task<std::optional<ShownText>> sent
        = m_center->answer(m_confirmation, approved, std::move(reason));
    const std::optional<ShownText> error = co_await std::move(sent);
    // On success there is nothing to store; the self test must come before any member is used.
    if (!self || !error)
        co_return;
    m_error = error;
    Q_EMIT changed();
}

void WFConfirmationPrompt::openRun()
{
    // Sends no answer; the request stays undecided.
    m_host.openRun(m_confirmation.runId);
    if (m_center)
        m_center->clearPresented();
}

void WFConfirmationPrompt::decideLater()
{
    if (m_center)
        m_center->decideLater(m_confirmation.id());
}

void WFConfirmationPrompt::close()
{
    // While busy the item stays presented, so an error from the answer can still be shown.
    if (m_center && !busy())
        m_center->clearPresented();
}

} // namespace Pelorin

#include "moc_WFConfirmationPrompt.cpp"
