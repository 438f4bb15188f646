/*
 * Keeps the list of prompt templates and sends each change to the runner. The list is replaced as
 * a whole in show(), by load() or apply(); creating, saving, duplicating and deleting do not touch
 * it but send a request and reload when that succeeds. save() hands its outcome back to whoever
 * awaits it, while the other actions run detached and leave theirs in m_state.
 */
#include "Settings/AI/AITemplatesModel.h"

#include "Settings/AI/AIRunnerCall.h"
#include "Shared/OutsideText.h"
#include "Shared/TextTrim.h"

#include <QLocale>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

AITemplatesModel::AITemplatesModel(AppModel &app, QString basePath, QObject *parent)
    : QObject(parent)
    , m_state(new PaneState(app, this))
    , m_basePath(std::move(basePath))
{ }

void AITemplatesModel::setSearch(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    Q_EMIT changed();
}

bool AITemplatesModel::containsText(const QString &text, const QString &search)
{
    // Both sides are lowered by the default locale's rules, so REPORT finds report.
    const QLocale locale;
    return locale.toLower(text).contains(locale.toLower(search));
}

QList<AIPromptTemplate> AITemplatesModel::visible() const
{
    if (m_search.isEmpty())
        return m_templates;
    QList<AIPromptTemplate> shown;
    for (const AIPromptTemplate &item : m_templates) {
        if (containsText(item.name.wire(), m_search) || containsText(item.content.wire(), m_search))
            shown.append(item);
    }
    return shown;
}

std::optional<QString> AITemplatesModel::emptyText() const
{
    // The whole list is tested first, so having no templates at all is not reported as a failed
    // search.
    if (m_templates.isEmpty())
        return u"No templates yet. Templates are reusable prompts with {{variables}}."_s;
    if (visible().isEmpty())
        return OutsideText::sentence(u"No templates match \u201c%1\u201d."_s, m_search);
    return std::nullopt;
}

JSONValue AITemplatesModel::body(const AIPromptTemplate &draft)
{
    // Only the name is trimmed; description and content go out as typed.
    return JSONValue::object({ { u"name"_s, trimmedHorizontally(draft.name.wire()) },
        { u"description"_s, draft.description.wire() }, { u"content"_s, draft.content.wire() },
        { u"variables"_s, JSONValue::strings(AITemplateVars::wires(draft.variables)) } });
}

// With the base /a/b and the tail 7, duplicate the segments are a, b, 7, duplicate; SkipEmptyParts
// drops the empty piece before the leading slash.
UrlPath AITemplatesModel::path(const QStringList &tail) const
{
    // Each id is one segment: a slash or dot-dot in it cannot reach another endpoint.
    return UrlPath::segments(m_basePath.split(u'/', Qt::SkipEmptyParts) + tail);
}

QCoro::Task<> AITemplatesModel::load(CancellationToken cancel)
{
    return aiLoad<QList<AIPromptTemplate>>(
        *m_state, this, path(), [this](const QList<AIPromptTemplate> &reply) { return show(reply); }, cancel);
}

QCoro::Task<> AITemplatesModel::reload()
{
    return m_reload.start([this](CancellationToken cancel) { return load(cancel); });
}

PaneResult AITemplatesModel::apply(const JSONValue &reply)
{
    auto read = aiDecode<QList<AIPromptTemplate>>(reply);
    if (!read)
        return std::unexpected(read.error());
    return show(*read);
}

PaneResult AITemplatesModel::show(const QList<AIPromptTemplate> &templates)
{
    m_templates = templates;
    Q_EMIT changed();
    return PaneResult();
}

// Answers with nothing on success and a text to show on failure. If the model is gone when the
// request returns, it also answers nothing, since the pane's error can no longer be read.
QCoro::Task<std::optional<ShownText>> AITemplatesModel::save(AIPromptTemplate draft, bool isNew)
{
    QPointer self(this);
    // A template the runner gave no id has no segment: the request is refused unsent.
    const UrlPath target = isNew ? path() : path({ draft.runnerId.value_or(Outside()).wire() });
    const QByteArray method = isNew ? "POST" : "PUT";
    const JSONValue payload = body(draft);
    auto sent
        = m_state->run(u"save"_s, ShownText::ours(isNew ? u"Template created."_s : u"Template saved."_s),
            [this, method, target, payload](RunnerClient client, CancellationToken cancel) {
                return aiRunnerCall(std::move(client), cancel, method, target, payload);
            });
    const bool ok = co_await std::move(sent);
    if (!self)
        co_return std::nullopt;
    if (!ok) {
        // The editor shows the failure; the pane stays clean.
        const std::optional<ShownText> text = m_state->error();
        // The text was copied out above, as this clears it from the pane.
        m_state->setError(std::nullopt);
        co_return text.value_or(ShownText::ours(u"The template could not be saved."_s));
    }
    // The answer stays a success whatever the reload brings, as the request itself has already
    // succeeded.
    co_await reload();
    co_return std::nullopt;
}

void AITemplatesModel::duplicate(const AIPromptTemplate &item)
{
    // The runner makes the copy: only the id goes in the path, with an empty object as body, and
    // the copy shows up through the reload.
    detach(actionTask(u"dup"_s, OutsideText::sentence(u"Duplicated \u201c%1\u201d."_s, item.name), "POST",
        path({ item.runnerId.value_or(Outside()).wire(), u"duplicate"_s }), JSONValue::object({})));
}

void AITemplatesModel::remove(const AIPromptTemplate &item)
{
    // Nothing is taken off the list here; the template stays visible until the reloaded list
    // replaces it.
    detach(actionTask(u"delete"_s, ShownText::ours(u"Template deleted."_s), "DELETE",
        path({ item.runnerId.value_or(Outside()).wire() }), std::nullopt));
}

QCoro::Task<> AITemplatesModel::actionTask(
    QString id, ShownText notice, QByteArray method, UrlPath target, std::optional<JSONValue> payload)
{
    QPointer self(this);
    auto ran = m_state->run(std::move(id), std::move(notice),
        [this, method, target, payload](RunnerClient client, CancellationToken cancel) {
            return aiRunnerCall(std::move(client), cancel, method, target, payload);
        });
    const bool ok = co_await std::move(ran);
    // The guard is read before reload(), which needs the object; after a failure the list is left
    // as it is.
    if (self && ok)
        co_await reload();
}

} // namespace Pelorin

#include "moc_AITemplatesModel.cpp"
