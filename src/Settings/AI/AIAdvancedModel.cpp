/*
 * Moves the advanced AI options between the runner's JSON record and an editable struct. A load
 * fetches the record, keeps it in m_read as the base for later saves, and decodes it into
 * m_options; setOptions() replaces those options and announces the change. A save lays the current
 * body() over the record read, sends it, and loads again once it has succeeded. The load and save
 * tasks can outlive the model, so each checks a QPointer after waiting before it touches a member.
 */
#include "Settings/AI/AIAdvancedModel.h"

#include "Settings/AI/AIRunnerCall.h"
#include "Settings/Masked.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"
#include "Shared/TextTrim.h"

#include <QPointer>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// These names have to match the top-level keys that body() writes.
const QStringList aiAdvancedMembers { u"systemPrompt"_s, u"streamingEnabled"_s, u"contextWindowBudget"_s,
    u"reasoningEffort"_s, u"structuredOutputMode"_s, u"embeddingModel"_s, u"abRouting"_s };

} // namespace

AIAdvancedOptions AIAdvancedOptions::decode(JSONDecoder &decoder)
{
    // A missing nested record becomes an empty one, so the value_or() calls below supply the
    // defaults in both cases: record absent, or just one of its members absent.
    const AIEmbeddingRecord embed
        = decoder.optional<AIEmbeddingRecord>("embeddingModel").value_or(AIEmbeddingRecord());
    const AIRoutingRecord ab = decoder.optional<AIRoutingRecord>("abRouting").value_or(AIRoutingRecord());
    AIAdvancedOptions options;
    options.systemPrompt = decoder.optional<Outside>("systemPrompt").value_or(Outside());
    options.streaming = decoder.optional<bool>("streamingEnabled").value_or(true);
    // A whole number of tokens; a fraction is cut.
    const double budget = decoder.optional<double>("contextWindowBudget").value_or(100000);
    // The clamp comes before the cast because converting a double outside int's range is
    // undefined. 8192.9 becomes 8192, 1e12 becomes the largest int, and a value that is not finite
    // falls back to 100000.
    options.contextBudget = std::isfinite(budget) ? int(std::clamp<double>(std::trunc(budget),
                                std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
                                                  : 100000;
    options.reasoning = decoder.optional<Outside>("reasoningEffort").value_or(Outside(u"medium"_s));
    options.structured = decoder.optional<bool>("structuredOutputMode").value_or(false);
    options.embedProvider = embed.provider.value_or(Outside(u"openai"_s));
    options.embedModel = embed.model.value_or(Outside()); // edited as stored
    // Only the fact that a key is stored is kept, not the text received. embedKey keeps its empty
    // initial value, so decoding also drops a key typed earlier.
    options.embedKeySet = embed.apiKey && !embed.apiKey->isEmpty();
    options.abEnabled = ab.enabled.value_or(false);
    options.abA = ab.providerA.value_or(Outside(u"primary"_s));
    options.abB = ab.providerB.value_or(Outside(u"fallback"_s));
    options.abSplit = ab.splitPercent.value_or(50);
    return options;
}

JSONValue AIAdvancedOptions::body() const
{
    QList<JSONValue::Member> embed { { u"provider"_s, embedProvider.wire() },
        { u"model"_s, trimmedHorizontally(embedModel.wire()) } };
    const QString key = Masked::typed(embedKey);
    // Without a usable typed key the member is left out altogether, rather than sent as an empty
    // string.
    if (!key.isEmpty())
        embed.append({ u"apiKey"_s, key });
    // Fractions are cut here and in splitText() alike, so 33.7 is both shown and sent as 33.
    const double split = std::isfinite(abSplit) ? std::trunc(abSplit) : 50;
    return JSONValue::object({
        { u"systemPrompt"_s, systemPrompt.wire() },
        { u"streamingEnabled"_s, streaming },
        { u"contextWindowBudget"_s, JSONValue::number(contextBudget) },
        { u"reasoningEffort"_s, reasoning.wire() },
        { u"structuredOutputMode"_s, structured },
        { u"embeddingModel"_s, JSONValue::object(std::move(embed)) },
        { u"abRouting"_s,
            JSONValue::object({ { u"enabled"_s, abEnabled }, { u"providerA"_s, abA.wire() },
                { u"providerB"_s, abB.wire() }, { u"splitPercent"_s, JSONValue::number(split) } }) },
    });
}

std::optional<QString> AIAdvancedOptions::problem() const
{
    // Equal tiers are no problem while routing is off, so a record with such a pair can still be
    // saved.
    if (abEnabled && abA == abB)
        return u"Pick two different providers."_s;
    return std::nullopt;
}

QString AIAdvancedOptions::splitText() const
{
    // The bounds keep both the cast and 100 - n within int: n = -1e9 gives 1000000100. A split of
    // 33.9 reads \"33% A / 67% B\".
    const int n = std::isfinite(abSplit) ? int(std::clamp(std::trunc(abSplit), -1e9, 1e9)) : 50;
    return QString::number(n) + u"% A / "_s + QString::number(100 - n) + u"% B"_s;
}

AIAdvancedModel::AIAdvancedModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_state(new PaneState(app, this))
    , m_read(aiAdvancedMembers, PaneSettings::Body::Whole, false, PaneSettings::Echo::AsShown)
{
    // As shown: the embedding model the runner sent holds its key's stand-in, never sent back.
    m_state->track([this] { return m_options.body(); }, &m_read);
}

void AIAdvancedModel::setOptions(const AIAdvancedOptions &options)
{
    // Stops the loop in which a change refreshes the widgets and a widget writes the same value
    // back.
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
    auto sent = aiRunnerFetch<RecordAndWhole<AIAdvancedOptions>>(
        std::move(client), cancel, "GET", UrlPath("/ai-models/advanced"));
    AIRead<RecordAndWhole<AIAdvancedOptions>> reply = co_await std::move(sent);
    // The model may have been destroyed during the wait, so self is tested before any member is
    // used; a failed reply is passed on, and a vanished model ends quietly.
    if (!self || !reply)
        co_return reply ? PaneResult() : std::unexpected(reply.error());
    // The reply is read into a copy, so a failure leaves both m_read and m_options as they were.
    // Past the check both are replaced without a wait in between and always belong to the same
    // reply.
    PaneSettings read = m_read;
    if (const auto object = read.read(reply->whole); !object)
        co_return aiFailure(object.error());
    m_read = read;
    m_options = std::move(reply->record);
    Q_EMIT changed();
    co_return PaneResult();
}

void AIAdvancedModel::save()
{
    // The tab disables its save button on a problem; testing it here as well covers any other
    // caller.
    if (m_options.problem() || !m_state->canSave()) // never defaults over a record not read
        return;
    detach(saveTask(m_read.body(m_options.body()))); // the values of the moment
}

QCoro::Task<> AIAdvancedModel::saveTask(JSONValue body)
{
    QPointer self(this);
    auto sent = m_state->run(u"save"_s, ShownText::ours(u"Advanced settings saved."_s),
        [this, body](RunnerClient client, CancellationToken cancel) {
            return aiRunnerCall(std::move(client), cancel, "PUT", UrlPath("/ai-models/advanced"), body);
        });
    const bool ok = co_await std::move(sent);
    // Loading again updates embedKeySet from the runner and empties the typed key. After a failed
    // save nothing is loaded, so the user's edits remain.
    if (self && ok)
        co_await load();
}

} // namespace Pelorin

#include "moc_AIAdvancedModel.cpp"
