#pragma once
// The sheet that creates, edits or duplicates a command: a window-modal dialog over its form model.
// Cancel (Escape) closes it, asking first once edited, and sends nothing; Save (Return) is enabled while the
// form is valid and no save runs; a saved form closes it. It deletes itself when closed; a save in flight
// runs on.
#include "Commands/CommandEditorModel.h"

#include "Widgets/EditSheet.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace Pelorin {

class AppModel;

class CommandEditorSheet : public EditSheet
{
    Q_OBJECT
public:
    using Target = CommandEditorTarget;

    CommandEditorSheet(
        AppModel &app, Target target, CommandEditorModel::OnSave onSave, QWidget *parent = nullptr);

    CommandEditorModel &model() const { return *m_model; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *slugField() const { return m_slug; }
    QComboBox *categoryPicker() const { return m_category; }
    QLineEdit *tagsField() const { return m_tags; }
    QPlainTextEdit *instructionField() const { return m_instruction; }
    QPushButton *addParameterButton() const { return m_addParameter; }
    QCheckBox *loopToggle() const { return m_loops; }
    QLabel *maxIterationsLabel() const { return m_maxIterations; }
    QToolButton *stepUpButton() const { return m_stepUp; }
    QToolButton *stepDownButton() const { return m_stepDown; }
    QPlainTextEdit *conditionField() const { return m_condition; }
    QLabel *errorLabel() const { return m_error; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The parameter rows, in order.
    QList<QWidget *> parameterRows() const;

private:
    QWidget *buildForm();
    void rebuildParameterRows();
    QWidget *parameterRow(const RunnerCommand::Parameter &parameter);
    void sync();

    CommandEditorModel *m_model;
    QLineEdit *m_name;
    QLineEdit *m_slug = nullptr;
    QPlainTextEdit *m_description;
    QComboBox *m_category;
    QLineEdit *m_tags;
    QPlainTextEdit *m_instruction;
    QVBoxLayout *m_parameterRows;
    QPushButton *m_addParameter;
    QCheckBox *m_loops;
    QFormLayout *m_loopForm;
    QWidget *m_maxIterationsRow;
    QLabel *m_maxIterations;
    QToolButton *m_stepUp;
    QToolButton *m_stepDown;
    QPlainTextEdit *m_condition;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_save;
};

} // namespace Pelorin
