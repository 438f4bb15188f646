/*
 * Turns one entry of a relay run list into a RunSummary and derives the texts a list row shows.
 * Decoding insists on a kind and an id; the other fields may be absent or unreadable without
 * failing it. A blank title gives way to the kind's label, and describe() reduces the summary JSON
 * to one line, with words() spelling out its member names. The artifact predicates answer from the
 * kind, state and thumbnail address.
 */
#include "PelorinKit/Relay/HistoryRecords.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace Pelorin::Relay {

RunSummary RunSummary::decode(JSONDecoder &decoder)
{
    const JSONValue object = decoder.value();
    RunSummary run;
    // A "kind" that is missing or not a text falls through to "runKind"; the id below works the
    // same way.
    std::optional<RunKind> kind = lenient<RunKind>(object[u"kind"]);
    if (!kind)
        kind = lenient<RunKind>(object[u"runKind"]);
    std::optional<QString> runId = lenient<QString>(object[u"id"]);
    if (!runId)
        runId = lenient<QString>(object[u"runId"]);
    // Kind and id together form id(), so an entry lacking one of them is rejected before the
    // remaining fields are read.
    if (!kind || !runId) {
        decoder.fail(DecodingError::Kind::KeyNotFound, u"kind/id"_s);
        return run;
    }
    run.kind = *kind;
    run.runId = *runId;
    run.projectId = lenient<QString>(object[u"projectId"]);
    run.title = lenient<QString>(object[u"title"]);
    run.status = RunStatus::preferringOutcome(
        lenient<RunStatus>(object[u"status"]), lenient<QString>(object[u"outcome"]));
    run.startedAt = flexDate(object[u"startedAt"]);
    run.completedAt = flexDate(object[u"completedAt"]);
    run.durationMs = flexDouble(object[u"durationMs"]);
    run.agentId = lenient<QString>(object[u"agentId"]);
    if (!run.agentId)
        run.agentId = lenient<QString>(object[u"originAgentId"]);
    run.summary = lenient<AgentJSON>(object[u"summary"]);
    return run;
}

QString RunSummary::id() const
{
    return rawValue(kind) + u':' + runId;
}

QString RunSummary::displayTitle() const
{
    return nilIfBlank(title).value_or(label(kind));
}

std::optional<QString> RunSummary::summaryText() const
{
    if (!summary)
        return std::nullopt;
    return describe(*summary);
}

QString RunSummary::words(const QString &key)
{
    QString base = key.endsWith(u"Count") ? key.chopped(5) : key;
    QString result;
    // "totalSteps" becomes "total steps"; "findingsCount" has already lost its last five
    // characters and stays "findings".
    for (const QChar c : base) {
        if (c.isUpper())
            result += u' ' + QString(c).toLower();
        else
            result += c;
    }
    return result;
}

std::optional<QString> RunSummary::describe(const AgentJSON &json)
{
    if (const std::optional<QString> text = json.string())
        return nilIfBlank(*text);
    if (!json.object())
        return std::nullopt;
    // The order is a ranking: with more than three usable members, the ones listed first win.
    static const char16_t *const keys[] = { u"scenariosPassed", u"scenariosFailed", u"passedTests",
        u"failedTests", u"passed", u"failed", u"findings", u"findingsCount", u"totalFindings", u"critical",
        u"criticalCount", u"criticalFindings", u"pagesVisited", u"totalSteps", u"successRate", u"errors" };
    QStringList parts;
    for (const char16_t *key : keys) {
        const QStringView name(key);
        const std::optional<AgentJSON> member = json[name];
        const std::optional<double> number = member ? member->number() : std::nullopt;
        // Zeros are skipped so they take none of the three places; an object with nothing but
        // zeros goes on to its "error" text.
        if (!number || *number == 0)
            continue;
        if (name == u"successRate") {
            // Up to 1 the rate is read as a fraction: 0.85 gives 85 and 1 gives 100, while 85
            // stays 85. The limits below keep the conversion to qint64 defined.
            const double percent = std::round(*number <= 1 ? *number * 100 : *number);
            // A percentage no run can have makes no part.
            if (!std::isfinite(percent) || std::fabs(percent) > 1e15)
                continue;
            parts.append(QString::number(qint64(percent)) + u"% success"_s);
        } else {
            parts.append(runnerDisplay(*member) + u' ' + words(name.toString()));
        }
    }
    if (!parts.isEmpty())
        return parts.mid(0, 3).join(u" · "_s);
    const std::optional<AgentJSON> error = json[u"error"];
    return error ? nilIfBlank(error->string()) : std::nullopt;
}

QStringList runnerPageItemKeys()
{
    return { u"items"_s, u"runs"_s, u"findings"_s, u"comments"_s, u"projects"_s, u"agents"_s,
        u"workflows"_s };
}

QString RunArtifact::id() const
{
    return artifactId + u':' + subjectKind.value_or(QString()) + u':' + subjectId.value_or(QString());
}

bool isImageKind(const QString &kind)
{
    return kind == u"screenshot" || kind == u"step_screenshot" || kind == u"visual_diff";
}

bool RunArtifact::isImage() const
{
    return isImageKind(kind);
}

bool RunArtifact::hasThumb() const
{
    // A state other than "meta" counts as having a thumbnail even without an address; "meta" needs
    // one.
    return state != u"meta" || thumbUrl.has_value();
}

bool RunArtifact::hasFull() const
{
    return state == u"full";
}

} // namespace Pelorin::Relay
