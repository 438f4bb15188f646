/*
 * Serves artifact bytes from memory, or joins the callers of one key to a single fetch. data()
 * looks in the entries, then among the flights under way, and starts a detached fetch() only when
 * both miss; fetch() stores the bytes and then answers the waiters through their queues. An epoch
 * number, raised by removeAll(), tells a fetch whether its result still belongs in the cache.
 */
#include "PelorinKit/Relay/RunnerArtifactCache.h"

#include "Shared/AsyncQueue.h"
#include "Shared/TaskRunner.h"

namespace Pelorin::Relay {

using ArtifactResult = std::expected<ArtifactFetch, CloudError>;

// One fetch under way and the callers that wait for it.
struct RunnerArtifactCache::Flight
{
    QString key;
    quint64 epoch = 0;
    CancellationSource cancel;
    QList<AsyncQueue<ArtifactResult>::Writer> waiters;
    std::weak_ptr<RunnerArtifactCache *> cache;
};

RunnerArtifactCache::RunnerArtifactCache(qint64 limit)
    : m_limit(limit)
    , m_self(std::make_shared<RunnerArtifactCache *>(this))
{ }

// The shared pointer is cleared before the flights are cancelled, so a fetch that resumes during
// or after destruction finds no cache and only answers its waiters.
RunnerArtifactCache::~RunnerArtifactCache()
{
    *m_self = nullptr;
    for (const auto &flight : std::as_const(m_inFlight))
        flight->cancel.cancel();
}

std::shared_ptr<RunnerArtifactCache> RunnerArtifactCache::of(AccountOwner &cloudAccount)
{
    return cloudAccount.read<RunnerArtifactCache>(qint64(48) * 1024 * 1024);
}

CloudTask<ArtifactFetch> RunnerArtifactCache::data(
    RunArtifact artifact, ArtifactVariant variant, RunnerAPI &api, CancellationToken cancel)
{
    const QString key = artifact.artifactId + u'/' + rawValue(variant);
    if (const auto it = m_entries.constFind(key); it != m_entries.cend()) {
        touch(key);
        co_return ArtifactFetch::bytes(*it);
    }
    std::shared_ptr<Flight> flight = m_inFlight.value(key);
    AsyncQueue<ArtifactResult> answer(1);
    if (flight) {
        flight->waiters.append(answer.writer());
    } else {
        flight = std::make_shared<Flight>();
        flight->key = key;
        flight->epoch = m_epoch;
        flight->cache = m_self;
        flight->waiters.append(answer.writer());
        // Registered, with its first waiter, before the fetch starts: one that finished at once
        // would otherwise leave its flight behind in the map.
        m_inFlight.insert(key, flight);
        detach(fetch(flight, artifact, variant, &api));
    }
    // From here on no member is touched, so the cache may be destroyed while a caller waits.
    std::optional<ArtifactResult> result = co_await answer.next(cancel);
    if (!result)
        co_return std::unexpected(relayCancellation());
    co_return std::move(*result);
}

// Runs detached from the caller that began it, so `api` must outlive the fetch even when that
// caller has given up.
CloudTask<ArtifactFetch> RunnerArtifactCache::fetch(
    std::shared_ptr<Flight> flight, RunArtifact artifact, ArtifactVariant variant, RunnerAPI *api)
{
    ArtifactResult result = co_await api->runnerArtifact(artifact, variant, flight->cancel.token());
    const std::shared_ptr<RunnerArtifactCache *> owner = flight->cache.lock();
    RunnerArtifactCache *cache = owner ? *owner : nullptr;
    // A fetch abandoned by removeAll() neither fills the emptied cache nor removes a newer fetch.
    if (cache && cache->m_epoch == flight->epoch) {
        if (result && result->kind == ArtifactFetch::Kind::Data)
            cache->insert(flight->key, result->data);
        cache->m_inFlight.remove(flight->key);
    }
    for (const auto &waiter : std::as_const(flight->waiters))
        waiter.push(result);
    co_return result;
}

void RunnerArtifactCache::touch(const QString &key)
{
    const qsizetype at = m_order.indexOf(key);
    if (at < 0)
        return;
    m_order.removeAt(at);
    m_order.append(key);
}

void RunnerArtifactCache::insert(const QString &key, const QByteArray &bytes)
{
    if (const auto old = m_entries.constFind(key); old != m_entries.cend()) {
        m_bytes -= old->size();
        m_entries.remove(key);
        m_order.removeAll(key);
    }
    // With a limit of 48 and entries of 30 and 10, adding 20 makes 60; the oldest goes and 30
    // remain.
    m_entries.insert(key, bytes);
    m_order.append(key);
    m_bytes += bytes.size();
    // The entry just added is last, so it is never evicted by its own insertion.
    while (m_bytes > m_limit && m_order.size() >= 2) {
        const QString oldest = m_order.takeFirst();
        m_bytes -= m_entries.value(oldest).size();
        m_entries.remove(oldest);
    }
}

void RunnerArtifactCache::removeAll()
{
    m_entries.clear();
    m_order.clear();
    m_bytes = 0;
    // The map is emptied and the epoch raised before any cancel, so a fetch that resumes inside
    // cancel() fails the epoch test and cannot disturb this walk.
    const auto flights = std::exchange(m_inFlight, {});
    ++m_epoch;
    for (const auto &flight : flights)
        flight->cancel.cancel();
}

} // namespace Pelorin::Relay
