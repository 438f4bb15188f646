/*
 * Holds the latest runs, prompts and computers in memory and keeps them current from a live stream
 * or, when that does not deliver, from timed polls. Both routes end in apply(), which replaces
 * runs and prompts whole; the computers come by a separate request and end in applyAgents().
 * follow() drives it all: it loads once, starts the computers' refresh as a detached task, then
 * loops between stream, back-off and polling. The coroutines share the members without locks, so
 * they belong on one thread, and after a wait they check that the store still exists.
 */
#include "PelorinKit/Relay/RunnerLiveStore.h"

#include "Shared/TaskRunner.h"

#include <algorithm>
#include <cmath>

namespace Pelorin::Relay {

namespace {

// Stands in for a missing date when sorting, so that undated entries land last in a newest-first
// list.
const QDateTime &liveDistantPast()
{
    static const QDateTime past = QDateTime::fromMSecsSinceEpoch(-62135596800000LL, Qt::UTC);
    return past;
}

} // namespace

RunnerLiveStore::RunnerLiveStore(Clock &clock, RandomSource &random, QObject *parent)
    : LoadableStore(parent)
    , m_clock(clock)
    , m_random(random)
{ }

RunnerLiveStore::~RunnerLiveStore() = default;

// The result lies between half the base and the whole base. With attempt 3 and random 0.5 the
// exponent is 2 and the base 4, giving 0.5 × 4 / 2 + 4 / 2 = 3 seconds, returned as 3000 ms.
// Attempts 0 and 1 both use base 1.
std::chrono::milliseconds RunnerLiveStore::reconnectDelay(qint64 attempt, double random)
{
    const qint64 exponent = std::max<qint64>(attempt - 1, 0);
    // 2^5 is 32, already above the 30-second cap, so larger exponents skip ldexp and a huge
    // attempt is never narrowed to int.
    const double base = exponent >= 5
        ? double(maxReconnectDelay.count())
        : std::min(std::ldexp(1.0, int(exponent)), double(maxReconnectDelay.count()));
    // std::clamp lets NaN through, and converting NaN to an integer is undefined, so it becomes 0
    // first.
    const double r = std::clamp(std::isnan(random) ? 0.0 : random, 0.0, 1.0);
    return std::chrono::milliseconds(qint64((r * base / 2 + base / 2) * 1000));
}

QList<RunPrompt> RunnerLiveStore::pendingPrompts() const
{
    // Read once, so that one call judges all expiries at the same instant.
    const QDateTime now = m_clock.now();
    QList<RunPrompt> pending;
    for (const RunPrompt &prompt : m_prompts) {
        if (!m_answered.contains(prompt.id) && !prompt.isExpired(now))
            pending.append(prompt);
    }
    std::stable_sort(pending.begin(), pending.end(), [](const RunPrompt &a, const RunPrompt &b) {
        return a.createdAt.value_or(liveDistantPast()) > b.createdAt.value_or(liveDistantPast());
    });
    return pending;
}

QList<RunnerAgent> RunnerLiveStore::onlineAgents() const
{
    QList<RunnerAgent> online;
    for (const RunnerAgent &agent : m_agents) {
        if (agent.online)
            online.append(agent);
    }
    return online;
}

bool RunnerLiveStore::hasOnlineComputer() const
{
    return std::any_of(
        m_agents.cbegin(), m_agents.cend(), [](const RunnerAgent &agent) { return agent.online; });
}

std::optional<RunnerAgent> RunnerLiveStore::agent(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    for (const RunnerAgent &agent : m_agents) {
        if (agent.agentId == *id)
            return agent;
    }
    return std::nullopt;
}

std::optional<RunPrompt> RunnerLiveStore::prompt(const QString &id) const
{
    for (const RunPrompt &prompt : m_prompts) {
        if (prompt.id == id)
            return prompt;
    }
    return std::nullopt;
}

std::optional<LiveRun> RunnerLiveStore::liveRun(RunKind kind, const QString &runId) const
{
    for (const LiveRun &run : m_runs) {
        if (run.runKind == kind && run.runId == runId)
            return run;
    }
    return std::nullopt;
}

QList<RunPrompt> RunnerLiveStore::prompts(const QString &runId) const
{
    QList<RunPrompt> matching;
    for (const RunPrompt &prompt : pendingPrompts()) {
        if (prompt.runId == runId)
            matching.append(prompt);
    }
    return matching;
}

bool RunnerLiveStore::isOffline(const LiveRun &run, const QDateTime &now) const
{
    // A run whose computer is unknown, or that names none, is judged by its age alone. An online
    // computer does not save a stale run.
    if (const std::optional<RunnerAgent> computer = agent(run.agentId); computer && !computer->online)
        return true;
    return run.isStale(now);
}

void RunnerLiveStore::markAnswered(const QString &promptId)
{
    // The prompt stays in m_prompts, so prompt() still finds it; only the pending lists leave it
    // out.
    m_answered.insert(promptId);
    Q_EMIT answeredChanged();
}

void RunnerLiveStore::apply(const LiveSnapshot &snapshot)
{
    QList<LiveRun> runs = snapshot.runs;
    std::stable_sort(runs.begin(), runs.end(), [](const LiveRun &a, const LiveRun &b) {
        return a.startedAt.value_or(liveDistantPast()) > b.startedAt.value_or(liveDistantPast());
    });
    assign(m_runs, std::move(runs), &RunnerLiveStore::runsChanged);
    assign(m_prompts, snapshot.prompts, &RunnerLiveStore::promptsChanged);
    QSet<QString> listed;
    for (const RunPrompt &prompt : snapshot.prompts)
        listed.insert(prompt.id);
    // Forgets answered ids the relay no longer lists and keeps the others hidden: with p1 and p2
    // answered and a snapshot listing p2 and p3, p2 remains. Done after m_prompts is replaced,
    // since trimming first would make p1 in the old list pending again.
    m_answered.intersect(listed);
    Q_EMIT answeredChanged();
    assign(m_loadedAt, std::optional<QDateTime>(m_clock.now()), &RunnerLiveStore::loadedAtChanged);
    setError(std::nullopt);
}

void RunnerLiveStore::applyAgents(
    const std::expected<QList<RunnerAgent>, CloudError> &result, const Handler &handle)
{
    if (!result) {
        // A failure keeps the previous computers and leaves m_agentsLoaded as it was; a
        // cancellation is not reported.
        if (!result.error().isCancellation())
            failWith(result.error(), handle);
        return;
    }
    QList<RunnerAgent> agents = *result;
    std::stable_sort(agents.begin(), agents.end(), [](const RunnerAgent &a, const RunnerAgent &b) {
        if (a.online != b.online)
            return a.online;
        return a.displayName() < b.displayName();
    });
    assign(m_agents, std::move(agents), &RunnerLiveStore::agentsChanged);
    assign(m_agentsLoaded, true, &RunnerLiveStore::agentsLoadedChanged);
}

void RunnerLiveStore::setStreaming(bool streaming)
{
    assign(m_isStreaming, streaming, &RunnerLiveStore::isStreamingChanged);
}

QCoro::Task<> RunnerLiveStore::load(RunnerAPI &api, Handler handle, CancellationToken cancel)
{
    const auto guard = alive();
    countIn();
    // The computers load beside the snapshot and apply after it.
    auto makeAgents = [&api](CancellationToken token) { return api.runnerAgents(std::move(token)); };
    // Not awaited yet, so this request does not wait for the snapshot's.
    auto agents = call(std::move(makeAgents), cancel);
    // Named: see Gcc12Coroutines.h.
    auto make = [&api](CancellationToken token) { return api.runnerLive(std::move(token)); };
    auto live = co_await call(std::move(make), cancel);
    if (!*guard)
        co_return;
    if (live && *live && !cancel.isCancelled())
        apply(**live);
    else if (live && !*live && !(*live).error().isCancellation() && !cancel.isCancelled())
        failWith((*live).error(), handle);
    // Awaited even when the snapshot failed, so the computers can still appear. Applying them last
    // also matters because apply() clears the error, which could hide a failure reported here.
    auto computers = co_await std::move(agents);
    if (!*guard)
        co_return;
    if (computers && !cancel.isCancelled())
        applyAgents(*computers, handle);
    // The handler may have ended the store's life inside applyAgents(), hence another check before
    // touching the count.
    if (*guard)
        countOut();
}

QCoro::Task<> RunnerLiveStore::loadAgents(RunnerAPI &api, Handler handle, CancellationToken cancel)
{
    const auto guard = alive();
    // Named: see Gcc12Coroutines.h.
    auto make = [&api](CancellationToken token) { return api.runnerAgents(std::move(token)); };
    auto computers = co_await call(std::move(make), cancel);
    if (!*guard || !computers || cancel.isCancelled())
        co_return;
    applyAgents(*computers, handle);
}

QCoro::Task<> RunnerLiveStore::refreshAgents(RunnerAPI *api, Handler handle, CancellationToken cancel)
{
    const auto guard = alive();
    for (;;) {
        // Sleeps first, because follow() has just loaded the computers. A failed refresh does not
        // end the loop.
        const bool slept = co_await m_clock.sleep(agentsInterval, cancel);
        if (!*guard || !slept || cancel.isCancelled())
            co_return;
        co_await loadAgents(*api, handle, cancel);
        if (!*guard)
            co_return;
    }
}

QCoro::Task<bool> RunnerLiveStore::poll(RunnerAPI *api, Handler handle, int polls, CancellationToken cancel)
{
    const auto guard = alive();
    for (int done = 0; done < polls; ++done) {
        const bool slept = co_await m_clock.sleep(pollInterval, cancel);
        if (!*guard || !slept || cancel.isCancelled())
            co_return false;
        // Named: see Gcc12Coroutines.h.
        auto make = [api](CancellationToken token) { return api->runnerLive(std::move(token)); };
        auto live = co_await call(std::move(make), cancel);
        if (!*guard || cancel.isCancelled())
            co_return false;
        // A failed poll still counts towards `polls`, and the phase goes on unless failWith()
        // returns false.
        if (live && *live)
            apply(**live);
        else if (live && !(*live).error().isCancellation() && !failWith((*live).error(), handle))
            co_return false;
    }
    co_return true;
}

QCoro::Task<> RunnerLiveStore::follow(RunnerAPI &api, Handler handle, CancellationToken cancel)
{
    const auto guard = alive();
    co_await load(api, handle, cancel);
    if (!*guard)
        co_return;
    CancellationSource refresh;
    // The callback refers to the local `refresh`; declared after it, the registration is destroyed
    // before it.
    const auto linked = cancel.onCancel([&refresh] { refresh.cancel(); });
    detach(refreshAgents(&api, handle, refresh.token()));
    qint64 attempt = 0;
    int fallback = 0;
    while (!cancel.isCancelled()) {
        const qint64 start = m_clock.monotonicMs();
        bool delivered = false;
        std::optional<CloudError> failure;
        {
            // The inner scope drops the stream before any back-off or poll begins.
            LiveStream stream = api.runnerLiveStream();
            for (;;) {
                std::optional<LiveStream::Event> event = co_await stream.next(cancel);
                if (!*guard)
                    co_return;
                if (!event || cancel.isCancelled())
                    break;
                if (event->kind == LiveStream::Event::Kind::Snapshot) {
                    setStreaming(true);
                    apply(event->snapshot);
                    delivered = true;
                    fallback = 0;
                    continue;
                }
                if (event->kind == LiveStream::Event::Kind::Failed)
                    failure = event->error;
                break;
            }
        }
        setStreaming(false);
        if (cancel.isCancelled())
            break;
        if (failure) {
            if (failure->isCancellation())
                break;
            // Polling or reconnecting would meet the same refusal, so following ends here.
            if (failure->kind() == CloudError::Kind::Unauthorized) {
                if (!failWith(*failure, handle))
                    co_return;
                break;
            }
        } else if (delivered) {
            // A stream that delivered and ended after 4 seconds raises `attempt` and waits; one
            // that lasted 12 seconds resets it and reconnects at once.
            if (m_clock.monotonicMs() - start < std::chrono::milliseconds(healthyStreamDuration).count()) {
                ++attempt;
                const bool slept
                    = co_await m_clock.sleep(reconnectDelay(attempt, m_random.uniform(0, 1)), cancel);
                if (!*guard)
                    co_return;
                if (!slept)
                    break;
            } else {
                attempt = 0;
            }
            continue;
        }
        // Nothing delivered, or a stream error that is not shown: poll, then try the stream again.
        const bool polled = co_await poll(&api, handle, fallback == 2 ? 12 : 1, cancel);
        if (!*guard)
            co_return;
        if (!polled)
            break;
        fallback = std::min(fallback + 1, 2);
    }
    // Needed when the loop ends without `cancel` firing, as after a refusal: the detached refresh
    // would otherwise keep running.
    refresh.cancel();
    setStreaming(false);
}

void RunnerLiveStore::reset()
{
    // m_isStreaming is left alone, since a running follow() may still hold its stream open.
    assign(m_runs, QList<LiveRun>(), &RunnerLiveStore::runsChanged);
    assign(m_prompts, QList<RunPrompt>(), &RunnerLiveStore::promptsChanged);
    assign(m_agents, QList<RunnerAgent>(), &RunnerLiveStore::agentsChanged);
    assign(m_loadedAt, std::optional<QDateTime>(), &RunnerLiveStore::loadedAtChanged);
    assign(m_agentsLoaded, false, &RunnerLiveStore::agentsLoadedChanged);
    setError(std::nullopt);
    m_answered.clear();
    Q_EMIT answeredChanged();
}

} // namespace Pelorin::Relay

#include "moc_RunnerLiveStore.cpp"
