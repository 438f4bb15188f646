/*
 * Builds the whole tab once in the constructor and from then on mirrors the state of the
 * BetaFlowsModel it creates. User actions go down as calls on that model, and its two signals
 * bring results back: changed leads to sync for the flows and the selection, runsChanged to
 * syncRuns for the runs pane. Both methods read everything they show from the model, so they can
 * run at any time and in either order. Flows live in a table, while run rows are plain widgets
 * thrown away and rebuilt on each syncRuns. Editing and deleting a flow go through sheets that
 * hand the work back to the model.
 */
#include "BetaTesting/BetaConcurrentFlowsView.h"

#include "BetaTesting/BetaFlowEditor.h"
#include "BetaTesting/BetaFlowEditorModel.h"
#include "BetaTesting/BetaFlowsGeoTables.h"
#include "BetaTesting/BetaFlowsGeoViews.h"
#include "BetaTesting/BetaFlowsModel.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTesting/BetaViewPieces.h"
#include "Charts/BucketLabel.h"
#include "Shared/CountedWords.h"
#include "Shared/NavPath.h"
#include "TestingKit/TestingCells.h"
#include "TestingKit/TestingToast.h"
#include "Widgets/Badges.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/FitSplitter.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageFrame.h"
#include "Widgets/Theme.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// These values are page positions in m_runsPane: the constructor inserts the pages under them in
// this order and syncRuns switches by them. A new page in the middle needs its insertWidget call
// at the matching place, because QStackedWidget appends a page whose index lies past the end.
enum FlowRunsPage { SelectAFlow, NoRuns, Runs, RunsFailed };

