#pragma once
// The Profile page of the local runner account: identity and display name, the password section
// (set a first one, or change it), two-factor shortcuts, the data export and the deletion. A thin
// view over ProfileModel, which it shares with the actions still running when the page goes.
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QMessageBox;

namespace Pelorin {

class AppModel;
class BusyIndicator;
class PaneActions;
class ProfileModel;
class RunnerPane;

class ProfileView : public QWidget
{
    Q_OBJECT
public:
    explicit ProfileView(AppModel &app, QWidget *parent = nullptr);
    ~ProfileView() override;

    ProfileModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QLineEdit *nameField() const { return m_nameField; }
    QPushButton *renameButton() const;
    QWidget *setSection() const { return m_setSection; }
    QWidget *changeSection() const { return m_changeSection; }
    QLineEdit *currentPasswordField() const { return m_current; }
    QLineEdit *newPasswordField() const { return m_new; }
    QLineEdit *confirmPasswordField() const { return m_confirm; }
    QLineEdit *setNewPasswordField() const { return m_setNew; }
    QLineEdit *setConfirmPasswordField() const { return m_setConfirm; }
    QLabel *ruleLabel() const { return m_changeRule; }
    QPushButton *changePasswordButton() const;
    QPushButton *setPasswordButton() const;
    QLabel *mfaStatus() const { return m_mfaStatus; }
    QPushButton *mfaButton() const { return m_mfaButton; }
    QPushButton *forgetButton() const { return m_forget; }
    QPushButton *exportButton() const { return m_export; }
    QProgressBar *exportBar() const { return m_exportBar; }
    QLabel *deleteSubtitle() const { return m_deleteSubtitle; }
    QPushButton *deleteButton() const { return m_delete; }
    // The sign-in-again prompt while it is shown.
    QMessageBox *reauthPrompt() const;
    // Presents the deletion sheet (what "Delete Account…" does).
    QWidget *showDeleteSheet();

private:
    void refresh();
    void refreshIdentity();
    void syncReauthPrompt();

    AppModel &m_app;
    std::shared_ptr<ProfileModel> m_model;
    RunnerPane *m_gate = nullptr;
    QWidget *m_avatarSlot;
    QString m_avatarName;
    QLabel *m_title;
    QLabel *m_since;
    QLabel *m_id;
    QLineEdit *m_nameField;
    PaneActions *m_rename = nullptr;
    QWidget *m_setSection = nullptr;
    QWidget *m_changeSection = nullptr;
    QWidget *m_githubNote = nullptr;
    QLineEdit *m_current;
    QLineEdit *m_new;
    QLineEdit *m_confirm;
    QLineEdit *m_setNew;
    QLineEdit *m_setConfirm;
    QLabel *m_changeRule;
    QLabel *m_setRule;
    PaneActions *m_change = nullptr;
    PaneActions *m_set = nullptr;
    QLabel *m_mfaStatus;
    QLabel *m_mfaSymbol;
    QPushButton *m_mfaButton;
    QLabel *m_deviceDetail;
    QPushButton *m_forget;
    QPushButton *m_export;
    BusyIndicator *m_exportSpinner;
    QProgressBar *m_exportBar;
    QWidget *m_exportRow;
    QLabel *m_deleteSubtitle;
    QPushButton *m_delete;
    QMessageBox *m_reauth = nullptr;
};

} // namespace Pelorin
