// pelorin:// links, the cloud agent's in-app paths, and bringing the main window forward. A link to
// one run first asks the runner whether it knows the run, so the user lands on it or on the list
// with one line saying why.
#include "AppModel/AppModel.h"
#include "AppModel/DeepLinks.h"
#include "AppModel/Notifier.h"
#include "AppModel/RunsNavigation.h"
#include "PelorinKit/CloudSession.h"
#include "Runner/RunnerAuth.h"
#include "Shared/Log.h"
#include "Shared/OutsideText.h"

#include <QPointer>

namespace Pelorin {

namespace {

struct KindInfo
{
    RunKind kind;
    const char16_t *label;
    SidebarItem page;
    const char *probe; // the runner's collection of such runs
    std::optional<DeepLinks::Target> run; // nothing: the Runs page's own request
    std::optional<DeepLinks::Target> report;
};

const KindInfo &kindInfo(RunKind kind)
{
    using T = DeepLinks::Target;
    // The index is the enum's integer value, so the rows must stand in RunKind's order and a new
    // kind needs its row at the matching position. Load, browser and auto tests name one target
    // twice, so their report links open the same place as the run.
    static const KindInfo kinds[] = {
        { RunKind::Workflow, u"Workflow", SidebarItem::Runs, "runs", std::nullopt, std::nullopt },
        { RunKind::AppTest, u"App test", SidebarItem::AppTesting, "app-testing/runs", T::AppTestRun,
            T::AppTestReport },
        { RunKind::BetaTest, u"Beta test", SidebarItem::BetaTesting, "beta-testing/runs", T::BetaTestRun,
            T::BetaTestReport },
        { RunKind::LoadTest, u"Load test", SidebarItem::LoadTesting, "load-testing/runs", T::LoadTestRun,
            T::LoadTestRun },
        { RunKind::BrowserTest, u"Browser test", SidebarItem::BrowserTesting, "browser-testing/runs",
            T::BrowserTestRun, T::BrowserTestRun },
        { RunKind::AutoTest, u"Auto test", SidebarItem::AutoTesting, "auto-testing/sessions",
            T::AutoTestSession, T::AutoTestSession },
    };
    return kinds[int(kind)];
}

// The run's probe path: the kind's collection, then the id as one segment, so an id holding "/",
// "?" or ".." cannot reach another endpoint.
UrlPath probePath(RunKind kind, const QString &id)
{
    // The stored collection holds slashes of its own, so it is split before the id joins it: an
    // app test with the id "a/b" gives "app-testing", "runs" and "a/b", the last staying whole.
    QStringList segments = QString::fromLatin1(kindInfo(kind).probe).split(u'/');
    segments.append(id);
    return UrlPath::segments(segments);
}

QString lowerLabel(RunKind kind)
{
    return QString::fromUtf16(kindInfo(kind).label).toLower();
}

const ShownText findingNotice = ShownText::ours(
    QStringLiteral("Couldn't find that finding's run, so you're seeing Beta Testing instead."));

} // namespace

bool AppModel::openInBrowser(const QUrl &url) const
{
    // QUrl gives the scheme in lower case, so one written in capitals passes too. True means only
    // that the URL was handed over, not that a browser has opened it.
    if (!m_deps.openExternal || !url.isValid() || url.host().isEmpty()
        || (url.scheme() != u"https" && url.scheme() != u"http"))
        return false;
    m_deps.openExternal(url);
    return true;
}

void AppModel::open(const QUrl &url)
{
    if (url.scheme() != u"pelorin")
        return;
    // Split first, then decode each component: an escaped "/" stays inside its component.
    QStringList components;
    for (const QString &piece : url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts))
        components.append(QUrl::fromPercentEncoding(piece.toUtf8()));
    const QString host = url.host(QUrl::FullyDecoded);
    if (host.isEmpty())
        return;
    if (host == u"run") {
        if (components.size() < 2)
            return;
        // NotificationRoute reads one text, so the components "a" and "b" are joined to "a:b".
        // Further components are ignored, and a text it can't read leaves the pending route as it
        // was.
        if (auto route = NotificationRoute::fromPath(QString(components[0] % u':' % components[1])))
            m_notifier->setPendingRoute(std::move(route));
    } else if (host == u"open") {
        if (components.isEmpty())
            return;
        if (const auto item = SidebarItems::fromRawValue(components[0]))
            setSelection(item);
    }
}

