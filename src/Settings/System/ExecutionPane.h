#pragma once
// The Execution & Safety pane: concurrent runs, the confirmation time-out, the action rate and the
// blocked and confirm-first domains. Everything it shows lives in ExecutionModel. Main thread.
#include <QWidget>

class QLabel;
class QPushButton;

namespace Pelorin {

class AppModel;
class ExecutionModel;
class IntField;
class PaneActions;
class RunnerPane;
class SysStringListEditor;

class ExecutionPane : public QWidget
{
    Q_OBJECT
public:
    explicit ExecutionPane(AppModel &app, QWidget *parent = nullptr);

    ExecutionModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QPushButton *saveButton() const;
    IntField *runsField() const { return m_runs; }
    SysStringListEditor *blockedEditor() const { return m_blocked; }
    QLabel *noSafetyLabel() const { return m_noSafety; }

private:
    void refresh();

    ExecutionModel *m_model;
    IntField *m_runs;
    IntField *m_timeout;
    IntField *m_rate;
    SysStringListEditor *m_blocked;
    SysStringListEditor *m_confirm;
    QWidget *m_safety;
    QLabel *m_noSafety;
    PaneActions *m_actions;
    RunnerPane *m_gate;
};

} // namespace Pelorin
