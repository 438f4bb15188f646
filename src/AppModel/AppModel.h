#pragma once
// The root model of the application: created once per process, shared by every window, the
// settings window and the tray. It owns the long-lived services (supervisor, runner account, event
// stream, cloud session, notifier, updater, deep links, approval centers, agent chat store) and the
// state several pages share: the selected page and pinned detail, the palette and agent flags, the
// runs in progress, the unread count, the cloud rail's data, the billing checkout and the appearance.
//
// Main thread only. Every observed member notifies through its own signal, and only when the
// assigned value differs from the stored one, except where a setter names effects that run on every
// assignment (selection, appearance, agentOpen). No widget header: windows are reached through the
// WindowHost the shell installs.
#include "AppModel/AppServices.h"
#include "AppModel/BillingCheckoutBaseline.h"
#include "AppModel/CloudSyncStatus.h"
#include "AppModel/NotificationRoute.h"
#include "AppModel/SidebarItem.h"
#include "PelorinKit/AgentRoute.h"
#include "PelorinKit/Billing.h"
#include "PelorinKit/CloudSignIn.h"
#include "PelorinKit/MonitoredApp.h"
#include "Runner/RunnerError.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/Clock.h"
#include "Shared/EditGuard.h"
#include "Shared/KeptFor.h"
#include "Shared/TaskRunner.h"
#include "Shared/UserDefaults.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace Pelorin {

class AgentChatStore;
class RunnerAgentStore;
class AppApprovalHost;
class ApprovalHost;
class AppUpdater;
class CloudSession;
class DeepLinks;
class DesktopConfirmationCenter;
class EventStream;
class Keychain;
class Notifier;
class RunnerAuth;
class RunnerClient;
class RunnerEvent;
class WorkflowConfirmationCenter;
struct HttpRequest;

enum class Appearance { System, Light, Dark };
QString rawValue(Appearance appearance); // "system", "light", "dark"
std::optional<Appearance> appearanceFromRawValue(QStringView text); // exact, case-sensitive

namespace AppSettings {
inline const Setting<QString> appearance { "appearance", QStringLiteral("system") };
inline const Setting<bool> agentOpen { "agentOpen", false };
inline const Setting<std::optional<QString>> initialSection { "initialSection", std::nullopt };
inline const Setting<std::optional<QString>> initialRoute { "initialRoute", std::nullopt };
inline const Setting<std::optional<QString>> pendingCloudSyncDisconnectUser {
    "pendingCloudSyncDisconnectUser", std::nullopt
};
inline const Setting<bool> pendingCloudSyncDisconnect { "pendingCloudSyncDisconnect", false };
inline const Setting<JSONValue> cloudSyncAgentIds { "cloudSyncAgentIds", JSONValue() };
inline const Setting<QString> settingsTab { "settingsTab", QString() };
} // namespace AppSettings

class AppModel : public QObject
{
    Q_OBJECT
public:
    // What the model takes from its surroundings; tests replace any of it.
    struct Dependencies
    {
        UserDefaults *defaults = nullptr; // UserDefaults::standard() when none
        Clock *clock = &Clock::system();
        RandomSource *random = &RandomSource::system();
        // The runner's surroundings (executable, ports, listener check); clock and random above win.
        RunnerSupervisor::Dependencies supervisor;
        QUrl cloudBaseURL; // CloudClient::productionBaseURL() when empty
        std::shared_ptr<Keychain> cloudKeychain; // in memory when none (tests)
        std::shared_ptr<Keychain> runnerKeychain; // in memory when none (tests)
        // The keyring of any other service (a page's own items); in memory when none (tests).
        std::function<std::shared_ptr<Keychain>(const QString &service)> keychainFor;
        // Whether a secret store keeps sign-ins between launches; empty: yes (tests).
        std::function<bool()> keyringAvailable;
        CloudSignIn::BrowserOpener openBrowser; // the cloud sign-in's browser step
        // Opens an http(s) address in the default browser; other schemes never reach it.
        std::function<void(const QUrl &)> openExternal;
        // Applies the appearance to the application's windows.
        std::function<void(Appearance)> applyAppearance;
        // The software update feed; nothing: updates off (tests). AppModel() takes the configured one.
        std::optional<QUrl> updateFeed;
        // The cloud relay's finding fetch: the run id of a beta finding, nothing when it has none.
        // Nothing: the relay client of the model's cloud session (runnerFinding).
        FindingRunFetcher fetchFindingRun;
    };

