#pragma once
// What is live on the user's computers as the relay reports it: the computers (agents), the runs
// live on them, the prompts that wait for the user, and the snapshot of runs and prompts that the
// live endpoint and every live-stream event carry. Read leniently (RelayRead.h); only identities
// are required.
#include "PelorinKit/Relay/RelayRead.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <utility>

namespace Pelorin::Relay {

// One computer connected to the relay.
struct RunnerAgent
{
    QString agentId; // "agentId", else "id"; required
    std::optional<QString> name; // "name", else "hostname", else "deviceName"
    std::optional<QString> platform;
    std::optional<QString> agentVersion;
    QStringList capabilities;
    bool online = false;
    std::optional<QDateTime> lastSeenAt;
    std::optional<QDateTime> lastSyncAt;
    // False offline; else "acceptsCommands", else whether capabilities hold "runner_call".
    bool acceptsCommands = false;
    std::optional<qint64> liveRuns;

    static RunnerAgent decode(JSONDecoder &decoder);
    PELORIN_RELAY_DECODE(RunnerAgent)

    const QString &id() const { return agentId; }
    // The name when not empty, else "Computer " and the id's first four characters upper-cased.
    QString displayName() const;
    // The later of lastSeenAt and lastSyncAt.
    std::optional<QDateTime> lastActivity() const;

    friend bool operator==(const RunnerAgent &, const RunnerAgent &) = default;
};

// One run live on a computer.
struct LiveRun
{
    RunKind runKind = RunKind::Workflow;
    QString runId;
    std::optional<QString> agentId;
    std::optional<QString> projectId;
    std::optional<QString> title; // kept even when blank
    RunStatus status = RunStatus(QStringLiteral("running"));
    std::optional<QString> phase;
    std::optional<RunProgress> progress;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> updatedAt;

    static constexpr std::chrono::seconds staleAfter { 45 };

    PELORIN_RELAY_RECORD(LiveRun)
    static constexpr FieldTable fields {
        field("runKind", &LiveRun::runKind),
        field("runId", &LiveRun::runId),
        field("agentId", &LiveRun::agentId, Lenient {}),
        field("projectId", &LiveRun::projectId, Lenient {}),
        field("title", &LiveRun::title, Lenient {}),
        field("status", &LiveRun::status, Lenient {}),
        field("phase", &LiveRun::phase, Lenient {}),
        field("progress", &LiveRun::progress, Lenient {}),
        field("startedAt", &LiveRun::startedAt, FlexDate {}),
        field("updatedAt", &LiveRun::updatedAt, FlexDate {}),
    };

    // "<kind raw value>:<runId>".
    QString id() const;
    // The title unless blank, else the kind's label.
    QString displayTitle() const;
    // Updated more than 45 seconds before `now`.
    bool isStale(const QDateTime &now) const;
};

enum class PromptKind { TwoFactor, AIConfirmation, DesktopConfirmation };

QString label(PromptKind kind);
QString systemImage(PromptKind kind);

} // namespace Pelorin::Relay

template<> struct Pelorin::WireEnum<Pelorin::Relay::PromptKind>
{
    static constexpr std::array cases { std::pair { Pelorin::Relay::PromptKind::TwoFactor, "2fa" },
        std::pair { Pelorin::Relay::PromptKind::AIConfirmation, "ai_confirmation" },
        std::pair { Pelorin::Relay::PromptKind::DesktopConfirmation, "desktop_confirmation" } };
};

namespace Pelorin::Relay {

// One prompt waiting for the user: a verification code, an AI step's approval or a desktop action's.
struct RunPrompt
{
    QString id;
    std::optional<QString> agentId;
    PromptKind kind = PromptKind::TwoFactor;
    std::optional<RunKind> runKind;
    std::optional<QString> runId;
    AgentJSON payload = AgentJSON(AgentJSON::Object());
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> expiresAt;
    std::optional<QString> status;

    PELORIN_RELAY_RECORD(RunPrompt)
    static constexpr FieldTable fields {
        field("id", &RunPrompt::id),
        field("agentId", &RunPrompt::agentId, Lenient {}),
        field("kind", &RunPrompt::kind),
        field("runKind", &RunPrompt::runKind, Lenient {}),
        field("runId", &RunPrompt::runId, Lenient {}),
        field("payload", &RunPrompt::payload, Lenient {}),
        field("createdAt", &RunPrompt::createdAt, FlexDate {}),
        field("expiresAt", &RunPrompt::expiresAt, FlexDate {}),
        field("status", &RunPrompt::status, Lenient {}),
    };

    // Status absent or exactly "pending", and not expired at `now`.
    bool isPending(const QDateTime &now) const;
    // expiresAt at or before `now`.
    bool isExpired(const QDateTime &now) const;
    QString headline() const;

    // Members of the payload (nothing when it is not an object or lacks them).
    std::optional<QString> title() const;
    std::optional<QString> codeType() const;
    std::optional<QString> action() const;
    std::optional<QString> reason() const;
    std::optional<QString> ruleName() const;
    std::optional<QString> agentLabel() const;
    std::optional<QString> agentSummary() const;
    bool isAgentRequest() const;
    // A whole number from 4 to 32.
    std::optional<qint64> codeLength() const;
    std::optional<qint64> stepIndex() const;
    // The bytes of a "data:" URL's strict Base64.
    std::optional<QByteArray> thumbnailData() const;
    // A text (unless blank), or any other value as indented JSON with sorted keys.
    std::optional<QString> plan() const;
    // The members of an object "params", keys sorted, values as runnerDisplay shows them.
    QList<std::pair<QString, QString>> params() const;
};

// The live state at one moment. At least one of "runs" and "prompts" must be present (null counts).
struct LiveSnapshot
{
    QList<LiveRun> runs;
    QList<RunPrompt> prompts;

    static LiveSnapshot decode(JSONDecoder &decoder);
    PELORIN_RELAY_DECODE(LiveSnapshot)

    friend bool operator==(const LiveSnapshot &, const LiveSnapshot &) = default;
};

// The first character lower-cased unless the text starts with two capitals (an acronym).
QString lowercasedFirst(const QString &text);

} // namespace Pelorin::Relay
