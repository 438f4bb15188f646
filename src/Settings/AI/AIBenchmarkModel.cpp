#include "Settings/AI/AIBenchmarkModel.h"

#include "Settings/AI/AIProviderOption.h"
#include "Settings/AI/AIRunnerCall.h"
#include "Shared/CountedWords.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

QCoro::Task<PaneResult> aiBenchNothing(RunnerClient, CancellationToken)
{
    co_return PaneResult();
}

} // namespace

AIBenchmarkResult AIBenchmarkResult::fromJSON(const JSONValue &value)
{
    const JSONValue object = value.isObject() ? value : JSONValue();
    AIBenchmarkResult result;
    result.provider = object["provider"].string().value_or(QString());
    result.model = object["model"].string().value_or(QString());
    result.latencyMs = object["latencyMs"].intValue().value_or(0);
    result.tokens = object["tokens"].intValue().value_or(0);
    result.error = object["error"].string();
    result.outputSnippet = object["outputSnippet"].string().value_or(QString());
    return result;
}

QString AIBenchmarkResult::name() const
{
    return AIProviderOption::displayName(provider);
}

QString AIBenchmarkResult::figures() const
{
    return QString::number(latencyMs) + u" ms \u00b7 "_s + counted(tokens, u"token", u"tokens");
}

AIBenchmarkModel::AIBenchmarkModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_state(new PaneState(app, this))
{
    connect(m_state, &PaneState::busyChanged, this, &AIBenchmarkModel::changed);
}

void AIBenchmarkModel::setSelected(const QString &id, bool on)
{
    if (on == m_selected.contains(id))
        return;
    if (on)
        m_selected.insert(id);
    else
        m_selected.remove(id);
    Q_EMIT changed();
}

void AIBenchmarkModel::setPrompt(const QString &prompt)
{
    if (prompt == m_prompt)
        return;
    m_prompt = prompt;
    Q_EMIT changed();
}

bool AIBenchmarkModel::canRun() const
{
    return !m_selected.isEmpty() && !m_state->isBusy(u"bench"_s);
}

QStringList AIBenchmarkModel::providers() const
{
    QStringList ids;
    for (const AIProviderOption &option : AIProviderOption::all()) {
        if (m_selected.contains(option.id))
            ids.append(option.id);
    }
    return ids;
}

QCoro::Task<> AIBenchmarkModel::load(CancellationToken cancel)
{
    return m_state->load(aiBenchNothing, cancel);
}

void AIBenchmarkModel::run()
{
    if (!canRun())
        return;
    const JSONValue body = JSONValue::object(
        { { u"providers"_s, JSONValue::strings(providers()) }, { u"prompt"_s, m_prompt } });
    m_state->start(u"bench"_s, std::nullopt, [this, body](RunnerClient client, CancellationToken cancel) {
        return bench(std::move(client), cancel, body);
    });
}

QCoro::Task<PaneResult> AIBenchmarkModel::bench(RunnerClient client, CancellationToken cancel, JSONValue body)
{
    QPointer self(this);
    const AIReply reply = co_await aiRunnerFetch(
        std::move(client), cancel, "POST", UrlPath("/ai-models/benchmark"), std::move(body), timeout);
    if (!self || !reply)
        co_return reply ? PaneResult() : std::unexpected(reply.error());
    co_return apply(*reply);
}

PaneResult AIBenchmarkModel::apply(const JSONValue &reply)
{
    const auto list = RunnerClient::listIn(reply, "results");
    if (!list)
        return aiFailure(list.error());
    QList<AIBenchmarkResult> results;
    for (const JSONValue &element : list->elements())
        results.append(AIBenchmarkResult::fromJSON(element));
    m_results = std::move(results);
    Q_EMIT changed();
    return PaneResult();
}

} // namespace Pelorin

#include "moc_AIBenchmarkModel.cpp"
