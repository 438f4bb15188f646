#pragma once
// The Auto Testing page's state: the runner's sessions, the load state, the table's sort, the start
// form (address, GitHub token, the start under way and its failure), the failed action's alert and
// the path of the session page shown over the list; and the loads, the live progress, the start,
// stop and delete.
//
// Rules:
// - An address is a GitHub repository only when its host ("https://" put before it when it names no
//   scheme) is the GitHub web host and its path names an owner and a repository; only then may a
//   typed token go out. Otherwise a start needs an address with a host.
// - Loads may overlap; the newest started wins, and whoever awaits a reload awaits the newest. A
//   failed load keeps the sessions.
// - Progress events merge into their session; one of a session not listed, or one that leaves a
//   session finished, reloads the list. After events were dropped unread, the page reloads once.
// - The path holds at most one session id: a start, Open and a pending DeepLinks session replace it.
// - Ids go into request paths as one segment; actions run to their end after the page goes and
//   touch this model only while it lives.
//
// Main thread only. Signals fire only on change.
#include "AutoTesting/AutoTestingRecords.h"
#include "Runner/EventStream.h"
#include "Shared/ActionError.h"
#include "Shared/LoadState.h"
#include "Shared/NavPath.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/NewestLoad.h"
#include "TestingKit/PageEvents.h"

#include <QObject>
#include <QSet>
#include <optional>

namespace Pelorin {

class AppModel;

class AutoTestingModel : public QObject
{
    Q_OBJECT
public:
    struct MenuItem
    {
        enum class Kind { Open, Stop, CopyId, Divider, Delete };
        Kind kind;
        QString label;
        bool enabled = true;
        friend bool operator==(const MenuItem &, const MenuItem &) = default;
    };

    explicit AutoTestingModel(AppModel &app, QObject *parent = nullptr);
    ~AutoTestingModel() override;

    AppModel &app() const { return m_app; }
    // The activity store, the first load, the listener and the deep link, until the model goes.
    void start();

    const QList<AutoTestSession> &sessions() const { return m_sessions; }
    const LoadState &loadState() const { return m_state; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(Qt::SortOrder order);
    const QString &url() const { return m_url; }
    void setUrl(const QString &url);
    const QString &token() const { return m_token; }
    void setToken(const QString &token);
    bool starting() const { return m_starting; }
    const std::optional<ShownText> &startError() const { return m_startError; }
    ActionErrorSlot &actionError() { return m_actionError; }
    NavPath &path() { return m_path; }

    // Derived.
    static bool isGitHub(const QString &address);
    bool isGitHub() const { return isGitHub(m_url); }
    bool canStart() const;
    JSONValue startBody() const;
    QList<AutoTestSession> sortedSessions() const; // by start time, then the runner's order
    ShownText subtitle() const; // "3 sessions", "1 sessions"; nothing until a list is read
    const AutoTestSession *target(const QSet<QString> &ids) const;
    static QList<MenuItem> menu(const AutoTestSession &session);

    void open(const QString &sessionId);
    static void copy(const QString &text);

    QCoro::Task<> reload();
    void refresh() { reload(); }
    QCoro::Task<> startSession();
    QCoro::Task<> stop(AutoTestSession session);
    QCoro::Task<> remove(AutoTestSession session);

    // One runner event; reloads when the list must be read again.
    QCoro::Task<> handle(RunnerEvent event);

Q_SIGNALS:
    void sessionsChanged();
    void loadStateChanged();
    void formChanged(); // url, token, starting or the start's error
    void sortChanged();

private:
    QCoro::Task<> load(CancellationToken cancel);
    void takeDeepLink();
    void setSessions(QList<AutoTestSession> sessions);
    void setLoadState(LoadState state);
    void setStarting(bool starting, std::optional<ShownText> error);

    AppModel &m_app;
    QList<AutoTestSession> m_sessions;
    bool m_sessionsRead = false; // a list was read once: the header has a count to show
    LoadState m_state;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    QString m_url;
    QString m_token;
    bool m_starting = false;
    std::optional<ShownText> m_startError;
    ActionErrorSlot m_actionError;
    NavPath m_path;
    NewestLoad m_load;
    PageEvents m_events;
};

} // namespace Pelorin
