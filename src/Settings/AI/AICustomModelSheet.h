#pragma once
// The sheet that registers a custom model: nickname, provider and model id, notes. The registry's
// save runs the registration; the sheet shows its failure or closes on success. Main thread.
#include "Settings/AI/AIModelRegistry.h"

#include "Widgets/EditSheet.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Pelorin {

class AIModelPicker;

class AICustomModelSheet : public EditSheet
{
    Q_OBJECT
public:
    AICustomModelSheet(AICustomModelSheetModel::Save save, QWidget *parent = nullptr);

    AICustomModelSheetModel &model() const { return *m_model; }
    QLineEdit *nicknameField() const { return m_nickname; }
    AIModelPicker *picker() const { return m_picker; }
    QPlainTextEdit *notesField() const { return m_notes; }
    QLabel *errorLabel() const { return m_error; }
    QPushButton *registerButton() const { return m_register; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void refresh();

    AICustomModelSheetModel *m_model;
    QLineEdit *m_nickname;
    AIModelPicker *m_picker;
    QPlainTextEdit *m_notes;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_register;
};

} // namespace Pelorin
