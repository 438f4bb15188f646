#pragma once
// The runner sign-in form: create the account, sign in with the password, answer the two-factor
// challenge, reset the password with the recovery key, or start GitHub sign-in. Shows the form's
// model and turns keys and clicks into calls on it; the typed text lives in the model. Shown, and
// when its mode changes, it puts the cursor in the mode's first field to fill, unless the user is
// typing elsewhere in the window; it says why it asks again after a session ended.
#include "RunnerAccount/SignInFormModel.h"

#include <QWidget>

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace Pelorin {

class ErrorBanner;

class RunnerSignInView : public QWidget
{
    Q_OBJECT
public:
    explicit RunnerSignInView(SignInFormModel &model, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void update();
    QLineEdit *field(const QString &title, bool secret, bool monospaced);
    void takeCursor();

    SignInFormModel &m_model;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_reason = nullptr; // why it asks again
    QFormLayout *m_form = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_confirm = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_recoveryKey = nullptr;
    QCheckBox *m_trust = nullptr;
    ErrorBanner *m_keyring = nullptr; // no keyring: signed in for this launch only
    QLabel *m_requirement = nullptr; // why the primary button is disabled
    QLabel *m_trustDetail = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_gitHub = nullptr;
    QWidget *m_gitHubWaiting = nullptr;
    QPushButton *m_gitHubButton = nullptr;
    QLabel *m_gitHubCaption = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_resetLink = nullptr;
    QPushButton *m_primary = nullptr;
    QTimer *m_spin = nullptr;
    int m_spinFrame = 0;
    std::optional<SignInFormModel::Mode> m_shownMode;
};

} // namespace Pelorin
