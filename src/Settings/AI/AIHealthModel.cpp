/*
 * Reads the health of each provider from the runner and keeps the list for the view. Load and
 * refresh pass through PaneState, which calls fetch with a client; apply takes a reply already at
 * hand. Both ways end in show, the one place that replaces the list and emits changed. A failed
 * read returns before show, so the earlier rows remain.
 */
#include "Settings/AI/AIHealthModel.h"

#include "Settings/AI/AIProviderOption.h"
#include "Settings/AI/AIRunnerCall.h"
#include "Shared/CountedWords.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Shared/Outside.h"

#include <QPointer>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

using AIHealthReply = ListUnder<"providers", AIProviderHealth>;

} // namespace

AIProviderHealth AIProviderHealth::decode(JSONDecoder &decoder)
{
    AIProviderHealth health;
    health.provider = decoder.required<Outside>("provider");
    health.status = decoder.optional<Outside>("status").value_or(Outside(u"unknown"_s));
    health.calls = decoder.optional<qint64>("totalCalls24h").value_or(0);
    // A whole percent: a fraction is cut.
    const double rate = decoder.optional<double>("errorRate24h").value_or(0);
    // Clamping comes before the cast because converting a double outside the range of qint64 is
    // undefined. 7.9 becomes 7, -0.5 becomes 0, and infinity or NaN becomes 0.
    health.errorRate = std::isfinite(rate) ? qint64(std::clamp(std::trunc(rate), -1e15, 1e15)) : 0;
    decoder.readMember("lastCallAt", health.lastCallAt, Wire::RunnerDate {});
    return health;
}

ShownText AIProviderHealth::name() const
{
    return AIProviderOption::displayName(provider.wire()); // bounded when not ours
}

ShownText AIProviderHealth::statusWord() const
{
    return AIProviderOption::capitalized(status); // bounded: a status of the runner's own
}

NamedColor AIProviderHealth::statusColor() const
{
    if (status == u"ok")
        return NamedColor::Green;
    if (status == u"degraded")
        return NamedColor::Orange;
    // Catches any other status, including the "unknown" that decode fills in when the runner sends
    // none.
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
    // The model can be destroyed while the request is under way, so after the await nothing of it
    // may be used without asking this pointer first.
    QPointer self(this);
    auto sent = aiRunnerFetch<AIHealthReply>(
        std::move(client), cancel, "GET", UrlPath("/ai-models/providers/health"));
    AIRead<AIHealthReply> reply = co_await std::move(sent);
    if (!reply)
        co_return std::unexpected(reply.error());
    if (self)
        show(std::move(reply->items));
    co_return PaneResult();
}

PaneResult AIHealthModel::apply(const JSONValue &reply)
{
    // Decodes the same reply type as fetch but without a request, so it finishes before returning.
    auto read = aiDecode<AIHealthReply>(reply);
    if (!read)
        return std::unexpected(read.error());
    show(std::move(read->items));
    return PaneResult();
}

void AIHealthModel::show(QList<AIProviderHealth> providers)
{
    // The list is replaced before the signal, since listeners read providers() from within their
    // handler.
    m_providers = std::move(providers);
    Q_EMIT changed();
}

} // namespace Pelorin

#include "moc_AIHealthModel.cpp"
