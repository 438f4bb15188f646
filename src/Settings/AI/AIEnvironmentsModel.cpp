#include "Settings/AI/AIEnvironmentsModel.h"
#include "Runner/RunnerWholeAnswer.h"
#include "Shared/CountedWords.h"

#include "Settings/AI/AIRunnerCall.h"
#include "Shared/HttpCall.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Shared/OutsideText.h"
#include "Shared/TextTrim.h"

#include <QPointer>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

const QString aiEnvironmentsPath = u"/prompt-library/environments"_s;

// The same list as it came, for a write that keeps what it does not know.
using AIEnvironmentsElements = ListUnder<"environments", JSONValue>;

PaneError aiEnvironmentUnsent()
{
    return PaneError::other(ShownText::ours(HttpFailure::refusalText(HttpFailure::Kind::MissingSegment)));
}

} // namespace

AIEnvironmentsModel::AIEnvironmentsModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_state(new PaneState(app, this))
{ }

AIEnvironment AIEnvironmentsModel::blank()
{
    AIEnvironment env;
    env.id = Outside(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    return env;
}

QString AIEnvironmentsModel::countText(qsizetype count)
{
    return counted(count, u"variable", u"variables");
}

ShownText AIEnvironmentsModel::deleteTitle(const AIEnvironment &env)
{
    return OutsideText::sentence(u"Delete \u201c%1\u201d?"_s, env.name);
}

std::optional<JSONValue> AIEnvironmentsModel::mergedList(
    const JSONValue &reply, const AIEnvironment &env, bool appendIfMissing)
{
    // Only a list of environments is written back: an empty one would remove every stored
    // environment, one of the wrong items would store them.
    if (!RunnerClient::decode<AIEnvironmentsReply>(reply))
        return std::nullopt;
    const QList<JSONValue> list = JSONDecoder::decode<AIEnvironmentsElements>(reply)->items;
    QList<JSONValue> written;
    bool replaced = false;
    for (const JSONValue &element : list) {
        if (!replaced && env.runnerId && element["id"].string() == env.runnerId->wire()) {
            QList<JSONValue::Member> members = element.members();
            members.append(env.json().members()); // later members win; the runner's others stay
            written.append(JSONValue::object(std::move(members)));
            replaced = true;
            continue;
        }
        written.append(element);
    }
    if (!replaced && appendIfMissing)
        written.append(env.json());
    QList<JSONValue::Member> members = reply.members();
    members.append({ u"environments"_s, JSONValue::array(std::move(written)) });
    return JSONValue::object(std::move(members));
}

QCoro::Task<> AIEnvironmentsModel::load(CancellationToken cancel)
{
    return aiLoad<AIEnvironmentsReply>(
        *m_state, this, aiEnvironmentsPath,
        [this](const AIEnvironmentsReply &reply) {
            show(reply.environments, reply.activeEnvironment);
            return PaneResult();
        },
        cancel);
}

QCoro::Task<> AIEnvironmentsModel::reload()
{
    return m_reload.start([this](CancellationToken cancel) { return load(cancel); });
}

PaneResult AIEnvironmentsModel::apply(const JSONValue &reply)
{
    auto read = aiDecode<AIEnvironmentsReply>(reply);
    if (!read)
        return std::unexpected(read.error());
    show(std::move(read->environments), read->activeEnvironment);
    return PaneResult();
}

void AIEnvironmentsModel::show(QList<AIEnvironment> environments, const std::optional<Outside> &active)
{
    m_environments = std::move(environments);
    m_active = active.value_or(m_environments.isEmpty() ? Outside() : m_environments.first().id);
    Q_EMIT changed();
}

void AIEnvironmentsModel::activate(const Outside &id)
{
    if (id == m_active)
        return;
    detach(activateTask(id));
}

QCoro::Task<std::optional<bool>> AIEnvironmentsModel::runInTurn(
    QString id, ShownText notice, PaneState::Operation operation)
{
    QPointer self(this);
    auto turn = m_turns.take();
    const bool mine = co_await turn;
    if (!mine || !self)
        co_return std::nullopt;
    const AIEnvironmentTurns::Held held = m_turns.hold();
    auto ran = m_state->run(std::move(id), std::move(notice), std::move(operation));
    const bool ok = co_await std::move(ran);
    if (!self)
        co_return std::nullopt;
    co_return ok;
}

QCoro::Task<> AIEnvironmentsModel::activateTask(Outside id)
{
    QPointer self(this);
    // A row the runner gave no id is never named to it.
    const bool made = std::any_of(m_environments.cbegin(), m_environments.cend(),
        [&id](const AIEnvironment &env) { return env.id == id && !env.runnerId; });
    const JSONValue body = JSONValue::object({ { u"environmentId"_s, id.wire() } });
    auto ran = runInTurn(u"active"_s, ShownText::ours(u"Active environment changed."_s),
        [body, made](RunnerClient client, CancellationToken cancel) {
            if (made)
                return aiRefused(aiEnvironmentUnsent());
            return aiRunnerCall(
                std::move(client), cancel, "PUT", u"/prompt-library/environments/active"_s, body);
        });
    const std::optional<bool> ok = co_await std::move(ran);
    if (!self || !ok)
        co_return;
    if (*ok)
        m_active = id;
    Q_EMIT changed(); // a failure puts the picker back on the active one
}

QCoro::Task<PaneResult> AIEnvironmentsModel::putAll(
    RunnerClient client, CancellationToken cancel, AIEnvironment env, bool appendIfMissing)
{
    // The whole document as it came: its members and the environments' that the page does not know
    // go back as they were (mergedList checks it holds the list).
    auto read = aiRunnerFetch<WholeAnswer>(client, cancel, "GET", aiEnvironmentsPath);
    const AIRead<WholeAnswer> reply = co_await std::move(read);
    if (!reply)
        co_return std::unexpected(reply.error());
    const std::optional<JSONValue> body = mergedList(reply->value, env, appendIfMissing);
    if (!body)
        co_return std::unexpected(PaneError::other(ShownText::ours(
            u"The runner's reply held no list of environments, so nothing was saved. Try again."_s)));
    auto write = aiRunnerCall(std::move(client), cancel, "PUT", aiEnvironmentsPath, *body);
    co_return co_await std::move(write);
}

QCoro::Task<PaneResult> AIEnvironmentsModel::postNew(
    RunnerClient client, CancellationToken cancel, AIEnvironment env)
{
    QPointer self(this);
    const Outside sheetId = env.id;
    // A POST that went through before, from this sheet, left only the list write to do.
    std::optional<Outside> id = m_created.value(sheetId, Outside());
    if (id->isEmpty()) {
        const JSONValue body = JSONValue::object(
            { { u"name"_s, trimmedHorizontally(env.name.wire()) }, { u"color"_s, env.color } });
        // Created either way; an answer with no id leaves the variables unwritten.
        auto post = aiRunnerTells<AIEnvironmentCreated>(client, cancel, "POST", aiEnvironmentsPath, body);
        const AIRead<std::optional<AIEnvironmentCreated>> created = co_await std::move(post);
        if (!created)
            co_return std::unexpected(created.error());
        id = *created ? std::optional((*created)->id) : std::nullopt;
        if (env.variables.isEmpty() || !id || !self)
            co_return PaneResult();
        m_created.insert(sheetId, *id);
    }
    env.id = *id;
    env.runnerId = *id;
    auto write = putAll(std::move(client), cancel, env, true);
    const PaneResult written = co_await std::move(write);
    if (self && written)
        m_created.remove(sheetId);
    co_return written;
}

QCoro::Task<std::optional<ShownText>> AIEnvironmentsModel::create(AIEnvironment env)
{
    QPointer self(this);
    auto ran = runInTurn(u"save"_s, ShownText::ours(u"Environment created."_s),
        [this, env](RunnerClient client, CancellationToken cancel) {
            return postNew(std::move(client), cancel, env);
        });
    const std::optional<bool> ok = co_await std::move(ran);
    if (!self || !ok)
        co_return std::nullopt; // the tab is gone, and its sheet with it
    auto finished = finish(*ok);
    co_return co_await std::move(finished);
}

QCoro::Task<std::optional<ShownText>> AIEnvironmentsModel::update(AIEnvironment env)
{
    QPointer self(this);
    auto ran = runInTurn(u"save"_s, ShownText::ours(u"Environment saved."_s),
        [env](RunnerClient client, CancellationToken cancel) {
            if (!env.runnerId) // it could not be found in the runner's list
                return aiRefused(aiEnvironmentUnsent());
            return putAll(std::move(client), cancel, env, false);
        });
    const std::optional<bool> ok = co_await std::move(ran);
    if (!self || !ok)
        co_return std::nullopt; // the tab is gone, and its sheet with it
    auto finished = finish(*ok);
    co_return co_await std::move(finished);
}

QCoro::Task<std::optional<ShownText>> AIEnvironmentsModel::finish(bool ok)
{
    if (!ok) {
        // The sheet shows the failure; the pane's banner stays clear.
        const std::optional<ShownText> text = m_state->error();
        m_state->setError(std::nullopt);
        co_return text.value_or(ShownText::ours(u"The environment could not be saved."_s));
    }
    auto reloaded = reload();
    co_await std::move(reloaded);
    co_return std::nullopt;
}

void AIEnvironmentsModel::remove(const AIEnvironment &env)
{
    detach(removeTask(env));
}

QCoro::Task<> AIEnvironmentsModel::removeTask(AIEnvironment env)
{
    QPointer self(this);
    // The id is one segment: a slash or dot-dot in it cannot reach another endpoint.
    // One the runner gave no id has no segment: the request is refused unsent.
    const UrlPath path = UrlPath::segments(
        { u"prompt-library"_s, u"environments"_s, env.runnerId.value_or(Outside()).wire() });
    auto ran = runInTurn(u"delete"_s, ShownText::ours(u"Environment deleted."_s),
        [path](RunnerClient client, CancellationToken cancel) {
            return aiRunnerCall(std::move(client), cancel, "DELETE", path);
        });
    const std::optional<bool> ok = co_await std::move(ran);
    if (!self || !ok || !*ok)
        co_return;
    auto reloaded = reload();
    co_await std::move(reloaded);
}

} // namespace Pelorin

#include "moc_AIEnvironmentsModel.cpp"
