/*
 * Builds the application's services, wires them together and holds the state that pages share. The
 * constructor creates the services, then installs the hooks between them; launch() starts the work
 * that follows. When the supervisor reports a healthy runner, the event stream connects, then the
 * account, the activity and a pending cloud unlink are handled in turn. Run lists, unread count,
 * rail data and checkout leftovers live with the account they belong to, so accessors look up the
 * current account each time and accountsChanged tells the views when it is another one.
 */
#include "AppModel/AppModel.h"

#include "AppModel/AppApprovalHost.h"
#include "AppModel/DeepLinks.h"
#include "AppModel/Notifier.h"
#include "Approvals/DesktopConfirmationCenter.h"
#include "Approvals/WorkflowConfirmationCenter.h"
#include "PelorinKit/AgentChatStore.h"
#include "PelorinKit/CloudClient.h"
#include "PelorinKit/CloudSession.h"
#include "Platform/SecretServiceKeychain.h"
#include "Runner/ErrorReporting.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerAgentStore.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerLocator.h"
#include "Shared/AssignIfChanged.h"
#include "Shared/InMemoryKeychain.h"
#include "Shared/Log.h"
#include "Update/AppUpdater.h"

#include <QPointer>

namespace Pelorin {

QString rawValue(Appearance appearance)
{
    switch (appearance) {
    case Appearance::System:
        return QStringLiteral("system");
    case Appearance::Light:
        return QStringLiteral("light");
    case Appearance::Dark:
        return QStringLiteral("dark");
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler can warn
    // when a new enumerator is not handled.
    return {};
}

std::optional<Appearance> appearanceFromRawValue(QStringView text)
{
    // A new enumerator has to be added to this list too, or its stored text would read back as
    // nothing and the constructor would fall back to System.
    for (auto appearance : { Appearance::System, Appearance::Light, Appearance::Dark }) {
        if (rawValue(appearance) == text)
            return appearance;
    }
    return std::nullopt;
}

namespace {

// Takes the client by value: the lambda that starts this is gone once it returns the task.
QCoro::Task<std::expected<std::optional<QString>, CloudError>> fetchFindingRunThroughRelay(
    Relay::RunnerClient client, QString findingId, CancellationToken cancel)
{
    auto detail = co_await client.runnerFinding(findingId, cancel);
    // Two kinds of nothing are kept apart: an error means the fetch failed, while an empty
    // optional means the finding was read and names no run.
    if (!detail)
        co_return std::unexpected(detail.error());
    co_return detail->finding.runId;
}

} // namespace

// A port variable that is unset or not a number reads as 0 and fails the range check, as 70000
// does, so the supervisor's default port stays.
AppModel::Dependencies AppModel::configured()
{
    Dependencies deps;
    deps.updateFeed = AppUpdater::feedURL();
    // Sign-ins are kept in the desktop's secret store, never in a file of ours.
    deps.runnerKeychain
        = std::make_shared<SecretServiceKeychain>(QString::fromLatin1(RunnerAuth::keychainService));
    deps.cloudKeychain = std::make_shared<SecretServiceKeychain>(CloudSession::keychainService);
    deps.keyringAvailable = SecretServiceKeychain::storeReachable;
    deps.keychainFor = [](const QString &service) -> std::shared_ptr<Keychain> {
        return std::make_shared<SecretServiceKeychain>(service);
    };
    // Another port than the runner's usual one (a second runner beside the user's, the tests).
    if (const int port = qEnvironmentVariableIntValue("PELORIN_RUNNER_PORT"); port > 0 && port < 65536)
        deps.supervisor.defaultPort = port;
    return deps;
}

AppModel::AppModel()
    : AppModel(configured())
{ }

AppModel::AppModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_defaults(m_deps.defaults ? m_deps.defaults : &UserDefaults::standard())
{
    // The services come first: installHooks dereferences them, and applySelection, which it may
    // call for a stored section, uses m_deepLinks.
    createServices();
    m_appearance
        = appearanceFromRawValue(m_defaults->get(AppSettings::appearance)).value_or(Appearance::System);
    m_agentOpen = m_defaults->get(AppSettings::agentOpen);
    installHooks();
}

Keychain &AppModel::keychain(const QString &service)
{
    // For a new service, operator[] adds a null entry that is filled at once, so later calls get
    // the same keychain. The caller receives the keychain itself, not the hash slot, so the
    // reference survives the hash growing.
    std::shared_ptr<Keychain> &keychain = m_keychains[service];
    if (!keychain)
        keychain
            = m_deps.keychainFor ? m_deps.keychainFor(service) : std::make_shared<InMemoryKeychain>(service);
    return *keychain;
}

AppModel::~AppModel()
{
    // Hooks that other objects keep must not reach a model that is gone.
    m_supervisor->setOnHealthy({});
    m_events->setOnEvent({});
    m_cloud->sessionEnded = {};
}

void AppModel::createServices()
{
    RunnerSupervisor::Dependencies supervisorDeps = m_deps.supervisor;
    supervisorDeps.clock = m_deps.clock;
    supervisorDeps.random = m_deps.random;
    // The Runner pane writes these to the model's store: the supervisor reads them there.
    UserDefaults *defaults = m_defaults;
    // Only callbacks left empty are filled in from here on, so one supplied by the caller is kept.
    if (!supervisorDeps.storedConnectionMode)
        supervisorDeps.storedConnectionMode = [defaults] { return defaults->get(runnerConnectionMode); };
    if (!supervisorDeps.storeConnectionMode)
        supervisorDeps.storeConnectionMode
            = [defaults](const QString &mode) { defaults->set(runnerConnectionMode, mode); };
    if (!supervisorDeps.runnerPathOverride)
        supervisorDeps.runnerPathOverride
            = [defaults] { return defaults->get(RunnerLocator::runnerPathOverride); };
    if (!supervisorDeps.reportExit)
        supervisorDeps.reportExit = ErrorReporting::reportRunnerExit;
    if (!supervisorDeps.reportWatchdog)
        supervisorDeps.reportWatchdog = ErrorReporting::reportRunnerWatchdog;
    m_supervisor = std::make_unique<RunnerSupervisor>(std::move(supervisorDeps));
    RunnerAuth::Dependencies authDeps;
    authDeps.keychain = m_deps.runnerKeychain;
    authDeps.defaults = m_defaults;
    authDeps.clock = m_deps.clock;
    authDeps.openBrowser = m_deps.openExternal;
    authDeps.keyringAvailable = m_deps.keyringAvailable;
    m_auth = std::make_unique<RunnerAuth>(std::move(authDeps));
    m_events = std::make_unique<EventStream>(*m_deps.clock, *m_deps.random);

    const QUrl base = m_deps.cloudBaseURL.isEmpty() ? CloudClient::productionBaseURL() : m_deps.cloudBaseURL;
    auto keychain = m_deps.cloudKeychain ? m_deps.cloudKeychain
                                         : std::make_shared<InMemoryKeychain>(CloudSession::keychainService);
    m_cloud = std::make_unique<CloudSession>(base, std::move(keychain), m_deps.openBrowser);
    if (!m_deps.fetchFindingRun) {
        // The one relay call of the application: a finding's run, read with the session's token.
        CloudSession *cloud = m_cloud.get();
        m_deps.fetchFindingRun = [cloud](QString findingId, CancellationToken cancel) {
            return fetchFindingRunThroughRelay(
                cloud->runnerClient(), std::move(findingId), std::move(cancel));
        };
    }

    m_notifier = std::make_unique<Notifier>();
    // The model is still under construction here, which is fine as long as the host's constructor
    // does no more than store the reference. The centers get the host later, in launch().
    m_approvalHost = std::make_unique<AppApprovalHost>(*this, *m_deps.clock);
    m_desktopConfirmations = std::make_unique<DesktopConfirmationCenter>();
    m_workflowConfirmations = std::make_unique<WorkflowConfirmationCenter>();

    AppUpdater::Dependencies updaterDeps;
    updaterDeps.feed = m_deps.updateFeed;
    updaterDeps.defaults = m_defaults;
    updaterDeps.clock = m_deps.clock;
    m_updater = std::make_unique<AppUpdater>(std::move(updaterDeps));
    m_deepLinks = std::make_unique<DeepLinks>();
    m_agent = std::make_unique<AgentChatStore>(*m_deps.clock);
    // Built last of the runner's objects because it takes the account, the supervisor and the
    // stream by reference. Its member is also declared after theirs, so it is destroyed before
    // them.
    m_runnerAgent = std::make_unique<RunnerAgentStore>(*m_auth, *m_supervisor, *m_events, *m_deps.clock);
}

void AppModel::installHooks()
{
    CloudSession *cloud = m_cloud.get();
    // Captures the session and not the model: m_cloud is declared before m_agent and therefore
    // outlives it. A null result means that no cloud user is signed in.
    m_agent->api = [cloud]() -> std::shared_ptr<AgentStreaming> {
        if (!cloud->user())
            return nullptr;
        return std::make_shared<CloudClient>(cloud->client());
    };
    m_agent->handle = [cloud](const CloudError &error) {
        cloud->handle(error);
        return error.userMessage();
    };
    // Both accounts report to one slot, which works out for itself whose identity changed.
    connect(m_auth.get(), &RunnerAuth::stateChanged, this, &AppModel::accountsChanged);
    connect(m_cloud.get(), &CloudSession::stateChanged, this, &AppModel::accountsChanged);
    // What one cloud user wrote to the agent or left in a checkout is theirs, in their account
    // owner: another user's is shown once another user is current.
    m_agent->follow(*m_cloud);
    connect(m_cloud.get(), &CloudSession::accountChanged, this, &AppModel::billingChanged);
    // The hooks below are kept by other objects, so they hold a guarded pointer and do nothing, or
    // fall back to "/apps", once the model is gone.
    QPointer self(this);
    m_agent->pathname = [self] { return self ? self->webPath() : QStringLiteral("/apps"); };
    m_agent->onNavigate = [self](const QString &href) {
        if (self)
            self->navigate(href);
    };

    // A section name that is not recognised leaves the default page. The selection is applied
    // directly, without the edit guard, because no page can hold edits during construction.
    if (const auto section = m_defaults->get(AppSettings::initialSection)) {
        if (const auto item = SidebarItems::fromRawValue(*section))
            applySelection(item);
    }

    // The provider shares ownership of the token box instead of pointing at m_auth. The supervisor
    // is destroyed after m_auth, and its provider must stay callable until then.
    std::shared_ptr<SessionTokenBox> tokens = m_auth->tokenBox();
    m_supervisor->setTokenProvider([tokens] { return tokens->value(); });
    m_supervisor->setOnHealthy([self](RunnerEndpoint endpoint) {
        if (self)
            self->onHealthy(endpoint);
    });
    m_events->setOnEvent([self](const RunnerEvent &event) {
        if (self)
            self->handle(event);
    });
    // Runs that started or ended, and notifications that came, while the stream was down: read
    // back now, not at the next poll.
    connect(m_events.get(), &EventStream::resumed, this, [this] {
        // Also runs after a renewed sign-in, because sessionResumed is chained to resumed below.
        detach(refreshActivity());
        refreshUnreadSoon();
    });
    // The same account signed in again after its session ended: the runner refused what the pages
    // kept asked meanwhile, so they read afresh as after the stream's gap, and a page's "Your runner
    // session has expired." goes with its next load.
    connect(m_auth.get(), &RunnerAuth::sessionResumed, m_events.get(), &EventStream::resumed);
}

void AppModel::launch(RunnerBoot runner)
{
    // A second call would connect the sign-in watcher twice and start the centers and the poll
    // again. The flag is set before any work, so a nested call returns here as well.
    if (m_launched)
        return;
    m_launched = true;
    // First, so that every cloud request of this launch (the crash reports of the last one
    // included) carries the stored sign-in.
    detach(m_cloud->restore());

    // The cloud account: a user whose session ends leaves a marker to unlink the runner's cloud sync.
    m_cloud->sessionEnded = [self = QPointer(this)](const CloudUser &user) {
        if (self)
            self->onCloudSessionEnded(user.id.wire());
    };
    // The local runner account signing in retries a pending unlink.
    connect(m_auth.get(), &RunnerAuth::stateChanged, this, [this] {
        if (m_auth->state().isSignedIn())
            detach(disconnectCloudSyncIfPending());
    });

    if (m_deps.applyAppearance)
        m_deps.applyAppearance(m_appearance);
    if (runner == RunnerBoot::Now)
        m_supervisor->boot();
    m_notifier->requestAuthorization();
    m_notifier->onOpen = [self = QPointer(this)] {
        if (self)
            self->showMainWindow(true);
    };
    m_desktopConfirmations->start(*m_approvalHost);
    m_workflowConfirmations->start(*m_approvalHost);
    m_activityPoll.start([this](CancellationToken cancel) { return activityPoll(cancel); });
    if (const auto route = m_defaults->get(AppSettings::initialRoute)) {
        // A stored path that does not parse is dropped. One that does is left with the notifier as
        // its pending route and is not opened here.
        if (auto parsed = NotificationRoute::fromPath(*route))
            m_notifier->setPendingRoute(std::move(parsed));
    }
}

void AppModel::onHealthy(const RunnerEndpoint &endpoint)
{
    // The stream connects at once, while the steps that wait for the runner's answers go on in a
    // task of their own.
    m_events->connect(endpoint);
    detach(afterHealthy(endpoint));
}

// The endpoint is taken by value because the coroutine can outlive the reference that onHealthy
// was given.
QCoro::Task<> AppModel::afterHealthy(RunnerEndpoint endpoint)
{
    // The model may be destroyed during any of the waits, so no member is touched after one until
    // self has been checked. The account refresh goes first because activity() depends on the
    // sign-in state.
    QPointer self(this);
    co_await m_auth->refresh(endpoint);
    if (!self)
        co_return;
    co_await refreshActivity();
    if (!self)
        co_return;
    co_await disconnectCloudSyncIfPending();
}

std::shared_ptr<AppModel::ShellActivity> AppModel::activity() const
{
    // While signed out this is null: the getters then give empty lists and 0, and the setters drop
    // what they are handed.
    return m_auth->state().isSignedIn() ? m_auth->account().read<ShellActivity>() : nullptr;
}

std::shared_ptr<AppModel::CloudNav> AppModel::cloudNav() const
{
    return m_cloud->user() ? m_cloud->account().read<CloudNav>() : nullptr;
}

void AppModel::accountsChanged()
{
    // Sign-in state can change without the account changing, so the owner is compared first: a
    // second report for account A is silent, a move from A to B signals. The new owner is stored
    // before the signals, so a slot that leads back here finds nothing left to do.
    if (const KeptFor runner = m_auth->keptFor(); m_activityFor != runner) {
        m_activityFor = runner;
        Q_EMIT activeRunsChanged();
        Q_EMIT unreadNotificationsChanged();
    }
    if (const KeptFor cloud = m_cloud->keptFor(); m_navFor != cloud) {
        m_navFor = cloud;
        // A rail load still under way was started for the former owner.
        m_cloudNav.cancel();
        Q_EMIT navChanged();
    }
}

// ---- observed members ----

QStringList AppModel::activeWorkflowRuns() const
{
    const auto read = activity();
    return read ? read->workflowRuns : QStringList();
}

QStringList AppModel::activeAppTestRuns() const
{
    const auto read = activity();
    return read ? read->appTestRuns : QStringList();
}

QStringList AppModel::activeBetaTestRuns() const
{
    const auto read = activity();
    return read ? read->betaTestRuns : QStringList();
}

void AppModel::setActivity(
    const std::shared_ptr<ShellActivity> &into, QStringList ShellActivity::*list, const QStringList &runs)
{
    // The list may belong to an account that is no longer current. It is still stored there, but
    // the signal is held back, since the views now read another account's lists. The assignment
    // has to stay ahead of that comparison, or such a result would be lost.
    if (into && assignIfChanged((*into).*list, runs) && into == activity())
        Q_EMIT activeRunsChanged();
}

void AppModel::setActiveWorkflowRuns(const QStringList &runs)
{
    setActivity(activity(), &ShellActivity::workflowRuns, runs);
}

void AppModel::setActiveAppTestRuns(const QStringList &runs)
{
    setActivity(activity(), &ShellActivity::appTestRuns, runs);
}

void AppModel::setActiveBetaTestRuns(const QStringList &runs)
{
    setActivity(activity(), &ShellActivity::betaTestRuns, runs);
}

qint64 AppModel::unreadNotifications() const
{
    const auto read = activity();
    return read ? read->unread : 0;
}

void AppModel::setUnreadNotifications(qint64 count)
{
    if (const auto read = activity(); read && assignIfChanged(read->unread, count))
        Q_EMIT unreadNotificationsChanged();
}

QList<MonitoredApp> AppModel::navApps() const
{
    const auto read = cloudNav();
    return read ? read->apps : QList<MonitoredApp>();
}

std::optional<CreditBalance> AppModel::navBalance() const
{
    const auto read = cloudNav();
    return read ? read->balance : std::nullopt;
}

void AppModel::setPaletteOpen(bool open)
{
    if (assignIfChanged(m_paletteOpen, open))
        Q_EMIT paletteOpenChanged();
}

bool AppModel::setSelection(std::optional<SidebarItem> item, std::function<void()> then)
{
    // No selection and Overview count as the same page. Going from one to the other, with no
    // pinned detail and no `then`, asks nothing, although selectionChanged is still sent.
    const auto shown = [](std::optional<SidebarItem> page) { return page.value_or(SidebarItem::Overview); };
    const bool replaces = m_pinnedDetail.has_value() || shown(m_selection) != shown(item) || bool(then);
    QPointer self(this);
    const auto change = [self, item, then = std::move(then)] {
        if (!self)
            return;
        self->applySelection(item);
        if (then)
            then();
    };
    // Nothing on screen is replaced, so there is no question to ask, but the change still runs for
    // the clearing it does.
    if (!replaces) {
        change();
        return true;
    }
    return leavePage(change);
}

void AppModel::applySelection(std::optional<SidebarItem> item)
{
    // Only the signal depends on a new value; the clearing below happens every time. That is why
    // setSelection runs `then` after this method: a detail pinned earlier would be wiped here.
    if (assignIfChanged(m_selection, item))
        Q_EMIT selectionChanged();
    setPinnedDetail(std::nullopt);
    setNavigationNotice(std::nullopt);
    // A probe that went on could finish later and take the user away from the page just chosen.
    m_navigation.cancel();
    m_deepLinks->clearAll();
}

bool AppModel::askBeforeLeaving(std::function<void()> leave)
{
    return m_edits->ask(EditGuard::Scope::place(EditGuard::Place::Page), std::move(leave));
}

bool AppModel::leavePage(const std::function<void()> &leave)
{
    return m_edits->leave(EditGuard::Scope::place(EditGuard::Place::Page), leave);
}

void AppModel::restartRunner()
{
    // The question can stay open for a while, so the answer may come after the model is gone. The
    // same holds for the three methods that follow.
    QPointer self(this);
    m_edits->leave(EditGuard::Scope::place(EditGuard::Place::Runner), [self] {
        if (self)
            detach(self->supervisor().restart());
    });
}

void AppModel::stopRunner()
{
    QPointer self(this);
    m_edits->leave(EditGuard::Scope::place(EditGuard::Place::Runner), [self] {
        if (self)
            detach(self->supervisor().stop());
    });
}

void AppModel::signOutRunner()
{
    QPointer self(this);
    m_edits->leave(EditGuard::Scope::place(EditGuard::Place::Runner), [self] {
        // The endpoint is read once the user has agreed, not when the question opened, as the
        // runner may have moved in between.
        if (self)
            detach(self->auth().signOut(self->supervisor().endpoint()));
    });
}

void AppModel::signOutCloud()
{
    QPointer self(this);
    m_edits->leave(EditGuard::Scope::place(EditGuard::Place::Cloud), [self] {
        if (self)
            detach(self->cloud().signOut());
    });
}

void AppModel::setPinnedDetail(std::optional<PinnedDetail> detail)
{
    if (assignIfChanged(m_pinnedDetail, std::move(detail)))
        Q_EMIT pinnedDetailChanged();
}

void AppModel::setNavigationNotice(std::optional<ShownText> notice)
{
    if (assignIfChanged(m_navigationNotice, std::move(notice)))
        Q_EMIT navigationNoticeChanged();
}

void AppModel::setAgentOpen(bool open)
{
    if (assignIfChanged(m_agentOpen, open))
        Q_EMIT agentOpenChanged();
    m_defaults->set(AppSettings::agentOpen, open);
}

namespace {
// What a cloud user left in a checkout, until the billing page reads its outcome.
struct BillingLeftovers
{
    std::optional<BillingCheckoutBaseline> checkout;
    std::optional<QString> cancelledSubscription;
};
} // namespace

std::optional<BillingCheckoutBaseline> AppModel::billingCheckout() const
{
    // No sign-in check stands here, unlike in activity() and cloudNav(): the code relies on
    // written() giving an object for whichever account is current. The four billing accessors
    // share this one record.
    return m_cloud->account().written<BillingLeftovers>()->checkout;
}

void AppModel::setBillingCheckout(std::optional<BillingCheckoutBaseline> checkout)
{
    if (assignIfChanged(m_cloud->account().written<BillingLeftovers>()->checkout, std::move(checkout)))
        Q_EMIT billingChanged();
}

std::optional<QString> AppModel::billingCancelledSubscription() const
{
    return m_cloud->account().written<BillingLeftovers>()->cancelledSubscription;
}

void AppModel::setBillingCancelledSubscription(std::optional<QString> subscription)
{
    if (assignIfChanged(
            m_cloud->account().written<BillingLeftovers>()->cancelledSubscription, std::move(subscription)))
        Q_EMIT billingChanged();
}

void AppModel::setCloudVersion(qint64 version)
{
    if (assignIfChanged(m_cloudVersion, version))
        Q_EMIT cloudVersionChanged();
}

void AppModel::setAppearance(Appearance appearance)
{
    if (assignIfChanged(m_appearance, appearance))
        Q_EMIT appearanceChanged();
    // Stored as the text that appearanceFromRawValue reads back at the next start.
    m_defaults->set(AppSettings::appearance, rawValue(appearance));
    if (m_deps.applyAppearance)
        m_deps.applyAppearance(appearance);
}

bool AppModel::isRunnerReady() const
{
    // A running runner with nobody signed in is not ready. Whoever watches readiness therefore has
    // to follow both the supervisor's phase and the account's state.
    return m_supervisor->phase().kind() == RunnerSupervisor::Phase::Kind::Running
        && m_auth->state().isSignedIn();
}

int AppModel::runningJobs() const
{
    const auto read = activity();
    // The total covers all three lists: 2 workflow runs, no app test and 1 beta test give 3.
    return read ? int(read->workflowRuns.size() + read->appTestRuns.size() + read->betaTestRuns.size()) : 0;
}

QString AppModel::webPath() const
{
    // The qualified name is needed: a bare webPath would find this member and not the free
    // function that takes two arguments.
    return Pelorin::webPath(m_selection, m_pinnedDetail);
}

ShownText AppModel::cloudErrorHandler(const CloudError &error) const
{
    m_cloud->handle(error);
    return error.userMessage();
}

RunnerClient AppModel::runnerClient() const
{
    return m_auth->client(m_supervisor->endpoint());
}

HttpRequest AppModel::runnerRequest(QByteArray method, UrlPath path) const
{
    HttpRequest request { std::move(method), std::move(path) };
    request.timeout = runnerTimeout;
    // The token ties the request to the model's lifetime source, for work that was detached and
    // has no other owner to end it.
    request.cancel = m_lifetime.token();
    return request;
}

} // namespace Pelorin

namespace Pelorin {

// Defined here because the header only declares AppApprovalHost, and turning it into an
// ApprovalHost reference takes the full class.
ApprovalHost &AppModel::approvalHost() const
{
    return *m_approvalHost;
}

} // namespace Pelorin

#include "moc_AppModel.cpp"
