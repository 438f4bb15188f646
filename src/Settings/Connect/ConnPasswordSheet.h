#pragma once
// The sheet that asks for the runner account password before a security action. It hands the
// password, exactly as typed, to `submit`: nothing back closes the sheet, a text back shows in red
// and empties the field. A submission goes on when the sheet is closed meanwhile.
#include "Shared/ShownText.h"

#include <QCoroTask>
#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Pelorin {

class BusyIndicator;

class ConnPasswordSheet : public QDialog
{
    Q_OBJECT
public:
    using Submit = std::function<QCoro::Task<std::optional<ShownText>>(QString password)>;

    ConnPasswordSheet(const ShownText &title, const ShownText &message, const QString &action, Submit submit,
        QWidget *parent = nullptr);

    // Submits the typed password unless the field is empty or a submission runs.
    void go();
    bool busy() const { return m_busy; }
    QLineEdit *passwordField() const { return m_password; }
    QLabel *errorText() const { return m_error; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void refresh();
    QCoro::Task<> submitTask(QString password);

    Submit m_submit;
    bool m_busy = false;
    QLineEdit *m_password;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
    BusyIndicator *m_spinner;
};

} // namespace Pelorin
