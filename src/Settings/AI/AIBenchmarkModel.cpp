/*
 * Sends one prompt to the selected providers in a single runner request and keeps the decoded
 * answers for a view to read. run() turns selection and prompt into a JSON body and starts bench()
 * through the pane state under the key "bench", the same key canRun() tests, so a second run can't
 * begin while one is going. bench() and apply() decode the same reply type and both end in show(),
 * which swaps the list and emits changed().
 */
#include "Settings/AI/AIBenchmarkModel.h"

#include "Settings/AI/AIProviderOption.h"
#include "Settings/AI/AIRunnerCall.h"
#include "Shared/CountedWords.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// Finishes at once with an empty success, so load() can go through the pane state's usual path
// without a request.
QCoro::Task<PaneResult> aiBenchNothing(RunnerClient, CancellationToken)
{
    co_return PaneResult();
}

using AIBenchmarkReply = ListUnder<"results", AIBenchmarkResult>;

} // namespace

AIBenchmarkResult AIBenchmarkResult::decode(JSONDecoder &decoder)
{
    AIBenchmarkResult result;
    result.provider = decoder.required<Outside>("provider");
    result.model = decoder.optional<Outside>("model").value_or(Outside());
    result.latencyMs = decoder.optional<qint64>("latencyMs");
    result.tokens = decoder.optional<qint64>("tokens");
    result.error = decoder.optional<Outside>("error");
    result.outputSnippet = decoder.optional<Outside>("outputSnippet").value_or(Outside());
    return result;
}

ShownText AIBenchmarkResult::name() const
{
    return AIProviderOption::displayName(provider.wire()); // bounded when not ours
}

// With one figure the join adds no separator; with neither the text is empty.
QString AIBenchmarkResult::figures() const
{
    QStringList parts;
    if (latencyMs)
        parts.append(QString::number(*latencyMs) + u" ms"_s);
    if (tokens)
        parts.append(counted(*tokens, u"token", u"tokens"));
    return parts.join(u" \u00b7 "_s);
}

AIBenchmarkModel::AIBenchmarkModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_state(new PaneState(app, this))
{
    // Being busy is part of canRun(), so a run's start and end must reach listeners as a change
    // too.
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
    // Walks the option table because a QSet has no dependable order; a selected id that the table
    // lacks is left out.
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
    // Built before the start, so toggles or prompt edits made during the call don't alter what is
    // sent.
    const JSONValue body = JSONValue::object(
        { { u"providers"_s, JSONValue::strings(providers()) }, { u"prompt"_s, m_prompt } });
    m_state->start(u"bench"_s, std::nullopt, [this, body](RunnerClient client, CancellationToken cancel) {
        return bench(std::move(client), cancel, body);
    });
}

QCoro::Task<PaneResult> AIBenchmarkModel::bench(RunnerClient client, CancellationToken cancel, JSONValue body)
{
    // The model may be destroyed while the reply is awaited. The guarded pointer is taken before
    // the wait and tested after it, so a late reply is dropped instead of reaching a dead object.
    QPointer self(this);
    auto sent = aiRunnerFetch<AIBenchmarkReply>(
        std::move(client), cancel, "POST", UrlPath("/ai-models/benchmark"), std::move(body), timeout);
    AIRead<AIBenchmarkReply> reply = co_await std::move(sent);
    // Returns before show(), so a failed run leaves the earlier results in place.
    if (!reply)
        co_return std::unexpected(reply.error());
    if (self)
        show(std::move(reply->items));
    co_return PaneResult();
}

PaneResult AIBenchmarkModel::apply(const JSONValue &reply)
{
    auto read = aiDecode<AIBenchmarkReply>(reply);
    if (!read)
        return std::unexpected(read.error());
    show(std::move(read->items));
    return PaneResult();
}

void AIBenchmarkModel::show(QList<AIBenchmarkResult> results)
{
    m_results = std::move(results);
    Q_EMIT changed();
}

} // namespace Pelorin

#include "moc_AIBenchmarkModel.cpp"
