#pragma once
// The Runner pane: the local runner as the supervisor sees it, Start / Stop / Restart, how the
// application connects to it, another runner executable, and the finished-run notifications.
// Every row follows the supervisor, the event stream and the notifier; the pane's own values are
// bound through its model, and it sends no request itself. Main thread.
#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Pelorin {

class AppModel;
class RunnerSettingsModel;
class StatusDot;

class RunnerSettingsView : public QWidget
{
    Q_OBJECT
public:
    explicit RunnerSettingsView(AppModel &app, QWidget *parent = nullptr);

    // The relative times refresh this often while the pane is visible.
    static constexpr int relativeTimeRefreshMs = 1000;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void refreshTimes();
    void refreshOverride();
    void choose();

    AppModel &m_app;
    RunnerSettingsModel *m_model;
    StatusDot *m_dot;
    QLabel *m_phase;
    QLabel *m_failure;
    QLabel *m_endpoint;
    QLabel *m_mode;
    QLabel *m_process;
    QLabel *m_health;
    QLabel *m_lastCheck;
    QLabel *m_launched;
    QLabel *m_restarts;
    QLabel *m_events;
    QPushButton *m_start;
    QPushButton *m_stop;
    QPushButton *m_restart;
    QLabel *m_executable;
    QLineEdit *m_override;
    QPushButton *m_choose;
    QPushButton *m_clear;
    QLabel *m_notAuthorized;
    QTimer m_clockTick;
};

} // namespace Pelorin
