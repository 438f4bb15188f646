/*
 * Lays out the main window's content as a rail beside three columns (side panel, page, agent) and
 * keeps it in step with the models. Clicks change RootModel or AppModel; their signals then run
 * the sync functions, which read the state afresh and update the widgets. syncDetail compares a
 * key of the page or pin with the last one and, when it differs, builds a new view through pageFor
 * or pinnedView and drops the old. Gated pages are handed over as build functions, so they are
 * made when their gate asks. The notice bar and the agent panel are built at first need.
 */
#include "App/RootView.h"

#include "Account/ProfileView.h"
#include "Agent/AgentPanel.h"
#include "Analytics/RunnerAnalyticsView.h"
#include "Analytics/WorkflowAnalyticsView.h"
#include "AppModel/ErrorRoute.h"
#include "AppTesting/AppTestingView.h"
#include "AutoTesting/AutoTestingView.h"
#include "BetaTesting/BetaTestingView.h"
#include "BrowserTesting/BrowserTestingView.h"
#include "Cloud/AppSheets.h"
#include "Cloud/BillingView.h"
#include "Cloud/CloudAppDetailView.h"
#include "Cloud/CloudAppsView.h"
#include "Cloud/CloudGate.h"
#include "Cloud/CloudPageLoad.h"
#include "Cloud/CloudProjectsView.h"
#include "Cloud/CodeView.h"
#include "Cloud/DevelopersView.h"
#include "Cloud/ErrorDetailView.h"
#include "Cloud/ErrorsListView.h"
#include "Cloud/ExplorerView.h"
#include "Cloud/InsightsView.h"
#include "Cloud/MetricExplorerPanel.h"
#include "Cloud/UsersListView.h"
#include "Commands/CommandsView.h"
#include "Documentation/DocumentationModel.h"
#include "Documentation/DocumentationView.h"
#include "LoadTesting/LoadTestingView.h"
#include "Logs/RunnerLogsView.h"
#include "Notifications/NotificationHistoryView.h"
#include "Overview/OverviewView.h"
#include "Recordings/RecordingsView.h"
#include "RunDetail/RunDetailView.h"
#include "RunnerAccount/RunnerGate.h"
#include "RunnerAgent/RunnerAgentView.h"
#include "Runs/RunsHistoryView.h"
#include "Settings/SettingsView.h"
#include "Terminal/TerminalLaunch.h"
#include "Terminal/TerminalPageView.h"
#include "WorkflowEditor/WorkflowEditorView.h"
#include "WorkflowEditor/WorkflowSchedulesView.h"
#include "WorkflowsPage/WorkflowsView.h"

#include "App/CommandPalette.h"
#include "App/NavRail.h"
#include "App/NavigationNoticeBar.h"
#include "App/RootModel.h"
#include "App/SidebarPanel.h"
#include "AppModel/AppModel.h"
#include "PelorinKit/CloudSession.h"
#include "Widgets/Icons.h"
#include "Widgets/NavStack.h"
#include "Widgets/Pointer.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/SheetPresenter.h"
#include "Widgets/Theme.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// The least and greatest widths bound a drag; the ideal ones are where the columns start.
// RootModel::agentRoomWidth rests on the two least widths: at 1080, 200 and 320 leave 560 for the
// rail and the page, so a change here calls for another look there.
constexpr int sidebarMin = 200;
constexpr int sidebarIdeal = 230;
constexpr int sidebarMax = 320;
constexpr int agentMin = 320;
constexpr int agentIdeal = 360;
constexpr int agentMax = 560;

// The window's split view. The sidebar and the agent keep the widths they were given (at first, or
// by a drag): a page too wide for its column squeezes them only while it needs to, and every layout
// starts again from those widths, so no page's fit depends on which page, pane or window size came
// before it (a split view otherwise keeps the widths it last squeezed to).
class ColumnSplitter : public QSplitter
{
public:
    using QSplitter::QSplitter;

    // The widths to return to, kept apart from sizes(), which may show a squeezed state. Only
    // keepDragged changes them.
    int sidebarWidth = sidebarIdeal;
    int agentWidth = agentIdeal;

