#pragma once
// What is live on the user's computers: runs, the prompts they wait on, and the computers. load()
// fetches once; follow() loads, then holds the relay's live stream open, reconnects after a
// randomised back-off, falls back to polling when streaming does not deliver, and refreshes the
// computers every 30 seconds, until its task is cancelled or the stream is refused as unauthorised.
// Prompts answered on this device leave the pending list before the relay says so. Failure texts
// come from the caller's handler only. Waits count through suspend (the injected clock); the back-off
// draws from the injected random source. Main thread.
#include "PelorinKit/LoadableStore.h"
#include "PelorinKit/Relay/RunnerAPI.h"

#include <QSet>

namespace Pelorin::Relay {

class RunnerLiveStore final : public LoadableStore
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds pollInterval { 5 };
    static constexpr std::chrono::seconds agentsInterval { 30 };
    static constexpr std::chrono::seconds maxReconnectDelay { 30 };
    static constexpr std::chrono::seconds healthyStreamDuration { 10 };

    explicit RunnerLiveStore(
        Clock &clock = bootClock(), RandomSource &random = RandomSource::system(), QObject *parent = nullptr);
    ~RunnerLiveStore() override;

    // Newest start first (runs without one last).
    const QList<LiveRun> &runs() const { return m_runs; }
    // The relay's order.
    const QList<RunPrompt> &prompts() const { return m_prompts; }
    // Online first, then by display name.
    const QList<RunnerAgent> &agents() const { return m_agents; }
    const std::optional<QDateTime> &loadedAt() const { return m_loadedAt; }
    bool agentsLoaded() const { return m_agentsLoaded; }
    // The current stream connection has delivered and is still open.
    bool isStreaming() const { return m_isStreaming; }

    // Not answered here, not expired; newest created first.
    QList<RunPrompt> pendingPrompts() const;
    QList<RunnerAgent> onlineAgents() const;
    bool hasComputer() const { return !m_agents.isEmpty(); }
    bool hasOnlineComputer() const;

    std::optional<RunnerAgent> agent(const std::optional<QString> &id) const;
    std::optional<RunPrompt> prompt(const QString &id) const;
    std::optional<LiveRun> liveRun(RunKind kind, const QString &runId) const;
    QList<RunPrompt> prompts(const QString &runId) const;
    // On a computer that reports offline, or not updated for more than 45 seconds.
    bool isOffline(const LiveRun &run, const QDateTime &now) const;

    void markAnswered(const QString &promptId);
    void apply(const LiveSnapshot &snapshot);

    QCoro::Task<> load(RunnerAPI &api, Handler handle, CancellationToken cancel = {});
    QCoro::Task<> loadAgents(RunnerAPI &api, Handler handle, CancellationToken cancel = {});
    QCoro::Task<> follow(RunnerAPI &api, Handler handle, CancellationToken cancel);
    // Forgets everything held; a running follow() goes on and fills it again.
    void reset();

    // (1 + random) × base / 2, base = min(2^(attempt - 1), 30) seconds, whole milliseconds.
    static std::chrono::milliseconds reconnectDelay(qint64 attempt, double random);

Q_SIGNALS:
    void runsChanged();
    void promptsChanged();
    void agentsChanged();
    void loadedAtChanged();
    void agentsLoadedChanged();
    void isStreamingChanged();
    void answeredChanged();

private:
    void applyAgents(const std::expected<QList<RunnerAgent>, CloudError> &result, const Handler &handle);
    void setStreaming(bool streaming);
    QCoro::Task<> refreshAgents(RunnerAPI *api, Handler handle, CancellationToken cancel);
    // One fall-back phase of `polls` polls; false when the task was cancelled.
    QCoro::Task<bool> poll(RunnerAPI *api, Handler handle, int polls, CancellationToken cancel);

    Clock &m_clock;
    RandomSource &m_random;
    QList<LiveRun> m_runs;
    QList<RunPrompt> m_prompts;
    QList<RunnerAgent> m_agents;
    std::optional<QDateTime> m_loadedAt;
    bool m_agentsLoaded = false;
    bool m_isStreaming = false;
    QSet<QString> m_answered;
};

} // namespace Pelorin::Relay
