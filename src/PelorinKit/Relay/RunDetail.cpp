/*
 * Turns one relay reply into a RunDetail with its items, events, findings, artifacts and stats.
 * RunDetail::decode first settles which object holds the run's own fields, insists on a kind and
 * an id, and then fills the rest from alternative keys in a fixed order of preference. The lists
 * go through lossyArray, so an element that fails to decode is dropped while its neighbours stay.
 * RunItem and RunEvent refuse only values that are not objects; where a name or id is absent they
 * build one from the other members.
 */
#include "PelorinKit/Relay/RunDetail.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

using namespace Qt::StringLiterals;

namespace Pelorin::Relay {

namespace {

// The first of `keys` whose value reads as text, even a blank one.
std::optional<QString> detailFirstText(const JSONValue &object, std::initializer_list<const char16_t *> keys)
{
    for (const char16_t *key : keys) {
        if (std::optional<QString> text = lenient<QString>(object[QStringView(key)]))
            return text;
    }
    return std::nullopt;
}

// A missing value, a missing member and a member that is not text all end as nothing, so callers
// can chain the next fallback without telling these cases apart.
std::optional<QString> detailMemberText(const std::optional<AgentJSON> &value, QStringView key)
{
    if (!value)
        return std::nullopt;
    const std::optional<AgentJSON> member = (*value)[key];
    return member ? member->string() : std::nullopt;
}

// "id" as text, else as a whole number; else "localId".
std::optional<QString> detailIdentifier(const JSONValue &object)
{
    if (std::optional<QString> id = lenient<QString>(object[u"id"]))
        return id;
    // A text id, even one made of digits, was taken above, so only JSON numbers get this far; 41.6
    // rounds to "42".
    if (const std::optional<qint64> number = flexWholeNumber(object[u"id"]))
        return QString::number(*number);
    return lenient<QString>(object[u"localId"]);
}

} // namespace

RunItem RunItem::decode(JSONDecoder &decoder)
{
    const JSONValue object = decoder.value();
    RunItem item;
    if (!object.isObject()) {
        decoder.fail(DecodingError::Kind::TypeMismatch, u"Expected an object"_s);
        return item;
    }
    // Read before the name and the id, because both fall back on it.
    item.index = flexWholeNumber(object[u"stepIndex"]);
    const std::optional<QString> name = detailFirstText(
        object, { u"name", u"scenarioName", u"testName", u"title", u"pageTitle", u"url", u"stepType" });
    // Without any name text the index is shown counting from one: stepIndex 0 becomes "Step 1".
    // The comparison adds 1 except at the largest qint64, where it adds 0 so that the sum cannot
    // overflow.
    if (name)
        item.name = *name;
    else if (item.index)
        item.name
            = u"Step "_s + QString::number(*item.index + (*item.index < std::numeric_limits<qint64>::max()));
    else
        item.name = u"Item"_s;
    // The made-up id keeps the index as sent, unlike the name: stepIndex 2 gives the id "step-2"
    // beside the name "Step 3".
    if (std::optional<QString> id = detailIdentifier(object))
        item.id = *id;
    else if (item.index)
        item.id = u"step-"_s + QString::number(*item.index);
    else
        item.id = item.name;
    // The detail line takes the first source that applies and avoids repeating the name. A url
    // counts only beside a pageTitle, since without one the url may itself be the name. In the
    // same way {"stepType": "click"} alone is named "click" and gets no detail, while with the
    // name "Log in" the detail is "click".
    const std::optional<QString> stepType = lenient<QString>(object[u"stepType"]);
    if (const auto description = lenient<QString>(object[u"scenarioDescription"]))
        item.detail = description;
    else if (const auto viewport = lenient<QString>(object[u"viewport"]))
        item.detail = u"Viewport "_s + *viewport;
    else if (lenient<QString>(object[u"pageTitle"]) && lenient<QString>(object[u"url"]))
        item.detail = lenient<QString>(object[u"url"]);
    else if (stepType && *stepType != item.name)
        item.detail = stepType;
    item.status = lenient<RunStatus>(object[u"status"]);
    item.durationMs = flexDouble(object[u"durationMs"]);
    // Any text under "error" decides, even a blank one, which then means no error; "errorMessage"
    // is consulted only when "error" is not text.
    if (const std::optional<QString> error = lenient<QString>(object[u"error"]))
        item.error = nilIfBlank(*error);
    else
        item.error = nilIfBlank(lenient<QString>(object[u"errorMessage"]));
    // A key that is missing or holds no readable date leaves startedAt empty and the loop tries
    // the next one.
    for (const char16_t *key : { u"startedAt", u"executedAt", u"visitedAt" }) {
        if ((item.startedAt = flexDate(object[QStringView(key)])))
            break;
    }
    return item;
}

RunEvent RunEvent::decode(JSONDecoder &decoder)
{
    const JSONValue object = decoder.value();
    RunEvent event;
    if (!object.isObject()) {
        decoder.fail(DecodingError::Kind::TypeMismatch, u"Expected an object"_s);
        return event;
    }
    event.timestamp = flexDate(object[u"timestamp"]);
    event.type = lenient<QString>(object[u"type"]).value_or(event.type);
    event.level = lenient<QString>(object[u"level"]).value_or(event.level);
    event.stepIndex = flexWholeNumber(object[u"stepIndex"]);
    event.message = lenient<QString>(object[u"message"]);
    // The payload is searched only when the event has no message text of its own; an empty text
    // counts as a message.
    if (!event.message) {
        const std::optional<AgentJSON> payload = lenient<AgentJSON>(object[u"payload"]);
        event.message = detailMemberText(payload, u"message");
        if (!event.message)
            event.message = detailMemberText(payload, u"error");
    }
    if (std::optional<QString> id = detailIdentifier(object)) {
        event.id = *id;
    } else {
        // The replacement id depends on the event's content alone, so reading the same event again
        // gives the same id. With no type, timestamp or step it is "event-0.0--1": the default
        // type, zero seconds and -1 for the missing step.
        const double seconds = event.timestamp ? double(event.timestamp->toMSecsSinceEpoch()) / 1000 : 0.0;
        QString time = numberToText(seconds);
        // Whole seconds get ".0", so that the time part has either a fraction or an exponent.
        if (!time.contains(u'.') && !time.contains(u'e'))
            time += u".0"_s;
        event.id = event.type + u'-' + time + u'-' + QString::number(event.stepIndex.value_or(-1));
    }
    return event;
}

RunDetail RunDetail::decode(JSONDecoder &decoder)
{
    const JSONValue top = decoder.value();
    RunDetail detail;
    if (!top.isObject()) {
        decoder.fail(DecodingError::Kind::TypeMismatch, u"Expected an object"_s);
        return detail;
    }
    // A "run" that is missing or not an object means the run's fields lie at the top level, and
    // `run` is then the same value as `top`.
    const bool nested = top[u"run"].isObject();
    const JSONValue run = nested ? top[u"run"] : top;
    const std::optional<AgentJSON> item = lenient<AgentJSON>(top[u"item"]);
    const std::optional<AgentJSON> project = lenient<AgentJSON>(top[u"project"]);

    // A kind that cannot be read counts as missing, so the search moves on from the run's "kind"
    // to the top level's and last to "runKind".
    std::optional<RunKind> kind = lenient<RunKind>(run[u"kind"]);
    if (!kind)
        kind = lenient<RunKind>(top[u"kind"]);
    if (!kind)
        kind = lenient<RunKind>(run[u"runKind"]);
    // Only text is accepted here, unlike detailIdentifier, which also takes numbers. Without a
    // kind and an id the whole reply fails; no other member is required.
    const std::optional<QString> runId = detailFirstText(run, { u"id", u"runId" });
    if (!kind || !runId) {
        decoder.fail(DecodingError::Kind::KeyNotFound, u"run kind/id"_s);
        return detail;
    }
    detail.kind = *kind;
    detail.runId = *runId;
    // A blank item title falls through to the run's keys, but there the first text wins even if
    // blank. displayTitle covers that case.
    detail.title = nilIfBlank(detailMemberText(item, u"title"));
    if (!detail.title)
        detail.title = detailFirstText(
            run, { u"title", u"workflowName", u"projectName", u"name", u"detectedUrl", u"inputUrl" });
    if (!detail.title)
        detail.title = detailMemberText(project, u"name");
    detail.status = RunStatus::preferringOutcome(
        lenient<RunStatus>(run[u"status"]), detailMemberText(item, u"outcome"));
    detail.phase = detailFirstText(run, { u"phaseDetail", u"phase" });
    detail.projectId = detailFirstText(run, { u"projectId", u"workflowId" });
    detail.agentId = detailFirstText(run, { u"originAgentId", u"agentId" });
    if (!detail.agentId)
        detail.agentId = detailMemberText(item, u"agentId");
    detail.startedAt = flexDate(run[u"startedAt"]);
    if (!detail.startedAt)
        detail.startedAt = flexDate(run[u"createdAt"]);
    detail.completedAt = flexDate(run[u"completedAt"]);
    detail.durationMs = flexDouble(run[u"durationMs"]);
    detail.error = nilIfBlank(detailFirstText(run, { u"error", u"errorMessage" }));

    for (const char16_t *key : { u"steps", u"results", u"app_test_results", u"appTestResults",
             u"browser_test_results", u"browserTestResults", u"pages", u"beta_test_pages" }) {
        // Items from every key are joined in key order, the top level's before the nested run's.
        // The nested read must stay conditional: with a flat reply `run` is `top`, and each item
        // would be listed twice.
        detail.items += lossyArray<RunItem>(top[QStringView(key)]);
        if (nested)
            detail.items += lossyArray<RunItem>(run[QStringView(key)]);
    }
    detail.events = lossyArray<RunEvent>(top[u"events"]);
    detail.findings
        = lossyArray<RunnerFinding>(top[u"findings"]) + lossyArray<RunnerFinding>(top[u"beta_test_findings"]);
    detail.artifacts = lossyArray<RunArtifact>(top[u"artifacts"]);

    static const std::pair<const char16_t *, const char16_t *> counters[]
        = { { u"totalSteps", u"Steps" }, { u"scenariosTotal", u"Scenarios" },
              { u"scenariosPassed", u"Passed" }, { u"scenariosFailed", u"Failed" },
              { u"pagesVisited", u"Pages" }, { u"interactionsTested", u"Interactions" },
              { u"findingsCount", u"Findings" }, { u"criticalCount", u"Critical" }, { u"highCount", u"High" },
              { u"totalFindings", u"Findings" }, { u"criticalFindings", u"Critical" },
              { u"passed", u"Passed" }, { u"failed", u"Failed" }, { u"errors", u"Errors" } };
    // Several keys share a label and the first one with a readable number wins, so table order
    // matters: findingsCount 4 with totalFindings 6 gives a single "Findings" of 4. Labels must
    // stay unique here because RunStat::id() returns the label.
    for (const auto &[key, name] : counters) {
        const std::optional<double> value = flexDouble(run[QStringView(key)]);
        const QString statLabel = QString::fromUtf16(name);
        const bool listed = std::any_of(detail.stats.cbegin(), detail.stats.cend(),
            [&statLabel](const RunStat &stat) { return stat.label == statLabel; });
        if (value && !listed)
            detail.stats.append({ statLabel, *value, false });
    }
    // Rates come as a ratio or as a percentage, and RunStat wants a ratio. Values up to 1 are kept
    // and larger ones divided by 100: 0.85 and 85 both give 0.85, while 1 means 100 %.
    if (const std::optional<double> rate = flexDouble(run[u"successRate"]))
        detail.stats.append({ u"Success"_s, *rate <= 1 ? *rate : *rate / 100, true });
    return detail;
}

// A missing or blank title gives way to the label of the run's kind.
QString RunDetail::displayTitle() const
{
    return nilIfBlank(title).value_or(label(kind));
}

QList<RunArtifact> RunDetail::screenshots() const
{
    QList<RunArtifact> images;
    for (const RunArtifact &artifact : artifacts) {
        if (artifact.isImage())
            images.append(artifact);
    }
    return images;
}

} // namespace Pelorin::Relay
