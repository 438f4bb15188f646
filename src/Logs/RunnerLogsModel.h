#pragma once
// The agent log page's state: the loaded entries and the runner's total, the known sources, the
// load state, the four filters, Live, the selection, the clear confirmation and the failed action's
// alert; the loads, the head refresh every 3 s while Live is on, the merge of "agent_log" events,
// deleting, clearing and the two exports.
//
// Rules:
// - logs() is in stored order: the first page as the runner sent it, older pages appended, entries
//   from the head refresh and from events in front. It is never sorted; the table sorts a copy of
//   its keys. Refreshes, older pages and events never add an id already loaded.
// - A filter change reloads at once, or 0.3 s after the last change while a search is set; the
//   filter task's load is cancelled by the next change. Of overlapping first-page loads the newest
//   applies; a cancelled load leaves the load state as it was.
// - Older-page and head-refresh replies asked under other filters are dropped.
// - A delete removes only the entries whose DELETE succeeded (a 404 counts: the entry is gone).
// - Waits run on the application's clock; everything ends with the model.
//
// Main thread only. Signals fire only on change.
#include "Logs/AgentLogEntry.h"
#include "Runner/EventStream.h"
#include "Shared/ActionError.h"
#include "Shared/Cancellation.h"
#include "Shared/LoadState.h"
#include "Shared/TaskRunner.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <chrono>
#include <functional>
#include <optional>

namespace Pelorin {

class AppModel;
class RunnerClient;
class RunnerError;

class RunnerLogsModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int pageLimit = 500;
    static constexpr int headLimit = 100;
    static constexpr std::chrono::milliseconds searchDebounce { 300 };
    static constexpr std::chrono::seconds livePollInterval { 3 };
    static constexpr std::chrono::seconds requestTimeout { 30 };

    // The row menu's items for the picked entries, as shown; an empty label is the divider.
    struct MenuItem
    {
        enum class Kind { Copy, ShowOnly, CopySession, Divider, Delete };
        Kind kind;
        QString label;
        friend bool operator==(const MenuItem &, const MenuItem &) = default;
    };

    // Asks where to save a file proposed as `name`; nothing when the user cancels.
    using ChooseFile = std::function<std::optional<QString>(const QString &name)>;

    explicit RunnerLogsModel(AppModel &app, QObject *parent = nullptr);
    ~RunnerLogsModel() override;

    // The filter, sources, live and event tasks, until the model goes. Call once.
    void start();

    const AgentLogList &logs() const { return m_logs; }
    qint64 total() const { return m_total; }
    const QList<Outside> &sources() const { return m_sources; }
    // Why the last read of the sources failed; none once one succeeds.
    const std::optional<ShownText> &sourcesError() const { return m_sourcesError; }
    const LoadState &loadState() const { return m_state; }
    bool loadingMore() const { return m_loadingMore; }

    const QString &level() const { return m_level; }
    void setLevel(const QString &level);
    const Outside &source() const { return m_source; }
    void setSource(const Outside &source);
    const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    int range() const { return m_range; } // hours; 0: all time
    void setRange(int hours);
    // Empties level, source and search and sets the range to all time.
    void clearFilters();
    bool live() const { return m_live; }
    void setLive(bool live);

    const QSet<QString> &selection() const { return m_selection; }
    void setSelection(const QSet<QString> &ids);
    bool confirmClear() const { return m_confirmClear; }
    void setConfirmClear(bool shown);
    ActionErrorSlot &actionError() { return m_actionError; }

