#pragma once
// The history of synced runs (one kind, or all) page by page, and the detail of one run. Each holds
// no client: its operations take the RunnerAPI to call and a Handler that turns a failure into the
// text kept in `error`. The newest load wins and `isLoading` counts loads, as in the cloud stores;
// a cancelled load changes nothing. Main thread.
#include "PelorinKit/LoadableStore.h"
#include "PelorinKit/Relay/RunnerAPI.h"

namespace Pelorin::Relay {

class RunHistoryStore final : public LoadableStore
{
    Q_OBJECT

public:
    static constexpr qint64 pageSize = 50;

    explicit RunHistoryStore(std::optional<RunKind> kind = std::nullopt, QObject *parent = nullptr);

    std::optional<RunKind> kind() const { return m_kind; }
    // Neither clears the list nor loads; a load still running for the old kind applies nothing.
    void setKind(std::optional<RunKind> kind);
    // Nothing until the first successful load.
    const std::optional<QList<RunSummary>> &runs() const { return m_runs; }
    const std::optional<QString> &nextCursor() const { return m_nextCursor; }
    bool isLoadingMore() const { return m_isLoadingMore; }

    // The first page, replacing the list.
    QCoro::Task<> load(RunnerAPI &api, Handler handle, CancellationToken cancel = {});
    // The next page, appended without the runs already listed; nothing without a cursor or while
    // another runs. `error` is set on failure, never cleared.
    QCoro::Task<> loadMore(RunnerAPI &api, Handler handle, CancellationToken cancel = {});
    void reset();

Q_SIGNALS:
    void kindChanged();
    void runsChanged();
    void nextCursorChanged();
    void isLoadingMoreChanged();

private:
    void setRuns(std::optional<QList<RunSummary>> runs);
    void setNextCursor(std::optional<QString> cursor);
    void setLoadingMore(bool loading);

    std::optional<RunKind> m_kind;
    std::optional<QList<RunSummary>> m_runs;
    std::optional<QString> m_nextCursor;
    bool m_isLoadingMore = false;
    Slot m_load;
};

class RunDetailStore final : public LoadableStore
{
    Q_OBJECT

public:
    RunDetailStore(RunKind kind, QString runId, QObject *parent = nullptr);

    RunKind kind() const { return m_kind; }
    const QString &runId() const { return m_runId; }
    // The last detail received; kept through later failures.
    const std::optional<RunDetail> &detail() const { return m_detail; }

    // A run the relay does not know (404) reads "This run hasn't synced to Pelorin Cloud yet."
    QCoro::Task<> load(RunnerAPI &api, Handler handle, CancellationToken cancel = {});

    static ShownText notSyncedMessage();

Q_SIGNALS:
    void detailChanged();

private:
    const RunKind m_kind;
    const QString m_runId;
    std::optional<RunDetail> m_detail;
    Slot m_load;
};

} // namespace Pelorin::Relay
