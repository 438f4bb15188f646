#pragma once
// The editor's Inputs tab: the workflow's inputs, each a section of fields.
// Made when its tab is shown and dropped when another is chosen; it works on the editor's document
// through the editor's binding (one undoable edit per write, named for the tab) and follows the
// document in place. Main thread.
#include "Shared/JSONValue.h"

#include <QWidget>

class QVBoxLayout;

namespace Pelorin {

class WorkflowEditorModel;

class WFInputsEditor : public QWidget
{
    Q_OBJECT
public:
    explicit WFInputsEditor(WorkflowEditorModel &editor, QWidget *parent = nullptr);

private:
    void rebuild();
    void refresh();
    void write(const JSONValue &doc);

    WorkflowEditorModel &m_editor;
    QVBoxLayout *m_sections;
    qsizetype m_shownCount = -1;
    QList<std::function<void()>> m_refreshers;
};

} // namespace Pelorin
