#pragma once
// The wizard's GitHub step: links the account with GitHub through the runner's GitHub sign-in, or
// lets the user skip. Follows the account's GitHub flags; keeps no state of its own.
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace Pelorin {

class RunnerAuth;
class RunnerSupervisor;

class SetupGitHubStep : public QWidget
{
    Q_OBJECT
public:
    SetupGitHubStep(RunnerAuth &auth, RunnerSupervisor &supervisor, std::function<void()> next,
        QWidget *parent = nullptr);

    // "GitHub sign-in needs the runner on port 3847 (it's on …). …", nothing on that port.
    static std::optional<QString> portCaption(int port);

private:
    void update();
    void cancel();

    RunnerAuth &m_auth;
    RunnerSupervisor &m_supervisor;
    QLabel *m_linked = nullptr;
    QWidget *m_waiting = nullptr;
    QPushButton *m_connect = nullptr;
    QLabel *m_caption = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_skip = nullptr;
    QPushButton *m_continue = nullptr;
};

} // namespace Pelorin
