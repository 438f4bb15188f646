#pragma once
// The desktop approval sheet: what the agent is about to do, and Deny / Allow. Esc denies while Deny
// is enabled; Return answers nothing; the window's close button is ignored (the sheet closes when the
// queue empties). The countdown redraws each second from the injected clock.
#include "Shared/Clock.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QLabel;
class QPushButton;
class QProgressBar;
class QToolButton;
class QWidget;

namespace Pelorin {

class DesktopConfirmationCenter;
class DesktopConfirmationPrompt;
struct DesktopConfirmation;

class DesktopConfirmationView : public QDialog
{
    Q_OBJECT
public:
    DesktopConfirmationView(DesktopConfirmationCenter &center, const DesktopConfirmation &confirmation,
        Clock &clock, QWidget *parent);
    ~DesktopConfirmationView() override;

    DesktopConfirmationPrompt &prompt() const { return *m_prompt; }
    QPushButton *allowButton() const { return m_allow; }
    QPushButton *denyButton() const { return m_deny; }

    void refreshCountdown();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override { }

private:
    void build();
    void refresh();

    std::unique_ptr<DesktopConfirmationPrompt> m_prompt;
    Clock &m_clock;
    std::unique_ptr<Clock::Timer> m_tick; // the running 1 s timer
    QPushButton *m_allow = nullptr;
    QPushButton *m_deny = nullptr;
    QLabel *m_countdown = nullptr;
    QProgressBar *m_ring = nullptr;
    QLabel *m_waiting = nullptr;
    QLabel *m_spinner = nullptr;
    QLabel *m_notice = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_params = nullptr;
    QToolButton *m_paramsToggle = nullptr;
    QWidget *m_actions = nullptr;
};

} // namespace Pelorin
