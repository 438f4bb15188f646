/*
 * Builds the Beta Testing page and its webapps pane over one BetaTestingModel. The list passes
 * search text, sort clicks and row selection to the model, and the model's signals come back to
 * sync(), which redraws the header, overlay, banners and buttons from the model's state. Add, edit
 * and quick run leave the list as signals, which BetaTestingView answers with sheets. A pane
 * change takes the same round trip: the picker or a shortcut sets it on the model, and paneChanged
 * runs showPane(). Routes on the model's path become pages in pageFor(). Sheet and dialog answers
 * can come late, so those callbacks hold the model by QPointer.
 */
#include "BetaTesting/BetaTestingView.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaAggregateView.h"
#include "BetaTesting/BetaInsightsViews.h"
#include "BetaTesting/BetaReportView.h"
#include "BetaTesting/BetaRunCompareView.h"
#include "BetaTesting/BetaRunDetailView.h"
#include "BetaTesting/BetaRunsView.h"
#include "BetaTesting/BetaStartRunSheet.h"
#include "BetaTesting/BetaTestingTables.h"
#include "BetaTesting/BetaViewPieces.h"
#include "BetaTesting/BetaWebappEditor.h"
#include "BetaTesting/BetaWebappEditorModel.h"
#include "Shared/OutsideText.h"
#include "TestingKit/TestingCells.h"
#include "TestingKit/TestingRoles.h"
#include "TestingKit/TestingToast.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NavStack.h"
#include "Widgets/PageHeader.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace Pelorin {

// ---- webapps list ----

