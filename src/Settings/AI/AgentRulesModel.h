#pragma once
// The Agent Rules pane without widgets: the runner's enforcement switch and its rules, in the
// runner's order, with the switch, a rule's flip, save and delete. A flip carries no desired state
// (the runner flips and answers with the rule), so a rule's flip is refused while one runs; its
// answer replaces the rule with that id wherever the list then holds it. Save and delete reload
// the whole configuration. Main thread.
#include "Panes/PaneState.h"
#include "Settings/AI/AIAgentRule.h"
#include "Settings/AI/AISheetModel.h"
#include "Shared/JSONRecord.h"
#include "Shared/TaskRunner.h"

#include <QObject>
#include <functional>

namespace Pelorin {

class AppModel;

struct AgentRulesConfig
{
    QList<AIAgentRule> rules;
    std::optional<bool> globalEnabled;

    PELORIN_JSON_READ_RECORD(AgentRulesConfig)
    static constexpr FieldTable fields {
        field("rules", &AgentRulesConfig::rules),
        field("globalEnabled", &AgentRulesConfig::globalEnabled),
    };
};

// What the switch's PUT answers.
struct AgentRulesSwitch
{
    std::optional<bool> globalEnabled;

    PELORIN_JSON_READ_RECORD(AgentRulesSwitch)
    static constexpr FieldTable fields { field("globalEnabled", &AgentRulesSwitch::globalEnabled) };
};

class AgentRulesModel : public QObject
{
    Q_OBJECT
public:
    explicit AgentRulesModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    bool globalEnabled() const { return m_globalEnabled; }
    const QList<AIAgentRule> &rules() const { return m_rules; }
    QList<AIAgentRule> rules(AIAgentRule::Category category) const;
    // The rule's flip is running: its switch and menu item wait.
    bool isFlipping(const AIAgentRule &rule) const { return m_state->isBusy(rule.id.wire()); }

    // "Delete rule “name”?".
    static ShownText deleteTitle(const AIAgentRule &rule);

    QCoro::Task<> load(CancellationToken cancel = {});
    // The reply's `rules` and switch, or unreadable (nothing changes).
    PaneResult apply(const JSONValue &reply);
    void setGlobal(bool enabled);
    void toggle(const AIAgentRule &rule);
    // The editor's save: nothing once stored (after the reload, whatever it gives), else the
    // failure's text, which the pane's banner does not show.
    QCoro::Task<std::optional<ShownText>> save(AIAgentRule rule);
    void remove(const AIAgentRule &rule);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel);
    QCoro::Task<PaneResult> putGlobal(RunnerClient client, CancellationToken cancel, bool enabled);
    QCoro::Task<PaneResult> flip(RunnerClient client, CancellationToken cancel, Outside id);
    QCoro::Task<> reload();
    QCoro::Task<> removeTask(AIAgentRule rule);
    void show(QList<AIAgentRule> rules, std::optional<bool> globalEnabled);

    PaneState *m_state;
    bool m_globalEnabled = true;
    QList<AIAgentRule> m_rules;
    TaskRunner m_reload;
};

// The rule editor's state: a working copy of the rule, its pattern text, and the save, which
// belongs to the caller. The category never changes here. Main thread.
class AIAgentRuleEditorModel : public AISheetModel
{
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<std::optional<ShownText>>(AIAgentRule)>;

    AIAgentRuleEditorModel(AIAgentRule rule, Save save, QObject *parent = nullptr);

    const AIAgentRule &rule() const { return m_rule; }
    void setRule(const AIAgentRule &rule);
    const QString &patternText() const { return m_patternText; }
    // Rebuilds the patterns from the text.
    void setPatternText(const QString &text);
    void setAction(const QString &action, bool on);
    void addRegion();
    void removeRegion(const QUuid &id);
    void setRegion(const AIAgentRule::Region &region);

    // "Add Rule" for a rule the runner has not stored, else "Save".
    QString saveTitle() const;
    bool canSave() const;
    void submit();

private:
    AIAgentRule m_rule;
    QString m_patternText;
    Save m_save;
};

} // namespace Pelorin
