#include "RunRecords.h"

#include "LibraryRecords.h"
#include "PelorinKit/Fmt.h"
#include "Runner/RunnerEventPayloads.h"
#include "Shared/JSONRecord.h"

namespace Pelorin {

WorkflowRun WorkflowRun::decode(JSONDecoder &decoder)
{
    WorkflowRun run;
    decoder.readMember("id", run.id, Wire::Id {});
    decoder.readMember("workflowId", run.workflowId);
    decoder.readMember("workflowName", run.workflowName);
    decoder.readMember("status", run.status);
    run.startedAt = decoder.optional<QDateTime>("startedAt");
    run.completedAt = decoder.optional<QDateTime>("completedAt");
    run.currentStepIndex = decoder.optional<qint64>("currentStepIndex");
    run.totalSteps = decoder.optional<qint64>("totalSteps").value_or(0);
    run.error = decoder.optional<Outside>("error");
    run.dryRun = decoder.optional<bool>("dryRun").value_or(false);
    run.resumedFromCheckpoint = decoder.optional<qint64>("resumedFromCheckpoint");
    run.priority = decoder.optional<Outside>("priority");
    return run;
}

QString WorkflowRun::progressLabel() const
{
    if (totalSteps <= 0)
        return QStringLiteral("—");
    const qint64 done
        = status == u"completed" ? totalSteps : std::min(currentStepIndex.value_or(0), totalSteps);
    return QString::number(done) + u'/' + QString::number(totalSteps);
}

QDateTime WorkflowRun::startedSortKey() const
{
    return startedAt.value_or(wfDistantPast());
}

namespace {

// The identity of an event without an id: its members but the run id, which the runner's list of
// a run's events need not repeat and its live events carry.
QString eventContentIdentity(const JSONValue &event)
{
    size_t sum = 0;
    qsizetype members = 0;
    for (const JSONValue::Member &member : event.members()) {
        if (member.first == u"runId")
            continue;
        sum += qHashMulti(0, member.first, member.second);
        ++members;
    }
    return u'c' + QString::number(quint64(qHashMulti(0, members, sum)), 36);
}

} // namespace

WorkflowEventRow WorkflowEventRow::decode(JSONDecoder &decoder)
{
    return read(decoder, std::nullopt);
}

std::optional<WorkflowEventRow> WorkflowEventRow::live(
    const JSONValue &event, const std::optional<QString> &type)
{
    // Events arrive as they happen, not as a reply to read: read as leniently as ever.
    JSONDecoder decoder(event, JSONDecoder::Mode::Lenient);
    if (!event.isObject())
        return std::nullopt;
    WorkflowEventRow row = read(decoder, type);
    if (decoder.failed())
        return std::nullopt;
    return row;
}

WorkflowEventRow WorkflowEventRow::read(JSONDecoder &decoder, const std::optional<QString> &type)
{
    WorkflowEventRow row;
    std::optional<QString> id;
    decoder.readMember("id", id, Wire::Id {});
    if (type)
        row.type = Outside(*type);
    else
        decoder.readMember("type", row.type); // a lenient read keeps "event"
    row.stepIndex = decoder.optional<qint64>("stepIndex");
    row.level = decoder.optional<Outside>("level").value_or(row.level);
    row.at = decoder.optional<QDateTime>("timestamp");
    const JSONValue payload = decoder.value()["payload"];
    if (decoder.failed())
        return row;
    row.id = Outside(id ? *id : eventContentIdentity(decoder.value()));
    row.payload = payload;
    const std::optional<WorkflowEventPayload> read = readPayload<WorkflowEventPayload>(payload);
    if (!read)
        return row;
    // The payload is the event's own and free in form: only what reads as text shows.
    row.stepType = read->stepType;
    if (const std::optional<Outside> &text = read->shownText())
        row.message = text;
    else if (read->durationMs)
        row.message = Outside(Fmt::duration(read->durationMs)); // ours, but one field holds both
    return row;
}

} // namespace Pelorin
