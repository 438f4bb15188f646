#pragma once
// The main window's own navigation state over the application model: which group's panel the
// rail shows (peek), whether the side panel is shown, the agent-panel rule, the notice countdown,
// the cloud rail's refresh loop and the follower of a clicked notification's route. A new main
// window makes a new RootModel and so starts fresh; AppModel's state lives for the process.
//
// Main thread. Timing runs on the injected clock.
#include "App/NavGroup.h"
#include "AppModel/SidebarItem.h"
#include "Shared/Clock.h"
#include "Shared/TaskRunner.h"

#include <QObject>
#include <chrono>
#include <optional>
#include <variant>

namespace Pelorin {

class AppModel;

// What the side panel's list selects: a page, or a monitored cloud app by id.
struct SidebarSelection
{
    std::variant<SidebarItem, QString> value;
    static SidebarSelection item(SidebarItem item) { return { item }; }
    static SidebarSelection app(QString id) { return { std::move(id) }; }
    friend bool operator==(const SidebarSelection &, const SidebarSelection &) = default;
};

class RootModel : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds cloudNavInterval { 60 };
    static constexpr std::chrono::seconds noticeLifetime { 8 };
    // Narrower windows hide the side panel for the agent: the rail, the side panel and the agent at
    // their narrowest leave the page less than 480 points. Wider ones keep it (and the runner's
    // status in its footer) beside the agent.
    static constexpr double agentRoomWidth = 1080;

    enum class Gate { None, Runner, Cloud };
    struct Route
    {
        Gate gate = Gate::None;
        std::optional<QString> title; // the navigation title on the gate
    };
    // The routing table: which gate wraps a page and the title it carries.
    static Route route(SidebarItem item);

    explicit RootModel(AppModel &app, Clock &clock = Clock::system(), QObject *parent = nullptr);

    AppModel &app() const { return m_app; }

    // Once, when the window first shows: the agent-panel rule, the route follower, the loops.
    void appeared();

    NavGroup activeGroup() const;
    NavGroup shownGroup() const { return m_peek.value_or(activeGroup()); }
    std::optional<NavGroup> peek() const { return m_peek; }
    // A rail click: peek at another group, or return to the active one; reveals a hidden panel.
    void selectGroup(NavGroup group);

    std::optional<SidebarSelection> sidebarSelection() const;
    // A row picked in the side panel. An app sets the apps page first, then pins the app; the page
    // shown already goes back to its root (pageRootRequested).
    void setSidebarSelection(const std::optional<SidebarSelection> &selection);

    // The page the detail column shows when nothing is pinned.
    SidebarItem shownPage() const;

    bool sidebarVisible() const { return m_sidebarVisible; }
    // The user's own showing or hiding of the side panel.
    void setSidebarVisible(bool visible);
    bool collapsedForAgent() const { return m_collapsedForAgent; }
    double windowWidth() const { return m_windowWidth; }
    void setWindowWidth(double width) { m_windowWidth = width; }
    void makeRoomForAgent(bool open);

    void dismissNotice();
    // "<user id or ->-<cloudVersion>": a change restarts the cloud rail's loop.
    QString cloudNavKey() const;

Q_SIGNALS:
    void navigationChanged(); // selection, pinned detail, peek: the rail and panel redraw
    void sidebarVisibleChanged();
    // The side panel picked the page shown: its stacks go back to their roots.
    void pageRootRequested();

private:
    void followPendingRoute();
    void cloudAccountChanged();
    void restartCloudNav();
    void restartNoticeCountdown();
    QCoro::Task<> cloudNavLoop(CancellationToken cancel);
    QCoro::Task<> noticeCountdown(CancellationToken cancel);

    AppModel &m_app;
    Clock &m_clock;
    std::optional<NavGroup> m_peek;
    bool m_sidebarVisible = true;
    bool m_collapsedForAgent = false;
    double m_windowWidth = 0;
    bool m_appeared = false;
    QString m_cloudUserId;
    QString m_cloudNavKey;
    TaskRunner m_cloudNav;
    TaskRunner m_notice;
};

} // namespace Pelorin
