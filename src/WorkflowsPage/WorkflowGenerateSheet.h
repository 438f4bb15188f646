#pragma once
// The sheet that drafts a workflow from a prompt: the prompt editor with three examples, the
// generated document's steps with a warning when some run commands or code, and "Open in Editor",
// which closes the sheet and hands the document on. Closing it any way cancels a generation in
// flight. Nothing is saved or run from here. Main thread.
#include "WorkflowGenerateModel.h"

#include "Widgets/EditSheet.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class ErrorBanner;

class WorkflowGenerateSheet : public EditSheet
{
    Q_OBJECT
public:
    WorkflowGenerateSheet(
        WorkflowsHost &host, std::function<void(const JSONValue &)> onOpen, QWidget *parent = nullptr);

    WorkflowGenerateModel &model() { return *m_model; }
    QPlainTextEdit *promptEditor() const { return m_prompt; }
    QPushButton *generateButton() const { return m_generate; }
    QPushButton *regenerateButton() const { return m_regenerate; }
    QPushButton *openButton() const { return m_open; }
    QPushButton *cancelButton() const { return m_cancel; }
    QList<QPushButton *> exampleButtons() const { return m_examples; }
    ErrorBanner *errorBanner() const { return m_error; }
    QLabel *warning() const { return m_warning; }
    QLabel *stepCount() const { return m_count; }
    QLabel *resultName() const { return m_name; }

protected:
    void rejectNow() override; // cancels a generation in flight

private:
    void sync();
    void rebuildSteps();

    WorkflowGenerateModel *m_model;
    std::function<void(const JSONValue &)> m_onOpen;
    QPlainTextEdit *m_prompt;
    QWidget *m_exampleRow;
    QList<QPushButton *> m_examples;
    ErrorBanner *m_error;
    QWidget *m_resultArea;
    QLabel *m_name;
    QLabel *m_count;
    QLabel *m_warning;
    QVBoxLayout *m_steps;
    QWidget *m_progress;
    QPushButton *m_cancel;
    QPushButton *m_generate;
    QPushButton *m_regenerate;
    QPushButton *m_open;
    std::optional<JSONValue> m_shownResult;
};

} // namespace Pelorin
