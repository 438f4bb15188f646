#pragma once
// A settings tab of prompt templates from one runner collection: search, New Template…, a row per
// template with Edit, and a context menu (Edit…, Duplicate where allowed, Copy Prompt, Delete).
// Shown by the AI Models pane and the prompt library. Main thread.
#include "Settings/AI/AITemplateEditor.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class AITemplatesModel;
class AppModel;
class RunnerPane;
struct AIPromptTemplate;

class AITemplatesTab : public QWidget
{
    Q_OBJECT
public:
    AITemplatesTab(AppModel &app, const QString &basePath, bool canDuplicate, QWidget *parent = nullptr);

    AITemplatesModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *newButton() const { return m_new; }
    AITemplateEditor *editor() const { return m_editor; }
    void openEditor(const AIPromptTemplate &draft, bool isNew);
    // A row's context menu, not yet shown; the caller owns it.
    QMenu *rowMenu(const AIPromptTemplate &item);

private:
    void rebuild();
    void confirmDelete(const AIPromptTemplate &item);

    AITemplatesModel *m_model;
    bool m_canDuplicate;
    QLineEdit *m_search;
    QPushButton *m_new;
    QVBoxLayout *m_rows;
    QPointer<AITemplateEditor> m_editor;
    RunnerPane *m_gate;
};

} // namespace Pelorin
