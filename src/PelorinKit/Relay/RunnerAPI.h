#pragma once
// The relay's endpoints as the stores and the application use them: one operation per endpoint of
// the runs, findings, prompts, commands, artifacts and push devices that the user's computers sync
// through Pelorin Cloud. RunnerClient is the implementation that talks to the cloud; tests hand the
// stores a fake.
//
// Every call is a coroutine yielding the decoded reply or the CloudError the transport raised,
// unchanged; a cancelled call fails with a transport error whose isCancellation() is true. Nothing is
// retried, cached or logged here. The implementation must outlive the calls made on it. Main thread.
//
// Pass request records to a call as named values: see Gcc12Coroutines.h.
#include "PelorinKit/CloudAPI.h"
#include "PelorinKit/Relay/CatalogRecords.h"
#include "PelorinKit/Relay/CommandRecords.h"
#include "PelorinKit/Relay/LiveStream.h"
#include "PelorinKit/Relay/RunDetail.h"
#include "Shared/BootClock.h"
#include "Shared/Cancellation.h"
#include "Shared/Clock.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace Pelorin::Relay {

enum class ArtifactVariant { Thumb, Full };

// "thumb", "full".
QString rawValue(ArtifactVariant variant);
std::optional<ArtifactVariant> artifactVariant(QStringView text);

// The outcome of one artifact fetch: the bytes (never empty), "requested" (accepted, no bytes yet),
// or "unavailable" (nothing to show for this variant).
struct ArtifactFetch
{
    enum class Kind { Data, Requested, Unavailable };
    Kind kind = Kind::Unavailable;
    QByteArray data;

    static ArtifactFetch bytes(QByteArray data) { return { Kind::Data, std::move(data) }; }
    static ArtifactFetch requested() { return { Kind::Requested, {} }; }
    static ArtifactFetch unavailable() { return { Kind::Unavailable, {} }; }

    friend bool operator==(const ArtifactFetch &, const ArtifactFetch &) = default;
};

// The answer to a run prompt: a code, or an approval or denial with an optional reason.
class PromptAnswer
{
public:
    static PromptAnswer code(QString code);
    static PromptAnswer decision(bool approve, std::optional<QString> reason = std::nullopt);

    // {"code": c}, or {"approve": a} with "reason" only when it is not empty.
    JSONValue encode() const;

    friend bool operator==(const PromptAnswer &, const PromptAnswer &) = default;

private:
    std::optional<QString> m_code;
    bool m_approve = false;
    std::optional<QString> m_reason;
};

class RunnerAPI
{
public:
    virtual ~RunnerAPI() = default;

    // The user's computers.
    virtual CloudTask<QList<RunnerAgent>> runnerAgents(CancellationToken cancel = {}) = 0;
    virtual CloudTask<LiveSnapshot> runnerLive(CancellationToken cancel = {}) = 0;
    // Opens the live stream at once; dropping it ends the connection.
    virtual LiveStream runnerLiveStream() = 0;
    // `limit` is kept within 1 to 100.
    virtual CloudTask<RunnerPage<RunSummary>> runnerRuns(std::optional<RunKind> kind,
        std::optional<QString> status, std::optional<QString> cursor, qint64 limit,
        CancellationToken cancel = {})
        = 0;
    virtual CloudTask<RunDetail> runnerRun(RunKind kind, QString id, CancellationToken cancel = {}) = 0;
    virtual CloudTask<QList<RunnerProject>> runnerProjects(RunKind kind, CancellationToken cancel = {}) = 0;
    virtual CloudTask<QList<RunnerWorkflow>> runnerWorkflows(CancellationToken cancel = {}) = 0;
    virtual CloudTask<RunnerPage<RunnerFinding>> runnerFindings(
        FindingQuery query, std::optional<QString> cursor, qint64 limit, CancellationToken cancel = {})
        = 0;
    virtual CloudTask<RunnerFindingDetail> runnerFinding(QString id, CancellationToken cancel = {}) = 0;
    virtual CloudTask<RunnerFinding> updateFinding(
        QString id, FindingTriagePatch patch, CancellationToken cancel = {})
        = 0;
    virtual CloudTask<QList<FindingComment>> findingComments(QString id, CancellationToken cancel = {}) = 0;
    virtual CloudTask<FindingComment> addFindingComment(
        QString id, QString body, CancellationToken cancel = {})
        = 0;
    virtual CloudTask<RunPrompt> runnerPrompt(QString id, CancellationToken cancel = {}) = 0;
    virtual CloudTask<RunnerJobTicket> answerPrompt(
        QString id, PromptAnswer answer, CancellationToken cancel = {})
        = 0;
    virtual CloudTask<RunnerJobTicket> sendRunnerCommand(
        RunnerCall call, std::optional<QString> agentId, CancellationToken cancel = {})
        = 0;
    virtual CloudTask<RunnerJobStatus> runnerCommandStatus(QString jobId, CancellationToken cancel = {}) = 0;
    virtual CloudTask<ArtifactFetch> runnerArtifact(
        RunArtifact artifact, ArtifactVariant variant, CancellationToken cancel = {})
        = 0;
    // The registration's id on the relay.
    virtual CloudTask<QString> registerPushDevice(
        PushDeviceRegistration registration, CancellationToken cancel = {})
        = 0;
    virtual CloudTask<void> removePushDevice(QString id, CancellationToken cancel = {}) = 0;

    // The first page of runs: 50, any status.
    CloudTask<RunnerPage<RunSummary>> runnerRuns(
        std::optional<RunKind> kind, std::optional<QString> cursor, CancellationToken cancel = {});

    // Polls the job's status every `every` (counted from the end of each fetch) until its outcome is
    // final, or returns pending once `timeout` has passed; the deadline is checked before each fetch,
    // so nothing is sent after it. The first failed fetch ends the wait with its error; a cancelled
    // sleep with a cancellation. Waits count through suspend on `clock`.
    CloudTask<RunnerJobStatus::Outcome> awaitCommand(QString jobId, std::chrono::milliseconds timeout,
        std::chrono::milliseconds every, CancellationToken cancel = {}, Clock &clock = bootClock());
};

// The one failure of a cancelled relay call or wait.
CloudError relayCancellation();

} // namespace Pelorin::Relay