    // The given widths again; a hidden side stays so (a collapsed one is hidden), and the page
    // takes the rest.
    void restoreWidths()
    {
        QList<int> wanted = sizes();
        // Until all three columns are added there is no widget(2) to ask.
        if (wanted.size() != 3)
            return;
        const int total = wanted[0] + wanted[1] + wanted[2];
        wanted[0] = widget(0)->isHidden() ? 0 : sidebarWidth;
        wanted[2] = widget(2)->isHidden() ? 0 : agentWidth;
        // With 1200 to share, 230 and 360 leave the page 610, or 970 when the agent is hidden. If
        // the sides alone want more than the total, the page asks for 0 and the splitter applies
        // the minimum widths itself.
        wanted[1] = std::max(0, total - wanted[0] - wanted[2]);
        // This runs on every layout request and resize, so sizes that already match are left
        // alone.
        if (wanted != sizes())
            setSizes(wanted);
    }

    // A drag gives the sides their widths.
    void keepDragged()
    {
        const QList<int> now = sizes();
        if (now.size() != 3)
            return;
        // A hidden or collapsed side reads 0. Storing that would bring it back with no width, so
        // its last real width is kept.
        if (now[0] > 0)
            sidebarWidth = now[0];
        if (now[2] > 0)
            agentWidth = now[2];
    }

protected:
    bool event(QEvent *event) override
    {
        // The base class lays the columns out first, squeezing where it must; the kept widths go
        // on top of its result. The other order would let it overwrite them.
        const bool done = QSplitter::event(event);
        if (event->type() == QEvent::LayoutRequest)
            restoreWidths();
        return done;
    }

    void resizeEvent(QResizeEvent *event) override
    {
        // As with a layout request, the splitter first spreads the new width over the columns,
        // then the sides get theirs back and the page absorbs the difference.
        QSplitter::resizeEvent(event);
        restoreWidths();
    }
};

RunDetailDependencies runDetailDependencies(AppModel &app)
{
    // Shared by the Workflows, Runs and Analytics pages, so a run's detail works with the same
    // supervisor, events and confirmations wherever it is opened.
    return { .runner = { app.supervisor(), app.auth() },
        .events = app.events(),
        .confirmations = &app.workflowConfirmations() };
}

// The pages the Workflows page pushes; their dialogs are the window's sheets.
WorkflowsPageFactories workflowsPageFactories(AppModel &app, SheetPresenter &sheets)
{
    WorkflowsPageFactories factories;
    const WFRunnerLink runner { app.supervisor(), app.auth() };
    factories.editor = [runner, sheets = &sheets](
                           WorkflowLibrary &library, const WFEditorSeed &seed, WorkflowEditorHooks hooks) {
        auto *editor = new WorkflowEditorView(library, runner, seed,
            { .onClose = std::move(hooks.onClose), .onRun = std::move(hooks.onRun) }, *sheets);
        // The editor is the connection's context, so the callback goes when the editor does.
        // Callers get just the saved workflow's id.
        if (hooks.onSaved)
            QObject::connect(&editor->model(), &WorkflowEditorModel::seedReported, editor,
                [onSaved = std::move(hooks.onSaved)](const WFEditorSeed &saved) { onSaved(saved.id); });
        return editor;
    };
    factories.runDetail = [detail = RunDetailView::factory(runDetailDependencies(app))](
                              const QString &runId) { return detail(runId, false); };
    factories.analytics = [app = &app](const QString &id, const Outside &name, auto openRun) {
        return new WorkflowAnalyticsView(*app, id, name, std::move(openRun));
    };
    factories.schedules
        = [runner, sheets = &sheets](WorkflowLibrary &library, std::function<void(const QString &)> onOpen) {
              return new WorkflowSchedulesView(library, runner, std::move(onOpen), *sheets);
          };
    return factories;
}

// The cloud analytics views the cloud app pages open.
CloudAnalyticsViews cloudAnalyticsViews(AppModel &app)
{
    CloudAnalyticsViews views;
    views.errors = [app = &app](const std::optional<QString> &appId, NavPath &path) -> QWidget * {
        // Picking an error pushes its id as an ErrorRoute on the caller's path. The list keeps a
        // bare pointer to that path, so the path must outlive the list.
        return new ErrorsListView(
            *app, appId, [path = &path](qint64 id) { path->push(QVariant::fromValue(ErrorRoute { id })); });
    };
    views.errorDetail = [app = &app](qint64 id) -> QWidget * { return new ErrorDetailView(*app, id); };
    views.users = [app = &app](const QString &appId) -> QWidget * {
        return new UsersListView(*app, EndUserSort::Recent, appId);
    };
    views.explorerPanel = [app = &app](const QString &appId, CloudPageLoad &page) -> QWidget * {
        auto *panel
            = new MetricExplorerPanel(*app, { .appId = appId, .title = QStringLiteral("Metric explorer") });
        // The signal reports later changes only, so the range in force now is set by hand. Both
        // connections below end with the panel or the page, whichever goes first, and so never use
        // a dead pointer.
        panel->setRange(page.range());
        QObject::connect(&page, &CloudPageLoad::rangeChanged, panel,
            [panel, page = &page] { panel->setRange(page->range()); });
        QObject::connect(&page, &CloudPageLoad::tickChanged, panel,
            [panel, page = &page] { panel->setRefreshToken(page->tick()); });
        return panel;
    };
    return views;
}

