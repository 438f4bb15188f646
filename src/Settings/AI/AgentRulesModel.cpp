/*
 * Keeps the agent rules and their enforcement switch, and sends changes to the runner. Nothing is
 * altered ahead of the runner's answer: a load replaces rules and switch together, a flip or a
 * switch answer replaces its own part, and save and delete fetch the list again. Requests run
 * through PaneState under a key ("global", "save", "delete" or the rule's id), by which a running
 * one can be asked for. The editor model below works on a copy of one rule and hands it to a save
 * function it was given.
 */
#include "Settings/AI/AgentRulesModel.h"

#include "Settings/AI/AIRunnerCall.h"
#include "Shared/JSONRecord.h"
#include "Shared/OutsideText.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// A rule id is one segment: a slash or dot-dot in it cannot reach another endpoint.
UrlPath agentRulesPath(const QStringList &tail = {})
{
    // The tail follows the two fixed segments: { "r1", "toggle" } gives
    // agent-rules/rules/r1/toggle, and no tail gives the list itself, where new rules are posted.
    return UrlPath::segments(QStringList { u"agent-rules"_s, u"rules"_s } + tail);
}

const UrlPath agentRulesConfigPath = UrlPath(u"/agent-rules/config"_s);

// The entries as the editor edits them, one a line, as stored.
QString patternLines(const QList<Outside> &patterns)
{
    QStringList lines;
    for (const Outside &pattern : patterns)
        lines.append(pattern.wire());
    // The line break stands between entries, with none after the last: entries a and b give two
    // lines, an empty list gives empty text.
    return lines.join(u'\n');
}

} // namespace

AgentRulesModel::AgentRulesModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_state(new PaneState(app, this))
{
    // A request that starts or ends counts as a change although no rule differs, because views
    // draw a rule's switch by isFlipping and must redraw when that turns.
    connect(m_state, &PaneState::busyChanged, this, &AgentRulesModel::changed);
}

QList<AIAgentRule> AgentRulesModel::rules(AIAgentRule::Category category) const
{
    QList<AIAgentRule> section;
    for (const AIAgentRule &rule : m_rules) {
        if (rule.category == category)
            section.append(rule);
    }
    return section;
}

ShownText AgentRulesModel::deleteTitle(const AIAgentRule &rule)
{
    return OutsideText::sentence(u"Delete rule \u201c%1\u201d?"_s, rule.name);
}

QCoro::Task<> AgentRulesModel::load(CancellationToken cancel)
{
    return m_state->load(
        [this](RunnerClient client, CancellationToken token) { return fetch(std::move(client), token); },
        cancel);
}

QCoro::Task<> AgentRulesModel::reload()
{
    return m_reload.start([this](CancellationToken cancel) { return load(cancel); });
}

QCoro::Task<PaneResult> AgentRulesModel::fetch(RunnerClient client, CancellationToken cancel)
{
    // The model may be destroyed while the coroutine is suspended, and the frame keeps nothing but
    // a bare this. The guarded pointer turns null then, so it is tested after the await before any
    // member is touched.
    QPointer self(this);
    auto sent = aiRunnerFetch<AgentRulesConfig>(std::move(client), cancel, "GET", agentRulesConfigPath);
    AIRead<AgentRulesConfig> reply = co_await std::move(sent);
    if (!reply)
        co_return std::unexpected(reply.error());
    if (self)
        show(std::move(reply->rules), reply->globalEnabled);
    co_return PaneResult();
}

// The counterpart of fetch for a reply already at hand. Decoding is finished before show runs, so
// a failure cannot leave new rules beside an old switch.
PaneResult AgentRulesModel::apply(const JSONValue &reply)
{
    auto read = aiDecode<AgentRulesConfig>(reply);
    if (!read)
        return std::unexpected(read.error());
    show(std::move(read->rules), read->globalEnabled);
    return PaneResult();
}

void AgentRulesModel::show(QList<AIAgentRule> rules, std::optional<bool> globalEnabled)
{
    // A reply that leaves the switch out counts as enforced. Both members are set before the
    // signal, since a listener reads the two together.
    m_globalEnabled = globalEnabled.value_or(true);
    m_rules = std::move(rules);
    Q_EMIT changed();
}