BetaWebappsList::BetaWebappsList(BetaTestingModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(tr("Search webapps"));
    markNotAnEdit(m_search); // what is shown, not what is saved
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(200);
    // textChanged fires for typing, the clear button and setText() alike, so the model's search
    // follows the field in each case.
    connect(m_search, &QLineEdit::textChanged, &m_model, &BetaTestingModel::setSearch);
    m_refresh = new RefreshButton;
    connect(m_refresh, &QToolButton::clicked, &m_model, &BetaTestingModel::refresh);
    m_quickRun = betaToolButton(tr("Quick Run"), QStringLiteral("play.fill"), QStringLiteral("quickRun"));
    m_quickRun->setToolTip(tr("Start a run on the selected webapp (Ctrl+Return)"));
    // The webapp is looked up at the click, so the run is for what is selected at that moment.
    // Without one nothing is emitted.
    connect(m_quickRun, &QToolButton::clicked, this, [this] {
        if (const std::optional<BetaProject> project = m_model.selected())
            Q_EMIT quickRunRequested(*project);
    });
    QToolButton *add = betaToolButton(tr("Add Webapp"), QStringLiteral("plus"), QStringLiteral("addWebapp"));
    add->setToolTip(tr("Add Webapp (Ctrl+N)"));
    connect(add, &QToolButton::clicked, this, &BetaWebappsList::addRequested);
    // m_subtitle is filled in by sync(), so the header has to be built before the first sync() at
    // the end of the constructor.
    QHBoxLayout *header = pageHeader(
        ShownText::ours(tr("Beta Testing")), m_subtitle, { m_search, m_refresh, m_quickRun, add });

    // Page-scoped keys: they act only while this pane is on screen.
    const auto shortcut = [this](QKeySequence keys, auto slot) {
        auto *key = new QShortcut(keys, this);
        key->setContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { Q_EMIT addRequested(); });
    // Going through click() keeps the key in step with the button: click() does nothing while
    // sync() has the button disabled.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { m_quickRun->click(); });
    // Qt reports the keypad's Enter as Key_Enter and the main one as Key_Return, so both need a
    // shortcut.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), [this] { m_quickRun->click(); });

    m_banner = new ErrorBanner(QStringLiteral("BetaTesting/BetaTestingView.cpp"));
    m_banner->setRetry([this] { m_model.retryAction(); });
    connect(&m_model.actionError(), &ActionErrorSlot::changed, this, &BetaWebappsList::sync);

    // The rows get a function rather than a time, so they can ask for the present time whenever
    // they need it, not just the time of construction.
    m_rows = new BetaWebappsTableModel(
        m_model, [app = &m_model.app()] { return app->clock().now(); }, this);
    m_table = testingTable();
    m_table->setObjectName(QStringLiteral("webapps"));
    // setModel() gives the view a new selection model, so it must run before the code below
    // connects to selectionModel().
    m_table->setModel(m_rows);
    m_table->setItemDelegate(new TestingCellDelegate(m_table));
    QList<std::pair<int, int>> widths;
    for (const BetaColumn &column : BetaWebappsTableModel::columns())
        widths.append({ column.minWidth, column.idealWidth });
    // The seven widths are written out one by one, in the order of BetaWebappsTableModel::Column.
    // A column added there needs an entry here too, and with fewer than seven columns these
    // indexes would run out of range.
    testingColumns(m_table, { widths[0], widths[1], widths[2], widths[3], widths[4], widths[5], widths[6] },
        BetaWebappsTableModel::Webapp);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->horizontalHeader()->setSortIndicator(m_rows->sortColumn(), m_rows->sortOrder());
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The order passed is always ascending; the direction shown afterwards is read back from
        // the rows. Qt has already moved the indicator to the clicked section by now, so on a
        // column that doesn't sort the next line puts it back where the sort really is.
        m_rows->sort(column, Qt::AscendingOrder);
        m_table->horizontalHeader()->setSortIndicator(m_rows->sortColumn(), m_rows->sortOrder());
    });
    // The id is read from column 0 of the clicked row, so a double click works in any column.
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (const std::optional<BetaProject> project
            = m_model.actedOn({ index.siblingAtColumn(0).data(TestingRoles::Id).toString() }))
            m_model.openProject(*project);
    });
    connect(m_table, &QTableView::customContextMenuRequested, this, [this](const QPoint &position) {
        if (QMenu *menu = menuFor(menuIds(position), this)) {
            // A new menu is made for each right click with the list as its parent, so without this
            // attribute closed menus would pile up until the list goes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            // For a scroll area the requested position is in viewport coordinates, which is also
            // what indexAt() in menuIds() expects.
            menu->popup(m_table->viewport()->mapToGlobal(position));
        }
    });
    auto *remove = new QShortcut(QKeySequence::Delete, m_table);
    // The key acts only while the table itself has focus, so Delete in the search field still
    // edits the text.
    remove->setContext(Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, [this] {
        if (const std::optional<BetaProject> project = m_model.selected())
            askDelete(*project);
    });
    // Selection is kept by id, so a reload or a sort keeps it; a row hidden by the search stays selected.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this](const QItemSelection &selected, const QItemSelection &deselected) {
            // The change is applied to the model's own set instead of reading the table's
            // selection afresh, because the table knows nothing of hidden rows. With {a, b}
            // selected and b hidden by the search, moving from a to c removes a and adds c, and
            // {b, c} is handed over. A row reports one index for each selected cell; the set
            // absorbs the repeats.
            QSet<QString> ids = m_model.selection();
            for (const QModelIndex &index : deselected.indexes())
                ids.remove(index.siblingAtColumn(0).data(TestingRoles::Id).toString());
            for (const QModelIndex &index : selected.indexes())
                ids.insert(index.siblingAtColumn(0).data(TestingRoles::Id).toString());
            m_model.setSelection(std::move(ids));
        });
    // A reset empties the table's selection without a selectionChanged signal, so the model's ids
    // survive it and are put back here. The view connects to modelReset in setModel(), so this
    // later connection runs after the view has cleared itself.
    connect(m_rows, &QAbstractItemModel::modelReset, this, &BetaWebappsList::syncSelection);
    connect(&m_model, &BetaTestingModel::selectionChanged, this, &BetaWebappsList::sync);

    // The title stays blank until sync() picks one, as it depends on whether a search is on.
    m_empty = new EmptyState(QStringLiteral("ladybug"), ShownText());
    m_overlay = new LoadingOverlay(
        LoadingOverlay::Mode::Overlay, [this] { m_model.refresh(); }, m_empty);

    m_loadError = ErrorBanner::forReload(
        QStringLiteral("BetaTesting/BetaTestingView.cpp"), [this] { m_model.refresh(); });
    testingListColumn(this, header, { m_banner, m_loadError }, overlaid(m_table, m_overlay));
    new TestingToast(m_model.toast(), this);

    connect(&m_model, &BetaTestingModel::projectsChanged, this, &BetaWebappsList::sync);
    connect(&m_model, &BetaTestingModel::loadStateChanged, this, &BetaWebappsList::sync);
    connect(&m_model, &BetaTestingModel::filterChanged, this, &BetaWebappsList::sync);
    // The signals above report changes only, so the first state is drawn by hand.
    syncSelection();
    sync();
}

