#pragma once
// The review queue tab without widgets: the items of one review status (or all), the count of
// every status, and approve, reject, correct and clearing the reviewed items, each followed by a
// reload. A load asks for the items and the counts at once and shows the items first; the newest
// load wins. Main thread.
#include "Panes/PaneState.h"
#include "Settings/AI/AIReviewItem.h"
#include "Settings/AI/AISheetModel.h"
#include "Shared/JSONRecord.h"
#include "Shared/KeptFor.h"
#include "Shared/TaskRunner.h"

#include <QHash>
#include <QObject>
#include <functional>

namespace Pelorin {

class AppModel;

// What clearing the reviewed items answers.
struct AIReviewCleared
{
    std::optional<qint64> deleted; // a count left out is none, never 0

    PELORIN_JSON_READ_RECORD(AIReviewCleared)
    static constexpr FieldTable fields { field("deleted", &AIReviewCleared::deleted) };
};

class AIReviewQueueModel : public QObject
{
    Q_OBJECT
public:
    explicit AIReviewQueueModel(AppModel &app, QObject *parent = nullptr);

    // The filter's choices in picker order; "all" last.
    static const QStringList &statuses();

    PaneState &state() const { return *m_state; }
    const QString &status() const { return m_status; }
    // A new filter reloads.
    void setStatus(const QString &status);
    const QList<AIReviewItem> &items() const { return m_items; }
    // Whether items() are the current filter's: false while its list was never read (a failed
    // load of another filter shows none of the last one's, and no empty text either).
    bool itemsKnown() const { return m_itemsStatus == m_status; }
    const QHash<QString, qint64> &stats() const { return m_stats; }
    qint64 count(const QString &status) const { return m_stats.value(status, 0); }
    // Whether counts were read for this account: a failed count keeps the last ones read.
    bool statsKnown() const { return m_statsKnown; }
    // "Pending (3)", "All"; "Pending" while the counts are unknown (never a count of 0 unread).
    QString choiceTitle(const QString &status) const;
    // The line shown while the list is empty.
    ShownText emptyText() const;
    bool canClear() const;
    // "Removed 1 reviewed item." / "Removed 12 reviewed items.".
    static QString removedText(qint64 count);

    QCoro::Task<> load(CancellationToken cancel = {});
    void act(const AIReviewItem &item, const QString &action);
    // The correction sheet's save: nothing on success (after the reload), else the failure's text.
    QCoro::Task<std::optional<ShownText>> correct(AIReviewItem item, QString text);
    void clearReviewed();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel);
    QCoro::Task<> reload();
    QCoro::Task<> actTask(AIReviewItem item, QString action);
    QCoro::Task<> clearTask();
    QCoro::Task<PaneResult> clearCall(RunnerClient client, CancellationToken cancel);

    AppModel &m_app;
    PaneState *m_state;
    QString m_status = QStringLiteral("pending");
    QList<AIReviewItem> m_items;
    std::optional<QString> m_itemsStatus; // the filter items() were read for
    QHash<QString, qint64> m_stats;
    bool m_statsKnown = false;
    KeptFor m_statsFor; // whose counts m_stats are
    std::optional<qint64> m_deleted; // what the last clear said it removed
    TaskRunner m_reload;
};

// The correction sheet's state: the text, which starts as the item's output, and the save, which
// belongs to the caller. Main thread.
class AICorrectionSheetModel : public AISheetModel
{
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<std::optional<ShownText>>(QString)>;

    AICorrectionSheetModel(AIReviewItem item, Save save, QObject *parent = nullptr);

    const AIReviewItem &item() const { return m_item; }
    const QString &text() const { return m_text; }
    void setText(const QString &text);
    bool canSave() const;
    void submit();

private:
    AIReviewItem m_item;
    QString m_text;
    Save m_save;
};

} // namespace Pelorin
