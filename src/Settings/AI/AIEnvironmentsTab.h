#pragma once
// The Prompt Library's environments tab: the active-environment picker, then one row per
// environment (swatch, name with the Active badge, variable count, Edit) with its context menu
// (Edit…, Make Active, Delete), New Environment… and the editor sheet. Main thread.
#include "Settings/AI/AIEnvironmentEditor.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class AIEnvironmentsModel;
class AppModel;
class RunnerPane;

class AIEnvironmentsTab : public QWidget
{
    Q_OBJECT
public:
    explicit AIEnvironmentsTab(AppModel &app, QWidget *parent = nullptr);

    AIEnvironmentsModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QComboBox *activePicker() const { return m_picker; }
    QPushButton *newButton() const { return m_new; }
    AIEnvironmentEditor *editor() const { return m_editor; }
    void openEditor(const AIEnvironment &env, bool isNew);
    // A row's context menu, not yet shown; the caller owns it.
    QMenu *rowMenu(const AIEnvironment &env);

private:
    void rebuild();
    void confirmDelete(const AIEnvironment &env);

    AIEnvironmentsModel *m_model;
    QComboBox *m_picker;
    QPushButton *m_new;
    QVBoxLayout *m_rows;
    QPointer<AIEnvironmentEditor> m_editor;
    RunnerPane *m_gate = nullptr;
};

} // namespace Pelorin