// Drops what an earlier link left unfinished before changing the page: a running probe, whose late
// answer could otherwise override this one, and a run waiting to be opened. The pending run must
// be cleared before setSelection, because `then` may lead to pushRun, and a later clear would wipe
// the request made there.
void AppModel::selectForNavigation(SidebarItem item, std::function<void()> then)
{
    m_navigation.cancel();
    RunsNavigation::of(*m_auth).setPending(std::nullopt);
    setSelection(item, std::move(then));
}

void AppModel::navigate(const QString &href)
{
    const AgentRoute route = AgentRoute::fromHref(href);
    using K = AgentRoute::Kind;
    // What opens on the page comes after the page, inside the one change its leave question allows.
    const auto select = [this](SidebarItem item, std::function<void()> then = {}) {
        selectForNavigation(item, std::move(then));
    };
    const auto pin = [this](PinnedDetail detail) -> std::function<void()> {
        // The detail is copied into the callback, which may run after navigate has returned and
        // its route is gone.
        return [this, detail] { setPinnedDetail(detail); };
    };
    switch (route.kind) {
    case K::Apps:
        if (route.id)
            return select(SidebarItem::CloudApps, pin(PinnedApp { *route.id }));
        return select(SidebarItem::CloudApps);
    case K::Insights:
        return select(SidebarItem::CloudInsights);
    case K::Users:
        return select(SidebarItem::CloudUsers);
    case K::Errors:
        if (route.id)
            return select(SidebarItem::CloudErrors, pin(PinnedError { route.id->toLongLong() }));
        return select(SidebarItem::CloudErrors);
    case K::Explorer:
        return select(SidebarItem::CloudExplorer);
    case K::Projects:
        return select(SidebarItem::CloudProjects);
    case K::Code:
        return select(SidebarItem::CloudCode);
    case K::Developers:
        return select(SidebarItem::CloudDevelopers);
    case K::Billing:
        return select(SidebarItem::CloudBilling);
    case K::Settings:
        return select(SidebarItem::Settings);
    case K::Runs:
        return select(SidebarItem::Runs);
    case K::Run:
    case K::Report:
        // Both kinds rely on fromHref having filled runKind and id. The probe starts only once the
        // page is selected, so the selection that openLocalRun records is the page of this kind.
        return select(kindInfo(*route.runKind).page,
            [this, kind = *route.runKind, id = *route.id, report = route.kind == K::Report] {
                openLocalRun(kind, id, report);
            });
    case K::Findings:
        return select(SidebarItem::BetaTesting);
    case K::Finding:
        return select(SidebarItem::BetaTesting, [this, id = *route.id] { openLocalFinding(id); });
    case K::Macs:
        m_navigation.cancel();
        RunsNavigation::of(*m_auth).setPending(std::nullopt);
        // Read by the Settings page as it is built.
        m_defaults->set(AppSettings::settingsTab, QStringLiteral("accounts"));
        setSelection(SidebarItem::Settings);
        return;
    case K::Inbox:
        return select(SidebarItem::Notifications);
    case K::Agent:
        return setAgentOpen(true);
    case K::Docs: {
        QUrl docs = m_cloud->baseURL();
        // The path is added to the one the base already has: a base path of "/x" gives "/x/docs",
        // where setting "/docs" alone would lose the "/x".
        docs.setPath(docs.path() + QStringLiteral("/docs"));
        openInBrowser(docs);
        return;
    }
    case K::Prompts:
    case K::Prompt:
    case K::Unknown:
        break;
    }
    Log::ui().notice(u"Agent navigate to unknown path " % href);
}

void AppModel::openLocalRun(RunKind kind, const QString &id, bool report)
{
    // With no runner to ask, the run is opened without a check instead of being reported as
    // missing.
    if (!isRunnerReady()) {
        pushRun(kind, id, report);
        return;
    }
    // Remembers the page the probe starts from, so that probeRun can tell whether the user has
    // moved on before the answer came.
    const auto started = m_selection;
    m_navigation.start([this, kind, id, report, started](
                           CancellationToken cancel) { return probeRun(kind, id, report, started, cancel); });
}

QCoro::Task<> AppModel::probeRun(
    RunKind kind, QString id, bool report, std::optional<SidebarItem> started, CancellationToken cancel)
{
    QPointer self(this);
    const auto missing = co_await localRunMissing(kind, id, cancel);
    // The model, the request and the user's stay on the page may each have ended during the wait.
    // self must be tested first, since m_selection is a member of the model.
    if (!self || cancel.isCancelled() || m_selection != started)
        co_return;
    if (missing)
        setNavigationNotice(missing);
    else
        pushRun(kind, id, report);
}