// The cloud apps pages the analytics pages open.
CloudPageFactories cloudPageFactories(AppModel &app)
{
    CloudPageFactories factories;
    factories.appPage = [app = &app](const QString &appId, NavPath &path) -> QWidget * {
        auto *page = new CloudAppDetailView(*app, appId, cloudAnalyticsViews(*app));
        // The page sits on a path here, so dismissing it means going back one step. The path is
        // held by pointer and must outlive the page.
        page->setDismiss([path = &path] { path->pop(); });
        return page;
    };
    factories.createApp
        = [app = &app](QWidget *parent, std::function<void(std::optional<QString>)> onDone) -> QDialog * {
        return new CreateAppSheet(
            *app,
            [onDone = std::move(onDone)](const std::optional<CreateAppResponse> &created) {
                // The caller gets the new app's id, or nullopt when the sheet ends without
                // creating one.
                onDone(created ? std::optional(created->app.id.wire()) : std::nullopt);
            },
            parent);
    };
    return factories;
}

} // namespace

// The widgets made here without a parent get one as they join the row, the splitter or the header
// below. m_root is built in the initializer list, before the body makes any connection, and the
// order of slots on the application model depends on that.
RootView::RootView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_app(model)
    , m_root(std::make_unique<RootModel>(model))
    , m_rail(new NavRail(model))
    , m_sidebar(new SidebarPanel(*m_root))
    , m_splitter(new ColumnSplitter(Qt::Horizontal))
    , m_detailColumn(new QWidget)
    , m_detailLayout(new QVBoxLayout(m_detailColumn))
    , m_ask(new QToolButton)
    , m_agent(new QWidget)
    , m_sheets(new SheetPresenter(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_rail);
    row->addWidget(m_splitter, 1);

    m_sidebar->setMinimumWidth(sidebarMin);
    m_sidebar->setMaximumWidth(sidebarMax);
    m_agent->setMinimumWidth(agentMin);
    m_agent->setMaximumWidth(agentMax);
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(m_detailColumn);
    m_splitter->addWidget(m_agent);
    // Dragged below its minimum, the side panel snaps shut to 0. The page must stay, and the agent
    // closes through agentOpen instead, so those two cannot be dragged away.
    m_splitter->setCollapsible(0, true);
    m_splitter->setCollapsible(1, false);
    m_splitter->setCollapsible(2, false);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setStretchFactor(2, 0);
    m_splitter->setHandleWidth(1);
    // These are proportions until the window has a real size; restoreWidths then gives the sides
    // their own widths, so the 800 is just a starting share.
    m_splitter->setSizes({ sidebarIdeal, 800, agentIdeal });
    // A drag raises this signal and setSizes does not, so a width set by restoreWidths is never
    // recorded as the user's choice.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        static_cast<ColumnSplitter *>(m_splitter)->keepDragged();
        // A side panel dragged to 0 becomes hidden in the model too. That hides the widget, and
        // restoreWidths then leaves it at 0 rather than opening it again.
        m_root->setSidebarVisible(m_splitter->sizes().value(0) > 0);
    });

    // The agent toggle above the page. The page's title goes to the window's title bar (the page
    // shows it again, large, in its own header).
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    m_detailLayout->setSpacing(0);
    // Another page drops the one shown, with its sheets and popovers: their edits ask first. The
    // window's sheets hold their edits with the same guard.
    model.edits().addPlace(EditGuard::Place::Page, m_detailColumn);
    model.edits().attach(this);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 10, 8);
    m_ask->setText(tr("Ask Pelorin"));
    m_ask->setIcon(Icons::get(QStringLiteral("sparkles")));
    m_ask->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_ask->setAutoRaise(true);
    setPointer(m_ask);
    // The button just flips the model's flag; the panel itself follows in syncAgent, so other ways
    // of opening the agent behave the same.
    connect(m_ask, &QToolButton::clicked, this, [this] { m_app.setAgentOpen(!m_app.agentOpen()); });
    header->addStretch(1);
    header->addWidget(m_ask);
    m_detailLayout->addLayout(header);

    connect(m_root.get(), &RootModel::navigationChanged, this, &RootView::syncNavigation);
    connect(m_root.get(), &RootModel::sidebarVisibleChanged, this, &RootView::syncSidebarVisible);
    connect(&model, &AppModel::navigationNoticeChanged, this, &RootView::syncNotice);
    // Qt runs slots in the order they were connected, and RootModel connected to this signal in
    // its own constructor. In a narrow window the side panel is therefore hidden before syncAgent
    // shows the agent and shares out the widths.
    connect(&model, &AppModel::agentOpenChanged, this, &RootView::syncAgent);
    connect(m_rail, &NavRail::groupClicked, m_root.get(), &RootModel::selectGroup);
    connect(m_root.get(), &RootModel::pageRootRequested, this, [this] {
        // The search goes through all descendants, so it also finds stacks inside a gate and
        // stacks nested in other stacks.
        for (NavStack *stack : m_detail->findChildren<NavStack *>())
            stack->popToRoot();
    });
    connect(&Theme::instance(), &Theme::schemeChanged, this, [this] { update(); });

    // Ctrl+R is the window's, not each Refresh button's: wherever two show (a page beside the agent,
    // a section with its own), a key of each would be ambiguous, and Qt then only moves the focus.
    auto *refresh = new QAction(tr("Refresh the current page"), this);
    refresh->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    refresh->setShortcutContext(Qt::WindowShortcut);
    connect(refresh, &QAction::triggered, this, &RootView::refreshPage);
    addAction(refresh);

    // Starts with empty hooks; setPaletteHooks puts another overlay in its place.
    m_palette = new CommandPaletteOverlay(model, {}, this);
    // The connections above report changes only, so the present state is drawn once by hand. The
    // side panel needs no such call, since RootModel starts with it shown.
    syncNavigation();
    syncNotice();
    syncAgent();

    // This window can bring itself back; one already installed (the tray's) stays.
    if (!model.openMainWindow) {
        // The application model lives longer than a window, so the function it keeps must check
        // that this view still exists.
        QPointer self(this);
        model.openMainWindow = [self] {
            if (self && self->window()) {
                self->window()->show();
                self->window()->raise();
                self->window()->activateWindow();
            }
        };
    }
}

