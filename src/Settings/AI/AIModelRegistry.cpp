/*
 * Keeps the list of custom models registered with the runner, and the state of the sheet that adds
 * one. The sheet model checks and trims its fields and passes a JSON body to the save function it
 * was given. The registry model sends additions and deletions through PaneState and, after a
 * success, loads the list again instead of editing it locally. Every reply that is read ends in
 * show, which replaces the list and emits changed.
 */
#include "Settings/AI/AIModelRegistry.h"

#include "Settings/AI/AIProviderOption.h"
#include "Settings/AI/AIRunnerCall.h"
#include "Shared/JSONRecord.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"
#include "Shared/TextTrim.h"

#include <QPointer>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace Pelorin {

AICustomModel AICustomModel::decode(JSONDecoder &decoder)
{
    AICustomModel model;
    decoder.readMember("id", model.runnerId, Wire::Id {});
    // A row without an id gets a random one, so rows can still be told apart. It differs at each
    // decoding and the runner does not know it, so runnerId stays empty and is the one that remove
    // uses.
    model.id = model.runnerId.value_or(Outside(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
    model.nickname = decoder.optional<Outside>("nickname").value_or(Outside());
    model.provider = decoder.optional<Outside>("provider").value_or(Outside());
    const std::optional<Outside> snake = decoder.optional<Outside>("model_id");
    const std::optional<Outside> camel = decoder.optional<Outside>("modelId");
    // Either spelling is accepted, and the snake case one wins: with model_id "a" and modelId "b"
    // the result is "a".
    model.modelId = snake.value_or(camel.value_or(Outside()));
    model.notes = decoder.optional<Outside>("notes").value_or(Outside());
    decoder.readMember("created_at", model.createdAt, Wire::RunnerDate {});
    return model;
}

ShownText AICustomModel::detail() const
{
    return OutsideText::sentence(u"%1 \u00b7 %2"_s, AIProviderOption::displayName(provider.wire()), modelId);
}

AIModelRegistryModel::AIModelRegistryModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_state(new PaneState(app, this))
{ }

QCoro::Task<> AIModelRegistryModel::load(CancellationToken cancel)
{
    return m_state->load(
        [this](RunnerClient client, CancellationToken token) { return fetch(std::move(client), token); },
        cancel);
}

QCoro::Task<PaneResult> AIModelRegistryModel::fetch(RunnerClient client, CancellationToken cancel)
{
    // Taken before the await, because the model may be gone when the reply arrives.
    QPointer self(this);
    auto sent
        = aiRunnerFetch<QList<AICustomModel>>(std::move(client), cancel, "GET", UrlPath("/ai-models/custom"));
    AIRead<QList<AICustomModel>> reply = co_await std::move(sent);
    if (!reply)
        co_return std::unexpected(reply.error());
    if (self)
        show(std::move(*reply));
    co_return PaneResult();
}

PaneResult AIModelRegistryModel::apply(const JSONValue &reply)
{
    auto read = aiDecode<QList<AICustomModel>>(reply);
    if (!read)
        return std::unexpected(read.error());
    show(std::move(*read));
    return PaneResult();
}

void AIModelRegistryModel::show(QList<AICustomModel> models)
{
    m_models = std::move(models);
    Q_EMIT changed();
}

// An empty result means the model was registered, or that this object went away meanwhile; a text
// is the failure to show. A failure of the reload afterwards is not part of the result.
QCoro::Task<std::optional<ShownText>> AIModelRegistryModel::registerModel(JSONValue body)
{
    QPointer self(this);
    auto posted = m_state->run(u"add"_s, ShownText::ours(u"Model registered."_s),
        [this, body](RunnerClient client, CancellationToken c) {
            return aiRunnerCall(std::move(client), c, "POST", UrlPath("/ai-models/custom"), body);
        });
    const bool ok = co_await std::move(posted);
    // This check must come before any use of m_state, which is a child of this object and goes
    // with it.
    if (!self)
        co_return std::nullopt;
    if (!ok) {
        // The sheet shows the failure; the pane stays clean.
        const std::optional<ShownText> text = m_state->error();
        m_state->setError(std::nullopt);
        co_return text.value_or(ShownText::ours(u"The model could not be registered."_s));
    }
    // Reading the list again brings the new row in with the id the runner gave it.
    co_await load();
    co_return std::nullopt;
}

void AIModelRegistryModel::remove(const AICustomModel &model)
{
    // A row the runner gave no id has no segment: the request is refused unsent.
    detach(removeTask(model.runnerId.value_or(Outside()).wire()));
}

// The id is taken by value: the task runs detached and outlives the caller's string.
QCoro::Task<> AIModelRegistryModel::removeTask(QString id)
{
    QPointer self(this);
    const UrlPath path = UrlPath::segments({ u"ai-models"_s, u"custom"_s, id });
    auto removed = m_state->run(u"delete"_s, ShownText::ours(u"Model removed."_s),
        [this, path](RunnerClient client, CancellationToken c) {
            return aiRunnerCall(std::move(client), c, "DELETE", path, std::nullopt);
        });
    const bool ok = co_await std::move(removed);
    // After a failure the list stays as it was.
    if (self && ok)
        co_await load();
}

AICustomModelSheetModel::AICustomModelSheetModel(Save save, QObject *parent)
    : AISheetModel(parent)
    , m_save(std::move(save))
{ }

void AICustomModelSheetModel::setNickname(const QString &text)
{
    // Setting the same text again emits nothing, so a field redrawn from changed can write its
    // text back without starting a loop.
    if (text == m_nickname)
        return;
    m_nickname = text;
    Q_EMIT changed();
}

void AICustomModelSheetModel::setProvider(const QString &id)
{
    if (id == m_provider)
        return;
    const QString old = m_provider;
    m_provider = id;
    // The rule needs both the old and the new provider, so the old one is saved before it is
    // overwritten. The signal follows only when both fields are set, so listeners do not see the
    // new provider with the old provider's model.
    m_modelId = AIProviderOption::modelAfterChange(old, id, m_modelId);
    Q_EMIT changed();
}

void AICustomModelSheetModel::setModelId(const QString &text)
{
    if (text == m_modelId)
        return;
    m_modelId = text;
    Q_EMIT changed();
}

void AICustomModelSheetModel::setNotes(const QString &text)
{
    if (text == m_notes)
        return;
    m_notes = text;
    Q_EMIT changed();
}

bool AICustomModelSheetModel::canRegister() const
{
    // The names are tested as they will be sent, so one made only of spaces does not count.
    // Provider and notes are not checked.
    return !saving() && !trimmedHorizontally(m_nickname).isEmpty()
        && !trimmedHorizontally(m_modelId).isEmpty();
}

JSONValue AICustomModelSheetModel::body() const
{
    // Nickname and model id go out trimmed, so "  fast " is sent as "fast"; the notes go out
    // exactly as typed.
    return JSONValue::object(
        { { u"nickname"_s, trimmedHorizontally(m_nickname) }, { u"provider"_s, m_provider },
            { u"modelId"_s, trimmedHorizontally(m_modelId) }, { u"notes"_s, m_notes } });
}

void AICustomModelSheetModel::submit()
{
    // Asked again here and not left to the button: while a save runs, canRegister is false, so a
    // second submit sends nothing. The body is built at this moment, so later edits do not alter
    // the request.
    if (canRegister())
        runSave(m_save(body()));
}

} // namespace Pelorin

#include "moc_AIModelRegistry.cpp"