// Carries the selection from the model to the table, the opposite way to the selectionChanged
// handler. Ids are turned into rows anew each time, since a sort or a reload moves them. An id
// that isn't shown gives row -1 and is skipped, but stays in the model's set.
void BetaWebappsList::syncSelection()
{
    QItemSelection selection;
    for (const QString &id : m_model.selection()) {
        const int row = m_rows->rowOf(id);
        if (row >= 0)
            selection.select(m_rows->index(row, 0), m_rows->index(row, m_rows->columnCount() - 1));
    }
    // Without the block, this select() would come back through the selectionChanged handler and
    // write to the model's selection while it is only being displayed.
    const QSignalBlocker block(m_table->selectionModel());
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // The view normally repaints on the signal blocked above, so it has to be told here.
    m_table->viewport()->update();
}

// Reads its whole state from the model and the rows and keeps nothing between calls, so any signal
// may call it, in any order and as often as it likes.
void BetaWebappsList::sync()
{
    setHeaderText(m_subtitle, m_model.subtitle());
    const bool searching = !m_model.search().isEmpty();
    m_empty->setTitle(ShownText::ours(searching ? tr("No Results") : tr("No Webapps")));
    m_empty->setMessage(searching
            ? OutsideText::sentence(tr("No results for “%1”."), m_model.search())
            : ShownText::ours(tr("Add a webapp URL and Pelorin's AI tester will explore it "
                                 "like a real user and report bugs.")));
    if (searching) {
        // An empty list under a search isn't a missing webapp, so the Add action set by an earlier
        // call is taken away.
        m_empty->setAction(ShownText(), {});
    } else {
        m_empty->setAction(ShownText::ours(tr("Add Webapp…")), [this] { Q_EMIT addRequested(); });
        m_empty->actionButton()->setObjectName(QStringLiteral("emptyAdd"));
    }
    const bool empty = m_rows->rowCount() == 0;
    // The same flag goes to both places with opposite sense: a failed load with no rows is left to
    // the overlay, while one with rows still listed is shown by the banner above them.
    m_overlay->setListState(m_model.loadState(), empty);
    m_loadError->showReload(m_model.loadState(), !empty);
    m_table->setAlternatingRowColors(!empty);
    m_refresh->setLoading(m_model.loadState().kind == LoadState::Kind::Loading);
    // This also governs Ctrl+Return, which clicks the button.
    m_quickRun->setEnabled(m_model.selected().has_value());
    const std::optional<ActionError> &error = m_model.actionError().value();
    m_banner->setMessage(error ? error->message : ShownText());
    m_banner->setVisible(error.has_value());
}

// Decides what a right click acts on. With {a, b} selected, a click on b gives {a, b}, a click on
// c gives {c} alone, and a click on blank space gives the empty set.
QSet<QString> BetaWebappsList::menuIds(const QPoint &position) const
{
    const QModelIndex index = m_table->indexAt(position);
    if (!index.isValid())
        return {};
    const QString clicked = index.siblingAtColumn(0).data(TestingRoles::Id).toString();
    if (m_model.selection().contains(clicked))
        return m_model.selection();
    return { clicked };
}

// Returns null when the ids lead to no webapp, so callers must check. The menu belongs to
// `parent`, and nothing here shows or deletes it.
QMenu *BetaWebappsList::menuFor(const QSet<QString> &ids, QWidget *parent)
{
    const std::optional<BetaProject> found = m_model.actedOn(ids);
    if (!found)
        return nullptr;
    // The actions hold this copy, so they act on the webapp the menu was opened for even if a
    // reload replaces the rows meanwhile.
    const BetaProject project = *found;
    auto *menu = new QMenu(parent);
    QPointer<BetaTestingModel> page(&m_model);
    menu->addAction(tr("Open Webapp"), this, [page, project] {
        if (page)
            page->openProject(project);
    });
    menu->addAction(tr("Quick Run…"), this, [this, project] { Q_EMIT quickRunRequested(project); });
    menu->addAction(tr("Edit Webapp…"), this, [this, project] { Q_EMIT editRequested(project); });
    menu->addSeparator();
    // Strict parsing refuses an address that the tolerant mode would repair, such as one with a
    // raw space in its path. Such a webapp, like one with no address, gets a menu without the
    // browser entry.
    const QUrl url(project.url.wire(), QUrl::StrictMode);
    if (!project.url.isEmpty() && url.isValid())
        menu->addAction(tr("Open in Browser"), this, [this, url] { m_model.app().openInBrowser(url); });
    menu->addAction(
        tr("Copy Webapp ID"), this, [id = project.id.wire()] { QApplication::clipboard()->setText(id); });
    menu->addSeparator();
    // The entry only asks; the removal itself waits for the answer in askDelete().
    QAction *remove = menu->addAction(tr("Delete Webapp…"), this, [this, project] { askDelete(project); });
    remove->setObjectName(QStringLiteral("destructive"));
    return menu;
}

