#pragma once
// The sheet that adds a secret to the vault or changes one. It edits its own copy of the draft and
// hands it to `save`, which answers nothing once stored (the sheet closes) or the failure's text
// (shown in red; the form keeps every field, the typed value included). It sends nothing itself.
#include "Settings/Connect/ConnSecret.h"

#include "Widgets/EditSheet.h"
#include <QCoroTask>

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Pelorin {

class BusyIndicator;
class SecretField;

class ConnSecretEditor : public EditSheet
{
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<std::optional<ShownText>>(ConnSecretDraft draft)>;

    ConnSecretEditor(ConnSecretDraft draft, Save save, QWidget *parent = nullptr);

    const ConnSecretDraft &draft() const { return m_draft; }
    bool busy() const { return m_busy; }
    QLabel *header() const { return m_header; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *descriptionField() const { return m_description; }
    QLabel *nameHint() const { return m_hint; }
    SecretField *valueField() const { return m_value; }
    QCheckBox *expiresToggle() const { return m_expires; }
    QDateEdit *expiryDate() const { return m_date; }
    QLabel *errorText() const { return m_error; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void draftChanged();

private:
    void setValue(const QString &value);
    void refresh();
    void startSave();
    QCoro::Task<> saveTask();

    ConnSecretDraft m_draft;
    Save m_save;
    bool m_busy = false;
    QLabel *m_header;
    QLineEdit *m_name;
    QLabel *m_hint;
    SecretField *m_value;
    QLineEdit *m_description;
    QComboBox *m_scope;
    QCheckBox *m_expires;
    QWidget *m_dateRow;
    QDateEdit *m_date;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_saveButton;
    BusyIndicator *m_spinner;
};

} // namespace Pelorin
