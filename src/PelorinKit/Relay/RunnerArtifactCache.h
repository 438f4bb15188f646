#pragma once
// Artifact bytes fetched through the relay, kept in memory within a byte budget (least recently used
// first out), with one shared fetch per artifact variant that every caller asking meanwhile awaits.
// Only bytes are kept; "requested" and "unavailable" are asked again next time. Main thread.
#include "PelorinKit/Relay/RunnerAPI.h"
#include "Shared/AccountOwner.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace Pelorin::Relay {

class RunnerArtifactCache
{
public:
    explicit RunnerArtifactCache(qint64 limit);
    ~RunnerArtifactCache();
    RunnerArtifactCache(const RunnerArtifactCache &) = delete;
    RunnerArtifactCache &operator=(const RunnerArtifactCache &) = delete;

    // The cloud user's cache of 48 MiB (a read store of CloudSession::account()), gone when
    // another user signs in.
    static std::shared_ptr<RunnerArtifactCache> of(AccountOwner &cloudAccount);

    // From the cache, else from the relay (one fetch per key at a time, shared by its callers).
    // Cancelling a caller ends only its own wait.
    CloudTask<ArtifactFetch> data(
        RunArtifact artifact, ArtifactVariant variant, RunnerAPI &api, CancellationToken cancel = {});
    qint64 totalBytes() const { return m_bytes; }
    // Empties the cache and cancels every fetch under way; their callers get its outcome, and
    // nothing it brings is kept.
    void removeAll();

private:
    struct Flight;

    static CloudTask<ArtifactFetch> fetch(
        std::shared_ptr<Flight> flight, RunArtifact artifact, ArtifactVariant variant, RunnerAPI *api);
    void touch(const QString &key);
    void insert(const QString &key, const QByteArray &bytes);

    QHash<QString, QByteArray> m_entries;
    QList<QString> m_order; // least recently used first
    qint64 m_bytes = 0;
    const qint64 m_limit;
    QHash<QString, std::shared_ptr<Flight>> m_inFlight;
    quint64 m_epoch = 0;
    std::shared_ptr<RunnerArtifactCache *> m_self;
};

} // namespace Pelorin::Relay