RootView::~RootView() = default;

void RootView::setPaletteHooks(CommandPaletteModel::Hooks hooks)
{
    // The overlay takes its hooks when it is built, so new hooks mean a new overlay, and whatever
    // the old one was showing goes with it.
    delete m_palette;
    m_palette = new CommandPaletteOverlay(m_app, std::move(hooks), this);
}

void RootView::openUrl(const QUrl &url)
{
    m_app.open(url);
}

void RootView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The width must be known before appeared(), whose agent rule ignores a width of 0: an agent
    // already open would otherwise not make the side panel give way.
    m_root->setWindowWidth(width());
    m_root->appeared();
}

void RootView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // This just records the width. The agent rule reads it when the agent opens or closes, so
    // narrowing the window with the agent open does not hide the side panel.
    m_root->setWindowWidth(width());
}

void RootView::syncNavigation()
{
    // A peek changes the rail's shown group alone; syncDetail then finds the same key and leaves
    // the page in place.
    m_rail->setGroups(m_root->activeGroup(), m_root->shownGroup());
    syncDetail();
}

void RootView::syncDetail()
{
    const auto &pinned = m_app.pinnedDetail();
    const SidebarItem page = m_root->shownPage();
    const QString key = pinned ? webPath(std::nullopt, pinned) : SidebarItems::rawValue(page);
    // navigationChanged also comes for peeks and refused selections. Returning on an equal key
    // keeps the page with its scroll position, stacks and edits; m_detail is null just on the
    // first call.
    if (key == m_detailKey && m_detail)
        return;
    m_detailKey = key;
    QWidget *next = pinned ? pinnedView() : pageFor(page);
    if (m_detail) {
        m_detailLayout->removeWidget(m_detail);
        m_detail->hide();
        // This may run inside a signal from the old page, such as a click on one of its own rows,
        // so deleting it at once would return into a dead object. Hiding it first keeps it off the
        // screen until the event loop deletes it.
        m_detail->deleteLater();
    }
    m_detail = next;
    // Points the refresh key at the new page, since the old one is about to go.
    RefreshButton::setKeyArea(m_detail);
    // Added at the end, so the page stays below the header and below the notice bar at index 1 if
    // there is one.
    m_detailLayout->addWidget(m_detail, 1);
    syncAgentPrompt();
    // Settings gives its own title. Docs, the cloud pages and pinned details carry none, so the
    // window shows the application's name.
    m_title = pinned ? QString() : RootModel::route(page).title.value_or(QString());
    window()->setWindowTitle(m_title.isEmpty() ? QStringLiteral("Pelorin") : m_title);
}

