#pragma once
// The Notifications pane: this app's desktop banners, then the runner's own notifications: which
// events notify, a quiet window, and the e-mail, Discord and Telegram channels with a test each.
// Everything it shows lives in NotificationsModel. Main thread.
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimeEdit;

namespace Pelorin {

class AppModel;
class NotificationsModel;
class PaneActions;
class PaneTestResultLabel;
class RunnerPane;

class NotificationChannelsPane : public QWidget
{
    Q_OBJECT
public:
    explicit NotificationChannelsPane(AppModel &app, QWidget *parent = nullptr);

    NotificationsModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QPushButton *saveButton() const;
    QLabel *problemLabel() const { return m_problem; }
    // The test button of "email", "discord" or "telegram".
    QPushButton *testButton(const QString &channel) const;

private:
    struct TestRow
    {
        QString channel;
        PaneTestResultLabel *result = nullptr;
        QPushButton *button = nullptr;
    };
    QWidget *testRow(TestRow &row, const QString &title);
    void refresh();

    AppModel &m_app;
    NotificationsModel *m_model;
    QWidget *m_notAllowed;
    QList<QCheckBox *> m_events;
    QTimeEdit *m_from;
    QTimeEdit *m_to;
    TestRow m_tests[3];
    QLabel *m_problem;
    PaneActions *m_actions;
    RunnerPane *m_gate;
};

} // namespace Pelorin
