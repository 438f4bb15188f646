#pragma once
// The answer to a run prompt and a command to a computer, each sent through the relay and followed
// to its end (the phase tells a view what to show), and the catalogue of projects and workflows per
// run kind. They hold no client: each call takes the RunnerAPI and a Handler for failure texts.
// Cancellation is never shown: a cancelled attempt returns to idle. Main thread; a store may be
// destroyed while a call runs.
#include "PelorinKit/Relay/RunnerAPI.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

namespace Pelorin::Relay {

using RelayHandler = std::function<ShownText(const CloudError &)>;

class PromptAnswerStore final : public QObject
{
    Q_OBJECT

public:
    struct Phase
    {
        enum class Kind {
            Idle,
            Sending,
            Delivering,
            Delivered,
            Queued,
            AlreadyAnswered,
            Expired,
            Unavailable,
            Failed
        };
        Kind kind = Kind::Idle;
        ShownText message; // Failed

        static Phase of(Kind kind) { return { kind, {} }; }
        static Phase failed(ShownText message) { return { Kind::Failed, std::move(message) }; }
        // Delivered, queued, already answered, expired or unavailable.
        bool isFinal() const;
        friend bool operator==(const Phase &, const Phase &) = default;
    };

    static constexpr std::chrono::seconds deliveryTimeout { 35 };
    static constexpr std::chrono::milliseconds deliveryInterval { 1200 };

    // `clock` times the wait for the computer (it counts through suspend).
    explicit PromptAnswerStore(Clock &clock = bootClock(), QObject *parent = nullptr);
    ~PromptAnswerStore() override;

    const Phase &phase() const { return m_phase; }
    const std::optional<RunnerJobTicket> &ticket() const { return m_ticket; }
    bool canSend() const { return m_phase.kind == Phase::Kind::Idle || m_phase.kind == Phase::Kind::Failed; }
    bool hasAcceptedAnswer() const { return m_ticket.has_value(); }

    // Sends the answer and follows its job. An answer the relay already accepted for this prompt is
    // followed again (the failed check's "Check Again"), never posted twice.
    QCoro::Task<> answer(RunPrompt prompt, PromptAnswer answer, RunnerAPI &api, RelayHandler handle,
        CancellationToken cancel = {});
    void settle(Phase phase);
    // "answered"/"resolved_locally" or "expired" learned elsewhere, while nothing is on its way.
    bool settle(const std::optional<QString> &promptStatus);
    void reset();

Q_SIGNALS:
    void phaseChanged();
    void ticketChanged();

private:
    void setPhase(Phase phase);
    void setTicket(std::optional<RunnerJobTicket> ticket, std::optional<QString> promptId);
    QCoro::Task<> follow(
        RunnerJobTicket ticket, RunnerAPI &api, RelayHandler handle, CancellationToken cancel);

    Clock &m_clock;
    Phase m_phase;
    std::optional<RunnerJobTicket> m_ticket;
    std::optional<QString> m_ticketPromptId;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    CancellationSource m_life;
};

class RunnerCommandStore final : public QObject
{
    Q_OBJECT

public:
    struct Phase
    {
        enum class Kind { Idle, Sending, Waiting, Succeeded, Unconfirmed, Failed };
        Kind kind = Kind::Idle;
        ShownText message; // Failed

        static Phase of(Kind kind) { return { kind, {} }; }
        static Phase failed(ShownText message) { return { Kind::Failed, std::move(message) }; }
        friend bool operator==(const Phase &, const Phase &) = default;
    };

    static constexpr std::chrono::seconds confirmTimeout { 35 };
    static QString unconfirmedMessage();

    explicit RunnerCommandStore(Clock &clock = bootClock(), QObject *parent = nullptr);
    ~RunnerCommandStore() override;

    const Phase &phase() const { return m_phase; }
    bool isBusy() const
    {
        return m_phase.kind == Phase::Kind::Sending || m_phase.kind == Phase::Kind::Waiting;
    }

    QCoro::Task<> send(RunnerCall call, std::optional<QString> agentId, RunnerAPI &api, RelayHandler handle,
        std::chrono::milliseconds timeout, std::chrono::milliseconds every, CancellationToken cancel = {});
    void reset();

Q_SIGNALS:
    void phaseChanged();

private:
    void setPhase(Phase phase);

    Clock &m_clock;
    Phase m_phase;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    CancellationSource m_life;
};

class RunnerCatalogStore final : public QObject
{
    Q_OBJECT

public:
    explicit RunnerCatalogStore(QObject *parent = nullptr);
    ~RunnerCatalogStore() override;

    // The projects last loaded per test kind, archived ones left out.
    const QHash<RunKind, QList<RunnerProject>> &projects() const { return m_projects; }
    // By name as a file manager sorts (numbers by value); nothing until the first load.
    const std::optional<QList<RunnerWorkflow>> &workflows() const { return m_workflows; }
    // The last failure of any kind; cleared by a success of any kind.
    const std::optional<ShownText> &error() const { return m_error; }
    // The kinds whose newest load still runs.
    const QSet<RunKind> &loading() const { return m_loading; }

    // Auto tests have no catalogue: nothing is sent.
    QCoro::Task<> load(RunKind kind, RunnerAPI &api, RelayHandler handle, CancellationToken cancel = {});

Q_SIGNALS:
    void projectsChanged();
    void workflowsChanged();
    void errorChanged();
    void loadingChanged();

private:
    void setError(std::optional<ShownText> error);
    void setLoading(RunKind kind, bool loading);

    QHash<RunKind, QList<RunnerProject>> m_projects;
    std::optional<QList<RunnerWorkflow>> m_workflows;
    std::optional<ShownText> m_error;
    QSet<RunKind> m_loading;
    QHash<RunKind, quint64> m_generation;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    CancellationSource m_life;
};

} // namespace Pelorin::Relay
