#pragma once
// The sheet that writes a prompt template: name, description, the prompt with its variables line,
// the last save's error, Cancel and Create or Save. It closes itself after a successful save or on
// Cancel; a save still running then goes on in the caller. Main thread.
#include "Settings/AI/AIPromptTemplate.h"

#include "Widgets/EditSheet.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Pelorin {

class AITemplateEditor : public EditSheet
{
    Q_OBJECT
public:
    AITemplateEditor(
        AIPromptTemplate draft, bool isNew, AITemplateEditorModel::Save save, QWidget *parent = nullptr);

    AITemplateEditorModel &model() const { return *m_model; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *descriptionField() const { return m_description; }
    QPlainTextEdit *contentField() const { return m_content; }
    QLabel *footerLabel() const { return m_footer; }
    QLabel *errorLabel() const { return m_error; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void refresh();

    AITemplateEditorModel *m_model;
    QLineEdit *m_name;
    QLineEdit *m_description;
    QPlainTextEdit *m_content;
    QLabel *m_footer;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
};

} // namespace Pelorin
