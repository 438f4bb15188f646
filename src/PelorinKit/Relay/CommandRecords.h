#pragma once
// Commands sent to a computer through the relay, the receipt of the job the relay queues for it,
// the job's status with its outcome, and the push records offered to clients that get push notices
// (nothing on Linux obtains a push token or receives a push: the records only).
#include "PelorinKit/Relay/LiveRecords.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <variant>

namespace Pelorin::Relay {

// A command for a computer: its action name and arguments.
class RunnerCall
{
public:
    using Arguments = QMap<QString, AgentJSON>;

    static RunnerCall startWorkflow(QString workflowId, Arguments inputs = {});
    static RunnerCall stopRun(RunKind kind, QString runId);
    static RunnerCall resumeRun(QString runId);
    static RunnerCall startAppTest(QString projectId, QString environment, bool isDryRun);
    static RunnerCall rerunFailed(QString runId);
    static RunnerCall startBetaTest(QString projectId, std::optional<QString> testId);
    static RunnerCall startLoadTest(QString projectId);
    static RunnerCall startBrowserTest(QString projectId);
    static RunnerCall startAutoTest(QString url);

    const QString &action() const { return m_action; }
    const Arguments &args() const { return m_args; }
    // {"action": ..., "args": {...}}.
    JSONValue encode() const;

    friend bool operator==(const RunnerCall &, const RunnerCall &) = default;

private:
    RunnerCall(QString action, Arguments args)
        : m_action(std::move(action))
        , m_args(std::move(args))
    { }
    QString m_action;
    Arguments m_args;
};

// The relay's receipt for a queued job (a command or a prompt answer). Read strictly.
struct RunnerJobTicket
{
    QString jobId;
    std::optional<QString> agentId;
    std::optional<QString> action;

    PELORIN_RELAY_RECORD(RunnerJobTicket)
    static constexpr FieldTable fields {
        field("jobId", &RunnerJobTicket::jobId),
        field("agentId", &RunnerJobTicket::agentId),
        field("action", &RunnerJobTicket::action),
    };
};

struct RunnerJobStatus
{
    // Pending, succeeded, failed with the message for the user, or expired.
    struct Outcome
    {
        enum class Kind { Pending, Succeeded, Failed, Expired };
        Kind kind = Kind::Pending;
        QString message; // Failed only

        static Outcome pending() { return { Kind::Pending, {} }; }
        static Outcome succeeded() { return { Kind::Succeeded, {} }; }
        static Outcome failed(QString message) { return { Kind::Failed, std::move(message) }; }
        static Outcome expired() { return { Kind::Expired, {} }; }

        friend bool operator==(const Outcome &, const Outcome &) = default;
    };

    QString status = QStringLiteral("queued");
    std::optional<QString> resultStatus;
    std::optional<QString> errorMessage;
    // The HTTP status and body the computer's own runner answered the job with.
    std::optional<qint64> localStatus;
    std::optional<AgentJSON> localBody;
    bool promptReopened = false;

    static RunnerJobStatus decode(JSONDecoder &decoder);
    PELORIN_RELAY_DECODE(RunnerJobStatus)

    Outcome outcome() const;

    friend bool operator==(const RunnerJobStatus &, const RunnerJobStatus &) = default;
};

// The body that registers a device for push notices.
struct PushDeviceRegistration
{
    enum class Environment { Sandbox, Production };

    QString platform;
    QString apnsToken; // lower-case hexadecimal
    Environment environment = Environment::Production;

    // The token's bytes as lower-case hexadecimal.
    PushDeviceRegistration(const QByteArray &apnsToken, Environment environment, QString platform);

    JSONValue encode() const;

    friend bool operator==(const PushDeviceRegistration &, const PushDeviceRegistration &) = default;
};

// What a push notice says about a waiting prompt.
struct PromptPush
{
    QString promptId;
    std::optional<PromptKind> kind;
    std::optional<RunKind> runKind;
    std::optional<QString> runId;

    // Nothing without a non-empty text "promptId"; values of the wrong type count as absent.
    static std::optional<PromptPush> fromUserInfo(const QVariantMap &userInfo);

    friend bool operator==(const PromptPush &, const PromptPush &) = default;
};

} // namespace Pelorin::Relay