// A one-line text of the runs list, plain.
QLabel *flowRunText(const ShownText &text, double size, const QColor &color)
{
    QLabel *label = textLabel(text, size, QFont::Normal, color);
    // A QLabel guesses its format by default, so a runner's text such as "<b>x</b>" would be drawn
    // as markup; as plain text it shows its characters as they came.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// The model is a child of the view and goes with it. The path is kept as a reference, so it has to
// outlive the view.
BetaConcurrentFlowsView::BetaConcurrentFlowsView(
    AppModel &app, BetaProject project, NavPath &path, QWidget *parent)
    : QWidget(parent)
    , m_model(new BetaFlowsModel(app, std::move(project), this))
    , m_path(path)
{
    // m_banner is passed in here and assigned nowhere else in the class, so this call has to come
    // before the first sync, which uses both the box and the banner.
    m_bannerBox
        = BetaFlowsGeoViews::bannerBox(m_banner, { 10, 10, 10, 10 }, [model = m_model] { model->retry(); });

    m_rows = new BetaFlowsTable(*m_model, this);
    m_table = BetaFlowsGeoViews::idTable(m_rows, this,
        { [model = m_model](std::optional<QString> id) { model->setSelection(std::move(id)); },
            [this](const QString &id, QWidget *parent) { return menuFor({ id }, parent); },
            [this](const QString &id) {
                // The id is looked up at the moment of opening, since the list may have been
                // reloaded after the row was drawn; an id that is no longer listed opens nothing.
                if (const BetaFlow *flow = m_model->flow(id))
                    openEditor(*flow);
            } });
    m_table->setObjectName(u"flows"_s);
    testingColumns(m_table, { { 200, 240 }, { 50, 50 }, { 60, 60 } }, BetaFlowsTable::Flow);

    auto *noFlows = new EmptyState(u"person.2.wave.2"_s, ShownText::ours(tr("No Concurrent Flows")),
        ShownText::ours(
            tr("Script several users acting at once — two buyers racing for the last item, an admin editing "
               "while a user views — and catch race conditions.")));
    noFlows->setAction(ShownText::ours(tr("New Flow…")), [this] { openEditor(std::nullopt); });
    m_overlay = new LoadingOverlay(
        LoadingOverlay::Mode::Overlay, [model = m_model] { model->reload(); }, noFlows);
    QWidget *flowsArea = overlaid(m_table, m_overlay);
    flowsArea->setMinimumWidth(300);

    m_runsPane = new QStackedWidget;
    m_runsPane->setObjectName(u"runsPane"_s);
    m_runsPane->setMinimumWidth(340);
    m_runsPane->insertWidget(SelectAFlow,
        new EmptyState(u"sidebar.right"_s, ShownText::ours(tr("Select a flow")),
            ShownText::ours(tr("Its runs and per-user results appear here."))));
    m_runsPane->insertWidget(NoRuns, new EmptyState(u"play.circle"_s, ShownText::ours(tr("No runs yet"))));
    auto *runsBody = new QWidget;
    m_runsList = new QVBoxLayout(runsBody);
    m_runsList->setContentsMargins(12, 6, 12, 6);
    m_runsList->setSpacing(0);
    // The stretch takes the spare height, so a few rows stay at the top instead of spreading over
    // the pane. syncRuns removes it with the rows and has to add it again last.
    m_runsList->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(runsBody);
    m_runsPane->insertWidget(Runs, scroll);
    m_runsFailure
        = new LoadingOverlay(LoadingOverlay::Mode::Detail, [model = m_model] { detach(model->loadRuns()); });
    m_runsPane->insertWidget(RunsFailed, m_runsFailure);

    auto *split = new FitSplitter;
    split->setChildrenCollapsible(false);
    split->addWidget(flowsArea);
    split->addWidget(m_runsPane);
    // Only the runs pane is given a stretch factor, so it is the one to take up extra width.
    split->setStretchFactor(1, 1);
    split->setSizes({ 360, 600 });
    // Short of height (stacked beside the agent, under the page's cards), the flows and their runs
    // scroll and keep their own: the bar below stays whole in the window.
    QVBoxLayout *body = nullptr;
    // body is null until this call sets it to the column inside the scroll area; the splitter can
    // only be added afterwards.
    QScrollArea *bodyScroll = leastHeightColumn(body);
    body->addWidget(split, 1);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(10, 10, 10, 10);
    bar->addStretch(1);
    auto *create = new QPushButton(tr("New Flow…"));
    create->setObjectName(u"newFlow"_s);
    connect(create, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    m_run = new QPushButton(tr("Run"));
    m_run->setObjectName(u"run"_s);
    connect(m_run, &QPushButton::clicked, m_model, &BetaFlowsModel::runSelected);
    bar->addWidget(create);
    bar->addWidget(m_run);

    // A failed reload of either list over what it shows, each with its own Retry.
    m_loadError = ErrorBanner::forReload(
        u"BetaTesting/BetaConcurrentFlowsView.cpp"_s, [model = m_model] { model->reload(); });
    m_runsError = ErrorBanner::forReload(
        u"BetaTesting/BetaConcurrentFlowsView.cpp"_s, [model = m_model] { detach(model->loadRuns()); });
    BetaFlowsGeoViews::tabColumn(
        this, BetaFlowsGeoViews::banners(m_bannerBox, { m_loadError, m_runsError }), bodyScroll, bar);
    new TestingToast(m_model->toast(), this);

    // The connections come before start(), so no signal of the first load is missed. The two
    // direct calls show the state before anything has loaded: no selection, Run disabled as long
    // as none is made, and a page chosen for the runs pane.
    connect(m_model, &BetaFlowsModel::changed, this, &BetaConcurrentFlowsView::sync);
    connect(m_model, &BetaFlowsModel::runsChanged, this, &BetaConcurrentFlowsView::syncRuns);
    // The rows' tints are set when they are made.
    connect(&Theme::instance(), &Theme::schemeChanged, this, &BetaConcurrentFlowsView::syncRuns);
    sync();
    syncRuns();
    m_model->start();
}

QList<QWidget *> BetaConcurrentFlowsView::runRows() const
{
    QList<QWidget *> rows;
    // The closing stretch is a layout item without a widget and is passed over, which leaves one
    // entry per run.
    for (int i = 0; i < m_runsList->count(); ++i)
        if (QWidget *row = m_runsList->itemAt(i)->widget())
            rows.append(row);
    return rows;
}

// Brings the flows side in line with the model: errors, overlay, Run button and table selection.
// The selection goes both ways: a picked row reaches the model through the table's callback, and
// the model's own choice comes back here.
void BetaConcurrentFlowsView::sync()
{
    BetaFlowsGeoViews::showError(m_bannerBox, m_banner, m_model->error());
    m_overlay->setListState(m_model->loadState(), m_model->flows().isEmpty());
    // The overlay is told whether the list is empty, this banner whether it is not. A failed load
    // with no flows is thus a matter for the overlay, while a failed reload over three listed
    // flows leaves them visible under the banner.
    m_loadError->showReload(m_model->loadState(), !m_model->flows().isEmpty());
    m_run->setEnabled(m_model->selection().has_value());
    // The table follows the selection the model holds (a started run selects its flow).
    BetaFlowsGeoViews::selectId(m_table, m_model->selection());
}

void BetaConcurrentFlowsView::syncRuns()
{
    // A layout item does not own its widget, so both are deleted, the widget first while the item
    // can still name it. The stretch has no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_runsList->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<BetaFlowRun> &runs = m_model->flowRuns();
    for (const BetaFlowRun &run : runs)
        m_runsList->addWidget(runRow(run));
    m_runsList->addStretch(1);
    const LoadState &state = m_model->runsState();
    m_runsFailure->setState(state, runs.isEmpty());
    m_runsError->showReload(state, !runs.isEmpty());
    // The order of the tests decides. Without a selection the hint wins, whatever runs are held.
    // With two runs and a failed reload the runs stay and m_runsError reports the failure; with no
    // runs and a failure the failure page shows; no runs in any other state, loading included,
    // gives "No runs yet".
    m_runsPane->setCurrentIndex(!m_model->selection() ? SelectAFlow
            : !runs.isEmpty()                         ? Runs
            : state.isFailed()                        ? RunsFailed
                                                      : NoRuns);
}

// Builds one run as a self-contained widget: the layouts, labels and separator are its children,
// so syncRuns gets rid of them all by deleting the row.
QWidget *BetaConcurrentFlowsView::runRow(const BetaFlowRun &run)
{
    auto *row = new QWidget;
    row->setObjectName(u"flowRun"_s);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 3, 0, 3);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(makeStatusBadge(run.status));
    top->addWidget(flowRunText(
        ShownText::ours(run.startedAt ? BucketLabel::withSkeleton("yMMMdjmm", *run.startedAt) : u"—"_s), 1.0,
        Theme::primaryLabel()));
    top->addStretch(1);
    if (run.findingsCount) // a count the runner left out is not shown as 0
        top->addWidget(flowRunText(ShownText::ours(counted(*run.findingsCount, u"finding", u"findings")), 1.0,
            Theme::secondaryLabel()));
    if (run.runId) {
        auto *open = new QPushButton(tr("Open"));
        open->setObjectName(u"open"_s);
        // The id is copied into the handler because run refers to an entry of the model's list,
        // which may be replaced while the button is still there. The project's name is read at the
        // click.
        connect(open, &QPushButton::clicked, this, [this, id = run.runId->wire()] {
            m_path.push(BetaRoute::run(id, m_model->project().name).toVariant());
        });
        top->addWidget(open);
    }
    column->addLayout(top);
    // The run's error wraps its start; a user's line ends in "…" when short of room, whole in its
    // tooltip: a long error never widens the page.
    if (run.error) {
        QLabel *error = flowRunText(run.error->wrapped(), 0.85, Theme::color(NamedColor::Red));
        error->setObjectName(u"runError"_s);
        error->setWordWrap(true);
        column->addWidget(error);
    }
    for (const BetaFlow::ResultLine &line : run.users) {
        auto *label = new ElidedLabel(line.text);
        QFont small = label->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        label->setFont(small);
        // The colour is set inside a callback instead of once, so that it can be worked out again
        // for another scheme. The flag is copied, as line lives only as long as this loop step.
        inScheme(label, [failed = line.failed](QLabel *label) {
            QPalette palette = label->palette();
            palette.setColor(
                QPalette::WindowText, failed ? Theme::color(NamedColor::Red) : Theme::secondaryLabel());
            label->setPalette(palette);
        });
        label->setObjectName(u"userResult"_s);
        column->addWidget(label);
    }
    column->addWidget(separatorLine());
    return row;
}

// Acts on one flow even when several ids are given, the one firstListed picks from the model's
// list. The caller has to cope with a null menu.
QMenu *BetaConcurrentFlowsView::menuFor(const QSet<QString> &ids, QWidget *parent)
{
    const BetaFlow *flow = BetaFlowsGeoViews::firstListed(m_model->flows(), ids);
    if (!flow)
        return nullptr;
    auto *menu = new QMenu(parent);
    // Each action holds its own copy of the flow: the pointer leads into the model's list, and a
    // reload while the menu is open could leave it dangling.
    menu->addAction(tr("Run Flow"), m_model, [model = m_model, flow = *flow] { detach(model->run(flow)); });
    menu->addAction(tr("Edit Flow…"), this, [this, flow = *flow] { openEditor(flow); });
    menu->addSeparator();
    menu->addAction(tr("Delete Flow…"), this, [this, flow = *flow] { askDelete(flow); });
    return menu;
}

// Without a flow the editor starts a new one; with a flow it edits the copy passed in. The model
// makes the editing state first, because the sheet is built on a reference to it.
BetaFlowEditor *BetaConcurrentFlowsView::openEditor(std::optional<BetaFlow> flow)
{
    BetaFlowEditorModel *editing = m_model->edit(std::move(flow));
    auto *sheet = new BetaFlowEditor(*editing, this);
    BetaFlowsGeoViews::openSheet(sheet, *editing);
    return sheet;
}

void BetaConcurrentFlowsView::askDelete(const BetaFlow &flow)
{
    // The answer comes later, when the view and its model may be gone. The QPointer turns null in
    // that case and the deletion is dropped; the flow is copied for the same reason.
    BetaFlowsGeoViews::askDelete(
        this, flow.name, ShownText::ours(tr("Delete Flow")), [model = QPointer(m_model), flow] {
            if (model)
                detach(model->remove(flow));
        });
}

} // namespace Pelorin

#include "moc_BetaConcurrentFlowsView.cpp"