    // The application's own dependencies: the configured update feed, the desktop's secret store
    // for both sign-ins and the runner's port (PELORIN_RUNNER_PORT when set, else the usual one).
    // The shell adds its window callbacks.
    static Dependencies configured();

    AppModel();
    explicit AppModel(Dependencies dependencies, QObject *parent = nullptr);
    ~AppModel() override;

    // Restores the cloud sign-in from the keyring, then starts the runner, notifications, approval
    // centers, the activity poll and the two account watchers; applies the stored appearance and
    // the stored start route. Call once. With RunnerBoot::Later the caller boots the supervisor.
    enum class RunnerBoot { Now, Later };
    void launch(RunnerBoot runner = RunnerBoot::Now);

    // Owned services.
    RunnerSupervisor &supervisor() const { return *m_supervisor; }
    RunnerAuth &auth() const { return *m_auth; }
    EventStream &events() const { return *m_events; }
    CloudSession &cloud() const { return *m_cloud; }
    Notifier &notifier() const { return *m_notifier; }
    DesktopConfirmationCenter &desktopConfirmations() const { return *m_desktopConfirmations; }
    WorkflowConfirmationCenter &workflowConfirmations() const { return *m_workflowConfirmations; }
    ApprovalHost &approvalHost() const;
    Clock &clock() const { return *m_deps.clock; }
    AppUpdater &updater() const { return *m_updater; }
    DeepLinks &deepLinks() const { return *m_deepLinks; }
    // The cloud agent's conversation: the cloud user's, emptied when another user signs in.
    AgentChatStore &agent() const { return *m_agent; }
    // The desktop agent's conversations, for the life of the process; what the user typed there
    // is the runner account's (RunnerAgentStore).
    RunnerAgentStore &runnerAgent() const { return *m_runnerAgent; }
    UserDefaults &defaults() const { return *m_defaults; }
    // Whether a secret store keeps sign-ins between launches.
    bool keyringAvailable() const { return !m_deps.keyringAvailable || m_deps.keyringAvailable(); }
    // The keyring of `service`, one per service for the model's life.
    Keychain &keychain(const QString &service);

    // The shell's window layer; none until a shell installs one (tests install a fake).
    void setWindowHost(WindowHost *host) { m_windowHost = host; }
    // Opens the main window; installed by the tray label and, when none is set, the main window.
    std::function<void()> openMainWindow;

    // Observed state. The runs in progress and the unread count are the signed-in runner account's,
    // the rail's apps and balance the cloud user's, kept in that account's owner: another account
    // never reads them, and a failed reload keeps them for the same account only. None while
    // nobody is signed in.
    QStringList activeWorkflowRuns() const;
    QStringList activeAppTestRuns() const;
    QStringList activeBetaTestRuns() const;
    void setActiveWorkflowRuns(const QStringList &runs);
    void setActiveAppTestRuns(const QStringList &runs);
    void setActiveBetaTestRuns(const QStringList &runs);
    qint64 unreadNotifications() const;
    void setUnreadNotifications(qint64 count);
    bool paletteOpen() const { return m_paletteOpen; }
    void setPaletteOpen(bool open);
    std::optional<SidebarItem> selection() const { return m_selection; }
    // The one way to another page. A change that replaces the page on screen (another page, the
    // pinned detail going, or a `then` that opens something on it) goes through leavePage: it
    // happens at once (true) or once the user agrees to lose the page's edits (false), never when
    // the user stays. Every change, also to the page already shown, clears the pinned detail, the
    // notice and the deep-link targets and cancels a running probe; `then` runs right after it (a
    // pinned detail, a target for the page).
    bool setSelection(std::optional<SidebarItem> item, std::function<void()> then = {});
    // The one guard of unsaved edits (pages, sheets, popovers): every way out that would drop one
    // asks it first, as the ways below do.
    EditGuard &edits() const { return *m_edits; }
    // Whether the page asks: true when the edits on the page (its own, its sheets' and popovers')
    // opened their question (leave() runs once the user agrees), false when nothing would be lost
    // (leave() is not called). While an agreed leave() runs, nothing asks again.
    bool askBeforeLeaving(std::function<void()> leave);
    // Runs leave() now and returns true, or returns false and leaves it to the page's question.
    bool leavePage(const std::function<void()> &leave);
    // The runner's restart and stop and the sign-outs of either account drop that account's pages,
    // panes and sheets: each asks their edits first and happens once the user agrees, never when the
    // user stays. The supervisor and the accounts run what follows to its end on their own.
    void restartRunner();
    void stopRunner();
    void signOutRunner();
    void signOutCloud();
    const std::optional<PinnedDetail> &pinnedDetail() const { return m_pinnedDetail; }
    void setPinnedDetail(std::optional<PinnedDetail> detail);
    const std::optional<ShownText> &navigationNotice() const { return m_navigationNotice; }
    void setNavigationNotice(std::optional<ShownText> notice);
    bool agentOpen() const { return m_agentOpen; }
    void setAgentOpen(bool open); // always stored in the defaults
    // The signed-in cloud user's apps and balance for the rail.
    QList<MonitoredApp> navApps() const;
    std::optional<CreditBalance> navBalance() const;
    // What the cloud user left in a checkout: theirs, in their account owner.
    std::optional<BillingCheckoutBaseline> billingCheckout() const;
    void setBillingCheckout(std::optional<BillingCheckoutBaseline> checkout);
    std::optional<QString> billingCancelledSubscription() const;
    void setBillingCancelledSubscription(std::optional<QString> subscription);
    qint64 cloudVersion() const { return m_cloudVersion; }
    void setCloudVersion(qint64 version);
    Appearance appearance() const { return m_appearance; }
    void setAppearance(Appearance appearance); // always stored and applied
    const QSet<QString> &notified() const { return m_notified; }