void AgentRulesModel::setGlobal(bool enabled)
{
    m_state->start(u"global"_s,
        ShownText::ours(enabled ? u"Agent rules enforced."_s : u"Agent rules turned off."_s),
        [this, enabled](RunnerClient client, CancellationToken cancel) {
            return putGlobal(std::move(client), cancel, enabled);
        });
}

QCoro::Task<PaneResult> AgentRulesModel::putGlobal(
    RunnerClient client, CancellationToken cancel, bool enabled)
{
    QPointer self(this);
    const JSONValue body = JSONValue::object({ { u"globalEnabled"_s, enabled } });
    auto sent = aiRunnerFetch<IfObject<AgentRulesSwitch>>(
        std::move(client), cancel, "PUT", agentRulesConfigPath, body);
    const AIRead<IfObject<AgentRulesSwitch>> reply = co_await std::move(sent);
    if (!reply)
        co_return std::unexpected(reply.error());
    if (self) {
        // The switch is set either way; an answer that says otherwise wins.
        const std::optional<AgentRulesSwitch> &read = reply->record;
        // Asked for off, an answer of true leaves the switch on; an answer without the member, or
        // one that gave no record, sets it off as asked.
        m_globalEnabled = read ? read->globalEnabled.value_or(enabled) : enabled;
        Q_EMIT changed();
    }
    co_return PaneResult();
}

void AgentRulesModel::toggle(const AIAgentRule &rule)
{
    // A second flip while the first runs would undo it.
    if (m_state->isBusy(rule.id.wire()))
        return;
    // The key is the rule's id, the same one isFlipping asks for, so the check above holds back
    // this rule and no other. There is no success text to show. The id alone is captured, because
    // the rule is looked up afresh once the answer is in.
    m_state->start(
        rule.id.wire(), std::nullopt, [this, id = rule.id](RunnerClient client, CancellationToken cancel) {
            return flip(std::move(client), cancel, id);
        });
}

// The id comes by value so that it lives in the coroutine's frame; a reference could dangle after
// the first suspension.
QCoro::Task<PaneResult> AgentRulesModel::flip(RunnerClient client, CancellationToken cancel, Outside id)
{
    QPointer self(this);
    const UrlPath target = agentRulesPath({ id.wire(), u"toggle"_s });
    auto sent = aiRunnerTells<AIAgentRule>(
        std::move(client), cancel, "POST", target, JSONValue::object({}), id.wire());
    AIRead<std::optional<AIAgentRule>> reply = co_await std::move(sent);
    // Two layers: an error here is a failed call, while an empty optional inside a good reply
    // means the call went through but its answer was not the rule asked for.
    if (!reply)
        co_return std::unexpected(reply.error());
    if (!self)
        co_return PaneResult();
    // By id, not position: a reload meanwhile may have moved or removed the rule.
    const auto found = std::find_if(
        m_rules.begin(), m_rules.end(), [&id](const AIAgentRule &rule) { return rule.id == id; });
    if (found == m_rules.end())
        co_return PaneResult();
    // The flip went through; an answer that isn't this rule is read again from the list.
    if (!*reply) {
        // Detached rather than awaited, so the flip ends, and its key with it, without waiting for
        // the list.
        detach(reload());
        co_return PaneResult();
    }
    *found = std::move(**reply);
    Q_EMIT changed();
    co_return PaneResult();
}

QCoro::Task<std::optional<ShownText>> AgentRulesModel::save(AIAgentRule rule)
{
    QPointer self(this);
    // An empty id marks a rule the runner has not stored. It is posted to the list; a rule with id
    // r1 is put to agent-rules/rules/r1.
    const bool isNew = rule.id.isEmpty();
    const UrlPath target = isNew ? agentRulesPath() : agentRulesPath({ rule.id.wire() });
    const QByteArray method = isNew ? "POST" : "PUT";
    const JSONValue payload = rule.body();
    // Captures values and not this, so the request itself never touches the model.
    PaneState::Operation operation
        = [method, target, payload](RunnerClient client, CancellationToken cancel) {
              return aiRunnerCall(std::move(client), cancel, method, target, payload);
          };
    auto ran
        = m_state->run(u"save"_s, ShownText::ours(isNew ? u"Rule added."_s : u"Rule saved."_s), operation);
    const bool ok = co_await std::move(ran);
    if (!self)
        co_return std::nullopt;
    if (!ok) {
        // The editor shows the failure; the pane stays clean.
        const std::optional<ShownText> text = m_state->error();
        m_state->setError(std::nullopt);
        // The text was copied before the state's error was cleared. Without a text there must
        // still be some answer, because nothing at all would tell the editor that the rule was
        // stored.
        co_return text.value_or(ShownText::ours(u"The rule could not be saved."_s));
    }
    // Awaited, so the caller hears of success after the list was read again. No member is used
    // afterwards, hence no second test of self.
    co_await reload();
    co_return std::nullopt;
}

