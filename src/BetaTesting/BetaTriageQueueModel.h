#pragma once
// The Triage pane's state: the runner's queue of unreviewed findings of every webapp, worked
// through from the keyboard. c confirms the selected finding, f marks it a false positive, j and k
// move in queue order (most severe first, then oldest, then reply order).
//
// Rules:
// - The newest load wins; a failed load (a reply without its list of findings among them) keeps
//   the list and the selection.
// - A load that got `limit` findings got the queue's first only: cutText() says so until a load
//   gets fewer.
// - A review removes its finding on success and selects the finding now at its place in queue
//   order; a failed one sets the error, which stays until clearError().
// - Held keys: auto-repeated c and f do nothing, and a finding whose review is on its way is not
//   sent again (a held key confirmed unseen findings).
// - Reviews run to their end after a reload and touch this model only while it lives.
//
// Main thread only. changed() fires after every change.
#include "BetaTesting/BetaFindingBrowserModel.h"
#include "Shared/Cancellation.h"
#include "Shared/LoadState.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/NewestLoad.h"
#include "TestingKit/RetryAction.h"

#include <QObject>
#include <QSet>

namespace Pelorin {

class BetaTestingModel;

class BetaTriageQueueModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int limit = 500;

    explicit BetaTriageQueueModel(BetaTestingModel &page, QObject *parent = nullptr);
    ~BetaTriageQueueModel() override;

    // The findings, their table and the selection, shared with the inspector.
    BetaFindingBrowserModel &browser() const { return *m_browser; }
    const QList<BetaFinding> &findings() const { return m_browser->findings(); }
    QList<BetaFinding> ordered() const;
    const std::optional<QString> &selection() const { return m_browser->selection(); }
    void setSelection(std::optional<QString> id) { m_browser->setSelection(std::move(id)); }
    const LoadState &loadState() const { return m_state; }
    bool isLoading() const { return m_load.isRunning(); }
    const std::optional<ShownText> &error() const { return m_error; }
    void clearError();
    // The banner's Retry: clears the error and sends the failed review again.
    void retry();
    int reviewed() const { return m_reviewed; }
    // "Showing the first 500 findings. Refresh after reviewing them for the rest." while the
    // newest load was cut at `limit`; empty otherwise.
    QString cutText() const;
    ShownText emptyTitle() const; // "Inbox zero" once loaded, else "Loading…"

    QCoro::Task<> reload(); // the newest load, awaited to its end
    void refresh();
    // 1 confirms the selected finding, -1 marks it a false positive; awaited to its end.
    QCoro::Task<> review(int value);
    void move(int step);
    // The table's letter keys; true when the key is one of the pane's.
    bool handleKey(QChar key, bool autoRepeat = false);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> load(CancellationToken cancel);
    QCoro::Task<> reviewOf(QString id, int value);

    BetaTestingModel &m_page;
    BetaFindingBrowserModel *m_browser;
    LoadState m_state;
    std::optional<ShownText> m_error;
    RetryAction m_retry;
    int m_reviewed = 0;
    qsizetype m_loadedCount = 0; // findings the newest load got
    QSet<QString> m_inReview;
    NewestLoad m_load;
    CancellationSource m_reviews;
};

} // namespace Pelorin