    // Derived.
    bool isRunnerReady() const;
    int runningJobs() const;
    // The web path of the page in view (pinned detail first), for the cloud agent.
    QString webPath() const;
    // Passes a cloud error to the session (a 401 signs out) and returns its user message.
    ShownText cloudErrorHandler(const CloudError &error) const;

    // Activity (coalesced: one in flight, one pending; never fail).
    QCoro::Task<> refreshActivity();
    QCoro::Task<> refreshUnread();

    // Cloud rail and sync.
    QCoro::Task<> refreshCloudNav();
    QCoro::Task<> disconnectCloudSyncIfPending();
    QCoro::Task<> requestCloudDisconnect(std::optional<QString> userId);
    // The cloud token to hand the runner when linking: a personal access token of the signed-in user.
    static constexpr QStringView cloudPersonalTokenPrefix = u"pl_pat_";
    std::optional<QString> cloudSyncToken() const;
    std::optional<QString> cloudSyncAgentId(const QString &baseURL, const QString &userId) const;
    // Keeps the status's agent id for its account on its cloud, when it names all three.
    void rememberCloudAgentId(const CloudSyncStatus &status);

    // Navigation.
    void open(const QUrl &url);
    // Opens a web address in the default browser. Only a valid http or https address goes out;
    // false for anything else, which opens nothing.
    bool openInBrowser(const QUrl &url) const;
    void navigate(const QString &href);
    void showMainWindow(bool activate);
    void confirmationArrived(
        const QString &title, const QString &body, std::optional<NotificationRoute> route);

    // Runner events: called by the event stream for every event, before any page sees it.
    void handle(const RunnerEvent &event);

