#pragma once
// Findings synced to the relay: the list for one filter, page by page, with optimistic triage, and
// one finding's detail with its comments. A triage shows at once, is sent with the version it was
// made against, and is rolled back, rebased or replaced by the relay's row when the answer comes.
// Changes to one finding are sent one after another (each takes the version when it is sent);
// different findings go independently. A cancelled request is rolled back without a word. Main
// thread; a store may be destroyed while calls run.
#include "PelorinKit/LoadableStore.h"
#include "PelorinKit/Relay/RunnerAPI.h"
#include "Shared/AsyncQueue.h"

#include <QHash>

namespace Pelorin::Relay {

class FindingsStore final : public LoadableStore
{
    Q_OBJECT

public:
    static constexpr qint64 pageSize = 50;

    explicit FindingsStore(QObject *parent = nullptr);
    ~FindingsStore() override;

    // Initially open findings of every project, severity and text.
    const FindingQuery &query() const { return m_query; }
    // Does not load: the caller loads after changing it.
    void setQuery(FindingQuery query);
    // Nothing until the first successful load; the relay's order.
    const std::optional<QList<RunnerFinding>> &findings() const { return m_findings; }
    const std::optional<QString> &nextCursor() const { return m_nextCursor; }
    bool isLoadingMore() const { return m_isLoadingMore; }

    std::optional<RunnerFinding> finding(const QString &id) const;

    // The first page for the current query; a page of a query left meanwhile is dropped.
    QCoro::Task<> load(RunnerAPI &api, Handler handle, CancellationToken cancel = {});
    QCoro::Task<> loadMore(RunnerAPI &api, Handler handle, CancellationToken cancel = {});
    // Nothing when the change went through, was never sent (not listed) or was cancelled; else the
    // text for the user. Never touches `error` (a conflict's reload may).
    QCoro::Task<std::optional<QString>> triage(QString id, const FindingTriagePatch &patch, RunnerAPI &api,
        Handler handle, CancellationToken cancel = {});
    // Puts `row` in place of the listed one, or removes it when it no longer matches the status filter.
    void replace(const RunnerFinding &row);
    void reset();

    static QString conflictMessage();

Q_SIGNALS:
    void queryChanged();
    void findingsChanged();
    void nextCursorChanged();
    void isLoadingMoreChanged();

private:
    struct PendingTriage
    {
        qint64 token = 0;
        FindingTriagePatch patch;
        RunnerAPI *api = nullptr;
        Handler handle;
        CancellationToken cancel;
        AsyncQueue<std::optional<QString>>::Writer answer;
    };

    // The patch travels behind a pointer: see Gcc12Coroutines.h.
    QCoro::Task<std::optional<QString>> queueTriage(QString id,
        std::shared_ptr<const FindingTriagePatch> patch, RunnerAPI *api, Handler handle,
        CancellationToken cancel);
    void setFindings(std::optional<QList<RunnerFinding>> findings);
    bool assignIfChangedQuery(FindingQuery &query);
    void writeRow(const RunnerFinding &row);
    void reapplyPendingTriage();
    void showOptimistic(const QString &id);
    void dropPending(const QString &id, qint64 token);
    QCoro::Task<> runTriageChain(QString id);
    // `pending` lives in the chain's frame while this runs.
    QCoro::Task<std::optional<QString>> sendTriage(QString id, const PendingTriage &pending);

    FindingQuery m_query;
    std::optional<QList<RunnerFinding>> m_findings;
    std::optional<QString> m_nextCursor;
    bool m_isLoadingMore = false;
    QHash<QString, RunnerFinding> m_confirmedRow;
    QHash<QString, QList<PendingTriage>> m_pendingTriage;
    QSet<QString> m_chainRunning;
    qint64 m_triageToken = 0;
    Slot m_load;
    CancellationSource m_triageLife; // ends every waiting triage() when the store goes
};

class FindingDetailStore final : public LoadableStore
{
    Q_OBJECT

public:
    explicit FindingDetailStore(RunnerFinding finding, QObject *parent = nullptr);

    const RunnerFinding &finding() const { return m_finding; }
    // Oldest first; nothing until the first successful load.
    const std::optional<QList<FindingComment>> &comments() const { return m_comments; }
    const QList<RunArtifact> &artifacts() const { return m_artifacts; }
    // A triage or a comment is on its way (counted).
    bool isSaving() const { return m_saving > 0; }

    // While saving, the optimistic row stays; comments and artifacts still refresh.
    QCoro::Task<> load(RunnerAPI &api, Handler handle, CancellationToken cancel = {});
    QCoro::Task<std::optional<QString>> triage(
        const FindingTriagePatch &patch, RunnerAPI &api, Handler handle, CancellationToken cancel = {});
    // Trimmed; a blank comment sends nothing.
    QCoro::Task<std::optional<QString>> addComment(
        QString text, RunnerAPI &api, Handler handle, CancellationToken cancel = {});

    static QString conflictMessage();

Q_SIGNALS:
    void findingChanged();
    void commentsChanged();
    void artifactsChanged();
    void isSavingChanged();

private:
    struct PendingTriage
    {
        FindingTriagePatch patch;
        RunnerAPI *api = nullptr;
        Handler handle;
        CancellationToken cancel;
        AsyncQueue<std::optional<QString>>::Writer answer;
    };

    QCoro::Task<std::optional<QString>> queueTriage(std::shared_ptr<const FindingTriagePatch> patch,
        RunnerAPI *api, Handler handle, CancellationToken cancel);
    void setFinding(RunnerFinding finding);
    void countSaving(int delta);
    // The relay's row with the changes still on their way.
    void showOptimistic();
    QCoro::Task<> runTriageChain();
    QCoro::Task<std::optional<QString>> sendTriage(const PendingTriage &pending);

    RunnerFinding m_finding;
    RunnerFinding m_confirmed; // the last row known to come from the relay
    std::optional<QList<FindingComment>> m_comments;
    QList<RunArtifact> m_artifacts;
    int m_saving = 0;
    Slot m_load;
    // One finding's triage calls go one after another, like the list's; the oldest is on its way.
    QList<PendingTriage> m_pending;
    bool m_chainRunning = false;
    CancellationSource m_triageLife;
};

} // namespace Pelorin::Relay
