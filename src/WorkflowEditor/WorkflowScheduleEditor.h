#pragma once
// The editor's Schedule tab: the workflow's cron schedule, its preview and its switches.
// Made when its tab is shown and dropped when another is chosen. The schedule is the runner's, saved
// apart from the document: a form that differs from what was read is an edit every way out asks
// about. Main thread.
#include "Shared/Clock.h"
#include "WFEditorSheets.h"
#include "WFScheduleModels.h"
#include "Widgets/EditSheet.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QComboBox;
class QCheckBox;
class QLineEdit;

namespace Pelorin {

class WorkflowEditorModel;
class SheetPresenter;

class WorkflowScheduleEditor : public EditPage
{
    Q_OBJECT
public:
    WorkflowScheduleEditor(WorkflowEditorModel &editor, SheetPresenter *sheets,
        Clock &clock = Clock::system(), QWidget *parent = nullptr);
    WFScheduleEditorModel &model() { return *m_model; }

private:
    void sync();
    WFScheduleEditorModel::Inputs inputsNow() const;

    WorkflowEditorModel &m_editor;
    WFEditorSheets m_sheets;
    WFScheduleEditorModel *m_model = nullptr;
    QLabel *m_notice;
    QLabel *m_status;
    QComboBox *m_preset;
    QLineEdit *m_cron;
    QComboBox *m_zone;
    QCheckBox *m_enabled;
    QLabel *m_preview;
    QLabel *m_message;
    QPushButton *m_primary;
    QPushButton *m_toggle;
    QPushButton *m_delete;
};

} // namespace Pelorin