    // Derived.
    QString filterKey() const; // "error|agent||24"
    bool isFiltered() const;
    // The oldest loaded entry while more remain on the runner.
    std::optional<QString> lastLoadedId() const;
    ShownText subtitle() const; // "1,234 entries" or "500 of 1,234 entries"
    // The detail pane's entry: the one selected id's first loaded entry.
    std::optional<AgentLogEntry> detailEntry() const;
    // The entries of `ids` in stored order.
    QList<AgentLogEntry> picked(const QSet<QString> &ids) const;
    static QList<MenuItem> menu(const QList<AgentLogEntry> &picked);
    QString clearItemLabel() const; // "Clear All Logs…" or "Clear “agent” Logs…"
    ShownText clearTitle() const;
    ShownText clearMessage() const;
    // The request's query, ordered by key; "from" is the clock's now less the range.
    QMap<QString, QString> query(qint64 offset, int limit) const;
    // Whether an entry that arrives by event belongs to the current filters (the range is not
    // tested).
    bool matches(const AgentLogEntry &entry) const;

    // Clears and fills the clipboard with the picked entries' lines.
    static void copy(const QList<AgentLogEntry> &picked);
    static void copyText(const QString &text);

    QCoro::Task<> load();
    QCoro::Task<> loadMore();
    QCoro::Task<> loadSources();
    QCoro::Task<> refreshHead();
    // Deletes each entry; those the runner keeps stay listed and counted, and the action alert
    // names each with its reason.
    QCoro::Task<> deleteEntries(QList<AgentLogEntry> entries);
    // An entry as that alert names it: its message's first line, cut short, else its time.
    static QString keptEntryName(const AgentLogEntry &entry);
    QCoro::Task<> clear();
    // Refresh: load(), then loadSources().
    QCoro::Task<> reload();
    // Write the loaded list, in stored order, where `choose` says; a failed write shows "Export
    // failed". Nothing is written on cancel.
    void exportJSONL(const ChooseFile &choose);
    void exportCSV(const ChooseFile &choose);

Q_SIGNALS:
    // Changes of logs(): all replaced, `count` entries put in front, `count` appended at the end,
    // the entries of `ids` removed.
    void logsReset();
    void logsPrepended(qsizetype count);
    void logsAppended(qsizetype count);
    void logsRemoved(const QSet<QString> &ids);
    void totalChanged();
    void sourcesChanged(); // sources or sourcesError
    void loadStateChanged();
    void loadingMoreChanged();
    void filtersChanged();
    void liveChanged();
    void selectionChanged();
    void confirmClearChanged();

private:
    QCoro::Task<> loadPage(CancellationToken cancel);
    QCoro::Task<> filterTask(CancellationToken cancel);
    QCoro::Task<> liveTask(CancellationToken cancel);
    QCoro::Task<> headRefresh(CancellationToken cancel);
    QCoro::Task<> listen(EventStream::Subscription events, CancellationToken cancel);
    void merge(const QList<RunnerEvent> &events);
    void filtersDidChange();
    void exportFile(const QByteArray &bytes, const QString &name, const ChooseFile &choose);
    RunnerClient client() const;
    // A failure other than the call's own cancellation goes to the account, then the report.
    void fail(const RunnerError &error, const CancellationToken &cancel);
    void setLoadState(LoadState state);
    void setTotal(qint64 total);
    void setLoadingMore(bool loadingMore);
    void replaceLogs(AgentLogList entries);
    void prepend(AgentLogList entries);
    void removeIds(const QSet<QString> &ids);
    // The reply's entries whose ids are neither loaded nor earlier in the reply.
    AgentLogList unseen(QList<AgentLogEntry> list) const;

    AppModel &m_app;
    AgentLogList m_logs;
    QSet<QString> m_ids;
    qint64 m_total = 0;
    QList<Outside> m_sources;
    std::optional<ShownText> m_sourcesError;
    LoadState m_state;
    QString m_level;
    Outside m_source;
    QString m_search;
    int m_range = 0;
    bool m_live = true;
    bool m_loadingMore = false;
    QSet<QString> m_selection;
    bool m_confirmClear = false;
    ActionErrorSlot m_actionError;

    quint64 m_loadGeneration = 0;
    bool m_started = false;
    CancellationSource m_lifetime; // loads started by actions end with the model
    TaskRunner m_filterTask;
    TaskRunner m_sourcesTask;
    TaskRunner m_liveTask;
    TaskRunner m_events;
};

} // namespace Pelorin
