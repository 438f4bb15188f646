/*
 * Gives the relay interface its shared pieces: the wire words of an artifact variant, the JSON
 * body of a prompt answer, the cancellation error, and two calls built on the virtual ones. The
 * shorter runnerRuns fills in default arguments, and awaitCommand polls runnerCommandStatus,
 * sleeping on the clock between fetches.
 */
#include "PelorinKit/Relay/RunnerAPI.h"

using namespace Qt::StringLiterals;

namespace Pelorin::Relay {

QString rawValue(ArtifactVariant variant)
{
    return variant == ArtifactVariant::Thumb ? u"thumb"_s : u"full"_s;
}

std::optional<ArtifactVariant> artifactVariant(QStringView text)
{
    if (text == u"thumb")
        return ArtifactVariant::Thumb;
    if (text == u"full")
        return ArtifactVariant::Full;
    return std::nullopt;
}

PromptAnswer PromptAnswer::code(QString code)
{
    PromptAnswer answer;
    answer.m_code = std::move(code);
    return answer;
}

PromptAnswer PromptAnswer::decision(bool approve, std::optional<QString> reason)
{
    PromptAnswer answer;
    answer.m_approve = approve;
    answer.m_reason = std::move(reason);
    return answer;
}

JSONValue PromptAnswer::encode() const
{
    // A code that is set wins even when empty, giving {"code": ""}; a decision leaves m_code
    // unset, so a denial goes out as an explicit "approve": false.
    if (m_code)
        return JSONValue::object({ { u"code"_s, JSONValue(*m_code) } });
    QList<JSONValue::Member> members { { u"approve"_s, JSONValue(m_approve) } };
    if (m_reason && !m_reason->isEmpty())
        members.append({ u"reason"_s, JSONValue(*m_reason) });
    return JSONValue::object(std::move(members));
}

CloudError relayCancellation()
{
    return CloudError::transport(u"cancelled"_s, true);
}

CloudTask<RunnerPage<RunSummary>> RunnerAPI::runnerRuns(
    std::optional<RunKind> kind, std::optional<QString> cursor, CancellationToken cancel)
{
    return runnerRuns(kind, std::nullopt, std::move(cursor), 50, std::move(cancel));
}

CloudTask<RunnerJobStatus::Outcome> RunnerAPI::awaitCommand(QString jobId, std::chrono::milliseconds timeout,
    std::chrono::milliseconds every, CancellationToken cancel, Clock &clock)
{
    // With a timeout of 10 s, an interval of 3 s and instant replies, fetches go out at 0, 3, 6
    // and 9 s; the last sleep ends at 12 s and pending is returned. A timeout of zero or less
    // fetches nothing.
    const qint64 deadline = clock.monotonicMs() + timeout.count();
    while (clock.monotonicMs() < deadline) {
        if (cancel.isCancelled())
            co_return std::unexpected(relayCancellation());
        auto status = co_await runnerCommandStatus(jobId, cancel);
        if (!status)
            co_return std::unexpected(status.error());
        const RunnerJobStatus::Outcome outcome = status->outcome();
        if (outcome.kind != RunnerJobStatus::Outcome::Kind::Pending)
            co_return outcome;
        const bool slept = co_await clock.sleep(every, cancel);
        if (!slept)
            co_return std::unexpected(relayCancellation());
    }
    co_return RunnerJobStatus::Outcome::pending();
}

} // namespace Pelorin::Relay
