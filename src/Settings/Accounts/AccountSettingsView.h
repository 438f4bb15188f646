#pragma once
// The Accounts pane: the local runner account, the Pelorin Cloud account with its sign-in, the
// cloud sync section and the cloud account's signed-in devices with their revocation. It follows
// the runner account, the supervisor and the cloud session live; its requests go through its model.
// Main thread.
#include <QWidget>
#include <memory>

class QLabel;
class QMessageBox;
class QPushButton;
class QTableWidget;

namespace Pelorin {

class AccountSettingsModel;
class AppModel;
class Avatar;
class CloudSyncSection;
class ErrorBanner;

class AccountSettingsView : public QWidget
{
    Q_OBJECT
public:
    explicit AccountSettingsView(AppModel &app, QWidget *parent = nullptr);
    ~AccountSettingsView() override;

    AccountSettingsModel &model() const { return *m_model; }
    QTableWidget *devicesTable() const { return m_table; }
    QMessageBox *revokeDialog() const { return m_confirm; }
    QMessageBox *revokeAlert() const { return m_alert; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void update();
    void updateUser();
    void updateDevices();
    void syncDialogs();

    AppModel &m_app;
    std::shared_ptr<AccountSettingsModel> m_model;
    QLabel *m_runnerName;
    QWidget *m_runnerSignedIn;
    QLabel *m_runnerLine;
    QLabel *m_runnerKept;
    QLabel *m_runnerNotKept; // signed in, but the keyring did not keep the session
    QWidget *m_signedOutCard;
    QLabel *m_cloudError;
    ErrorBanner *m_cloudKeyringNote;
    QLabel *m_cloudNotKept; // signed in, but the keyring did not keep the session
    QPushButton *m_signIn;
    QWidget *m_signedInCard;
    QWidget *m_avatarSlot;
    Avatar *m_avatar = nullptr;
    QString m_avatarKey;
    QLabel *m_userName;
    QLabel *m_userEmail;
    QLabel *m_methodTitle;
    QLabel *m_methodDetail;
    QLabel *m_methodError;
    QPushButton *m_methodRetry;
    CloudSyncSection *m_sync;
    QWidget *m_devicesGroup;
    QLabel *m_devicesError;
    QPushButton *m_devicesRetry;
    QLabel *m_devicesEmpty;
    QTableWidget *m_table;
    QString m_devicesKey;
    QMessageBox *m_confirm = nullptr;
    QMessageBox *m_alert = nullptr;
};

} // namespace Pelorin
