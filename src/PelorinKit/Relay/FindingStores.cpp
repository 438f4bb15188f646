/*
 * Keeps findings on screen in step with the relay while the user's triage changes are still
 * travelling. Both stores hold the last row taken from the relay apart from the queued patches and
 * build the shown row by replaying those patches over it, so dropping a patch is what rolls it
 * back. triage() queues a patch, shows it and waits on a small answer queue, while a detached
 * chain sends the patches of one finding in order and pushes the answers. Since the store can be
 * destroyed during a co_await, the coroutines take an alive() guard first and test it before
 * touching members again.
 */
#include "PelorinKit/Relay/FindingStores.h"

#include "Shared/TaskRunner.h"

#include <QSet>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace Pelorin::Relay {

namespace {

// A 409 from the server means the version sent with the change is no longer the relay's current
// one; other errors go to the caller's handler.
bool findingsIsConflict(const CloudError &error)
{
    return error.kind() == CloudError::Kind::Server && error.status() == 409;
}

} // namespace

FindingsStore::FindingsStore(QObject *parent)
    : LoadableStore(parent)
{
    // With this filter replace() takes a finding off the list once the relay confirms it as
    // resolved.
    m_query.status = FindingWorkflowStatus::Open;
}

FindingsStore::~FindingsStore()
{
    // Wakes the queueTriage() calls waiting for an answer; they then return without touching the
    // store.
    m_triageLife.cancel();
}

QString FindingsStore::conflictMessage()
{
    return u"Someone changed this finding in the meantime. It now shows their edit."_s;
}

void FindingsStore::setQuery(FindingQuery query)
{
    // Setting an equal query emits nothing, so listeners that reload on the signal are not set off
    // needlessly.
    if (assignIfChangedQuery(query))
        Q_EMIT queryChanged();
}

bool FindingsStore::assignIfChangedQuery(FindingQuery &query)
{
    if (m_query == query)
        return false;
    m_query = std::move(query);
    return true;
}

void FindingsStore::setFindings(std::optional<QList<RunnerFinding>> findings)
{
    assign(m_findings, std::move(findings), &FindingsStore::findingsChanged);
}

// Returns a copy, so the result stays valid when the list is replaced later. An unknown id and a
// list not yet loaded both give nothing.
std::optional<RunnerFinding> FindingsStore::finding(const QString &id) const
{
    if (!m_findings)
        return std::nullopt;
    for (const RunnerFinding &row : *m_findings) {
        if (row.id == id)
            return row;
    }
    return std::nullopt;
}

// Overwrites the listed row and never adds one. The status filter is not consulted here, so an
// optimistically resolved finding stays visible in an open list until its answer arrives.
void FindingsStore::writeRow(const RunnerFinding &row)
{
    if (!m_findings)
        return;
    for (RunnerFinding &listed : *m_findings) {
        if (listed.id == row.id) {
            listed = row;
            Q_EMIT findingsChanged();
            return;
        }
    }
}

QCoro::Task<> FindingsStore::load(RunnerAPI &api, Handler handle, CancellationToken cancel)
{
    // Copied because m_query may change while the request runs; the copy is sent and later
    // compared with the current query.
    const FindingQuery query = m_query;
    auto make = [&api, query](CancellationToken token) {
        return api.runnerFindings(query, std::nullopt, pageSize, std::move(token));
    };
    auto apply = [this, query](RunnerPage<RunnerFinding> &&page) {
        // Dropping the page also leaves the cursor alone, so rows and cursor keep belonging to the
        // same query.
        if (m_query != query)
            return;
        setFindings(std::move(page.items));
        assign(m_nextCursor, std::move(page.nextCursor), &FindingsStore::nextCursorChanged);
        // The page has just replaced the rows with the relay's copies, which lack the changes
        // still queued.
        reapplyPendingTriage();
    };
    return runLoad(m_load, std::move(make), std::move(apply), std::move(handle), std::move(cancel));
}

