#pragma once
// The state of one Auto Testing session's page: the session, the load state and the failed stop's
// alert; the load, the live progress and Stop; and what the page shows of the session: its tiles,
// its five-phase timeline, its created projects and its activity lines (from the application's
// AutoTestLogStore).
//
// Rules:
// - A load replaces the session; a reply without "session" shows one of defaults; a failed load
//   keeps what was shown.
// - Progress events of this session merge into it once it is loaded; one that leaves it finished
//   reloads, each time. After events were dropped unread, the page reloads once.
// - A session is finished when its status is exactly "completed", "failed" or "stopped".
// - "Open" on a created project only selects its testing page.
//
// Main thread only. Signals fire only on change.
#include "AutoTesting/AutoTestingRecords.h"
#include "Runner/EventStream.h"
#include "Shared/ActionError.h"
#include "Shared/LoadState.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/NewestLoad.h"
#include "TestingKit/PageEvents.h"

#include <QObject>
#include <optional>

namespace Pelorin {

class AppModel;
class AutoTestLogStore;
enum class SidebarItem;

class AutoTestSessionModel : public QObject
{
    Q_OBJECT
public:
    struct Tile
    {
        ShownText title;
        ShownText value;
        std::optional<ShownText> detail;
    };
    struct PhaseRow
    {
        QString key;
        ShownText label; // from our table of phases
        Outside status; // "done", "running", "error", "skipped", "pending" or the runner's word
        std::optional<Outside> message; // not empty when present
        std::optional<ShownText> duration;
    };

    AutoTestSessionModel(AppModel &app, QString sessionId, QObject *parent = nullptr);
    ~AutoTestSessionModel() override;

    AppModel &app() const { return m_app; }
    const QString &sessionId() const { return m_sessionId; }
    AutoTestLogStore &logs() const { return m_logs; }
    // The activity store, the first load and the listener, until the model goes. Call once.
    void start();

    const std::optional<AutoTestSession> &session() const { return m_session; }
    const LoadState &loadState() const { return m_state; }
    ActionErrorSlot &actionError() { return m_actionError; }

    // Derived; `now` is when the page is drawn.
    bool isRunning() const { return m_session && !m_session->isFinished(); }
    ShownText title() const; // "Session", else the repository or address
    ShownText subtitle() const;
    QList<Tile> tiles(const QDateTime &now) const;
    QList<PhaseRow> phaseRows(const QDateTime &now) const;
    ShownText noProjectsText() const;
    ShownText noActivityText() const;
    static SidebarItem pageOf(const AutoTestCreatedProject &project);
    void open(const AutoTestCreatedProject &project);

    QCoro::Task<> reload();
    void refresh() { reload(); }
    QCoro::Task<> stop();

    QCoro::Task<> handle(RunnerEvent event);

Q_SIGNALS:
    void sessionChanged();
    void loadStateChanged();

private:
    QCoro::Task<> load(CancellationToken cancel);
    void setSession(std::optional<AutoTestSession> session);
    void setLoadState(LoadState state);

    AppModel &m_app;
    QString m_sessionId;
    AutoTestLogStore &m_logs;
    std::optional<AutoTestSession> m_session;
    LoadState m_state;
    ActionErrorSlot m_actionError;
    NewestLoad m_load;
    PageEvents m_events;
};

} // namespace Pelorin
