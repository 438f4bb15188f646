#pragma once
// The editor's History tab: the saved versions, a version's line diff against the document, and revert.
// Made when its tab is shown and dropped when another is chosen; it works on the editor's document
// through the editor's binding (one undoable edit per write, named for the tab) and follows the
// document in place. Main thread.
#include "WFEditorSheets.h"
#include "WFHistoryModel.h"
#include "WFLineDiff.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace Pelorin {

class WorkflowEditorModel;
class EmptyState;
class ErrorBanner;
class LoadingOverlay;
class SheetPresenter;

// Rows of a line diff; the diff is computed off the main thread.
class WFLineDiffView : public QWidget
{
    Q_OBJECT
public:
    explicit WFLineDiffView(QWidget *parent = nullptr);
    void compare(const QString &oldText, const QString &newText);
    QList<WFLineDiffLine> lines() const { return m_lines; }

private:
    QCoro::Task<> run(QString oldText, QString newText, quint64 serial);
    QLabel *m_same;
    QPlainTextEdit *m_text;
    QList<WFLineDiffLine> m_lines;
    quint64 m_serial = 0;
};

class WFHistoryPane : public QWidget
{
    Q_OBJECT
public:
    WFHistoryPane(WorkflowEditorModel &editor, SheetPresenter *sheets, QWidget *parent = nullptr);
    WFHistoryModel &model() { return *m_model; }

private:
    void sync();
    void syncDetail();
    void confirmRevert(const WFVersion &version);

    WorkflowEditorModel &m_editor;
    WFEditorSheets m_sheets;
    WFHistoryModel *m_model;
    QTableWidget *m_table;
    EmptyState *m_empty;
    LoadingOverlay *m_overlay;
    QWidget *m_detail;
    EmptyState *m_placeholder;
    QLabel *m_detailTitle;
    QPushButton *m_revert;
    ErrorBanner *m_error;
    WFLineDiffView *m_diff;
};

} // namespace Pelorin