QCoro::Task<> FindingsStore::loadMore(RunnerAPI &api, Handler handle, CancellationToken cancel)
{
    // Without a cursor there is no further page to ask for, and the flag keeps two calls from
    // fetching the same page.
    if (!m_nextCursor || m_isLoadingMore)
        co_return;
    const auto guard = alive();
    assign(m_isLoadingMore, true, &FindingsStore::isLoadingMoreChanged);
    const FindingQuery query = m_query;
    const std::optional<QString> cursor = m_nextCursor;
    // Named: see Gcc12Coroutines.h.
    auto make = [&api, query, cursor](CancellationToken token) {
        return api.runnerFindings(query, cursor, pageSize, std::move(token));
    };
    auto page = co_await call(std::move(make), cancel);
    if (!*guard)
        co_return;
    // The outer optional is empty when the call brought no result; the inner value holds either
    // the page or the error.
    if (page && *page && m_query == query) {
        QList<RunnerFinding> rows = m_findings.value_or(QList<RunnerFinding>());
        // Rows can move between pages while the relay's list changes, so a page may repeat
        // findings already shown. With 50 rows listed and a page of 50 that repeats 2 of them, 98
        // remain, and the listed copies keep their optimistic state.
        QSet<QString> listed;
        for (const RunnerFinding &row : rows)
            listed.insert(row.id);
        for (RunnerFinding &row : (*page)->items) {
            if (!listed.contains(row.id))
                rows.append(std::move(row));
        }
        setFindings(std::move(rows));
        assign(m_nextCursor, (*page)->nextCursor, &FindingsStore::nextCursorChanged);
    } else if (page && !*page && !(*page).error().isCancellation()) {
        if (!failWith((*page).error(), handle))
            co_return;
    }
    // Also reached when the page was dropped or the request cancelled; otherwise the flag would
    // block later calls.
    assign(m_isLoadingMore, false, &FindingsStore::isLoadingMoreChanged);
}

void FindingsStore::reapplyPendingTriage()
{
    for (auto it = m_pendingTriage.cbegin(); it != m_pendingTriage.cend(); ++it) {
        // dropPending() leaves an empty list under the id, which queueTriage() removes later.
        if (it.value().isEmpty())
            continue;
        const QString &id = it.key();
        const std::optional<RunnerFinding> row = finding(id);
        // With no confirmed row the lowest number stands in, so the listed row wins whatever its
        // version.
        const qint64 confirmed = m_confirmedRow.contains(id) ? m_confirmedRow.value(id).version
                                                             : std::numeric_limits<qint64>::min();
        // Only a higher version replaces the base: a row at version 7 takes over from 5, while
        // another row at 5 leaves it as it is.
        if (row && row->version > confirmed)
            m_confirmedRow.insert(id, *row);
        showOptimistic(id);
    }
}

// Starts from the confirmed row and replays the queued patches oldest first. If one patch sets
// upvotes from 3 to 4 and the next resolves the finding, dropping the first leaves 3 upvotes and
// still resolved.
void FindingsStore::showOptimistic(const QString &id)
{
    if (!m_confirmedRow.contains(id) || !finding(id))
        return;
    RunnerFinding row = m_confirmedRow.value(id);
    for (const PendingTriage &pending : m_pendingTriage.value(id))
        row = pending.patch.appliedTo(row);
    writeRow(row);
}

// Finds the change by token, because the queue may have grown meanwhile. Dropping one that is
// already gone does nothing, which matters as both sendTriage() and the chain call this.
void FindingsStore::dropPending(const QString &id, qint64 token)
{
    auto it = m_pendingTriage.find(id);
    if (it != m_pendingTriage.end())
        it->removeIf([token](const PendingTriage &pending) { return pending.token == token; });
}

QCoro::Task<std::optional<QString>> FindingsStore::triage(
    QString id, const FindingTriagePatch &patch, RunnerAPI &api, Handler handle, CancellationToken cancel)
{
    // The patch is copied before the coroutine starts, so the caller's reference need not outlive
    // this call. The api is kept as a plain pointer and must live until the change has been sent.
    return queueTriage(std::move(id), std::make_shared<const FindingTriagePatch>(patch), &api,
        std::move(handle), std::move(cancel));
}

