#pragma once
// The SLA & Labels tab: targets per workflow with the runner's verdict, the add row, anomaly
// detection and labels, and Save. Main thread.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class ConnSlaModel;
class PaneActions;
class RunnerPane;
class SegmentedControl;

class ConnSlaView : public QWidget
{
    Q_OBJECT
public:
    explicit ConnSlaView(AppModel &app, QWidget *parent = nullptr);

    ConnSlaModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QComboBox *addPicker() const { return m_picker; }
    QPushButton *addButton() const { return m_add; }
    QCheckBox *anomalyToggle() const { return m_anomaly; }
    PaneActions *actions() const { return m_actions; }

private:
    void refresh();

    ConnSlaModel *m_model;
    QVBoxLayout *m_targetRows;
    QVBoxLayout *m_labelRows;
    QList<QWidget *> m_built;
    QLabel *m_noTargets;
    QLabel *m_noWorkflows;
    QWidget *m_addRow;
    QComboBox *m_picker;
    QDoubleSpinBox *m_newTarget;
    QPushButton *m_add;
    QCheckBox *m_anomaly;
    SegmentedControl *m_sensitivity;
    PaneActions *m_actions = nullptr;
    RunnerPane *m_gate = nullptr;
};

} // namespace Pelorin
