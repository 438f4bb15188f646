/*
 * Turns the application model's signals into one window's navigation state and sends the user's
 * picks back to that model. Picks go out through setSelection; the change comes back as a signal,
 * which ends the peek and emits navigationChanged for the views to read again. Until appeared()
 * has run, notification routes, the cloud refresh loop and the notice countdown wait, since their
 * handlers check m_appeared. Both coroutines guard against this object's end while they are
 * suspended.
 */
#include "App/RootModel.h"

#include "AppModel/AppModel.h"
#include "AppModel/DeepLinks.h"
#include "AppModel/Notifier.h"
#include "PelorinKit/AgentChatStore.h"
#include "PelorinKit/CloudSession.h"
#include "Shared/AssignIfChanged.h"

#include <QPointer>

namespace Pelorin {

// Pages not listed fall to the runner's gate under their sidebar title, so a new page that needs
// no runner must be given a case here.
RootModel::Route RootModel::route(SidebarItem item)
{
    using S = SidebarItem;
    switch (item) {
    case S::CloudApps:
    case S::CloudInsights:
    case S::CloudUsers:
    case S::CloudErrors:
    case S::CloudExplorer:
    case S::CloudProjects:
    case S::CloudDevelopers:
    case S::CloudBilling:
    case S::CloudCode:
        return { Gate::Cloud, std::nullopt };
    case S::Settings:
        return { Gate::None, QStringLiteral("Settings") };
    case S::Docs:
        return { Gate::None, std::nullopt };
    default:
        return { Gate::Runner, SidebarItems::title(item) };
    }
}

RootModel::RootModel(AppModel &app, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_clock(clock)
{
    // Every navigation (page or pinned detail) ends a peek.
    const auto navigated = [this] {
        // Reset before the signal, so that slots reading shownGroup() already get the active
        // group.
        m_peek.reset();
        Q_EMIT navigationChanged();
    };
    connect(&app, &AppModel::selectionChanged, this, navigated);
    connect(&app, &AppModel::pinnedDetailChanged, this, navigated);
    connect(&app, &AppModel::agentOpenChanged, this, [this] { makeRoomForAgent(m_app.agentOpen()); });
    connect(&app, &AppModel::navigationNoticeChanged, this, &RootModel::restartNoticeCountdown);
    connect(&app, &AppModel::cloudVersionChanged, this, &RootModel::restartCloudNav);
    connect(&app.cloud(), &CloudSession::stateChanged, this, &RootModel::cloudAccountChanged);
    // The user let the cloud's edits go with its sign-out: the pinned detail goes with them.
    connect(&app.edits(), &EditGuard::placeLeft, this, [this](EditGuard::Place place) {
        if (place == EditGuard::Place::Cloud && m_appeared)
            m_app.setPinnedDetail(std::nullopt);
    });
    connect(&app.notifier(), &Notifier::pendingRouteChanged, this, [this] {
        if (m_appeared)
            followPendingRoute();
    });
    // Seeded now, so that a later state change for the same user does not count as a switch of
    // accounts.
    if (const auto user = app.cloud().user())
        m_cloudUserId = user->id.wire();
}

void RootModel::appeared()
{
    // The window calls this on every show. The flag lets the first call through and must be set
    // before the restart calls below, which return while it is false.
    if (m_appeared)
        return;
    m_appeared = true;
    makeRoomForAgent(m_app.agentOpen());
    followPendingRoute();
    restartCloudNav();
    restartNoticeCountdown();
}

NavGroup RootModel::activeGroup() const
{
    if (m_app.pinnedDetail())
        return NavGroup::Monitor;
    return NavGroups::of(m_app.selection().value_or(SidebarItem::Overview));
}

void RootModel::selectGroup(NavGroup group)
{
    if (group == activeGroup())
        m_peek.reset();
    else
        m_peek = group;
    if (!m_sidebarVisible) {
        m_sidebarVisible = true;
        Q_EMIT sidebarVisibleChanged();
    }
    Q_EMIT navigationChanged();
}

std::optional<SidebarSelection> RootModel::sidebarSelection() const
{
    if (const auto &pinned = m_app.pinnedDetail()) {
        if (const auto *app = std::get_if<PinnedApp>(&*pinned))
            return SidebarSelection::app(app->id);
        return std::nullopt;
    }
    if (const auto item = m_app.selection())
        return SidebarSelection::item(*item);
    return std::nullopt;
}

void RootModel::setSidebarSelection(const std::optional<SidebarSelection> &selection)
{
    if (!selection)
        return;
    QPointer self(this);
    bool left = false;
    if (const auto *id = std::get_if<QString>(&selection->value)) {
        // Assigning the page clears the pinned detail, so the app is pinned after it.
        left = m_app.setSelection(
            SidebarItem::CloudApps, [app = &m_app, id = *id] { app->setPinnedDetail(PinnedApp { id }); });
    } else {
        const SidebarItem item = std::get<SidebarItem>(selection->value);
        // A pin covers the page: with Runs selected under a pinned app, picking Runs is a change
        // of view and pops no stacks. Picked with no pin over it, Runs goes back to its root.
        const bool shown = !m_app.pinnedDetail() && shownPage() == item;
        std::function<void()> toRoot;
        if (shown) {
            toRoot = [self] {
                if (self)
                    Q_EMIT self->pageRootRequested();
            };
        }
        left = m_app.setSelection(item, std::move(toRoot));
    }
    if (!left)
        Q_EMIT navigationChanged(); // the panel shows the page still shown while the page asks
}

SidebarItem RootModel::shownPage() const
{
    return m_app.selection().value_or(SidebarItem::Overview);
}

void RootModel::setSidebarVisible(bool visible)
{
    if (assignIfChanged(m_sidebarVisible, visible))
        Q_EMIT sidebarVisibleChanged();
}

void RootModel::makeRoomForAgent(bool open)
{
    if (open) {
        // A width of 0 means not measured yet and hides nothing. At 1000 an open side panel is
        // hidden and the flag set; at 1080 it stays. The flag keeps the agent's closing from
        // revealing a panel that was hidden already.
        if (m_sidebarVisible && m_windowWidth > 0 && m_windowWidth < agentRoomWidth) {
            setSidebarVisible(false);
            m_collapsedForAgent = true;
        }
        return;
    }
    if (m_collapsedForAgent) {
        m_collapsedForAgent = false;
        setSidebarVisible(true);
    }
}

void RootModel::dismissNotice()
{
    m_app.setNavigationNotice(std::nullopt);
}

QString RootModel::cloudNavKey() const
{
    const auto user = m_app.cloud().user();
    // User u1 at version 3 gives u1-3; signed out at the same version it gives --3.
    return (user ? user->id.wire() : QStringLiteral("-")) + u'-' + QString::number(m_app.cloudVersion());
}

void RootModel::followPendingRoute()
{
    Notifier &notifier = m_app.notifier();
    const auto route = notifier.pendingRoute();
    if (!route)
        return;
    // Cleared before the page opens, so that a signal raised by this finds no route and one click
    // is not followed twice. The local route is a copy and keeps its values.
    notifier.setPendingRoute(std::nullopt);
    // The page first: assigning it clears every target, so the one set after it survives.
    using K = NotificationRoute::Kind;
    using T = DeepLinks::Target;
    const auto open = [this, id = route->runId](SidebarItem page, T target) {
        m_app.setSelection(page, [links = &m_app.deepLinks(), target, id] { links->setId(target, id); });
    };
    switch (route->kind) {
    case K::AppTest:
        return open(SidebarItem::AppTesting, T::AppTestRun);
    case K::BetaTest:
        return open(SidebarItem::BetaTesting, T::BetaTestRun);
    case K::Workflow:
        return open(SidebarItem::Workflows, T::WorkflowRun);
    }
}

void RootModel::cloudAccountChanged()
{
    // A session's end keeps the pinned detail, hidden in its gate for the same user's return;
    // another user's sign-in unpins it (the account's conversation and checkout go with it in the
    // application model).
    if (const auto user = m_app.cloud().user(); user && user->id.wire() != m_cloudUserId) {
        // Read before the id is overwritten. The id outlives a sign-out: A returning matches it
        // and keeps the pin, B after A loses it, and a first sign-in finds it empty and unpins
        // nothing.
        const bool another = !m_cloudUserId.isEmpty();
        m_cloudUserId = user->id.wire();
        if (m_appeared && another)
            m_app.setPinnedDetail(std::nullopt);
    }
    restartCloudNav();
}

void RootModel::restartCloudNav()
{
    if (!m_appeared)
        return;
    const QString key = cloudNavKey();
    // State changes that leave user and version alone must not disturb the loop already running.
    if (key == m_cloudNavKey)
        return;
    m_cloudNavKey = key;
    m_cloudNav.start([this](CancellationToken cancel) { return cloudNavLoop(cancel); });
}

QCoro::Task<> RootModel::cloudNavLoop(CancellationToken cancel)
{
    QPointer self(this);
    while (!cancel.isCancelled()) {
        co_await m_app.refreshCloudNav();
        // The model may have been destroyed during the wait, so no member is touched before this
        // check; cancel lives in the coroutine's own frame.
        if (!self || cancel.isCancelled())
            co_return;
        co_await m_clock.sleep(cloudNavInterval, cancel);
        if (!self)
            co_return;
    }
}

void RootModel::restartNoticeCountdown()
{
    if (!m_appeared)
        return;
    if (!m_app.navigationNotice()) {
        m_notice.cancel();
        return;
    }
    m_notice.start([this](CancellationToken cancel) { return noticeCountdown(cancel); });
}

QCoro::Task<> RootModel::noticeCountdown(CancellationToken cancel)
{
    QPointer self(this);
    const bool elapsed = co_await m_clock.sleep(noticeLifetime, cancel);
    // A sleep cut short reports false. A countdown that was replaced must not dismiss the newer
    // notice, which has its own 8 seconds.
    if (!self || !elapsed || cancel.isCancelled())
        co_return;
    dismissNotice();
}

} // namespace Pelorin

#include "moc_RootModel.cpp"