    // Intervals the tests shorten nothing of: they run on the injected clock.
    static constexpr std::chrono::seconds activityInterval { 5 };
    static constexpr std::chrono::seconds unreadSpacing { 30 };
    static constexpr std::chrono::milliseconds activityGap { 500 }; // between passes events ask for
    static constexpr std::chrono::seconds runnerTimeout { 30 };

Q_SIGNALS:
    void activeRunsChanged(); // any of the three lists, and so runningJobs
    void unreadNotificationsChanged();
    void paletteOpenChanged();
    void selectionChanged();
    void pinnedDetailChanged();
    void navigationNoticeChanged();
    void agentOpenChanged();
    void navChanged(); // navApps or navBalance
    void billingChanged(); // billingCheckout or billingCancelledSubscription
    void cloudVersionChanged();
    void appearanceChanged();
    void notifiedChanged();

private:
    void createServices();
    void installHooks();
    void onHealthy(const RunnerEndpoint &endpoint);
    QCoro::Task<> afterHealthy(RunnerEndpoint endpoint);
    void onCloudSessionEnded(const QString &userId);
    // What the shell read for one account, in its owner.
    struct ShellActivity
    {
        QStringList workflowRuns;
        QStringList appTestRuns;
        QStringList betaTestRuns;
        qint64 unread = 0;
        QDateTime lastUnreadRefresh; // invalid: the distant past
    };
    struct CloudNav
    {
        QList<MonitoredApp> apps;
        std::optional<CreditBalance> balance;
    };
    // The signed-in account's; nullptr while nobody is signed in.
    std::shared_ptr<ShellActivity> activity() const;
    std::shared_ptr<CloudNav> cloudNav() const;
    void setActivity(const std::shared_ptr<ShellActivity> &into, QStringList ShellActivity::*list,
        const QStringList &runs);
    void accountsChanged(); // the views read another owner's state now
    QCoro::Task<> activityPoll(CancellationToken cancel);
    QCoro::Task<> activityPass();
    QCoro::Task<> unreadPass();
    // The shell's own requests to the runner: its client, and a request of 30 s that ends with the model.
    RunnerClient runnerClient() const;
    HttpRequest runnerRequest(QByteArray method, UrlPath path) const;
    void cloudSyncFailed(const RunnerError &error);
    std::optional<QString> pendingCloudDisconnect() const;
    void clearPendingCloudDisconnect();

    void notifyOnce(
        const QString &key, const QString &title, const QString &body, const NotificationRoute &route);
    void refreshActivitySoon();
    void refreshUnreadSoon();
    QCoro::Task<> activityPasses(bool spaced);

    void openLocalRun(RunKind kind, const QString &id, bool report);
    void openLocalFinding(const QString &findingId);
    void pushRun(RunKind kind, const QString &id, bool report);
    QCoro::Task<> probeRun(
        RunKind kind, QString id, bool report, std::optional<SidebarItem> started, CancellationToken cancel);
    QCoro::Task<> probeFinding(
        QString findingId, std::optional<SidebarItem> started, bool signedIn, CancellationToken cancel);
    QCoro::Task<std::optional<ShownText>> localRunMissing(RunKind kind, QString id, CancellationToken cancel);
    void applySelection(std::optional<SidebarItem> item);
    void selectForNavigation(SidebarItem item, std::function<void()> then = {});

    Dependencies m_deps;
    QHash<QString, std::shared_ptr<Keychain>> m_keychains;
    UserDefaults *m_defaults = nullptr;
    WindowHost *m_windowHost = nullptr;

    std::unique_ptr<RunnerSupervisor> m_supervisor;
    std::unique_ptr<RunnerAuth> m_auth;
    std::unique_ptr<EventStream> m_events;
    std::unique_ptr<CloudSession> m_cloud;
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<AppApprovalHost> m_approvalHost; // outlives the centers below
    std::unique_ptr<DesktopConfirmationCenter> m_desktopConfirmations;
    std::unique_ptr<WorkflowConfirmationCenter> m_workflowConfirmations;
    std::unique_ptr<AppUpdater> m_updater;
    std::unique_ptr<DeepLinks> m_deepLinks;
    std::unique_ptr<AgentChatStore> m_agent;
    std::unique_ptr<RunnerAgentStore> m_runnerAgent;
    std::unique_ptr<EditGuard> m_edits = std::make_unique<EditGuard>();

    KeptFor m_activityFor; // whose runs in progress and unread count the views were told of
    bool m_paletteOpen = false;
    std::optional<SidebarItem> m_selection = SidebarItem::Overview;
    std::optional<PinnedDetail> m_pinnedDetail;
    std::optional<ShownText> m_navigationNotice;
    bool m_agentOpen = false;
    KeptFor m_navFor; // whose apps and balance the views were told of
    qint64 m_cloudVersion = 0;
    Appearance m_appearance = Appearance::System;
    QSet<QString> m_notified;

    struct Coalescer
    {
        bool running = false;
        bool pending = false;
    };
    Coalescer m_activity;
    Coalescer m_unread;
    bool m_activitySpacedPending = false; // events asked for a pass: it keeps the gap
    qint64 m_lastActivityPassMs = -1; // monotonic start of the newest pass
    CancellationSource m_activityGap; // the wait before a spaced pass

    TaskRunner m_activityPoll;
    TaskRunner m_navigation; // the one run or finding probe
    CancellationSource m_cloudNav; // the newest rail load
    CancellationSource m_lifetime; // detached work that ends with the model
    bool m_launched = false;
};

} // namespace Pelorin
