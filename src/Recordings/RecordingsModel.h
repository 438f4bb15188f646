#pragma once
// The Recordings page's state and everything that changes it: the runner's sessions 200 at a
// time, filtered on the runner by search, status and tag; the disk use; the live counters of the
// sessions being recorded, kept by the runner's "recording_*" events; the screen-capture warning;
// and the actions that start, pause, resume, stop, rename, tag, favourite, delete and clean up. The
// stream connected again reloads the list and the disk use: a stop sent meanwhile came to nobody.
//
// Rules:
// - A change of search, filter or tag reloads page 1: at once, or 250 ms after the last change
//   while a search is typed. Loads may overlap; a reply is applied only when no newer load has
//   applied its own. A failed load keeps the rows and shows the failure.
// - Load More asks for the page after the rows loaded and drops sessions already listed. It does
//   nothing while the list shown is of filters changed since, and its page is dropped when they
//   change, or a list is loaded, before it answers. Its failure keeps the rows and is the list's
//   error until Load More runs again or a list load starts.
// - A session is live while its status is exactly "recording" or "paused"; the page follows the
//   first live session in list order. Live sessions are never put up for deletion.
// - A reply that should carry the changed session but has no "session" object with an "id"
//   changes no row; the list is reloaded instead.
// - Ids go into request paths as one segment each.
// - Actions run to their end after the page goes and touch this model only while it lives.
//
// Main thread only. Signals fire only on change.
#include "Recordings/RecordingRecords.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerError.h"
#include "Shared/ActionError.h"
#include "Shared/HttpCall.h"
#include "Shared/LoadState.h"
#include "Shared/NavPath.h"
#include "Shared/ShownText.h"
#include "Shared/TaskRunner.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <chrono>
#include <expected>
#include <optional>

namespace Pelorin {

class AppModel;

class RecordingsModel : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype pageSize = 200;
    static constexpr std::chrono::milliseconds searchDelay { 250 };
    static constexpr std::chrono::seconds requestTimeout { 30 };
    static constexpr std::chrono::seconds stopTimeout { 300 };

    struct LiveStats
    {
        double elapsed = 0; // seconds
        qint64 events = 0;
        qint64 frames = 0;
        friend bool operator==(const LiveStats &, const LiveStats &) = default;
    };
    struct Storage
    {
        double bytes = 0;
        qint64 count = 0;
        friend bool operator==(const Storage &, const Storage &) = default;
    };
    struct Filter
    {
        QString value;
        QString label;
    };
    static const QList<Filter> &filters(); // All, Recording, Stopped, Favourites

    explicit RecordingsModel(AppModel &app, QObject *parent = nullptr);
    ~RecordingsModel() override;

    AppModel &app() const { return m_app; }
    // The first load, the disk use and the event listener, until the model goes. Call once.
    void start();

    const QList<RecordingSession> &sessions() const { return m_sessions; }
    qint64 total() const { return m_total; }
    const LoadState &loadState() const { return m_state; }
    const QSet<QString> &selection() const { return m_selection; }
    void setSelection(const QSet<QString> &ids);
    const QString &search() const { return m_search; }
    const QString &filter() const { return m_filter; }
    const QString &tag() const { return m_tag; }
    void setSearch(const QString &search);
    void setFilter(const QString &filter);
    void setTag(const QString &tag);
    const std::optional<Storage> &storage() const { return m_storage; }
    const QHash<QString, LiveStats> &live() const { return m_live; }
    std::optional<LiveStats> liveStats(const QString &id) const;
    const std::optional<Outside> &permissionWarning() const { return m_permissionWarning; }
    void setPermissionWarning(std::optional<Outside> warning);
    bool busy() const { return m_busy; }
    ActionErrorSlot &actionError() { return m_actionError; }
    // The page's stack of opened session ids; the viewer shows the top one.
    NavPath &path() { return m_path; }
    void open(const QString &id);

