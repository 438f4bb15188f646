#pragma once
// The Steps tab's outline: the document's steps as one indented list with slot headers and an end
// row, multiple selection bound to the editor's set of path keys (restored after every rebuild),
// a context menu of structural edits, Ctrl+D, Ctrl+Alt+Up/Down and Delete, drag and drop of path
// keys, and issue badges. It edits nothing itself: every edit is the editor's. Main thread.
#include "WFOutlineModel.h"

#include <QListView>
#include <QPointer>

namespace Pelorin {

class WorkflowEditorModel;

class WFStepOutline : public QWidget
{
    Q_OBJECT
public:
    WFStepOutline(WorkflowEditorModel &editor, QWidget *parent = nullptr);

    QListView *list() const { return m_list; }
    WFOutlineModel *rowsModel() const { return m_model; }
    QWidget *emptyState() const { return m_empty; }
    // The context menu for the selected rows (tests open it without a click).
    QMenu *selectionMenu(const QStringList &ids);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void restoreSelection();
    void pushSelection();
    void clickedAt(const QModelIndex &index, const QPoint &pos);

    WorkflowEditorModel &m_editor;
    WFOutlineModel *m_model;
    QListView *m_list;
    QWidget *m_empty;
    bool m_syncing = false;
    std::pair<int, int> m_scrolledTo { -1, -1 }; // (row, row count) last scrolled to
    // What the rows were last built from: a change signal that leaves both alone rebuilds nothing.
    std::optional<std::pair<quint64, QList<WFIssue>>> m_built; // (document serial, issues)
    QPointer<QItemSelectionModel> m_wiredSelection; // whose changes are pushed to the editor
    // The rows and the selection the list's selection last followed: of the calls one edit makes
    // (the document, the issues, the selection), only the first finds anything to do.
    std::optional<std::pair<quint64, QSet<QString>>> m_restored; // (document serial, selection)
};

} // namespace Pelorin
