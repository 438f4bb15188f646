/*
 * Holds an editable copy of the system prompt setting between a load and a save. load() and
 * apply() both end in show(), which replaces the fields from a decoded reply; the setters change
 * them and emit changed() only when the value differs. save() builds the body from the fields,
 * passes it through m_read and sends it with PUT, provided PaneState allows saving.
 */
#include "Settings/AI/AISystemPromptModel.h"

#include "Settings/AI/AIRunnerCall.h"
#include "Shared/Graphemes.h"
#include "Shared/JSONRecord.h"
#include "Shared/TaskRunner.h"

#include <QPointer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

const QString aiSystemPromptPath = u"/prompt-library/system-prompt"_s;
const QString aiSystemPromptAll = u"all"_s;
using AISystemPromptReply = RecordAndWhole<AISystemPromptRecord>;

} // namespace

const QList<AISystemPromptModel::Target> &AISystemPromptModel::targets()
{
    static const QList<Target> list { { u"all"_s, u"All AI calls"_s }, { u"workflow"_s, u"Workflow steps"_s },
        { u"beta"_s, u"Beta testing"_s } };
    return list;
}

AISystemPromptModel::AISystemPromptModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_state(new PaneState(app, this))
    , m_read({ u"systemPrompt"_s, u"enabled"_s, u"applyTo"_s }, PaneSettings::Body::Whole)
{
    m_state->track([this] { return body(); }, &m_read);
}

void AISystemPromptModel::setPrompt(const QString &prompt)
{
    if (prompt == m_prompt)
        return;
    m_prompt = prompt;
    Q_EMIT changed();
}

void AISystemPromptModel::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Q_EMIT changed();
}

void AISystemPromptModel::setTarget(const QString &target, bool on)
{
    // Worked on as a copy so that a click that changes nothing emits nothing. From {all}, turning
    // workflow on gives {workflow}; turning it off again gives the empty set, which hint() reports
    // while the prompt is enabled.
    QSet<QString> next = m_applyTo;
    if (target == aiSystemPromptAll) {
        next = on ? QSet<QString> { aiSystemPromptAll } : QSet<QString>();
    } else {
        next.remove(aiSystemPromptAll);
        if (on)
            next.insert(target);
        else
            next.remove(target);
    }
    if (next == m_applyTo)
        return;
    m_applyTo = std::move(next);
    Q_EMIT changed();
}

bool AISystemPromptModel::isTargetEnabled(const QString &target) const
{
    if (!m_enabled)
        return false;
    // While all is chosen only its own box can be clicked, so it must be turned off before a
    // single target can be picked.
    return target == aiSystemPromptAll || !m_applyTo.contains(aiSystemPromptAll);
}

QString AISystemPromptModel::countText() const
{
    return QString::number(graphemeCount(m_prompt)) + u" characters"_s;
}

std::optional<QString> AISystemPromptModel::hint() const
{
    if (m_enabled && m_applyTo.isEmpty())
        return u"Choose where it applies."_s;
    return std::nullopt;
}

JSONValue AISystemPromptModel::body() const
{
    // QSet has no fixed order; sorting makes equal choices give equal bodies.
    QStringList ids = m_applyTo.values();
    std::sort(ids.begin(), ids.end());
    return JSONValue::object({ { u"systemPrompt"_s, m_prompt }, { u"enabled"_s, m_enabled },
        { u"applyTo"_s, JSONValue::strings(ids) } });
}

QCoro::Task<> AISystemPromptModel::load(CancellationToken cancel)
{
    return aiLoad<AISystemPromptReply>(
        *m_state, this, aiSystemPromptPath, [this](const AISystemPromptReply &reply) { return show(reply); },
        cancel);
}

PaneResult AISystemPromptModel::apply(const JSONValue &reply)
{
    const auto read = aiDecode<AISystemPromptReply>(reply);
    if (!read)
        return std::unexpected(read.error());
    return show(*read);
}

PaneResult AISystemPromptModel::show(const RecordAndWhole<AISystemPromptRecord> &reply)
{
    // Read into a copy, so a reply that cannot be read leaves m_read and the fields as they were.
    PaneSettings settings = m_read;
    if (const auto object = settings.read(reply.whole); !object)
        return aiFailure(object.error());
    const AISystemPromptRecord &record = reply.record;
    m_read = settings;
    m_prompt = record.systemPrompt.value_or(Outside()).wire(); // edited as stored
    m_enabled = record.enabled.value_or(false);
    // Targets only tick our boxes and go back as they came.
    QSet<QString> ids;
    for (const Outside &id : record.applyTo.value_or(QList<Outside>()))
        ids.insert(id.wire());
    // A missing and an empty applyTo both show as all, so an empty set arises only through
    // setTarget().
    m_applyTo = ids.isEmpty() ? QSet<QString> { aiSystemPromptAll } : std::move(ids);
    Q_EMIT changed();
    return PaneResult();
}

void AISystemPromptModel::save()
{
    // A prompt switched off with no target gives no hint, so only an enabled one is held back for
    // that.
    if (hint() || !m_state->canSave()) // never defaults over a setting not read
        return;
    // Built before the call starts, so edits made while it runs are not part of the request.
    const JSONValue payload = m_read.body(body());
    m_state->start(u"save"_s, ShownText::ours(u"System prompt saved."_s),
        [payload](RunnerClient client, CancellationToken cancel) {
            return aiRunnerCall(std::move(client), cancel, "PUT", aiSystemPromptPath, payload);
        });
}

} // namespace Pelorin

#include "moc_AISystemPromptModel.cpp"
