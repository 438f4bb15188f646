#include "Settings/AI/AIAdvancedModel.h"

#include "Settings/AI/AIRunnerCall.h"
#include "Settings/Masked.h"
#include "Shared/TaskRunner.h"
#include "Shared/TextTrim.h"

#include <QPointer>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Pelorin {

AIAdvancedOptions AIAdvancedOptions::fromJSON(const JSONValue &value)
{
    const JSONValue record = value.isObject() ? value : JSONValue();
    const JSONValue embed = record["embeddingModel"].isObject() ? record["embeddingModel"] : JSONValue();
    const JSONValue ab = record["abRouting"].isObject() ? record["abRouting"] : JSONValue();
    AIAdvancedOptions options;
    options.systemPrompt = record["systemPrompt"].string().value_or(QString());
    options.streaming = record["streamingEnabled"].boolValue().value_or(true);
    options.contextBudget = int(std::clamp<qint64>(record["contextWindowBudget"].intValue().value_or(100000),
        std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    options.reasoning = record["reasoningEffort"].string().value_or(u"medium"_s);
    options.structured = record["structuredOutputMode"].boolValue().value_or(false);
    options.embedProvider = embed["provider"].string().value_or(u"openai"_s);
    options.embedModel = embed["model"].string().value_or(QString());
    options.embedKeySet = embed["apiKey"].isString() && !embed["apiKey"].string()->isEmpty();
    options.abEnabled = ab["enabled"].boolValue().value_or(false);
    options.abA = ab["providerA"].string().value_or(u"primary"_s);
    options.abB = ab["providerB"].string().value_or(u"fallback"_s);
    options.abSplit = ab["splitPercent"].doubleValue().value_or(50);
    return options;
}

JSONValue AIAdvancedOptions::body() const
{
    QList<JSONValue::Member> embed { { u"provider"_s, embedProvider },
        { u"model"_s, trimmedHorizontally(embedModel) } };
    const QString key = Masked::typed(embedKey);
    if (!key.isEmpty())
        embed.append({ u"apiKey"_s, key });
    const double split = std::isfinite(abSplit) ? std::trunc(abSplit) : 50;
    return JSONValue::object({
        { u"systemPrompt"_s, systemPrompt },
        { u"streamingEnabled"_s, streaming },
        { u"contextWindowBudget"_s, JSONValue::number(contextBudget) },
        { u"reasoningEffort"_s, reasoning },
        { u"structuredOutputMode"_s, structured },
        { u"embeddingModel"_s, JSONValue::object(std::move(embed)) },
        { u"abRouting"_s,
            JSONValue::object({ { u"enabled"_s, abEnabled }, { u"providerA"_s, abA }, { u"providerB"_s, abB },
                { u"splitPercent"_s, JSONValue::number(split) } }) },
    });
}

std::optional<QString> AIAdvancedOptions::problem() const
{
    if (abEnabled && abA == abB)
        return u"Pick two different providers."_s;
    return std::nullopt;
}

QString AIAdvancedOptions::splitText() const
{
    const int n = std::isfinite(abSplit) ? int(std::clamp(std::trunc(abSplit), -1e9, 1e9)) : 50;
    return QString::number(n) + u"% A / "_s + QString::number(100 - n) + u"% B"_s;
}

AIAdvancedModel::AIAdvancedModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_state(new PaneState(app, this))
{
    m_state->track([this] { return m_options.body(); });
}

void AIAdvancedModel::setOptions(const AIAdvancedOptions &options)
{
    if (options == m_options)
        return;
    m_options = options;
    Q_EMIT changed();
}

QCoro::Task<> AIAdvancedModel::load(CancellationToken cancel)
{
    return m_state->load(
        [this](RunnerClient client, CancellationToken token) { return fetch(std::move(client), token); },
        cancel);
}

QCoro::Task<PaneResult> AIAdvancedModel::fetch(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    const AIReply reply
        = co_await aiRunnerFetch(std::move(client), cancel, "GET", UrlPath("/ai-models/advanced"));
    if (!self || !reply)
        co_return reply ? PaneResult() : std::unexpected(reply.error());
    const auto options = RunnerClient::objectIn(*reply, nullptr);
    if (!options)
        co_return aiFailure(options.error());
    m_options = AIAdvancedOptions::fromJSON(*options);
    Q_EMIT changed();
    co_return PaneResult();
}

void AIAdvancedModel::save()
{
    if (m_options.problem())
        return;
    detach(saveTask(m_options.body())); // the values of the moment
}

QCoro::Task<> AIAdvancedModel::saveTask(JSONValue body)
{
    QPointer self(this);
    auto sent = m_state->run(u"save"_s, u"Advanced settings saved."_s,
        [this, body](RunnerClient client, CancellationToken cancel) {
            return aiRunnerCall(std::move(client), cancel, "PUT", UrlPath("/ai-models/advanced"), body);
        });
    const bool ok = co_await std::move(sent);
    if (self && ok)
        co_await load();
}

} // namespace Pelorin

#include "moc_AIAdvancedModel.cpp"
