/*
 * Keeps the bookkeeping behind the load templates of the header: begin() and end() frame one run,
 * the generation of a Slot decides whether its result still counts, and countIn() and countOut()
 * drive isLoading. Cancelling may resume a coroutine at once, so state is always updated before a
 * source is cancelled.
 */
#include "PelorinKit/LoadableStore.h"

namespace Pelorin {

LoadableStore::LoadableStore(QObject *parent)
    : QObject(parent)
{ }

LoadableStore::~LoadableStore()
{
    // Operations resumed by the cancellation below find the flag down and touch nothing.
    *m_alive = false;
    m_lifetime.cancel();
}

void LoadableStore::Slot::invalidate()
{
    // A run started at generation 4 finds 5 here and is refused by end(), even if its reply had
    // already arrived.
    ++m_generation;
    m_running = false;
    if (const auto source = std::exchange(m_source, nullptr))
        source->cancel();
}

LoadableStore::Run LoadableStore::begin(Slot *slot, const CancellationToken &cancel)
{
    Run run;
    run.source = std::make_shared<CancellationSource>();
    // The callbacks hold the source weakly, so the Run alone, with the slot while it is current,
    // keeps it alive.
    const std::weak_ptr<CancellationSource> weak = run.source;
    const auto cancelRun = [weak] {
        if (const auto source = weak.lock())
            source->cancel();
    };
    run.byCaller = cancel.onCancel(cancelRun);
    run.byStore = m_lifetime.token().onCancel(cancelRun);
    if (slot) {
        // The newer run counts before the older is cancelled: the older, resumed at once, must
        // already see itself outdated.
        slot->invalidate();
        run.generation = slot->m_generation;
        slot->m_running = true;
        slot->m_source = run.source;
    }
    return run;
}

bool LoadableStore::end(Slot *slot, const Run &run)
{
    if (!slot || slot->m_generation != run.generation)
        return false;
    slot->m_running = false;
    slot->m_source.reset();
    return true;
}

CloudError LoadableStore::cancelled()
{
    return CloudError::transport(QStringLiteral("cancelled"), true);
}

void LoadableStore::setError(std::optional<ShownText> error)
{
    // Clearing the error clears the unread parts too; setting one leaves them for the caller to
    // replace.
    if (!error)
        setUnreadParts({});
    m_errorEndedSession = false;
    assign(m_error, std::move(error), &LoadableStore::errorChanged);
}

void LoadableStore::dropSessionEndedError()
{
    if (m_errorEndedSession)
        setError(std::nullopt);
}

void LoadableStore::setUnreadParts(QStringList parts)
{
    assign(m_unreadParts, std::move(parts), &LoadableStore::errorChanged);
}

bool LoadableStore::failWith(const CloudError &error, const Handler &handle)
{
    // Copied before the handler runs, because the flag must stay readable after the store is
    // destroyed.
    const std::shared_ptr<const bool> guard = m_alive;
    const ShownText text = handle(error);
    if (!*guard)
        return false;
    setError(text);
    // Must follow setError(), which resets this mark.
    m_errorEndedSession = error.kind() == CloudError::Kind::Unauthorized;
    return true;
}

void LoadableStore::countIn()
{
    Q_ASSERT(m_inFlight < std::numeric_limits<qint64>::max());
    // Two overlapping loads notify twice, not four times: on 0 to 1 and on 1 to 0.
    if (++m_inFlight == 1)
        Q_EMIT isLoadingChanged();
}

void LoadableStore::countOut()
{
    Q_ASSERT(m_inFlight > 0);
    if (--m_inFlight == 0)
        Q_EMIT isLoadingChanged();
}

} // namespace Pelorin

#include "moc_LoadableStore.cpp"