QCoro::Task<std::optional<QString>> FindingsStore::queueTriage(QString id,
    std::shared_ptr<const FindingTriagePatch> patch, RunnerAPI *api, Handler handle, CancellationToken cancel)
{
    const std::optional<RunnerFinding> listed = finding(id);
    if (!listed)
        co_return std::nullopt;
    // Only the first queued change takes the listed row as its base. Later on that row already
    // shows earlier patches, and taking it would make them impossible to roll back.
    if (m_pendingTriage.value(id).isEmpty())
        m_confirmedRow.insert(id, *listed);
    const qint64 token = ++m_triageToken;
    AsyncQueue<std::optional<QString>> answer(1);
    // Named: see Gcc12Coroutines.h.
    PendingTriage entry;
    entry.token = token;
    entry.patch = *patch;
    entry.api = api;
    entry.handle = std::move(handle);
    entry.cancel = std::move(cancel);
    entry.answer = answer.writer();
    // Queued before the chain starts, since the chain ends as soon as it finds the list empty.
    m_pendingTriage[id].append(std::move(entry));
    showOptimistic(id);
    if (!m_chainRunning.contains(id)) {
        // Marked before the chain is started, so a second change to this finding joins the queue
        // instead of starting a parallel chain.
        m_chainRunning.insert(id);
        detach(runTriageChain(id));
    }
    const auto guard = alive();
    const CancellationToken life = m_triageLife.token();
    // The outer optional is empty when the wait ended without an answer; an empty inner one is an
    // answer with no text to show.
    std::optional<std::optional<QString>> text = co_await answer.next(life);
    if (!*guard || !text)
        co_return std::nullopt;
    // The last caller clears up. While another change is queued or the chain still runs, the
    // confirmed row is needed; once it is gone, the next change takes a fresh base from the list.
    if (m_pendingTriage.value(id).isEmpty() && !m_chainRunning.contains(id)) {
        m_pendingTriage.remove(id);
        m_confirmedRow.remove(id);
    }
    co_return *text;
}

// Sends the finding's changes one at a time, oldest first, until none is left.
QCoro::Task<> FindingsStore::runTriageChain(QString id)
{
    const auto guard = alive();
    for (;;) {
        // Read anew on each round, because changes may be queued or dropped while a request is
        // awaited.
        const QList<PendingTriage> pending = m_pendingTriage.value(id);
        if (pending.isEmpty())
            break;
        const PendingTriage next = pending.first();
        std::optional<QString> text = co_await sendTriage(id, next);
        if (!*guard)
            co_return;
        // A change its caller no longer waits for still counts as answered.
        dropPending(id, next.token);
        // Pushed after the drop, so the woken caller no longer finds its own change among the
        // pending ones.
        next.answer.push(std::move(text));
    }
    // Nothing is awaited between finding the list empty and this line, so no change can slip in
    // unsent; a later one starts a new chain.
    m_chainRunning.remove(id);
}

QCoro::Task<std::optional<QString>> FindingsStore::sendTriage(QString id, const PendingTriage &pending)
{
    if (!m_confirmedRow.contains(id)) {
        dropPending(id, pending.token);
        co_return std::nullopt;
    }
    const auto guard = alive();
    // Read at sending time, not when queued: if two changes are made at version 5 and the first
    // comes back as 6, the second is sent against 6.
    const RunnerFinding sentAgainst = m_confirmedRow.value(id);
    FindingTriagePatch patch = pending.patch;
    // The version when the change is sent: one queued behind another goes against its answer.
    patch.expectedVersion = sentAgainst.version;
    RunnerAPI *api = pending.api;
    // Named: see Gcc12Coroutines.h.
    auto make = [api, id, patch](
                    CancellationToken token) { return api->updateFinding(id, patch, std::move(token)); };
    auto reply = co_await call(std::move(make), pending.cancel);
    if (!*guard || !reply)
        co_return std::nullopt;
    if (*reply) {
        const RunnerFinding row = (*reply)->carryingListFields(sentAgainst);
        // Dropped before the row is rebuilt, or the patch would be applied again on top of the
        // relay's own result.
        dropPending(id, pending.token);
        // A load may have confirmed a newer row while the request ran: an answer at version 6 does
        // not overwrite a confirmed 7.
        if (!m_confirmedRow.contains(id) || m_confirmedRow.value(id).version <= row.version)
            m_confirmedRow.insert(id, row);
        // While more changes wait, the row stays listed even if it no longer matches the filter;
        // the answer to the last one lets replace() decide.
        if (!m_pendingTriage.value(id).isEmpty())
            showOptimistic(id);
        else
            replace(m_confirmedRow.value(id, row));
        co_return std::nullopt;
    }
    const CloudError error = (*reply).error();
    dropPending(id, pending.token);
    if (const std::optional<RunnerFinding> listed = finding(id)) {
        const qint64 confirmed = m_confirmedRow.contains(id) ? m_confirmedRow.value(id).version
                                                             : std::numeric_limits<qint64>::min();
        // The listed row may carry optimistic patches, but these keep its version. At an equal
        // version it must not become the base, or the failed change would survive its rollback.
        if (listed->version > confirmed)
            m_confirmedRow.insert(id, *listed);
    }
    // This is the rollback: the failed patch has left the queue, so the row is rebuilt from the
    // rest. It comes before the cancellation check, so a cancelled change disappears too.
    showOptimistic(id);
    if (error.isCancellation())
        co_return std::nullopt;
    if (findingsIsConflict(error)) {
        // The chain waits here, so a change queued behind this one is not sent until the reload
        // has ended.
        co_await load(*api, pending.handle, pending.cancel);
        if (!*guard)
            co_return std::nullopt;
        if (const std::optional<RunnerFinding> listed = finding(id)) {
            m_confirmedRow.insert(id, *listed);
            showOptimistic(id);
        }
        co_return conflictMessage();
    }
    co_return pending.handle(error);
}

