#pragma once
// The Runner pane: the local runner as the supervisor sees it, Start / Stop / Restart, how the
// application connects to it, another runner executable, and the finished-run notifications.
// Every row follows the supervisor, the event stream and the notifier; the pane keeps only the
// executable override (a setting) and sends no request itself. Main thread.
#include <QTimer>
#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Pelorin {

class AppModel;

class RunnerSettingsView : public QWidget
{
    Q_OBJECT
public:
    explicit RunnerSettingsView(AppModel &model, QWidget *parent = nullptr);

    // The relative times refresh this often while the pane is visible.
    static constexpr int relativeTimeRefreshMs = 1000;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *statusSection();
    QWidget *launchSection();
    QWidget *notificationsSection();
    void refresh();
    void refreshTimes();
    void refreshOverride();
    void setOverride(const QString &path);
    void choose();

    AppModel &m_model;
    QLabel *m_phase = nullptr;
    QWidget *m_failureRow = nullptr;
    QLabel *m_failure = nullptr;
    QLabel *m_endpoint = nullptr;
    QLabel *m_mode = nullptr;
    QWidget *m_processRow = nullptr;
    QLabel *m_process = nullptr;
    QWidget *m_healthRow = nullptr;
    QLabel *m_health = nullptr;
    QWidget *m_lastCheckRow = nullptr;
    QLabel *m_lastCheck = nullptr;
    QWidget *m_launchedRow = nullptr;
    QLabel *m_launched = nullptr;
    QLabel *m_restarts = nullptr;
    QLabel *m_events = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_restart = nullptr;
    QRadioButton *m_automatic = nullptr;
    QRadioButton *m_attachOnly = nullptr;
    QLabel *m_executable = nullptr;
    QLineEdit *m_override = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_clear = nullptr;
    QCheckBox *m_notify = nullptr;
    QLabel *m_notAuthorized = nullptr;
    QTimer m_clockTick;
};

} // namespace Pelorin
