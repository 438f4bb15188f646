/*
 * Builds the Analytics page's widgets once and from then on only mirrors the model into them. User
 * actions go to the model as setTab(), setPeriod(), refresh() or exportRuns(), and its change
 * signals come back to syncTab() and syncState(), which read the model's state afresh. Pages
 * pushed over the root come from pageFor(), driven by the model's path. The widgets must exist
 * before the first sync, and the model is started last.
 */
#include "Analytics/RunnerAnalyticsView.h"

#include "Analytics/AnalyticsOverviewTab.h"
#include "Analytics/AnalyticsProductivityTab.h"
#include "Analytics/AnalyticsQualityTab.h"
#include "Analytics/AnalyticsViewKit.h"
#include "Analytics/AnalyticsWorkflowsTab.h"
#include "Analytics/WorkflowAnalyticsView.h"
#include "AppModel/AppModel.h"
#include "Charts/StaleFigures.h"
#include "Panes/SaveWithPanel.h"
#include "Shared/OutsideText.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NavStack.h"
#include "Widgets/PageHeader.h"
#include "Widgets/Pointer.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/SegmentedControl.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

// The model is a child of the view and is made first, since the header, the stack and the
// connections below all refer to it.
RunnerAnalyticsView::RunnerAnalyticsView(AppModel &app, RunDetailFactory runDetail, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_runDetail(std::move(runDetail))
    , m_model(new RunnerAnalyticsModel(app, this))
{
    // The model decides what is exported and under which name; the view supplies the panel,
    // offering the one file type that matches the chosen format.
    m_model->setSaveExport([this](const QByteArray &data, const QString &name, bool csv) {
        return saveWithPanel(
            this, data, name, { csv ? tr("Comma-separated values (*.csv)") : tr("JSON (*.json)") });
    });

    auto *root = new QWidget;
    auto *rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->setSpacing(0);

    m_tabs = new SegmentedControl;
    QStringList tabNames;
    // The buttons stand in the order of AnalyticsTabs::all(); the click handler and syncTab() turn
    // index into tab and back through that same list, so the order must stay common to all three.
    for (AnalyticsTab tab : AnalyticsTabs::all())
        tabNames.append(AnalyticsTabs::rawValue(tab));
    m_tabs->setOptions(tabNames);
    setPointer(m_tabs);
    connect(m_tabs, &SegmentedControl::activated, m_model,
        [this](int index) { m_model->setTab(AnalyticsTabs::all().value(index)); });

    m_period = AnalyticsViewKit::periodPicker(m_model->period());
    // activated() fires only for a choice made by the user, so syncState() can set the picker from
    // the model without starting another period change. An index outside the list falls back to
    // Month.
    connect(m_period, &QComboBox::activated, m_model, [this](int index) {
        m_model->setPeriod(AnalyticsPeriods::all().value(index, AnalyticsPeriod::Month));
    });

    m_export = new QToolButton;
    m_export->setText(tr("Export"));
    m_export->setIcon(Icons::get(QStringLiteral("square.and.arrow.up")));
    m_export->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button has no action of its own: a click opens the menu at once.
    m_export->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_export);
    menu->addAction(tr("Export Runs as CSV…"), m_model, [this] { detach(m_model->exportRuns(true)); });
    menu->addAction(tr("Export Runs as JSON…"), m_model, [this] { detach(m_model->exportRuns(false)); });
    m_export->setMenu(menu);

    m_refresh = new RefreshButton;
    connect(m_refresh, &QToolButton::clicked, m_model, &RunnerAnalyticsModel::refresh);

    // m_subtitle is null up to here and is filled in by this call; syncState() writes to it, so
    // the header must be built before the first sync.
    QHBoxLayout *header
        = pageHeader(ShownText::ours(tr("Analytics")), m_subtitle, { m_tabs, m_period, m_export, m_refresh });
    header->setContentsMargins(20, 12, 20, 0);
    rootLayout->addLayout(header);

    // The column's layout comes back through m_column, so nothing can be added to it before this
    // call.
    QScrollArea *scroll = AnalyticsViewKit::scrollColumn(m_column);
    m_banner = new ErrorBanner(QStringLiteral("Analytics/RunnerAnalyticsView.cpp"));
    m_banner->setRetry([this] { m_model->refresh(); });
    // The banner takes index 0 and the stretch stays last. syncTab() relies on this when it
    // inserts the tab at index 1, between the two.
    m_column->addWidget(m_banner);
    m_column->addStretch(1);
    m_busy = new BusyIndicator(32);
    // Both widgets share one grid cell, so the progress indicator floats centred over the
    // scrolling content instead of taking space from it.
    auto *area = new QGridLayout;
    area->addWidget(scroll, 0, 0);
    area->addWidget(m_busy, 0, 0, Qt::AlignCenter);
    rootLayout->addLayout(area, 1);

    // The stack works on the model's own path, so openWorkflow() and openRun() on the model are
    // enough to bring up a page here.
    m_stack = new NavStack(m_model->path(), root, [this](const QVariant &route) { return pageFor(route); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    connect(m_model, &RunnerAnalyticsModel::tabChanged, this, &RunnerAnalyticsView::syncTab);
    connect(m_model, &RunnerAnalyticsModel::periodChanged, this, &RunnerAnalyticsView::syncState);
    connect(m_model, &RunnerAnalyticsModel::loadingChanged, this, &RunnerAnalyticsView::syncState);
    connect(m_model, &RunnerAnalyticsModel::errorChanged, this, &RunnerAnalyticsView::syncState);
    connect(m_model, &RunnerAnalyticsModel::dataChanged, this, &RunnerAnalyticsView::syncState);
    // The model's signals fire only on change, so the initial state has to be copied by hand.
    // start() follows once everything is connected, so that whatever it changes reaches finished
    // widgets.
    syncTab();
    syncState();
    m_model->start();
}

// Turns one route into a page: a run id selects the run's detail from the factory, no run id the
// workflow's analytics. Either is set beneath a bar with a back button.
QWidget *RunnerAnalyticsView::pageFor(const QVariant &value)
{
    const auto route = value.value<Route>();
    QWidget *content = nullptr;
    if (route.runId) {
        // Without a factory, or when it returns null, content stays null and an empty widget takes
        // its place below, so the user still gets the back bar.
        content = m_runDetail ? m_runDetail(*route.runId) : nullptr;
    } else {
        // The callback holds the model weakly and copies the route, so it depends on neither this
        // call's locals nor the model still being there.
        content = new WorkflowAnalyticsView(
            m_app, route.id, route.name, [model = QPointer(m_model), route](const QString &runId) {
                if (model)
                    model->openRun(route.id, route.name, runId);
            });
    }
    // A pushed page gets a way back to what lies beneath it.
    auto *page = new QWidget;
    // The workflow's name ends in "…" where the bar is short of room, its "&" shown as written.
    auto *back = new NameButton(route.runId ? route.name.row() : ShownText::ours(tr("Analytics")));
    // The label names the page beneath. Going from Analytics to a workflow "Nightly" and on to one
    // of its runs, the workflow page's button reads "Analytics" and the run's reads "Nightly".
    back->setObjectName(QStringLiteral("back"));
    back->setIcon(Icons::get(QStringLiteral("chevron.backward")));
    back->setFlat(true);
    back->setShortcut(QKeySequence::Back);
    back->setToolTip(tr("Back (Alt+Left)"));
    setPointer(back);
    // Going back changes the model's path rather than the stack itself, which keeps the path the
    // single record of what is open.
    connect(back, &QPushButton::clicked, m_model, [model = m_model] { model->path().pop(); });
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(10, 4, 12, 4);
    bar->addWidget(back);
    bar->addStretch(1);
    layout->addLayout(bar);
    layout->addWidget(separatorLine());
    layout->addWidget(content ? content : new QWidget, 1);
    return page;
}

// Replaces the tab's widget with a new one for the model's current tab. Tabs aren't kept, so
// whatever a tab widget holds itself is lost on switching, while the figures stay in the model.
void RunnerAnalyticsView::syncTab()
{
    const AnalyticsTab tab = m_model->tab();
    m_tabs->setCurrentIndex(int(AnalyticsTabs::all().indexOf(tab)));
    // m_tab is null on the first call. Later, the old tab is hidden at once but deleted only from
    // the event loop, so a tab whose own handler led here isn't destroyed while that handler runs.
    if (m_tab) {
        m_column->removeWidget(m_tab);
        m_tab->hide();
        m_tab->deleteLater();
    }
    switch (tab) {
    case AnalyticsTab::Overview:
        m_tab = new AnalyticsOverviewTab(*m_model);
        break;
    case AnalyticsTab::Workflows:
        m_tab = new AnalyticsWorkflowsTab(
            *m_model, [model = QPointer(m_model)](const QString &id, const Outside &name) {
                if (model)
                    model->openWorkflow(id, name);
            });
        break;
    case AnalyticsTab::Quality:
        m_tab = new AnalyticsQualityTab(*m_model);
        break;
    case AnalyticsTab::Productivity:
        m_tab = new AnalyticsProductivityTab(*m_model);
        break;
    }
    m_column->insertWidget(1, m_tab);
}

// One slot serves the period, loading, error and data signals. It recomputes everything from the
// model, so the order in which they arrive doesn't matter.
void RunnerAnalyticsView::syncState()
{
    setHeaderText(m_subtitle,
        ShownText::ours(tr("Workflow runs · last %1").arg(AnalyticsPeriods::label(m_model->period()))));
    AnalyticsViewKit::showPeriod(m_period, m_model->period());
    m_refresh->setLoading(m_model->loading());
    // The large indicator is for a page with no statistics yet; a reload over existing figures
    // shows only on the refresh button.
    m_busy->setVisible(m_model->loading() && m_model->awaitingFirstData());
    // The error of the last load, which figures are stale and which couldn't be loaded, a line each.
    const AnalyticsData &data = m_model->data();
    // The error, then our lines on what is stale or unread; empty lines are left out.
    const ShownText message = OutsideText::lines({ m_model->error().value_or(ShownText()),
        ShownText::ours(StaleFigures::text(data.stale, AnalyticsRequests::shownFigures(data).size())),
        ShownText::ours(StaleFigures::unread(data.unread)) });
    // With no error, two stale figures and none unread, the message is the single stale line; with
    // none of the three it is empty and the banner disappears.
    m_banner->setVisible(!message.isEmpty());
    m_banner->setMessage(message);
}

} // namespace Pelorin

#include "moc_RunnerAnalyticsView.cpp"