void FindingsStore::replace(const RunnerFinding &row)
{
    if (!finding(row.id))
        return;
    // Only the status is compared; a row that no longer fits the project, severity or text filter
    // stays. With the open filter, a row that is now resolved is removed.
    if (m_query.status && *m_query.status != row.workflowStatus()) {
        QList<RunnerFinding> rows = *m_findings;
        const auto it = std::find_if(
            rows.begin(), rows.end(), [&row](const RunnerFinding &f) { return f.id == row.id; });
        // The iterator is valid because finding() above has already established that the id is
        // listed.
        rows.erase(it);
        setFindings(std::move(rows));
        return;
    }
    writeRow(row);
}

// The query and the queued changes are kept. Those changes are still sent, but with no list there
// is no row for them to update.
void FindingsStore::reset()
{
    setFindings(std::nullopt);
    assign(m_nextCursor, std::optional<QString>(), &FindingsStore::nextCursorChanged);
    setError(std::nullopt);
}

// ---- One finding ---------------------------------------------------------------------------------

FindingDetailStore::FindingDetailStore(RunnerFinding finding, QObject *parent)
    : LoadableStore(parent)
    , m_finding(finding)
    , m_confirmed(std::move(finding))
{ }

QString FindingDetailStore::conflictMessage()
{
    return u"Someone changed this finding in the meantime. It now shows their edit; make your change again if it still applies."_s;
}

void FindingDetailStore::setFinding(RunnerFinding finding)
{
    assign(m_finding, std::move(finding), &FindingDetailStore::findingChanged);
}

// Signals only when the count leaves or returns to zero: two overlapping saves go 0, 1, 2, 1, 0
// and emit twice.
void FindingDetailStore::countSaving(int delta)
{
    const bool was = isSaving();
    m_saving += delta;
    if (was != isSaving())
        Q_EMIT isSavingChanged();
}

void FindingDetailStore::showOptimistic()
{
    RunnerFinding row = m_confirmed;
    for (const PendingTriage &pending : m_pending)
        row = pending.patch.appliedTo(row);
    setFinding(std::move(row));
}

QCoro::Task<> FindingDetailStore::load(RunnerAPI &api, Handler handle, CancellationToken cancel)
{
    const QString id = m_finding.id;
    auto make = [&api, id](CancellationToken token) { return api.runnerFinding(id, std::move(token)); };
    auto apply = [this](RunnerFindingDetail &&detail) {
        // Changes still on their way stay on top of the relay's newer row.
        m_confirmed = std::move(detail.finding);
        showOptimistic();
        QList<FindingComment> comments = std::move(detail.comments);
        // A comment without a date counts as far in the past and sorts first. The stable sort
        // keeps the relay's order among comments with equal or missing dates.
        std::stable_sort(
            comments.begin(), comments.end(), [](const FindingComment &a, const FindingComment &b) {
                const QDateTime earliest
                    = QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min() / 2, Qt::UTC);
                return a.createdAt.value_or(earliest) < b.createdAt.value_or(earliest);
            });
        assign(m_comments, std::optional<QList<FindingComment>>(std::move(comments)),
            &FindingDetailStore::commentsChanged);
        assign(m_artifacts, std::move(detail.artifacts), &FindingDetailStore::artifactsChanged);
    };
    return runLoad(m_load, std::move(make), std::move(apply), std::move(handle), std::move(cancel));
}

QCoro::Task<std::optional<QString>> FindingDetailStore::triage(
    const FindingTriagePatch &patch, RunnerAPI &api, Handler handle, CancellationToken cancel)
{
    return queueTriage(
        std::make_shared<const FindingTriagePatch>(patch), &api, std::move(handle), std::move(cancel));
}