QWidget *RootView::pageFor(SidebarItem item)
{
    const RootModel::Route route = RootModel::route(item);
    if (item == SidebarItem::Docs) {
        // The page owns its model, so a new visit starts from the stored topic.
        auto *page = new QWidget;
        // The base URL is passed as a function, so the model can ask for the current one instead
        // of keeping the value from when the page was built.
        auto *model = new DocumentationModel(
            m_app.defaults(), [app = &m_app] { return app->cloud().baseURL(); }, page);
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new DocumentationView(*model, page));
        return page;
    }
    // A gate can call this long after pageFor has returned, and more than once, so it captures
    // copies and pointers and no reference to a local.
    const auto build
        = [item, app = &m_app, exporter = m_exportDiagnostics, sheets = m_sheets]() -> QWidget * {
        // There is no default, so compilers that check enum switches can point out a page without
        // a case. Such a page would otherwise reach Q_UNREACHABLE, which is undefined behavior.
        switch (item) {
        case SidebarItem::Settings:
            return new SettingsView(*app, exporter);
        case SidebarItem::Workflows:
            return WorkflowsView::create(*app, *sheets, workflowsPageFactories(*app, *sheets));
        case SidebarItem::Terminal:
            return new TerminalPageView(*app, TerminalLaunch::of(*app));
        case SidebarItem::Runs:
            return RunsHistoryView::make({ app->supervisor(), app->auth() }, app->events(), app->defaults(),
                { RunDetailView::factory(runDetailDependencies(*app)),
                    [app](const QString &id, const Outside &name, auto openRun) {
                        return new WorkflowAnalyticsView(*app, id, name, std::move(openRun));
                    } });
        case SidebarItem::Analytics:
            // The analytics page passes a run id alone, so the lambda supplies the detail
            // factory's second argument.
            return new RunnerAnalyticsView(
                *app, [run = RunDetailView::factory(runDetailDependencies(*app))](const QString &runId) {
                    return run(runId, false);
                });
        case SidebarItem::Overview:
            return new OverviewView(*app);
        case SidebarItem::Notifications:
            return new NotificationHistoryView(*app);
        case SidebarItem::Commands:
            return new CommandsView(*app);
        case SidebarItem::RunnerAgent:
            return new RunnerAgentView(*app);
        case SidebarItem::BrowserTesting:
            return new BrowserTestingView(*app);
        case SidebarItem::BetaTesting:
            return new BetaTestingView(*app);
        case SidebarItem::AutoTesting:
            return new AutoTestingView(*app);
        case SidebarItem::Recordings:
            return new RecordingsView(*app);
        case SidebarItem::LoadTesting:
            return new LoadTestingView(*app);
        case SidebarItem::AppTesting:
            return new AppTestingView(*app);
        case SidebarItem::Logs:
            return new RunnerLogsView(*app);
        case SidebarItem::CloudApps:
            return new CloudAppsView(*app, cloudAnalyticsViews(*app));
        case SidebarItem::Profile:
            return new ProfileView(*app);
        case SidebarItem::CloudBilling:
            return new BillingView(*app);
        case SidebarItem::CloudDevelopers:
            return new DevelopersView(*app);
        case SidebarItem::CloudProjects:
            return new CloudProjectsView(*app);
        case SidebarItem::CloudErrors:
            return new ErrorsView(*app);
        case SidebarItem::CloudInsights:
            return new InsightsView(*app, cloudPageFactories(*app));
        case SidebarItem::CloudExplorer:
            return new ExplorerView(*app, cloudPageFactories(*app));
        case SidebarItem::CloudCode:
            return new CodeView(*app);
        case SidebarItem::CloudUsers:
            return new UsersView(*app);
        case SidebarItem::Docs:
            break; // built above, with its model
        }
        Q_UNREACHABLE();
        return nullptr;
    };
    if (route.gate == RootModel::Gate::Runner) {
        // The gate builds the page only while the runner runs and the account is signed in.
        return new RunnerGate(m_app, [build](QWidget *parent) {
            // Pages are built without a parent. Giving them the gate's widget makes it their
            // owner, so they are deleted with it.
            QWidget *page = build();
            page->setParent(parent);
            return page;
        });
    }
    if (route.gate == RootModel::Gate::Cloud) {
        // Built only while a cloud user is signed in, afresh after each sign-in.
        return new CloudGate(m_app, [build](QWidget *parent) {
            QWidget *page = build();
            page->setParent(parent);
            return page;
        });
    }
    // Settings is the one page that gets here: Docs returned at the top and every other route has
    // a gate.
    return build();
}

