/*
 * Reads the relay's live answers into agents, runs and prompts and works out what a screen says
 * about them. A snapshot reads its runs and prompts element by element, while an agent is read by
 * hand, with fallback keys for its id and name. A prompt keeps its payload as JSON; the accessors
 * look members up on each call, and headline() combines them into one sentence by prompt kind.
 * Staleness and expiry are judged against a time the caller passes in, so nothing here reads the
 * clock.
 */
#include "PelorinKit/Relay/LiveRecords.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace Pelorin::Relay {

RunnerAgent RunnerAgent::decode(JSONDecoder &decoder)
{
    const JSONValue object = decoder.value();
    RunnerAgent agent;
    std::optional<QString> id = lenient<QString>(object[u"agentId"]);
    if (!id)
        id = lenient<QString>(object[u"id"]);
    if (!id) {
        decoder.fail(DecodingError::Kind::KeyNotFound, u"agentId"_s);
        return agent;
    }
    agent.agentId = *id;
    // The first key holding a text wins, an empty one included: a "name" of "" stops the search,
    // and displayName() then falls back to the id.
    for (const char16_t *key : { u"name", u"hostname", u"deviceName" }) {
        if ((agent.name = lenient<QString>(object[QStringView(key)])))
            break;
    }
    agent.platform = lenient<QString>(object[u"platform"]);
    agent.agentVersion = lenient<QString>(object[u"agentVersion"]);
    // One non-text entry makes the whole list unreadable and leaves it empty; without a readable
    // "acceptsCommands" the agent then accepts no commands.
    agent.capabilities = lenient<QStringList>(object[u"capabilities"]).value_or(QStringList());
    agent.online = flexBool(object[u"online"]).value_or(false);
    agent.lastSeenAt = flexDate(object[u"lastSeenAt"]);
    agent.lastSyncAt = flexDate(object[u"lastSyncAt"]);
    // An offline agent keeps the default false, whatever the relay sent. The capability check
    // reads the list filled above, so that step must come first.
    if (agent.online)
        agent.acceptsCommands
            = flexBool(object[u"acceptsCommands"]).value_or(agent.capabilities.contains(u"runner_call"_s));
    agent.liveRuns = flexWholeNumber(object[u"liveRuns"]);
    return agent;
}

QString RunnerAgent::displayName() const
{
    if (name && !name->isEmpty())
        return *name;
    // An id of "7f3a9c" gives "Computer 7F3A"; a shorter id is used whole.
    return u"Computer "_s + agentId.left(4).toUpper();
}

std::optional<QDateTime> RunnerAgent::lastActivity() const
{
    if (lastSeenAt && lastSyncAt)
        return std::max(*lastSeenAt, *lastSyncAt);
    return lastSeenAt ? lastSeenAt : lastSyncAt;
}

QString LiveRun::id() const
{
    return rawValue(runKind) + u':' + runId;
}

QString LiveRun::displayTitle() const
{
    return nilIfBlank(title).value_or(label(runKind));
}

bool LiveRun::isStale(const QDateTime &now) const
{
    // Without an update time there is no age to measure, so the run never counts as stale.
    if (!updatedAt)
        return false;
    // Exactly 45000 ms is still fresh. An update time later than now gives a negative distance and
    // is fresh too.
    return updatedAt->msecsTo(now) > std::chrono::milliseconds(staleAfter).count();
}

QString label(PromptKind kind)
{
    switch (kind) {
    case PromptKind::TwoFactor:
        return u"Verification code"_s;
    case PromptKind::AIConfirmation:
        return u"AI step approval"_s;
    case PromptKind::DesktopConfirmation:
        return u"Desktop action"_s;
    }
    return {};
}

QString systemImage(PromptKind kind)
{
    switch (kind) {
    case PromptKind::TwoFactor:
        return u"key.horizontal"_s;
    case PromptKind::AIConfirmation:
        return u"sparkles"_s;
    case PromptKind::DesktopConfirmation:
        return u"macwindow.badge.plus"_s;
    }
    return {};
}

namespace {

// A member that is missing, not a text or blank gives nothing, so callers can supply their own
// wording with value_or().
std::optional<QString> livePayloadText(const AgentJSON &payload, QStringView key)
{
    const std::optional<AgentJSON> member = payload[key];
    if (!member)
        return std::nullopt;
    return nilIfBlank(member->string());
}

} // namespace

bool RunPrompt::isExpired(const QDateTime &now) const
{
    // A prompt without an expiry date never expires; one that expires exactly now already has.
    return expiresAt && *expiresAt <= now;
}

bool RunPrompt::isPending(const QDateTime &now) const
{
    return (!status || *status == u"pending") && !isExpired(now);
}

std::optional<QString> RunPrompt::title() const
{
    return livePayloadText(payload, u"title");
}

std::optional<QString> RunPrompt::codeType() const
{
    return livePayloadText(payload, u"codeType");
}

std::optional<QString> RunPrompt::action() const
{
    return livePayloadText(payload, u"action");
}

std::optional<QString> RunPrompt::reason() const
{
    return livePayloadText(payload, u"reason");
}

