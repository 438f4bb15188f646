#pragma once
// One settings section of the AI Safety pane: the confidence threshold with output validation, or
// the personal-data categories. Save sends that section's keys only. Main thread.
#include "Settings/AI/AISafetyConfigModel.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSlider;

namespace Pelorin {

class AppModel;
class PaneActions;
class RunnerPane;

class AISafetyConfigTab : public QWidget
{
    Q_OBJECT
public:
    AISafetyConfigTab(AppModel &app, AISafetyConfigModel::Part section, QWidget *parent = nullptr);

    AISafetyConfigModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QSlider *slider() const { return m_slider; }
    QLabel *percentLabel() const { return m_percent; }
    QCheckBox *validationSwitch() const { return m_validation; }
    QPlainTextEdit *schemaEditor() const { return m_schema; }
    QLabel *schemaErrorLabel() const { return m_schemaError; }
    // The PII rows in category order: the action menu and the switch.
    QComboBox *actionMenu(int row) const { return m_menus.value(row); }
    QCheckBox *categorySwitch(int row) const { return m_switches.value(row); }
    PaneActions *actions() const { return m_actions; }

private:
    QWidget *confidenceForm();
    QWidget *piiForm();
    void refresh();

    AISafetyConfigModel *m_model;
    QSlider *m_slider = nullptr;
    QLabel *m_percent = nullptr;
    QCheckBox *m_validation = nullptr;
    QPlainTextEdit *m_schema = nullptr;
    QString m_schemaShown; // the schema the editor was last given or last edited to
    QLabel *m_schemaError = nullptr;
    QList<QComboBox *> m_menus;
    QList<QCheckBox *> m_switches;
    PaneActions *m_actions = nullptr;
    RunnerPane *m_gate = nullptr;
};

} // namespace Pelorin
