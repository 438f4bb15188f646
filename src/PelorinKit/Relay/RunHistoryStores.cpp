/*
 * Fetches synced runs through a RunnerAPI and keeps the results for display, one store for the
 * paged list and one for a single run. Both load operations pair a request with a function that
 * applies its reply and leave the running to runLoad, with m_load as the slot. loadMore works
 * outside that slot, so it checks for itself that the store still exists and that the kind is
 * unchanged before it appends.
 */
#include "PelorinKit/Relay/RunHistoryStores.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace Pelorin::Relay {

RunHistoryStore::RunHistoryStore(std::optional<RunKind> kind, QObject *parent)
    : LoadableStore(parent)
    , m_kind(kind)
{ }

void RunHistoryStore::setKind(std::optional<RunKind> kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    // A page of the old kind must not land in the new kind's list.
    m_load.invalidate();
    Q_EMIT kindChanged();
}

void RunHistoryStore::setRuns(std::optional<QList<RunSummary>> runs)
{
    assign(m_runs, std::move(runs), &RunHistoryStore::runsChanged);
}

void RunHistoryStore::setNextCursor(std::optional<QString> cursor)
{
    assign(m_nextCursor, std::move(cursor), &RunHistoryStore::nextCursorChanged);
}

void RunHistoryStore::setLoadingMore(bool loading)
{
    assign(m_isLoadingMore, loading, &RunHistoryStore::isLoadingMoreChanged);
}

QCoro::Task<> RunHistoryStore::load(RunnerAPI &api, Handler handle, CancellationToken cancel)
{
    // Copied now, so that the request keeps the kind it was started for even if setKind runs
    // meanwhile. The api is captured by reference and must outlive the task.
    const std::optional<RunKind> kind = m_kind;
    auto make = [&api, kind](CancellationToken token) {
        return api.runnerRuns(kind, std::nullopt, std::nullopt, pageSize, std::move(token));
    };
    auto apply = [this](RunnerPage<RunSummary> &&page) {
        setRuns(std::move(page.items));
        setNextCursor(std::move(page.nextCursor));
    };
    return runLoad(m_load, std::move(make), std::move(apply), std::move(handle), std::move(cancel));
}

QCoro::Task<> RunHistoryStore::loadMore(RunnerAPI &api, Handler handle, CancellationToken cancel)
{
    if (!m_nextCursor || m_isLoadingMore)
        co_return;
    // Taken before the wait, because the store may be destroyed during it. After resuming, no
    // member may be touched until the guard has been checked.
    const auto guard = alive();
    setLoadingMore(true);
    const std::optional<RunKind> kind = m_kind;
    // Copied for the request, since m_nextCursor can change while it runs.
    const std::optional<QString> cursor = m_nextCursor;
    // Named: see Gcc12Coroutines.h.
    auto make = [&api, kind, cursor](CancellationToken token) {
        return api.runnerRuns(kind, std::nullopt, cursor, pageSize, std::move(token));
    };
    auto page = co_await call(std::move(make), cancel);
    if (!*guard)
        co_return;
    // A page for a kind that is no longer set is dropped without an error; control still reaches
    // the end, where the loading flag is cleared.
    if (page && *page && m_kind == kind) {
        QList<RunSummary> runs = m_runs.value_or(QList<RunSummary>());
        // Pages may overlap, and this set keeps a run from being listed twice: with a and b
        // listed, a page of b and c leaves a, b, c. The copy already listed stays as it is.
        QSet<QString> listed;
        for (const RunSummary &run : runs)
            listed.insert(run.id());
        for (RunSummary &run : (*page)->items) {
            if (!listed.contains(run.id()))
                runs.append(std::move(run));
        }
        setRuns(std::move(runs));
        // A last page without a cursor clears m_nextCursor, and later calls then return at once.
        setNextCursor((*page)->nextCursor);
    } else if (page && !*page && !(*page).error().isCancellation()) {
        if (!failWith((*page).error(), handle))
            co_return;
    }
    setLoadingMore(false);
}

void RunHistoryStore::reset()
{
    setRuns(std::nullopt);
    setNextCursor(std::nullopt);
    setError(std::nullopt);
}

RunDetailStore::RunDetailStore(RunKind kind, QString runId, QObject *parent)
    : LoadableStore(parent)
    , m_kind(kind)
    , m_runId(std::move(runId))
{ }

ShownText RunDetailStore::notSyncedMessage()
{
    return ShownText::ours(u"This run hasn't synced to Pelorin Cloud yet."_s);
}

QCoro::Task<> RunDetailStore::load(RunnerAPI &api, Handler handle, CancellationToken cancel)
{
    const RunKind kind = m_kind;
    const QString runId = m_runId;
    auto make = [&api, kind, runId](
                    CancellationToken token) { return api.runnerRun(kind, runId, std::move(token)); };
    auto apply = [this](RunDetail &&detail) {
        assign(m_detail, std::optional<RunDetail>(std::move(detail)), &RunDetailStore::detailChanged);
    };
    // Wraps the caller's handler, which is not called for a server error with status 404; every
    // other error is passed to it. The handler is moved into the wrapper because the load outlasts
    // this function.
    Handler text = [handle = std::move(handle)](const CloudError &error) {
        if (error.kind() == CloudError::Kind::Server && error.status() == 404)
            return notSyncedMessage();
        return handle(error);
    };
    return runLoad(m_load, std::move(make), std::move(apply), std::move(text), std::move(cancel));
}

} // namespace Pelorin::Relay

#include "moc_RunHistoryStores.cpp"
