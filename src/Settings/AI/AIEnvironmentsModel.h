#pragma once
// The environments tab's state: the runner's prompt environments in its order, the active one, and
// the actions that change them (make active, create, save an edit, delete). The runner has no
// request that changes one environment, so a save reads the whole list again, replaces that one
// environment and writes the list back. The actions run one after another in call order; each
// success but an activation reloads the list. Main thread.
#include "Panes/PaneState.h"
#include "Settings/AI/AIEnvironment.h"
#include "Settings/AI/AIEnvironmentTurns.h"
#include "Shared/JSONRecord.h"
#include "Shared/TaskRunner.h"

#include <QHash>
#include <QObject>

namespace Pelorin {

class AppModel;

struct AIEnvironmentsReply
{
    QList<AIEnvironment> environments;
    std::optional<Outside> activeEnvironment;

    PELORIN_JSON_READ_RECORD(AIEnvironmentsReply)
    static constexpr FieldTable fields {
        field("environments", &AIEnvironmentsReply::environments),
        field("activeEnvironment", &AIEnvironmentsReply::activeEnvironment),
    };
};

// What a create answers: the new environment's id.
struct AIEnvironmentCreated
{
    Outside id;

    PELORIN_JSON_READ_RECORD(AIEnvironmentCreated)
    static constexpr FieldTable fields { field("id", &AIEnvironmentCreated::id, Wire::Id {}) };
};

class AIEnvironmentsModel : public QObject
{
    Q_OBJECT
public:
    explicit AIEnvironmentsModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    const QList<AIEnvironment> &environments() const { return m_environments; }
    // Empty when there is none; may name an id the list does not hold.
    const Outside &active() const { return m_active; }

    // The record a new-environment sheet starts from.
    static AIEnvironment blank();
    // "1 variable", "3 variables".
    static QString countText(qsizetype count);
    static ShownText deleteTitle(const AIEnvironment &env);
    // The body of the whole-list write: `reply` with `env` merged into its "environments" (the first
    // element with env's id, members env does not write kept), or appended when missing and asked
    // for. Nothing when the reply holds no list of environments that reads whole.
    static std::optional<JSONValue> mergedList(
        const JSONValue &reply, const AIEnvironment &env, bool appendIfMissing);

    QCoro::Task<> load(CancellationToken cancel = {});
    // The reply's `environments`, or unreadable (nothing changes).
    PaneResult apply(const JSONValue &reply);
    // Nothing for the active id; otherwise the runner's choice, then `active`.
    void activate(const Outside &id);
    // The editor's saves: nothing on success (after the reload), else the text for the sheet.
    QCoro::Task<std::optional<ShownText>> create(AIEnvironment env);
    QCoro::Task<std::optional<ShownText>> update(AIEnvironment env);
    void remove(const AIEnvironment &env);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<PaneResult> postNew(RunnerClient client, CancellationToken cancel, AIEnvironment env);
    static QCoro::Task<PaneResult> putAll(
        RunnerClient client, CancellationToken cancel, AIEnvironment env, bool appendIfMissing);
    QCoro::Task<> activateTask(Outside id);
    QCoro::Task<> removeTask(AIEnvironment env);
    // Waits for the turn, then runs the action; nothing when the model went away meanwhile.
    QCoro::Task<std::optional<bool>> runInTurn(QString id, ShownText notice, PaneState::Operation operation);
    QCoro::Task<std::optional<ShownText>> finish(bool ok);
    QCoro::Task<> reload();
    void show(QList<AIEnvironment> environments, const std::optional<Outside> &active);

    PaneState *m_state;
    QList<AIEnvironment> m_environments;
    Outside m_active;
    // Sheet id -> the runner's id of an environment created by a POST whose variable write then
    // failed: saving that sheet again writes the variables instead of creating a second one.
    QHash<Outside, Outside> m_created;
    AIEnvironmentTurns m_turns;
    TaskRunner m_reload;
};

} // namespace Pelorin
