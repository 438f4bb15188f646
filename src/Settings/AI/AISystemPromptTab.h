#pragma once
// The Prompt Library's system prompt tab: the switch that prepends the prompt, its text with the
// character count, the kinds of calls it applies to, and Save, disabled beside "Choose where it
// applies." while the prompt is on with no target. Main thread.
#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace Pelorin {

class AISystemPromptModel;
class AppModel;
class PaneActions;
class RunnerPane;

class AISystemPromptTab : public QWidget
{
    Q_OBJECT
public:
    explicit AISystemPromptTab(AppModel &app, QWidget *parent = nullptr);

    AISystemPromptModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QCheckBox *enabledToggle() const { return m_enabled; }
    QPlainTextEdit *promptField() const { return m_prompt; }
    QLabel *countLabel() const { return m_count; }
    // In the order of AISystemPromptModel::targets().
    const QList<QCheckBox *> &targetToggles() const { return m_targets; }
    QLabel *hintLabel() const { return m_hint; }
    PaneActions *actions() const { return m_actions; }

private:
    void refresh();

    AISystemPromptModel *m_model;
    QCheckBox *m_enabled;
    QPlainTextEdit *m_prompt;
    QString m_promptShown; // the prompt the editor was given or holds
    QLabel *m_count;
    QList<QCheckBox *> m_targets;
    QLabel *m_hint;
    PaneActions *m_actions = nullptr;
    RunnerPane *m_gate = nullptr;
};

} // namespace Pelorin
