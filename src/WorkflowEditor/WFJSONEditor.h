#pragma once
// The editor's JSON tab: the document as text, applied when it parses.
// Made when its tab is shown and dropped when another is chosen; it works on the editor's document
// through the editor's binding (one undoable edit per write, named for the tab) and follows the
// document in place. Main thread.
#include "WFJSONEditorModel.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace Pelorin {

class WorkflowEditorModel;

class WFJSONEditor : public QWidget
{
    Q_OBJECT
public:
    explicit WFJSONEditor(WorkflowEditorModel &editor, QWidget *parent = nullptr);
    static std::expected<JSONValue, QString> parse(const QString &text)
    {
        return WFJSONEditorModel::parse(text);
    }
    WFJSONEditorModel &model() { return *m_model; }
    QPlainTextEdit *text() const { return m_text; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    WFJSONEditorModel *m_model;
    QPlainTextEdit *m_text;
    QLabel *m_status;
    QPushButton *m_revert;
    QPushButton *m_format;
    QPushButton *m_apply;
};

} // namespace Pelorin