    // Derived.
    QList<HttpQueryItem> query() const;
    std::optional<RecordingSession> activeSession() const;
    QList<Outside> allTags() const;
    bool isFiltered() const;
    ShownText subtitle() const; // "1 recording", "3 recordings"
    std::optional<QString> storageText() const; // "1.2 MB on disk · 4 sessions"
    qint64 remaining() const; // sessions the runner has beyond those loaded
    // What the banner over the rows says: the last Load More's failure, else a failed reload's
    // while rows are listed, else the disk use's failed read; nothing otherwise.
    std::optional<ShownText> listError() const;
    // Counts shown for a session: the larger of the stored and the live one.
    qint64 shownEvents(const RecordingSession &session) const;
    qint64 shownFrames(const RecordingSession &session) const;
    // Ids of the given sessions that may be deleted (not live), in list order.
    QSet<QString> deletable(const QSet<QString> &ids) const;
    const RecordingSession *find(const QString &id) const;

    // The list.
    QCoro::Task<> load();
    QCoro::Task<> loadMore();
    QCoro::Task<> loadStorage();
    QCoro::Task<> loadAll(); // load, then the disk use
    void refresh(); // loadAll, the newest press wins
    void retryList(); // the banner's Retry: Load More again after its failure, else refresh

    // Actions. startRecording returns the failure's description, nothing on success.
    QCoro::Task<std::optional<ShownText>> startRecording(QString name, QString mode, JSONValue settings);
    QCoro::Task<> update(RecordingSession session, JSONValue fields);
    QCoro::Task<> remove(QSet<QString> ids);
    QCoro::Task<> cleanup();
    QCoro::Task<> control(RecordingSession session, QString action); // "pause", "resume", "stop"
    void rename(const RecordingSession &session, const QString &name);
    void setTags(const RecordingSession &session, const QString &text);
    void toggleFavorite(const RecordingSession &session);
    // "b, a,,a , " -> ["a", "b"]: split at commas, blanks trimmed, empties and repeats dropped, sorted.
    static QStringList tagList(const QString &text);

    // One runner event; those not about recordings, or not of their shape, change nothing.
    QCoro::Task<> handle(RunnerEvent event);

Q_SIGNALS:
    void loadMoreErrorChanged();
    void sessionsChanged();
    void totalChanged();
    void loadStateChanged();
    void selectionChanged();
    void filtersChanged(); // search, filter or tag
    void storageChanged();
    void liveChanged();
    void permissionWarningChanged();
    void busyChanged();

private:
    QCoro::Task<> keyedLoad(bool wait, CancellationToken cancel);
    QCoro::Task<> listen(EventStream::Subscription events, CancellationToken cancel);
    HttpRequest request(QByteArray method, UrlPath path, std::optional<JSONValue> body,
        QList<HttpQueryItem> query = {}, std::chrono::milliseconds timeout = requestTimeout) const;
    void filtersDidChange();
    void setSessions(QList<RecordingSession> sessions);
    void setTotal(qint64 total);
    void setLoadState(LoadState state);
    void setLoadMoreError(std::optional<ShownText> error);
    void setBusy(bool busy);
    void setLive(QHash<QString, LiveStats> live);
    void setStorage(std::optional<Storage> storage);

    AppModel &m_app;
    QList<RecordingSession> m_sessions;
    qint64 m_total = 0;
    LoadState m_state;
    std::optional<ShownText> m_loadMoreError;
    std::optional<ShownText> m_storageError; // the last disk use read failed, with its reason
    QSet<QString> m_selection;
    QString m_search;
    QString m_filter = QStringLiteral("all");
    QString m_tag;
    std::optional<Storage> m_storage;
    QHash<QString, LiveStats> m_live;
    std::optional<Outside> m_permissionWarning;
    bool m_busy = false;
    ActionErrorSlot m_actionError;
    NavPath m_path;
    quint64 m_generation = 0;
    quint64 m_applied = 0;
    quint64 m_filtersSerial = 0; // bumped by every change of search, filter or tag
    quint64 m_listFilters = 0; // m_filtersSerial when the list shown was asked for
    bool m_started = false;
    CancellationSource m_lifetime;
    TaskRunner m_keyed;
    TaskRunner m_storageLoad;
    TaskRunner m_events;
};

} // namespace Pelorin
