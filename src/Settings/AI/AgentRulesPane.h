#pragma once
// The Agent Rules pane: the enforcement switch with its footer, then one section per rule
// category (title, symbol, Add…, the hint while empty, a row per rule with its switch, name,
// summary, Edit and a context menu). Main thread.
#include "Settings/AI/AIAgentRuleEditor.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class AIAgentRuleEditor;
class AppModel;
class RunnerPane;

class AgentRulesPane : public QWidget
{
    Q_OBJECT
public:
    explicit AgentRulesPane(AppModel &app, QWidget *parent = nullptr);

    AgentRulesModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QCheckBox *globalSwitch() const { return m_global; }
    QLabel *globalFooter() const { return m_footer; }
    QPushButton *addButton(AIAgentRule::Category category) const { return m_add.value(int(category)); }
    // The section's rows and hint live here.
    QWidget *section(AIAgentRule::Category category) const { return m_sections.value(int(category)); }
    AIAgentRuleEditor *editor() const { return m_editor; }
    void openEditor(const AIAgentRule &rule);
    void confirmDelete(const AIAgentRule &rule);
    // A row's context menu, not yet shown; the caller owns it.
    QMenu *rowMenu(const AIAgentRule &rule);

private:
    QWidget *row(const AIAgentRule &rule);
    void rebuild();

    AgentRulesModel *m_model;
    QCheckBox *m_global;
    QLabel *m_footer;
    QList<QPushButton *> m_add;
    QList<QWidget *> m_sections;
    QPointer<AIAgentRuleEditor> m_editor;
    RunnerPane *m_gate;
};

} // namespace Pelorin
