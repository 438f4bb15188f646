#pragma once
// The confirmation sheet of the account deletion: the password, an acknowledgement, the error of the
// last attempt. The attempt belongs to the page's model: closing the sheet (Cancel, Escape) never
// stops it, and a deletion that succeeds after the sheet closed still signs the account out.
#include "Shared/ShownText.h"

#include <QCoroTask>
#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Pelorin {

class BusyIndicator;

class DeleteAccountSheet : public QDialog
{
    Q_OBJECT
public:
    // Nothing: the sheet closes; a text: it stays open and shows it.
    using Delete = std::function<QCoro::Task<std::optional<ShownText>>(QString password)>;

    explicit DeleteAccountSheet(Delete remove, QWidget *parent = nullptr);

    QLineEdit *passwordField() const { return m_password; }
    QCheckBox *acknowledgement() const { return m_acknowledged; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *errorLabel() const { return m_error; }
    bool busy() const { return m_busy; }

    // One attempt, unless the password is empty, the box unticked or an attempt runs.
    void submit();

private:
    void update();
    QCoro::Task<> attempt(QString password);

    Delete m_remove;
    QLineEdit *m_password;
    QCheckBox *m_acknowledged;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_delete;
    BusyIndicator *m_spinner;
    bool m_busy = false;
};

} // namespace Pelorin
