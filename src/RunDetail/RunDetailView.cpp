/*
 * Builds the page of one run around a model and redraws it from that model. Model signals do not
 * touch the widgets directly: nearly all ask a shared pacer for a sync(), which reads the model
 * afresh, picks the spinner, failure or content page and has syncPane() match the pane to the
 * selected tab. The new run id goes its own way, through syncNewRun() to the navigation path,
 * whose stack builds another full view for it. Loading starts at the first show, not in the
 * constructor.
 */
#include "RunDetail/RunDetailView.h"

#include "RunDetail/RunAIPane.h"
#include "RunDetail/RunArtifactsPane.h"
#include "RunDetail/RunCollaboratePane.h"
#include "RunDetail/RunDetailHeader.h"
#include "RunDetail/RunEventsPane.h"
#include "RunDetail/RunNetworkPane.h"
#include "RunDetail/RunTimelinePane.h"
#include "RunDetail/RunVariablesPane.h"
#include "Shared/NavPath.h"
#include "Shared/RunStatus.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NavStack.h"
#include "Widgets/PageFrame.h"
#include "Widgets/PageHeader.h"
#include "Widgets/Pointer.h"
#include "Widgets/RefreshButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// The values are indexes into m_pages, so they must keep the order in which buildBody() adds the
// pages.
enum ViewPage { SpinnerPage, FailurePage, ContentPage };

} // namespace

RunDetailView::RunDetailView(RunDetailDependencies dependencies, RunDetailViewHooks hooks, QString runId,
    bool embedded, QWidget *parent)
    : QWidget(parent)
    , m_deps(std::move(dependencies))
    , m_hooks(hooks.withDefaults())
{
    // The default must be set before the model copies the dependencies; panes and pushed pages
    // later take it from m_deps as well.
    if (!m_deps.copyText)
        m_deps.copyText = &RunDetailKit::copyToClipboard;
    // The model has to exist before buildBody(), which asks it whether the view is embedded and
    // hands it to the header and the action bar.
    m_model = std::make_unique<RunDetailModel>(m_deps, std::move(runId), embedded);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget *body = buildBody();
    if (embedded) {
        layout->addWidget(body);
    } else {
        m_path = std::make_unique<NavPath>();
        m_stack = new NavStack(
            *m_path, body, [this](const QVariant &route) { return makePushedPage(route.toString()); });
        layout->addWidget(m_stack);
        // Going back to the root also clears the model's id. If that leads to syncNewRun(), it
        // finds no id and an empty path and does nothing, so the two do not chase each other.
        connect(m_path.get(), &NavPath::changed, this, [this] {
            if (m_path->isEmpty())
                m_model->clearNewRunId();
        });
    }

    auto *stop = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period), this);
    stop->setContext(Qt::WidgetWithChildrenShortcut);
    connect(stop, &QShortcut::activated, this, [this] {
        // The shortcut stays connected whatever the run's state, so the conditions are checked at
        // each press: a run must be loaded, active and free of a running action.
        const std::optional<WorkflowRun> &run = m_model->run();
        if (run && RunStatus::isActive(run->status.wire()) && !m_model->busy())
            m_model->startStop();
    });

    RunDetailModel *model = m_model.get();
    // These signals ask through requestSoon(), while the run, step and event updates below use
    // request(). Both go to one pacer and end in the same sync().
    for (auto signal : { &RunDetailModel::stepsReset, &RunDetailModel::eventsReset,
             &RunDetailModel::artifactsChanged, &RunDetailModel::checkpointChanged,
             &RunDetailModel::stateChanged, &RunDetailModel::messageChanged, &RunDetailModel::busyChanged,
             &RunDetailModel::confirmationsChanged, &RunDetailModel::tabChanged })
        connect(model, signal, this, [this] { m_syncPacer.requestSoon(); });
    connect(model, &RunDetailModel::runChanged, this, &RunDetailView::scheduleSync);
    connect(model, &RunDetailModel::stepChanged, this, &RunDetailView::scheduleSync);
    connect(model, &RunDetailModel::stepInserted, this, &RunDetailView::scheduleSync);
    connect(model, &RunDetailModel::eventsAppended, this, &RunDetailView::scheduleSync);
    connect(model, &RunDetailModel::eventsRemoved, this, &RunDetailView::scheduleSync);
    connect(model, &RunDetailModel::newRunIdChanged, this, &RunDetailView::syncNewRun);
    // Every widget exists by now, so this first call can set the starting page without waiting for
    // a signal.
    sync();
}

