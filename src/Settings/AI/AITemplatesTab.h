#pragma once
// A settings tab of prompt templates from one runner collection: search, New Template…, a row per
// template with Edit, and a context menu (Edit…, Duplicate where allowed, Copy Prompt, Delete).
// Shown by the AI Models pane and the prompt library. Main thread.
#include "Settings/AI/AITemplateEditor.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;

namespace Pelorin {

class AITemplatesModel;
class AppModel;
class RunnerPane;
struct AIPromptTemplate;

class AITemplatesTab : public QWidget
{
    Q_OBJECT
public:
    // What a template's row shows, beside its name as the display text.
    enum Role { VersionRole = Qt::UserRole + 1, DescriptionRole, PromptRole, VariablesRole };

    AITemplatesTab(AppModel &app, const QString &basePath, bool canDuplicate, QWidget *parent = nullptr);
    ~AITemplatesTab() override;

    AITemplatesModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *newButton() const { return m_new; }
    AITemplateEditor *editor() const { return m_editor; }
    // A row per template shown, drawn by the list's delegate.
    QListView *list() const;
    void openEditor(const AIPromptTemplate &draft, bool isNew);
    // A row's context menu, not yet shown; the caller owns it.
    QMenu *rowMenu(const AIPromptTemplate &item);

private:
    class Rows;
    class RowDelegate;
    void rebuild();
    void fitList();
    void confirmDelete(const AIPromptTemplate &item);

    AITemplatesModel *m_model;
    bool m_canDuplicate;
    QLineEdit *m_search;
    QPushButton *m_new;
    Rows *m_rows;
    QListView *m_list;
    QLabel *m_empty;
    QPointer<AITemplateEditor> m_editor;
    RunnerPane *m_gate;
};

} // namespace Pelorin
