#pragma once
// The sheet that asks for a workflow's declared inputs before a run: "Run <name>", one row per
// input (a toggle for "boolean", a picker for allowed values, else a field), Cancel (Esc) and Run
// (Return). Run hands the typed values (an object, empty when nothing was filled) to `onRun` and
// the sheet stays open, with them, until the run started; a run that could not start says why in
// the sheet. Every showing is a new sheet, so the defaults show again. Main thread.
#include "WFInputsSheetModel.h"

#include "Widgets/EditSheet.h"

#include <QDialog>
#include <functional>

class QPushButton;
class QFormLayout;

namespace Pelorin {

class WFInputsSheet : public EditSheet
{
    Q_OBJECT
public:
    // Starts the run: nothing once it started, else why it did not.
    using OnRun = std::function<QCoro::Task<std::optional<ShownText>>(JSONValue values)>;

    WFInputsSheet(Outside name, QList<WorkflowInput> inputs, OnRun onRun, QWidget *parent = nullptr);

    WFInputsSheetModel &model() { return *m_model; }
    QPushButton *runButton() const { return m_run; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The control of input `index`: a QCheckBox, a QComboBox or a QLineEdit.
    QWidget *control(qsizetype index) const { return m_controls.value(index); }

private:
    QWidget *makeControl(qsizetype index);
    void sync();
    void run();

    WFInputsSheetModel *m_model;
    OnRun m_onRun;
    QList<QWidget *> m_controls;
    QPushButton *m_run = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace Pelorin