// Members are destroyed before QWidget deletes its children, so a pane left to the base class
// would outlive m_model.
RunDetailView::~RunDetailView()
{
    // The panes read the model: they go first.
    delete m_pane;
    m_pane = nullptr;
}

std::function<QWidget *(const QString &, bool)> RunDetailView::factory(
    RunDetailDependencies dependencies, RunDetailViewHooks hooks)
{
    // The captured copies let the function be called any number of times. The view comes back
    // without a parent, so the caller has to place it in a layout or own it.
    return [dependencies, hooks](const QString &runId, bool embedded) -> QWidget * {
        return new RunDetailView(dependencies, hooks, runId, embedded);
    };
}

QWidget *RunDetailView::buildBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // An embedded view skips the bar, which leaves m_title, m_toolbarActions and m_refresh null;
    // sync() tests each before using it.
    if (!m_model->embedded()) {
        column->addWidget(buildTopBar());
        column->addWidget(separatorLine());
    }
    m_pages = new QStackedWidget;
    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new BusyIndicator(32), 0, Qt::AlignCenter);
    m_pages->addWidget(spinnerPage);
    m_pages->addWidget(buildFailure());

    // Short of height (the smallest window, a banner shown), the page scrolls: its cards keep theirs.
    QVBoxLayout *contentColumn = nullptr;
    // The call returns the scroll area and points contentColumn at the column inside it, where the
    // header and the pane go.
    QScrollArea *content = leastHeightColumn(contentColumn);
    m_header = new RunDetailHeader(*m_model);
    contentColumn->addWidget(m_header);
    contentColumn->addWidget(separatorLine());
    // This layout holds the current tab's pane and takes all the height the header leaves.
    m_paneHost = new QVBoxLayout;
    m_paneHost->setContentsMargins(0, 0, 0, 0);
    contentColumn->addLayout(m_paneHost, 1);
    m_pages->addWidget(content);
    column->addWidget(m_pages, 1);
    return body;
}

QWidget *RunDetailView::buildTopBar()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 12, 8);
    row->setSpacing(10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    // A long workflow name ends in "…" where the page is narrower than it.
    m_title = new ElidedLabel;
    m_title->setTextFormat(Qt::PlainText);
    QFont font = m_title->font();
    font.setWeight(QFont::DemiBold);
    font.setPointSizeF(font.pointSizeF() * 1.1);
    m_title->setFont(font);
    m_subtitle = RunDetailKit::secondary(m_model->runId(), true);
    m_subtitle->setTextInteractionFlags(Qt::TextSelectableByMouse);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    row->addLayout(titles, 1);
    m_toolbarActions = new RunDetailActionsBar(*m_model, false);
    row->addWidget(m_toolbarActions);
    m_refresh = new RefreshButton;
    m_refresh->setLive(false);
    // The pane is looked up at the click because it changes with the tab. Timeline, Events and
    // Artifacts have no branch below: for them the click is the model's reload alone.
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        m_model->startReload();
        // A tab that loads a resource of its own loads it again with the page.
        if (auto *variables = qobject_cast<RunVariablesPane *>(m_pane))
            variables->loader().load();
        else if (auto *network = qobject_cast<RunNetworkPane *>(m_pane))
            network->loader().load();
        else if (auto *ai = qobject_cast<RunAIPane *>(m_pane))
            ai->reload();
        else if (auto *collaborate = qobject_cast<RunCollaboratePane *>(m_pane))
            collaborate->model().startReload();
    });
    row->addWidget(m_refresh);
    return bar;
}

QWidget *RunDetailView::buildFailure()
{
    m_failure = new EmptyState(
        QStringLiteral("exclamationmark.triangle"), ShownText::ours(tr("Couldn't load run")));
    m_failure->setAction(ShownText::ours(tr("Try Again")), [this] { m_model->startReload(); });
    m_failureText = m_failure->messageLabel();
    m_tryAgain = m_failure->actionButton();
    setPointer(m_tryAgain);
    return m_failure;
}

void RunDetailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it reappears, for instance after its page was hidden;
    // the flag keeps later ones from starting the model again.
    if (!m_started) {
        m_started = true;
        m_model->start();
    }
}

void RunDetailView::scheduleSync()
{
    // Bursts of events change the model many times a turn; the page redraws at the pacer's rate.
    m_syncPacer.request();
}