// Nothing is removed until the dialog reports a confirmation. The callback keeps its own copy of
// the project, so the webapp deleted is the one named in the question, whatever is selected by
// then. The removal runs detached, and if the model is gone by the time of the answer nothing
// happens.
void BetaWebappsList::askDelete(const BetaProject &project)
{
    askDestructive(this, OutsideText::sentence(QStringLiteral("Delete “%1”?"), project.name),
        OutsideText::sentence(
            QStringLiteral("Removes %1 runs, all findings, saved credentials and tests. It can't be undone."),
            project.totalRuns),
        ShownText::ours(tr("Delete Webapp and Runs")), [page = QPointer(&m_model), project](bool confirmed) {
            if (confirmed && page)
                detach(page->remove(project));
        });
}

// ---- page ----

BetaTestingView::BetaTestingView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new BetaTestingModel(app, this))
{
    // The picker and the panes share one root widget, which NavStack takes as its base, so a
    // pushed page stands above both.
    auto *root = new QWidget;
    auto *rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->setSpacing(0);
    m_picker = new SegmentedControl;
    m_picker->setObjectName(QStringLiteral("pane"));
    QStringList labels;
    // A segment's index is the pane's index in BetaPanes::all(). The click handler, the shortcuts
    // and showPane() rely on that same order.
    for (BetaPane pane : BetaPanes::all())
        labels.append(BetaPanes::label(pane));
    m_picker->setOptions(labels);
    m_picker->setMaximumWidth(560);
    m_picker->setCursor(Qt::PointingHandCursor);
    // The text names five keys, while the shortcuts below follow the size of the list, so a change
    // in the number of panes has to be made here by hand.
    m_picker->setToolTip(tr("Switch between webapps and cross-webapp views (Ctrl+Alt+1–Ctrl+Alt+5)"));
    // value() gives a default pane for an index out of range, where operator[] would not be
    // allowed.
    connect(m_picker, &SegmentedControl::activated, this,
        [this](int index) { m_model->setPane(BetaPanes::all().value(index)); });
    auto *pickerRow = new QHBoxLayout;
    pickerRow->setContentsMargins(16, 8, 16, 8);
    pickerRow->addStretch(1);
    pickerRow->addWidget(m_picker);
    pickerRow->addStretch(1);
    rootLayout->addLayout(pickerRow);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    rootLayout->addWidget(divider);

    m_panes = new QStackedWidget;
    // This pane is made once and stays for the page's life, so its widgets keep their state while
    // an insight pane is shown.
    m_webapps = new BetaWebappsList(*m_model);
    m_panes->addWidget(m_webapps);
    rootLayout->addWidget(m_panes, 1);

    for (int n = 0; n < BetaPanes::all().size(); ++n) {
        // The digit keys are consecutive: n = 0 gives Ctrl+Alt+1 and n = 4 gives Ctrl+Alt+5. This
        // holds up to nine panes, since the code after Key_9 is no digit.
        auto *key = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key(Qt::Key_1 + n)), this);
        key->setContext(Qt::WidgetWithChildrenShortcut);
        // Only the model is set; the picker and the stack follow through paneChanged, just as
        // after a click.
        connect(key, &QShortcut::activated, this, [this, n] { m_model->setPane(BetaPanes::all()[n]); });
    }

    m_stack = new NavStack(m_model->path(), root, [this](const QVariant &route) { return pageFor(route); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    connect(m_webapps, &BetaWebappsList::addRequested, this, [this] { openEditor(std::nullopt); });
    connect(
        m_webapps, &BetaWebappsList::editRequested, this, [this](const BetaProject &p) { openEditor(p); });
    // The sheet reports the new run's id later, perhaps after this page has gone, hence the
    // guarded pointer. The project travels along because the model needs both.
    connect(m_webapps, &BetaWebappsList::quickRunRequested, this, [this](const BetaProject &project) {
        presentStartRunSheet(
            m_app, project, {}, std::nullopt,
            [page = QPointer(m_model), project](const QString &runId) {
                if (page)
                    page->quickRunStarted(project, runId);
            },
            m_model, this);
    });
    connect(m_model, &BetaTestingModel::paneChanged, this, &BetaTestingView::showPane);
    // The first pane is shown by hand, as paneChanged reports changes only.
    showPane();
    // Started last, once the views are connected, so that they see the signals of the first load.
    m_model->start();
}

BetaWebappEditor *BetaTestingView::openEditor(std::optional<BetaProject> project)
{
    QPointer<BetaTestingModel> page(m_model);
    // Noted before the project is given away to the sheet. It picks the follow-up on saving:
    // created(id) for a new webapp, edited() for an existing one, where the id isn't needed.
    const bool adding = !project;
    return presentWebappEditor(
        m_app, std::move(project),
        [page, adding](const QString &id) {
            if (page)
                detach(adding ? page->created(id) : page->edited());
        },
        m_model, this);
}

QWidget *BetaTestingView::paneRoot() const
{
    return m_panes->currentWidget();
}

// Brings the picker and the stack in line with the model's pane. From Triage to Knowledge the old
// widget is dropped and a new one made; a call for the pane already shown keeps its widget; going
// to Webapps drops the insight, so a later return starts afresh.
void BetaTestingView::showPane()
{
    const BetaPane pane = m_model->pane();
    m_picker->setCurrentIndex(int(BetaPanes::all().indexOf(pane)));
    // Each insight pane is made anew, with fresh state, whenever it is picked.
    if (m_insight && (pane == BetaPane::Webapps || pane != m_insightPane)) {
        // removeWidget() only takes the widget out of the stack and doesn't delete it. Deleting it
        // later lets a handler of the old pane that may still be running finish first.
        m_panes->removeWidget(m_insight);
        m_insight->deleteLater();
        m_insight = nullptr;
    }
    if (pane == BetaPane::Webapps) {
        m_panes->setCurrentWidget(m_webapps);
        return;
    }
    if (!m_insight) {
        // Says what m_insight shows, and so has meaning only while m_insight is set.
        m_insightPane = pane;
        switch (pane) {
        case BetaPane::Triage:
            m_insight = new BetaTriageQueueView(*m_model);
            break;
        case BetaPane::Knowledge:
            m_insight = new BetaKnowledgeBaseView(*m_model);
            break;
        case BetaPane::Age:
            m_insight = new BetaFindingAgeView(*m_model);
            break;
        case BetaPane::Overview:
        // Not reached, as Webapps returned above; it is listed so the switch covers the five panes
        // without a default.
        case BetaPane::Webapps:
            m_insight = new BetaAggregateView(*m_model);
            break;
        }
        m_panes->addWidget(m_insight);
    }
    m_panes->setCurrentWidget(m_insight);
}

// Makes the page for one entry of the path; a value that isn't a BetaRoute gives null. The pages
// get the model's path too, so they work on the same stack they are shown in.
QWidget *BetaTestingView::pageFor(const QVariant &value)
{
    const std::optional<BetaRoute> route = BetaRoute::fromVariant(value);
    if (!route)
        return nullptr;
    QWidget *page = nullptr;
    switch (route->kind) {
    case BetaRoute::Kind::Project:
        page = new BetaRunsView(m_app, route->project, m_model->path());
        break;
    case BetaRoute::Kind::Run:
        page = new BetaRunDetailView(m_app, route->id, route->title, std::nullopt, &m_model->path());
        break;
    case BetaRoute::Kind::Finding:
        // The same page as for a run, but given a finding's id in place of a title.
        page = new BetaRunDetailView(m_app, route->id, std::nullopt, route->findingId, &m_model->path());
        break;
    case BetaRoute::Kind::Report:
        page = new BetaReportView(m_app, route->id, route->title, m_model->path());
        break;
    case BetaRoute::Kind::Compare:
        page = new BetaRunCompareView(m_app, route->id, route->runA, route->runB, m_model->path());
        break;
    }
    return testingPushed(page, m_model->path());
}

} // namespace Pelorin

#include "moc_BetaTestingView.cpp"