void AppModel::pushRun(RunKind kind, const QString &id, bool report)
{
    const KindInfo &info = kindInfo(kind);
    // Workflow has neither target, so its runs go to the Runs page as a pending request and the
    // report flag makes no difference there.
    const auto target = report ? info.report : info.run;
    if (!target) {
        RunsNavigation::of(*m_auth).setPending(RunsNavigation::Request { .runId = id });
        return;
    }
    m_deepLinks->setId(*target, id);
}

QCoro::Task<std::optional<ShownText>> AppModel::localRunMissing(
    RunKind kind, QString id, CancellationToken cancel)
{
    const RunnerClient client = m_auth->client(m_supervisor->endpoint());
    QPointer self(this);
    HttpRequest request { "GET", probePath(kind, id) };
    request.timeout = runnerTimeout;
    request.cancel = cancel;
    const auto reply = co_await client.act(std::move(request));
    if (reply)
        co_return std::nullopt;
    if (self)
        m_auth->handle(reply.error());
    // Only a 404 says that the run isn't there. A timeout or another failure gets a sentence with
    // its own reason, so the user isn't told that a run is absent when the runner couldn't look.
    if (reply.error().isServer() && reply.error().status() == 404)
        co_return ShownText::ours(
            QStringLiteral("That %1 run isn't on this computer, so you're seeing the list instead.")
                .arg(lowerLabel(kind)));
    co_return OutsideText::sentence(
        u"Couldn't open that " % lowerLabel(kind) % u" run: %1", reply.error().errorDescription());
}

void AppModel::openLocalFinding(const QString &findingId)
{
    const auto started = m_selection;
    const bool signedIn = m_cloud->user().has_value();
    m_navigation.start([this, findingId, started, signedIn](CancellationToken cancel) {
        return probeFinding(findingId, started, signedIn, cancel);
    });
}

QCoro::Task<> AppModel::probeFinding(
    QString findingId, std::optional<SidebarItem> started, bool signedIn, CancellationToken cancel)
{
    QPointer self(this);
    // The captures by reference hold because the lambda lives in the same coroutine frame as the
    // values. It has to be called again after each wait, since its three conditions can change
    // meanwhile.
    const auto live = [&] { return self && !cancel.isCancelled() && m_selection == started; };
    if (!signedIn || !m_deps.fetchFindingRun) {
        if (live())
            setNavigationNotice(findingNotice);
        co_return;
    }
    const auto runId = co_await m_deps.fetchFindingRun(findingId, cancel);
    // A rejected session ends as after any cloud call; the finding was not looked for then.
    if (self && !runId)
        m_cloud->handle(runId.error());
    if (!live() || (!runId && runId.error().kind() == CloudError::Kind::Unauthorized))
        co_return;
    // A failed lookup, a finding without a run and an empty run id end in the same notice. The
    // tests must keep this order, as each one reads what the one before proved to be there.
    if (!runId || !*runId || (*runId)->isEmpty()) {
        setNavigationNotice(findingNotice);
        co_return;
    }
    const QString run = **runId;
    // Readiness is read only now, after the cloud's answer. If the runner isn't ready, the finding
    // is opened without a check, as openLocalRun does with a run.
    if (isRunnerReady()) {
        const auto missing = co_await localRunMissing(RunKind::BetaTest, run, cancel);
        if (!live())
            co_return;
        if (missing)
            setNavigationNotice(missing);
        else
            m_deepLinks->setBetaFinding(DeepLinks::Finding { run, findingId });
        co_return;
    }
    m_deepLinks->setBetaFinding(DeepLinks::Finding { run, findingId });
}

void AppModel::showMainWindow(bool activate)
{
    const auto window = m_windowHost ? m_windowHost->mainWindow() : WindowHost::MainWindow::None;
    if (window != WindowHost::MainWindow::None) {
        m_windowHost->showMainWindow(activate);
        return;
    }
    if (openMainWindow)
        openMainWindow();
    // A window that already exists gets its focus through showMainWindow above; on this path the
    // application is activated separately, after a window was asked for.
    if (activate && m_windowHost)
        m_windowHost->activateApplication();
}

} // namespace Pelorin
