#pragma once
// The form of the selected step of the Steps tab: a header with the kind and a type menu, the
// step's issues, one editor per field of its kind, its nested slots and
// branches, the execution options every step has, its raw JSON, and Delete Step. The form is built
// when the selected path (or the step's kind) changes; any other change of the document updates
// its editors in place, so the field being typed in keeps focus and cursor. Every write is one
// editor change ("Edit Step", coalesced per step). Main thread.
#include "WFKeyValueEditor.h"
#include "WFStepJSONEditor.h"
#include "Workflows/WFStepTree.h"
#include "Workflows/WFValidator.h"

#include <QWidget>
#include <functional>

class QLabel;
class QLayout;

namespace Pelorin {

class WorkflowEditorModel;
struct WFStepField;

class WFStepForm : public QWidget
{
    Q_OBJECT
public:
    WFStepForm(WorkflowEditorModel &editor, WFStepPath path, QWidget *parent = nullptr);
    const WFStepPath &path() const { return m_path; }
    QString kindType() const { return m_kindType; }
    // Reads the step again into every editor.
    void refresh();
    QWidget *field(const QString &key) const { return m_fields.value(key); }
    // Made when the JSON section is first opened.
    WFStepJSONEditor *jsonEditor() const { return m_json; }
    void convertTo(const QString &type);
    // About to be replaced: its edits are no longer written.
    void markStale() { m_stale = true; }
    // Shows the step of the same kind at `path`: the editors stay, their values follow.
    void retarget(const WFStepPath &path);

private:
    struct Refresher
    {
        std::function<void(const JSONValue &)> apply;
    };
    // The caption, editor and help text of one field, made in `box`.
    QLayout *fieldEditor(const WFStepField &field, QWidget *box);
    QWidget *nestedSection();
    // A section under a toggle, made by `make` (in the box it is given) when first opened.
    QLayout *collapsible(const QString &title, bool *open, std::function<QWidget *(QWidget *)> make);
    void write(const JSONValue &step);
    QLabel *issueLabel(const std::optional<QString> &field, QWidget *parent = nullptr);

    WorkflowEditorModel &m_editor;
    WFStepPath m_path;
    QString m_kindType;
    QLabel *m_location = nullptr;
    QList<Refresher> m_refreshers;
    QList<WFIssue> m_issues; // of this step, as of the last refresh
    QHash<QString, QWidget *> m_fields;
    WFStepJSONEditor *m_json = nullptr;
    bool m_showJSON = false;
    bool m_showCommon = false;
    bool m_stale = false;
};

} // namespace Pelorin