// Nothing here depends on which signal asked, so a burst of changes can end in one call.
void RunDetailView::sync()
{
    const std::optional<WorkflowRun> &run = m_model->run();
    const LoadState &state = m_model->state();
    if (m_title)
        run ? setHeaderText(m_title, run->workflowName)
            : setHeaderText(m_title, ShownText::ours(tr("Workflow Run")));
    if (m_toolbarActions) {
        m_toolbarActions->setVisible(run.has_value());
        m_toolbarActions->sync();
    }
    if (m_refresh)
        m_refresh->setLoading(state.kind == LoadState::Kind::Loading);
    // A known run is tested before the failure, so a reload that fails while the model still holds
    // a run leaves its content on screen.
    if (run) {
        m_pages->setCurrentIndex(ContentPage);
        m_header->sync();
        syncPane();
    } else if (state.isFailed()) {
        m_failure->setMessage(state.message);
        m_pages->setCurrentIndex(FailurePage);
    } else {
        m_pages->setCurrentIndex(SpinnerPage);
    }
}

void RunDetailView::syncPane()
{
    const RunDetailTab tab = m_model->tab();
    // Most syncs end here with the pane untouched, which keeps its scroll position and input while
    // events stream in.
    if (m_pane && m_paneTab == tab)
        return;
    if (m_pane) {
        // Taking the pane out of the layout does not delete it. It is then offered to m_keptPanes
        // under the old tab, which is why m_paneTab may change only afterwards. Going from Events
        // to Network, the Events pane is kept under Events or retired, and then Network is looked
        // up.
        m_paneHost->removeWidget(m_pane);
        // A tab whose pane holds an unsaved edit (a comment typed) keeps it for its return.
        if (!m_paneTab || !m_keptPanes.keep(int(*m_paneTab), m_pane))
            m_keptPanes.retire(m_pane);
    }
    m_paneTab = tab;
    // A pane kept from an earlier visit is used again; a null result means a new one is built.
    m_pane = m_keptPanes.take(int(tab));
    if (!m_pane)
        m_pane = makePane(tab);
    m_paneHost->addWidget(m_pane);
    // A kept pane was hidden while away, and being added to a layout does not undo that.
    m_pane->show();
}

void RunDetailView::syncNewRun()
{
    // An embedded view has no path and so pushes nothing for a new run.
    if (!m_path)
        return;
    // The path is set to this single route, so a further run started from the root page takes the
    // place of the earlier one. Without an id the path is emptied, unless it is empty already.
    if (const std::optional<QString> &id = m_model->newRunId())
        m_path->setRoutes({ QVariant(*id) });
    else if (!m_path->isEmpty())
        m_path->popToRoot();
}

// The pushed page holds a complete view with its own model and path, so a run started there is
// pushed on that inner stack. Back pops this view's path.
QWidget *RunDetailView::makePushedPage(const QString &runId)
{
    auto *page = new QWidget;
    auto *back = new QToolButton;
    back->setText(tr("Back"));
    back->setIcon(Icons::get(QStringLiteral("chevron.backward")));
    back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    back->setAutoRaise(true);
    setPointer(back);
    connect(back, &QToolButton::clicked, this, [this] { m_path->pop(); });
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(10, 4, 12, 4);
    row->addWidget(back);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(separatorLine());
    layout->addWidget(new RunDetailView(m_deps, m_hooks, runId, false), 1);
    return page;
}

QWidget *RunDetailView::makePane(RunDetailTab tab)
{
    switch (tab) {
    case RunDetailTab::Timeline:
        return new RunTimelinePane(*m_model, m_deps.runner.supervisor);
    case RunDetailTab::Events:
        return new RunEventsPane(*m_model);
    case RunDetailTab::Artifacts:
        return new RunArtifactsPane(*m_model, m_deps.runner.supervisor, m_hooks);
    case RunDetailTab::Variables:
        return new RunVariablesPane(*m_model, m_deps.copyText);
    case RunDetailTab::Network:
        return new RunNetworkPane(*m_model, m_deps.copyText);
    case RunDetailTab::AI:
        return new RunAIPane(*m_model);
    case RunDetailTab::Collaborate:
        return new RunCollaboratePane(*m_model, m_deps.copyText);
    // A tab without a pane of its own gets a placeholder with its label, so syncPane() has a
    // widget to add.
    default:
        break;
    }
    return RunDetailKit::unavailable(
        QStringLiteral("square.dashed"), ShownText::ours(m_model->tabLabel(tab)));
}

} // namespace Pelorin

#include "moc_RunDetailView.cpp"
