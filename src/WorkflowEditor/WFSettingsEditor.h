#pragma once
// The editor's Settings tab: the workflow's name, project, tags and run settings.
// Made when its tab is shown and dropped when another is chosen; it works on the editor's document
// through the editor's binding (one undoable edit per write, named for the tab) and follows the
// document in place. Main thread.
#include "Shared/JSONValue.h"
#include "WFEditorSheets.h"

#include <QCoroTask>
#include <QWidget>

namespace Pelorin {

class WorkflowEditorModel;
class SheetPresenter;

class WFSettingsEditor : public QWidget
{
    Q_OBJECT
public:
    WFSettingsEditor(WorkflowEditorModel &editor, SheetPresenter *sheets, QWidget *parent = nullptr);
    // POST /projects with the trimmed name; the new project is chosen after the list reloads.
    QCoro::Task<> createProject(QString name);

private:
    void refresh();
    void write(const JSONValue &doc);

    WorkflowEditorModel &m_editor;
    WFEditorSheets m_sheets;
    QString m_newProjectName; // kept while its sheet waits behind another
    QList<std::function<void()>> m_refreshers;
};

} // namespace Pelorin
