#pragma once
// Two-factor sign-in of the local runner account: its state, set-up with an authenticator app (the
// key in groups of four and as a QR code, then a six-digit code), the backup codes shown once,
// their replacement and turning it off (both behind the account password), and a way to Profile.
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Pelorin {

class AppModel;
class ConnQRCodeView;
class ConnStatusPill;
class RunnerPane;
class SecurityModel;

class SecurityPane : public QWidget
{
    Q_OBJECT
public:
    explicit SecurityPane(AppModel &app, QWidget *parent = nullptr);
    ~SecurityPane() override;

    SecurityModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    ConnStatusPill *pill() const { return m_pill; }
    QLabel *statusDetail() const { return m_detail; }
    QPushButton *setUpButton() const { return m_setUp; }
    QPushButton *turnOffButton() const { return m_turnOff; }
    QWidget *setupSection() const { return m_setupSection; }
    QLabel *keyLabel() const { return m_key; }
    ConnQRCodeView *qrCode() const { return m_qr; }
    QLineEdit *codeField() const { return m_code; }
    QPushButton *verifyButton() const { return m_verify; }
    QPushButton *cancelSetupButton() const { return m_cancelSetup; }
    QWidget *recoverySection() const { return m_recovery; }
    QPushButton *newCodesButton() const { return m_newCodes; }
    QWidget *openSheet() const { return m_sheet; }

    void showTurnOff();
    void confirmNewCodes();
    void showNewCodes();

private:
    void refresh();
    void present(QWidget *sheet);

    AppModel &m_app;
    // Shared with the sheets' actions, so a turn-off or a new-codes request ends even when the
    // pane closes first.
    std::shared_ptr<SecurityModel> m_model;
    RunnerPane *m_gate = nullptr;
    ConnStatusPill *m_pill;
    QLabel *m_detail;
    QLabel *m_hint;
    QPushButton *m_setPassword;
    QPushButton *m_setUp;
    QPushButton *m_turnOff;
    QWidget *m_setupSection;
    ConnQRCodeView *m_qr;
    QLabel *m_key;
    QLineEdit *m_code;
    QPushButton *m_verify;
    QPushButton *m_cancelSetup;
    QWidget *m_recovery;
    QLabel *m_recoveryDetail;
    QPushButton *m_newCodes;
    QWidget *m_sheet = nullptr;
    QString m_revealShown;
};

} // namespace Pelorin
