#pragma once
// The sheet that saves one AI suggestion as a workflow: the name, the description, the number of
// steps and where the file goes; "Save", then "Saved" with "Show in Folder", "Open Workflows" and
// "Done". Its model lives on after the sheet closes so that a save under way finishes.
#include "Widgets/EditSheet.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Pelorin {

class SaveWorkflowModel;

class SaveWorkflowSheet : public EditSheet
{
    Q_OBJECT
public:
    // `openWorkflows` runs after the sheet closed from "Open Workflows".
    SaveWorkflowSheet(
        SaveWorkflowModel &model, std::function<void()> openWorkflows, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QLabel *stepsLabel() const { return m_steps; }
    QLabel *savedToLabel() const { return m_savedTo; }
    QLabel *errorLabel() const { return m_error; }
    QPushButton *saveButton() const { return m_save; }
    QWidget *savedRow() const { return m_savedRow; }
    QPushButton *openWorkflowsButton() const { return m_open; }

private:
    void sync();

    SaveWorkflowModel &m_model;
    QLineEdit *m_name;
    QPlainTextEdit *m_description;
    QLabel *m_steps;
    QLabel *m_savedTo;
    QLabel *m_error;
    QWidget *m_editRow;
    QPushButton *m_save;
    QWidget *m_savedRow;
    QPushButton *m_open;
};

} // namespace Pelorin
