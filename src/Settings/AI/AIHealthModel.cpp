#include "Settings/AI/AIHealthModel.h"

#include "Settings/AI/AIProviderOption.h"
#include "Settings/AI/AIRunnerCall.h"
#include "Shared/CountedWords.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

AIProviderHealth AIProviderHealth::fromJSON(const JSONValue &value)
{
    const JSONValue object = value.isObject() ? value : JSONValue();
    AIProviderHealth health;
    health.provider = object["provider"].string().value_or(QString());
    health.status = object["status"].string().value_or(u"unknown"_s);
    health.calls = object["totalCalls24h"].intValue().value_or(0);
    health.errorRate = object["errorRate24h"].intValue().value_or(0);
    health.lastCallAt = object["lastCallAt"].date();
    return health;
}

QString AIProviderHealth::name() const
{
    return AIProviderOption::displayName(provider);
}

QString AIProviderHealth::statusWord() const
{
    return AIProviderOption::capitalized(status);
}

NamedColor AIProviderHealth::statusColor() const
{
    if (status == u"ok")
        return NamedColor::Green;
    if (status == u"degraded")
        return NamedColor::Orange;
    return NamedColor::Secondary;
}

QString AIProviderHealth::callsLine() const
{
    return counted(calls, u"call", u"calls") + u" \u00b7 "_s + QString::number(errorRate) + u"% errors"_s;
}

AIHealthModel::AIHealthModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_state(new PaneState(app, this))
{ }

QCoro::Task<> AIHealthModel::load(CancellationToken cancel)
{
    return m_state->load(
        [this](RunnerClient client, CancellationToken token) { return fetch(std::move(client), token); },
        cancel);
}

void AIHealthModel::refresh()
{
    // A second Refresh cancels the first: the rows always belong to the newest request.
    m_refresh.start([this](CancellationToken cancel) { return load(cancel); });
}

QCoro::Task<PaneResult> AIHealthModel::fetch(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    const AIReply reply
        = co_await aiRunnerFetch(std::move(client), cancel, "GET", UrlPath("/ai-models/providers/health"));
    if (!self || !reply)
        co_return reply ? PaneResult() : std::unexpected(reply.error());
    co_return apply(*reply);
}

PaneResult AIHealthModel::apply(const JSONValue &reply)
{
    const auto list = RunnerClient::listIn(reply, "providers");
    if (!list)
        return aiFailure(list.error());
    QList<AIProviderHealth> providers;
    for (const JSONValue &element : list->elements())
        providers.append(AIProviderHealth::fromJSON(element));
    m_providers = std::move(providers);
    Q_EMIT changed();
    return PaneResult();
}

} // namespace Pelorin

#include "moc_AIHealthModel.cpp"