QCoro::Task<std::optional<QString>> FindingDetailStore::queueTriage(
    std::shared_ptr<const FindingTriagePatch> patch, RunnerAPI *api, Handler handle, CancellationToken cancel)
{
    AsyncQueue<std::optional<QString>> answer(1);
    PendingTriage entry; // named: see Gcc12Coroutines.h
    entry.patch = *patch;
    entry.api = api;
    entry.handle = std::move(handle);
    entry.cancel = std::move(cancel);
    entry.answer = answer.writer();
    // No token is needed here: changes join at the end and leave from the front, so the one being
    // sent stays first.
    m_pending.append(std::move(entry));
    // Counted once for each queued change and taken back in sendTriage() when its reply is in.
    countSaving(+1);
    showOptimistic();
    if (!m_chainRunning) {
        m_chainRunning = true;
        detach(runTriageChain());
    }
    const auto guard = alive();
    std::optional<std::optional<QString>> text = co_await answer.next(m_triageLife.token());
    if (!*guard || !text)
        co_return std::nullopt;
    co_return *text;
}

QCoro::Task<> FindingDetailStore::runTriageChain()
{
    const auto guard = alive();
    while (!m_pending.isEmpty()) {
        // A copy, since sendTriage() removes the queue's first entry and goes on using the handler
        // and cancellation token of the one it was given.
        const PendingTriage next = m_pending.first();
        std::optional<QString> text = co_await sendTriage(next);
        if (!*guard)
            co_return;
        next.answer.push(std::move(text));
    }
    m_chainRunning = false;
}

QCoro::Task<std::optional<QString>> FindingDetailStore::sendTriage(const PendingTriage &pending)
{
    const auto guard = alive();
    const RunnerFinding before = m_confirmed;
    FindingTriagePatch patch = pending.patch;
    patch.expectedVersion = before.version;
    RunnerAPI *api = pending.api;
    const QString id = before.id;
    // Named: see Gcc12Coroutines.h.
    auto make = [api, id, patch](
                    CancellationToken token) { return api->updateFinding(id, patch, std::move(token)); };
    auto reply = co_await call(std::move(make), pending.cancel);
    if (!*guard || !reply)
        co_return std::nullopt;
    // Comes before both showOptimistic() calls below: after a success the patch is already part of
    // the relay's row, after a failure it must vanish.
    m_pending.removeFirst();
    countSaving(-1);
    if (*reply) {
        // Becomes the base for the changes still queued, and its version is the one the next of
        // them is sent with.
        m_confirmed = (*reply)->carryingListFields(before);
        showOptimistic();
        co_return std::nullopt;
    }
    showOptimistic(); // this change rolls back; later ones stay
    const CloudError error = (*reply).error();
    if (error.isCancellation())
        co_return std::nullopt;
    if (findingsIsConflict(error)) {
        // A successful reload replaces m_confirmed, so the next queued change is sent with the
        // version that the reload brought.
        co_await load(*api, pending.handle, pending.cancel);
        if (!*guard)
            co_return std::nullopt;
        co_return conflictMessage();
    }
    co_return pending.handle(error);
}

// Unlike a triage, a comment is not shown in advance: it joins the list once the relay has
// returned it, and a failure leaves the list untouched.
QCoro::Task<std::optional<QString>> FindingDetailStore::addComment(
    QString text, RunnerAPI &api, Handler handle, CancellationToken cancel)
{
    const QString body = text.trimmed();
    if (body.isEmpty())
        co_return std::nullopt;
    const auto guard = alive();
    countSaving(+1);
    const QString id = m_finding.id;
    // Named: see Gcc12Coroutines.h.
    auto make = [&api, id, body](
                    CancellationToken token) { return api.addFindingComment(id, body, std::move(token)); };
    auto reply = co_await call(std::move(make), cancel);
    if (!*guard || !reply)
        co_return std::nullopt;
    countSaving(-1);
    if (!*reply)
        co_return message(reply, handle);
    QList<FindingComment> comments = m_comments.value_or(QList<FindingComment>());
    comments.append(**reply);
    assign(m_comments, std::optional<QList<FindingComment>>(std::move(comments)),
        &FindingDetailStore::commentsChanged);
    co_return std::nullopt;
}

} // namespace Pelorin::Relay

#include "moc_FindingStores.cpp"