void AgentRulesModel::remove(const AIAgentRule &rule)
{
    // Returns at once; the task takes its own copy of the rule, so the caller's reference need not
    // outlive the call.
    detach(removeTask(rule));
}

QCoro::Task<> AgentRulesModel::removeTask(AIAgentRule rule)
{
    QPointer self(this);
    const UrlPath target = agentRulesPath({ rule.id.wire() });
    PaneState::Operation operation = [target](RunnerClient client, CancellationToken cancel) {
        return aiRunnerCall(std::move(client), cancel, "DELETE", target);
    };
    auto ran = m_state->run(u"delete"_s, ShownText::ours(u"Rule deleted."_s), operation);
    const bool ok = co_await std::move(ran);
    // A failed delete leaves the list as it is. Unlike save, this does not clear the state's
    // error, as no editor is there to show it.
    if (self && ok)
        co_await reload();
}

// The pattern text is read from m_rule because the parameter has been moved from by then. This
// relies on m_rule being declared before m_patternText, as members are initialized in order of
// declaration.
AIAgentRuleEditorModel::AIAgentRuleEditorModel(AIAgentRule rule, Save save, QObject *parent)
    : AISheetModel(parent)
    , m_rule(std::move(rule))
    , m_patternText(patternLines(m_rule.patterns))
    , m_save(std::move(save))
{ }

// An equal rule sends no signal. The pattern text is not rebuilt here, so edits to the patterns
// belong in setPatternText.
void AIAgentRuleEditorModel::setRule(const AIAgentRule &rule)
{
    if (rule == m_rule)
        return;
    m_rule = rule;
    Q_EMIT changed();
}

// The typed text is kept next to the patterns split from it, so the editor gets back what was
// typed and not a tidied form. It does not go through setRule, which would stay silent where the
// text changes but the patterns come out the same.
void AIAgentRuleEditorModel::setPatternText(const QString &text)
{
    if (text == m_patternText)
        return;
    m_patternText = text;
    m_rule.patterns.clear();
    for (const QString &entry : AIAgentRule::splitPatterns(text))
        m_rule.patterns.append(Outside(entry));
    Q_EMIT changed();
}

void AIAgentRuleEditorModel::setAction(const QString &action, bool on)
{
    // The region and action setters change a copy and pass it to setRule, whose comparison then
    // decides whether anything changed and is to be announced.
    AIAgentRule rule = m_rule;
    if (on)
        rule.actionTypes.insert(Outside(action));
    else
        rule.actionTypes.remove(Outside(action));
    setRule(rule);
}

void AIAgentRuleEditorModel::addRegion()
{
    AIAgentRule rule = m_rule;
    rule.regions.append(AIAgentRule::Region());
    setRule(rule);
}

void AIAgentRuleEditorModel::removeRegion(const QUuid &id)
{
    AIAgentRule rule = m_rule;
    rule.regions.removeIf([&id](const AIAgentRule::Region &region) { return region.id == id; });
    setRule(rule);
}

// Finds the region by id, not position. An id that is not in the list changes nothing, so setRule
// sees an equal rule and sends no signal.
void AIAgentRuleEditorModel::setRegion(const AIAgentRule::Region &region)
{
    AIAgentRule rule = m_rule;
    for (AIAgentRule::Region &each : rule.regions) {
        if (each.id == region.id)
            each = region;
    }
    setRule(rule);
}

QString AIAgentRuleEditorModel::saveTitle() const
{
    return m_rule.id.isEmpty() ? u"Add Rule"_s : u"Save"_s;
}

bool AIAgentRuleEditorModel::canSave() const
{
    return !saving() && !m_rule.problem();
}

void AIAgentRuleEditorModel::submit()
{
    // Tested here as well as for the button, so that no other way of submitting starts a second
    // save while one runs. The save function must be set: calling an empty std::function throws.
    if (!canSave())
        return;
    runSave(m_save(m_rule));
}

} // namespace Pelorin

#include "moc_AgentRulesModel.cpp"