std::optional<QString> RunPrompt::ruleName() const
{
    return livePayloadText(payload, u"ruleName");
}

std::optional<QString> RunPrompt::agentLabel() const
{
    return livePayloadText(payload, u"label");
}

std::optional<QString> RunPrompt::agentSummary() const
{
    return livePayloadText(payload, u"summary");
}

bool RunPrompt::isAgentRequest() const
{
    const std::optional<AgentJSON> source = payload[u"source"];
    return source && source->string() == u"agent"_s;
}

std::optional<qint64> RunPrompt::codeLength() const
{
    const std::optional<AgentJSON> member = payload[u"codeLength"];
    const std::optional<qint64> length = member ? member->integer() : std::nullopt;
    // A length outside the range is dropped, not clamped: 3 and 33 both give nothing.
    if (!length || *length < 4 || *length > 32)
        return std::nullopt;
    return length;
}

std::optional<qint64> RunPrompt::stepIndex() const
{
    const std::optional<AgentJSON> member = payload[u"stepIndex"];
    return member ? member->integer() : std::nullopt;
}

std::optional<QByteArray> RunPrompt::thumbnailData() const
{
    const std::optional<AgentJSON> member = payload[u"thumbnail"];
    const std::optional<QString> text = member ? member->string() : std::nullopt;
    if (!text || !text->startsWith(u"data:") || !text->contains(u','))
        return std::nullopt;
    // Everything after the first comma is the data: "data:image/png;base64,QUJD" leaves "QUJD",
    // which decodes to the three bytes "ABC". A character outside Latin-1 becomes a question mark,
    // which the strict decoding then rejects.
    const QByteArray base64 = text->mid(text->indexOf(u',') + 1).toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<QString> RunPrompt::plan() const
{
    const std::optional<AgentJSON> member = payload[u"plan"];
    if (!member)
        return std::nullopt;
    // A blank text ends here with nothing; it is not passed on to the JSON form below.
    if (const std::optional<QString> text = member->string())
        return nilIfBlank(*text);
    const std::optional<QByteArray> pretty
        = member->toJSONValue().serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted);
    if (!pretty)
        return std::nullopt;
    return QString::fromUtf8(*pretty);
}

QList<std::pair<QString, QString>> RunPrompt::params() const
{
    QList<std::pair<QString, QString>> result;
    const std::optional<AgentJSON> member = payload[u"params"];
    const std::optional<AgentJSON::Object> object = member ? member->object() : std::nullopt;
    if (!object)
        return result;
    // QMap keeps its keys in ascending UTF-16 order: "B" before "a".
    for (auto it = object->cbegin(); it != object->cend(); ++it)
        result.append({ it.key(), runnerDisplay(it.value()) });
    return result;
}

// "Open a file" becomes "open a file" and "A" becomes "a", while "URL check" stays as it is.
QString lowercasedFirst(const QString &text)
{
    if (text.isEmpty() || !text.at(0).isUpper())
        return text;
    if (text.size() > 1 && text.at(1).isUpper())
        return text;
    return text.left(1).toLower() + text.mid(1);
}

QString RunPrompt::headline() const
{
    switch (kind) {
    case PromptKind::TwoFactor: {
        // A code type of "sms" and no title give "A beta test needs a SMS code".
        QString code = codeType() ? codeType()->toUpper() + u' ' : QString();
        return title().value_or(u"A beta test"_s) + u" needs a "_s + code + u"code"_s;
    }
    case PromptKind::AIConfirmation: {
        // The index counts from zero and the text from one: index 2 reads "step 3", and a missing
        // index reads "step 1".
        const qint64 step = stepIndex().value_or(0);
        // The last 64-bit index still has a next number to show.
        const QString number = step == std::numeric_limits<qint64>::max() ? QString::number(quint64(step) + 1)
                                                                          : QString::number(step + 1);
        return title().value_or(u"A workflow"_s) + u" wants to run step "_s + number;
    }
    case PromptKind::DesktopConfirmation:
        // An agent's request prefers its label, then the action, and lower-cases the start to fit
        // mid-sentence; a plain request uses the action as sent.
        if (isAgentRequest())
            return u"The Pelorin agent wants to "_s
                + lowercasedFirst(agentLabel().value_or(action().value_or(u"use a tool"_s)));
        return u"Your computer wants to "_s + action().value_or(u"run a desktop action"_s);
    }
    return {};
}

LiveSnapshot LiveSnapshot::decode(JSONDecoder &decoder)
{
    const JSONValue object = decoder.value();
    LiveSnapshot snapshot;
    // One of the keys is enough. Without this check an unrelated object would pass as a snapshot
    // instead of failing.
    if (!object.contains(u"runs") && !object.contains(u"prompts")) {
        decoder.fail(DecodingError::Kind::KeyNotFound, u"runs/prompts"_s);
        return snapshot;
    }
    snapshot.runs = lossyArray<LiveRun>(object[u"runs"]);
    snapshot.prompts = lossyArray<RunPrompt>(object[u"prompts"]);
    return snapshot;
}

} // namespace Pelorin::Relay