QWidget *RootView::pinnedView()
{
    // The caller must have checked that something is pinned. The value is copied because the gate
    // may build the view later, when the model's pin has changed or gone.
    const PinnedDetail pinned = *m_app.pinnedDetail();
    return new CloudGate(m_app, [app = &m_app, pinned](QWidget *parent) {
        QWidget *view = nullptr;
        if (const auto *pinnedApp = std::get_if<PinnedApp>(&pinned))
            view = new CloudAppDetailView(*app, pinnedApp->id, cloudAnalyticsViews(*app));
        else
            view = new ErrorDetailView(*app, std::get<PinnedError>(pinned).id);
        view->setParent(parent);
        return view;
    });
}

void RootView::refreshPage()
{
    // A page may have no button to offer, and then the key does nothing. click() also ignores a
    // disabled button.
    if (RefreshButton *button = RefreshButton::keyTarget(m_detail))
        button->click();
}

void RootView::syncNotice()
{
    const auto &notice = m_app.navigationNotice();
    // Built with the first notice: most launches never show one.
    if (!m_notice && !notice)
        return;
    if (!m_notice) {
        // Closing the bar goes through RootModel to the application model, whose signal comes back
        // here and hides the bar; the bar never hides itself.
        m_notice = new NavigationNoticeBar([this] { m_root->dismissNotice(); });
        m_detailLayout->insertWidget(1, m_notice); // under the header, above the page
    }
    m_notice->setVisible(notice.has_value());
    if (notice)
        m_notice->setMessage(*notice);
}

void RootView::syncAgent()
{
    const bool open = m_app.agentOpen();
    // Built on first opening: most launches never show it, and the first paint need not wait for it.
    if (open && !m_agent->layout()) {
        auto *layout = new QVBoxLayout(m_agent);
        layout->setContentsMargins(0, 0, 0, 0);
        // Signed out, the gate stands where the conversation was, under the panel's own header
        // and its close button.
        layout->addWidget(new AgentPanel(m_app, [this](QWidget *conversation) {
            m_agentGate = new CloudGate(m_app, conversation);
            return m_agentGate;
        }));
        // The page was placed before this gate existed, so syncDetail's own call had no gate to
        // tell.
        syncAgentPrompt();
    }
    m_agent->setVisible(open);
    // Must follow setVisible, because restoreWidths asks whether the agent is hidden to decide
    // between 0 and its kept width.
    static_cast<ColumnSplitter *>(m_splitter)->restoreWidths();
    m_ask->setToolTip(open ? tr("Hide the Pelorin agent (Ctrl+J)") : tr("Ask Pelorin (Ctrl+J)"));
}

void RootView::syncAgentPrompt()
{
    // A cloud page's gate prompts exactly when the agent's would: the page's then asks alone.
    if (m_agentGate)
        m_agentGate->setPromptElsewhere(qobject_cast<CloudGate *>(m_detail) != nullptr);
}

void RootView::syncSidebarVisible()
{
    const bool visible = m_root->sidebarVisible();
    // A column dragged shut keeps its 0 when shown again, so its width is taken from the page
    // first: with 900 for the page and 230 kept, they become 670 and 230.
    if (visible && m_splitter->sizes().value(0) == 0) {
        QList<int> sizes = m_splitter->sizes();
        const int width = static_cast<ColumnSplitter *>(m_splitter)->sidebarWidth;
        sizes[1] = std::max(0, sizes[1] - width);
        sizes[0] = width;
        m_splitter->setSizes(sizes);
    }
    // Hiding the widget, not just narrowing it, is what restoreWidths checks; a panel left visible
    // at 0 would be widened at the next layout.
    m_sidebar->setVisible(visible);
}

} // namespace Pelorin

#include "moc_RootView.cpp"
