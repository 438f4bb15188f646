#pragma once
// The workflow approval sheet: what the AI wants to do, its plan and risks, and Approve / Deny /
// Decide Later / Open Run. Esc denies while Deny is enabled; Return answers nothing except in the
// reason field, where it denies; closing the window closes the sheet unless an answer is under way.
#include "Shared/Clock.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class ApprovalHost;
class WFConfirmationPrompt;
class WorkflowConfirmationCenter;
struct WFPendingConfirmation;

class WFConfirmationSheet : public QDialog
{
    Q_OBJECT
public:
    WFConfirmationSheet(WorkflowConfirmationCenter &center, ApprovalHost &host,
        const WFPendingConfirmation &confirmation, qsizetype queueCount, QWidget *parent);
    ~WFConfirmationSheet() override;

    WFConfirmationPrompt &prompt() const { return *m_prompt; }
    QPushButton *approveButton() const { return m_approve; }
    QPushButton *denyButton() const { return m_deny; }
    QLineEdit *reasonField() const { return m_reason; }

    void refreshCountdown();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    QWidget *buildDetails();
    void refresh();

    std::unique_ptr<WFConfirmationPrompt> m_prompt;
    Clock &m_clock;
    std::unique_ptr<Clock::Timer> m_tick;
    QLabel *m_count = nullptr;
    QLabel *m_caption = nullptr;
    QLineEdit *m_reason = nullptr;
    QWidget *m_errorSlot = nullptr;
    QVBoxLayout *m_errorLayout = nullptr;
    QPushButton *m_addReason = nullptr;
    QPushButton *m_deny = nullptr;
    QPushButton *m_approve = nullptr;
};

} // namespace Pelorin
