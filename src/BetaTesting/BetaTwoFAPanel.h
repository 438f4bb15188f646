#pragma once
// The two-factor panel of a beta run's page.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Pelorin {

class ArtifactImage;
class OutsideTextLabel;
class BetaRunDetailModel;
class Clock;
class RunnerSupervisor;

// Asks for the code the webapp wants, beside the asking page's screenshot when there is one, with
// the time left to give it. Submit is the panel's default button.
class BetaTwoFAPanel : public QWidget
{
    Q_OBJECT
public:
    BetaTwoFAPanel(
        BetaRunDetailModel &model, Clock &clock, RunnerSupervisor &supervisor, QWidget *parent = nullptr);

    QLineEdit *codeField() const { return m_code; }
    QPushButton *submitButton() const { return m_submit; }
    QLabel *countdownLabel() const { return m_countdown; }
    ArtifactImage *screenshot() const { return m_screenshot; }
    void sync();
    // As a new panel: an empty field with the keyboard focus. For each time the run starts waiting.
    void begin();
    // Posts the field's code, when Submit is enabled.
    void submit();

private:
    void restyle();

    BetaRunDetailModel &m_model;
    Clock &m_clock;
    ArtifactImage *m_screenshot;
    QLabel *m_icon;
    OutsideTextLabel *m_ask;
    QLabel *m_countdown;
    QLineEdit *m_code;
    QPushButton *m_submit;
};

} // namespace Pelorin
