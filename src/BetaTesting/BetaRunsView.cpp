/*
 * Builds a webapp's page from header, stat tiles, tabs, banners and a stack of contents, and keeps
 * it in step with one BetaRunsModel. The model's changed signal refills the two table models and
 * then runs sync(), which rewrites tiles, overlays and banners. What the user does goes back to
 * the model, pushes a route onto the shared NavPath or opens a sheet. Answers from sheets and
 * dialogs may come after the page is gone, so they hold the model through a QPointer. The tab bar,
 * m_fresh and the stack use the same index for the same tab.
 */
#include "BetaTesting/BetaRunsView.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaRunsModel.h"
#include "BetaTesting/BetaRunsTables.h"
#include "BetaTesting/BetaRunsTabs.h"
#include "BetaTesting/BetaStartRunSheet.h"
#include "BetaTesting/BetaTestEditor.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTesting/BetaViewPieces.h"
#include "BetaTesting/BetaWebappEditor.h"
#include "Shared/ClockTicker.h"
#include "Shared/CountedWords.h"
#include "Shared/NavPath.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"
#include "TestingKit/TestingCells.h"
#include "TestingKit/TestingRoles.h"
#include "TestingKit/TestingToast.h"
#include "Widgets/Cards.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageHeader.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// `stretch` takes the width left over; a column as small as it is ideal keeps its width.
void setColumns(QTableView *table, const QList<BetaColumn> &columns, int stretch)
{
    // The lists come from the table models, so position i here is column i there.
    QList<std::pair<int, int>> widths;
    for (const BetaColumn &column : columns)
        widths.append({ column.minWidth, column.idealWidth });
    testingColumns(table, widths, stretch);
    QHeaderView *header = table->horizontalHeader();
    // Otherwise the last column would take the spare width in place of the `stretch` column.
    header->setStretchLastSection(false);
    // Pages, for example, is 50 wide at least and 50 ideally, so it is fixed and the user cannot
    // drag it.
    for (int column = 0; column < columns.size(); ++column)
        if (column != stretch && columns[column].idealWidth == columns[column].minWidth)
            header->setSectionResizeMode(column, QHeaderView::Fixed);
}

} // namespace

// The project is moved into the model, so everything after that reads it through
// m_model->project(). The model is a child of the page, while `app` and `path` are held by
// reference and must outlive it.
BetaRunsView::BetaRunsView(AppModel &app, BetaProject project, NavPath &path, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new BetaRunsModel(app, std::move(project), this))
    , m_path(path)
{
    // Toolbar: the Webapp menu, Refresh and Start Beta Test; none is ever disabled.
    m_webapp = betaToolButton(tr("Webapp"), QStringLiteral("slider.horizontal.3"), QStringLiteral("webapp"));
    m_webapp->setPopupMode(QToolButton::InstantPopup);
    // The menu is built anew on each press, since its entries depend on the selection and the
    // project at that moment. Deleting it on close keeps old menus from piling up as children of
    // the page.
    connect(m_webapp, &QToolButton::pressed, this, [this] {
        QMenu *menu = webappMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The button's lower left corner, so the menu hangs below it.
        menu->popup(m_webapp->mapToGlobal(QPoint(0, m_webapp->height())));
    });
    m_refresh = new RefreshButton;
    connect(m_refresh, &QToolButton::clicked, m_model, &BetaRunsModel::refresh);
    // A tab of its own loads (flows, regions) loads again with the page.
    connect(m_refresh, &QToolButton::clicked, this, [this] { BetaRunsTabs::reload(m_freshContent); });
    QToolButton *start
        = betaToolButton(tr("Start Beta Test"), QStringLiteral("play.fill"), QStringLiteral("startBetaTest"));
    start->setToolTip(tr("Start an AI exploration run (Ctrl+N)"));
    connect(start, &QToolButton::clicked, this, [this] { openStart(std::nullopt); });
    QHBoxLayout *header
        = pageHeader(m_model->project().name.shown(), m_subtitle, { m_webapp, m_refresh, start }, &m_title);
    // A long address is cut at the edge rather than broken over lines.
    m_subtitle->setWordWrap(false);
    // With a minimum of 1 the layout may shrink the label below its text; otherwise a long address
    // would set the least width of the whole page.
    m_subtitle->setMinimumWidth(1);
    // The context limits the keys to times when the focus is within this page, so they do not fire
    // for other parts of the window.
    const auto shortcut = [this](QKeySequence keys, auto slot) {
        auto *key = new QShortcut(keys, this);
        key->setContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { openStart(std::nullopt); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_E), [this] { openWebappEditor(); });

    // Tiles.
    // The grid lays its tiles over its whole rectangle, so the padding is the box's.
    auto *tileBox = new QWidget;
    auto *tilePadding = new QVBoxLayout(tileBox);
    tilePadding->setContentsMargins(14, 14, 14, 14);
    auto *tiles = new QWidget;
    tilePadding->addWidget(tiles);
    auto *grid = new TileGridLayout(150, 12, tiles);
    // The tiles start empty. sync() fills them by index 0 to 3, so their number and order must
    // match what it writes.
    for (int i = 0; i < 4; ++i) {
        auto *tile = new StatTile({});
        m_tiles.append(tile);
        grid->addWidget(tile);
    }

    // Tabs.
    m_tabs = new SegmentedControl;
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->setCursor(Qt::PointingHandCursor);
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(14, 0, 14, 10);
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    // Two separate errors: this banner tells of a failed action and retries that action, the next
    // one tells of a failed load and refreshes the page.
    m_banner = new ErrorBanner(QStringLiteral("BetaTesting/BetaRunsView.cpp"));
    m_banner->setRetry([this] { m_model->retryAction(); });
    m_loadError = ErrorBanner::forReload(
        QStringLiteral("BetaTesting/BetaRunsView.cpp"), [this] { m_model->refresh(); });
    // Both banners sit in one box so that its margins vanish together with them.
    m_bannerBox = new QWidget;
    auto *bannerLayout = new QVBoxLayout(m_bannerBox);
    bannerLayout->setContentsMargins(10, 10, 10, 10);
    bannerLayout->addWidget(m_banner);
    bannerLayout->addWidget(m_loadError);
    // Action errors have a signal of their own, so a failed action updates the banners without a
    // full sync().
    connect(&m_model->actionError(), &ActionErrorSlot::changed, this, &BetaRunsView::syncBanners);

    // The order matters: the two build calls add stack pages 0 and 1, and the two empty entries in
    // m_fresh keep its indexes level with them. Being empty, they also tell setTab() to leave
    // those pages in place. addTab() then continues at 2.
    m_content = new QStackedWidget;
    buildRunsTab();
    buildTestsTab();
    m_fresh = { TabContent(), TabContent() };
    m_tabs->setOptions({ tr("Runs"), tr("Tests") });
    // The project is read when the tab is chosen, not now, so a tab opened after the webapp was
    // edited gets the current one.
    addTab(tr("Concurrent Flows"),
        [this] { return BetaRunsTabs::concurrentFlows(m_app, m_model->project(), m_path); });
    addTab(tr("Geo Regions"), [this] { return BetaRunsTabs::geoRegions(m_app, m_model->project(), m_path); });
    connect(m_tabs, &SegmentedControl::activated, this, [this](int index) { setTab(index); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *headerBox = new QWidget;
    headerBox->setLayout(header);
    layout->addWidget(headerBox);
    layout->addWidget(tileBox);
    layout->addLayout(tabRow);
    layout->addWidget(divider);
    layout->addWidget(m_bannerBox);
    layout->addWidget(m_content, 1);
    new TestingToast(m_model->toast(), this);

    // Durations of active runs count up once a second; nothing else redraws on a timer.
    m_ticker = new ClockTicker(app.clock(), std::chrono::seconds(1), [this] { m_runRows->tick(); });
    m_ticker->setParent(this);

    // Connected after the table models made their own connections to the same signal. Qt calls
    // slots in the order they were connected, so the rows are already up to date when sync()
    // counts them.
    connect(m_model, &BetaRunsModel::changed, this, &BetaRunsView::sync);
    connect(m_model, &BetaRunsModel::selectionChanged, this, &BetaRunsView::syncRunSelection);
    // The first tab and an initial sync() give the page a full state before anything is loaded.
    // start() comes last, when all signals are connected and no change can be missed.
    setTab(Tab::Runs);
    sync();
    m_model->start();
}

BetaRunsView::~BetaRunsView() = default;

void BetaRunsView::buildRunsTab()
{
    // The model gets a function rather than a time, so each repaint of a duration uses the app
    // clock's current value, the same clock that drives the ticker.
    m_runRows = new BetaRunsTableModel(
        *m_model, [app = &m_app] { return app->clock().now(); }, this);
    m_runsTable = testingTable();
    m_runsTable->setObjectName(QStringLiteral("runs"));
    m_runsTable->setModel(m_runRows);
    m_runsTable->setItemDelegate(new BetaRunsCellDelegate(m_runsTable));
    setColumns(m_runsTable, BetaRunsTableModel::columns(), BetaRunsTableModel::Test);
    QHeaderView *header = m_runsTable->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(m_runRows->sortColumn(), m_runRows->sortOrder());
    // The order passed on is a placeholder that sort() ignores. The arrow is set again from the
    // model's rules, so a click on a column without a sort key leaves it where the rules have it.
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        m_runRows->sort(column, Qt::AscendingOrder);
        m_runsTable->horizontalHeader()->setSortIndicator(m_runRows->sortColumn(), m_runRows->sortOrder());
    });
    connect(m_runsTable, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        const QString id = index.siblingAtColumn(0).data(TestingRoles::Id).toString();
        m_path.push(BetaRoute::run(id, m_model->project().name).toVariant());
    });
    // The position is in viewport coordinates, which fits both indexAt() in menuIds() and
    // mapToGlobal() below. A click beside the rows gives no ids, hence no menu.
    connect(m_runsTable, &QTableView::customContextMenuRequested, this, [this](const QPoint &position) {
        if (QMenu *menu = runMenuFor(menuIds(m_runsTable, position), this)) {
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(m_runsTable->viewport()->mapToGlobal(position));
        }
    });
    auto *remove = new QShortcut(QKeySequence::Delete, m_runsTable);
    // Delete counts only while the table itself has the focus.
    remove->setContext(Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, &BetaRunsView::deleteSelectedRun);
    // Selection is kept by id, so reloads and sorts keep it.
    connect(m_runsTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this](const QItemSelection &selected, const QItemSelection &deselected) {
            // Starts from the model's ids and applies just the difference: with {a, b} selected,
            // dropping b and adding c leaves {a, c}. A row arrives as one index per cell, and the
            // set absorbs the repeats.
            QSet<QString> ids = m_model->selection();
            for (const QModelIndex &index : deselected.indexes())
                ids.remove(index.siblingAtColumn(0).data(TestingRoles::Id).toString());
            for (const QModelIndex &index : selected.indexes())
                ids.insert(index.siblingAtColumn(0).data(TestingRoles::Id).toString());
            m_model->setSelection(std::move(ids));
        });
    // A reset clears the view's selection without emitting selectionChanged, so the model still
    // holds the ids, and the rows are selected again at their new places.
    connect(m_runRows, &QAbstractItemModel::modelReset, this, &BetaRunsView::syncRunSelection);

    // Has no message yet; sync() writes one that names the webapp's host.
    m_runsEmpty = new EmptyState(QStringLiteral("play.circle"), ShownText::ours(tr("No Runs Yet")));
    m_runsEmpty->setAction(ShownText::ours(tr("Start Beta Test…")), [this] { openStart(std::nullopt); });
    m_runsEmpty->actionButton()->setObjectName(QStringLiteral("emptyStart"));
    m_runsEmpty->messageLabel()->setObjectName(QStringLiteral("runsEmptyText"));
    m_runsOverlay = new LoadingOverlay(
        LoadingOverlay::Mode::Overlay, [model = m_model] { model->refresh(); }, m_runsEmpty);
    m_content->addWidget(overlaid(m_runsTable, m_runsOverlay));
}

void BetaRunsView::buildTestsTab()
{
    m_testRows = new BetaTestsTableModel(
        *m_model, [app = &m_app] { return app->clock().now(); }, this);
    m_testsTable = testingTable();
    m_testsTable->setObjectName(QStringLiteral("tests"));
    // The model keeps a single test id, so the table allows one row at a time.
    m_testsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_testsTable->setModel(m_testRows);
    m_testsTable->setItemDelegate(new TestingCellDelegate(m_testsTable));
    // No test column has a sort key, so the headers do not react to clicks.
    m_testsTable->horizontalHeader()->setSectionsClickable(false);
    setColumns(m_testsTable, BetaTestsTableModel::columns(), BetaTestsTableModel::Name);
    connect(m_testsTable, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // The test is looked up again by id, and nothing opens if the model no longer has it.
        if (const BetaTest *test = m_model->test(index.siblingAtColumn(0).data(TestingRoles::Id).toString()))
            openTestEditor(*test);
    });
    connect(m_testsTable, &QTableView::customContextMenuRequested, this, [this](const QPoint &position) {
        if (QMenu *menu = testMenuFor(menuIds(m_testsTable, position), this)) {
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(m_testsTable->viewport()->mapToGlobal(position));
        }
    });
    auto *remove = new QShortcut(QKeySequence::Delete, m_testsTable);
    remove->setContext(Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, &BetaRunsView::deleteSelectedTest);
    // Follows the current row, which in single selection is the selected one. An invalid index,
    // meaning no current row, clears the model's choice.
    connect(m_testsTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex &current) {
            m_model->setTestSelection(current.isValid()
                    ? std::optional(current.siblingAtColumn(0).data(TestingRoles::Id).toString())
                    : std::nullopt);
        });
    connect(m_testRows, &QAbstractItemModel::modelReset, this, [this] {
        // The reset dropped the current row, so it is found again by its id; -1 stands for no
        // choice or a test that is gone.
        const int row = m_model->testSelection() ? m_testRows->rowOf(*m_model->testSelection()) : -1;
        // Blocked so that putting the row back is not reported to the model as a new choice.
        const QSignalBlocker block(m_testsTable->selectionModel());
        if (row >= 0)
            m_testsTable->selectionModel()->setCurrentIndex(
                m_testRows->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });

    auto *noTests = new EmptyState(QStringLiteral("checklist"), ShownText::ours(tr("No Named Tests")),
        ShownText::ours(
            tr("A test bundles scenarios, scope, budget and a schedule so you can rerun the same check.")));
    noTests->setAction(ShownText::ours(tr("New Test…")),
        [this] { openTestEditor(BetaTest::blank(m_model->project().id.wire())); });
    noTests->actionButton()->setObjectName(QStringLiteral("emptyNewTest"));
    // No retry callback is needed, as sync() gives this overlay only the loaded or idle state and
    // no failure.
    m_testsOverlay = new LoadingOverlay(LoadingOverlay::Mode::Overlay, {}, noTests);
    m_content->addWidget(overlaid(m_testsTable, m_testsOverlay));
}

// Appends to m_fresh, the stack and the labels together, so the new tab has the same index in all
// three; adding to just one would shift the later tabs. With Runs and Tests in place the first
// call gets index 2.
void BetaRunsView::addTab(const QString &label, TabContent make)
{
    m_fresh.append(std::move(make));
    m_content->addWidget(new QWidget); // stands in until the tab is chosen
    QStringList labels = m_tabs->options();
    labels.append(label);
    m_tabs->setOptions(labels);
    // The options were replaced as a whole, so the current tab is marked again.
    m_tabs->setCurrentIndex(m_tab);
}

// Used for clicks and for the first tab. An index out of range changes nothing. Calling it with
// the index of a made-afresh tab that is already showing builds that tab anew.
void BetaRunsView::setTab(int index)
{
    if (index < 0 || index >= m_fresh.size())
        return;
    m_tab = index;
    m_tabs->setCurrentIndex(index);
    // A made-afresh tab is dropped when another is chosen, so it loads again when it comes back.
    if (m_freshContent) {
        // The holder goes in before the old content comes out, so the other tabs keep their index.
        // Going from tab 2 to tab 3, the holder takes 2, the old content slips to 3 and is
        // removed, and tab 3's placeholder is back at 3 for the step below.
        const int at = m_content->indexOf(m_freshContent);
        auto *holder = new QWidget;
        m_content->insertWidget(at, holder);
        m_content->removeWidget(m_freshContent);
        // Deleted later because the call may come from within one of the content's own signals.
        m_freshContent->deleteLater();
        m_freshContent = nullptr;
    }
    // Runs and Tests have an empty function and skip this, so their tables live as long as the
    // page.
    if (m_fresh[index]) {
        QWidget *placeholder = m_content->widget(index);
        m_freshContent = m_fresh[index]();
        m_content->insertWidget(index, m_freshContent);
        m_content->removeWidget(placeholder);
        placeholder->deleteLater();
    }
    // Set after the swaps, because inserting and removing pages can move the stack's current
    // index.
    m_content->setCurrentIndex(index);
    // Whether the banners show depends on the tab, so they are worked out again.
    if (m_banner)
        syncBanners();
}

QWidget *BetaRunsView::tabContent() const
{
    return m_content->currentWidget();
}

// Writes the whole visible state from the model on each change and keeps none of its own, so it
// can be called at any time after the constructor has built the widgets.
void BetaRunsView::sync()
{
    const BetaProject &project = m_model->project();
    setHeaderText(m_title, project.name.shown());
    setHeaderText(m_subtitle, project.url);
    m_refresh->setLoading(m_model->loadState().kind == LoadState::Kind::Loading);
    const std::optional<BetaRun> latest = m_model->latest();
    // Runs never read count nothing: "—", not 0.
    const auto number = [this](qint64 n) {
        return ShownText::ours(m_model->runsRead() ? QString::number(n) : QStringLiteral("—"));
    };
    const auto secondary = [] { return Theme::secondaryLabel(); };
    const auto accent = [] { return Theme::accent(); };
    std::optional<ShownText> schedule;
    if (project.scheduleEnabled) {
        // An enabled schedule without a cron text says just "Scheduled"; with one, the text is
        // added. A disabled schedule leaves the tile without a caption.
        const Outside cron = project.scheduleCron.value_or(Outside());
        schedule = cron.isEmpty() ? ShownText::ours(tr("Scheduled"))
                                  : OutsideText::sentence(tr("Scheduled %1"), cron);
    }
    m_tiles[0]->setContent({ ShownText::ours(tr("Runs")), number(m_model->runs().size()), schedule, secondary,
        QStringLiteral("number"), accent });
    // Three cases: a latest run without a count shows "—", one with a count shows it, and no
    // latest run shows 0 once the runs were read or "—" before that.
    m_tiles[1]->setContent({ ShownText::ours(tr("Findings (latest)")),
        latest && !latest->findingsCount ? ShownText::ours(QStringLiteral("—"))
                                         : number(latest ? latest->findingsCount.value_or(0) : 0),
        std::nullopt, secondary, QStringLiteral("ladybug"),
        [] { return Theme::color(NamedColor::Orange); } });
    // The count is dereferenced only in the second branch, where either it is known to be set or
    // there is no latest run at all.
    m_tiles[2]->setContent({ ShownText::ours(tr("Critical (latest)")),
        latest && !latest->criticalCount ? ShownText::ours(QStringLiteral("—"))
                                         : number(latest ? *latest->criticalCount : 0),
        std::nullopt, secondary, QStringLiteral("exclamationmark.octagon"),
        [] { return Theme::color(NamedColor::Red); } });
    // Uses testsRead() rather than number(), because tests and runs have separate read flags and
    // this tile must not show 0 just because the runs are in.
    m_tiles[3]->setContent({ ShownText::ours(tr("Tests")),
        ShownText::ours(
            m_model->testsRead() ? QString::number(m_model->tests().size()) : QStringLiteral("—")),
        ShownText::ours(QStringLiteral("Login: %1").arg(project.authLabel())), secondary,
        QStringLiteral("checklist"), accent });

    // The message names just the host, in its encoded ASCII form. An address that does not parse
    // strictly, or one without a host such as a bare path, is shown in full instead.
    const QUrl url(project.url.wire(), QUrl::StrictMode);
    m_runsEmpty->setMessage(
        OutsideText::sentence(tr("Start a beta test to have Pelorin explore %1 and report what breaks."),
            url.isValid() && !url.host().isEmpty() ? Outside(url.host(QUrl::FullyEncoded)) : project.url));
    // Counts the table's rows, not the model's runs, so overlay and banner agree with what is on
    // screen.
    const bool noRuns = m_runRows->rowCount() == 0;
    // Overlay and reload banner get opposite flags: one speaks for an empty table, the other for a
    // failed load while rows are still showing.
    m_runsOverlay->setListState(m_model->loadState(), noRuns);
    m_loadError->showReload(m_model->loadState(), !noRuns);
    // Has to follow showReload(), since it reads whether that banner is hidden.
    syncBanners();
    m_runsTable->setAlternatingRowColors(!noRuns);
    // The tests' empty state shows only once they read; loading and failures leave the table bare.
    m_testsOverlay->setListState(
        m_model->testsRead() ? LoadState::loaded() : LoadState::idle(), m_testRows->rowCount() == 0);
    m_testsTable->setAlternatingRowColors(m_testRows->rowCount() > 0);
}

void BetaRunsView::syncBanners()
{
    const std::optional<ActionError> &error = m_model->actionError().value();
    // Without an error the text is emptied as well, so an old message does not linger in the
    // hidden banner.
    m_banner->setMessage(error ? error->message : ShownText());
    m_banner->setVisible(error.has_value());
    // The runs' and tests' banners, not the flows' or regions': those tabs say their own failures.
    const bool ownTab = m_tab == int(Tab::Runs) || m_tab == int(Tab::Tests);
    // isHidden() looks at the banner's own flag. isVisible() is also false when a parent is
    // hidden, so with it the closed box would keep itself closed.
    m_bannerBox->setVisible(ownTab && (error.has_value() || !m_loadError->isHidden()));
}

void BetaRunsView::syncRunSelection()
{
    // Each id becomes a whole row from the first to the last column. Ids that have no row at
    // present are skipped here but stay in the model.
    QItemSelection selection;
    for (const QString &id : m_model->selection()) {
        const int row = m_runRows->rowOf(id);
        if (row >= 0)
            selection.select(m_runRows->index(row, 0), m_runRows->index(row, m_runRows->columnCount() - 1));
    }
    // Without the block, selecting would run the selectionChanged handler and write back into the
    // model the very ids that are being read from it.
    const QSignalBlocker block(m_runsTable->selectionModel());
    m_runsTable->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // The view did not hear of the change either, as its signal was blocked, so the repaint is
    // asked for by hand.
    m_runsTable->viewport()->update();
}

// A click on a selected row means the whole selection, a click elsewhere just that row: with {a,
// b} selected, a gives {a, b} and c gives {c}. An empty result means no row was hit.
QSet<QString> BetaRunsView::menuIds(QTableView *table, const QPoint &position) const
{
    const QModelIndex index = table->indexAt(position);
    if (!index.isValid())
        return {};
    const QString clicked = index.siblingAtColumn(0).data(TestingRoles::Id).toString();
    QSet<QString> selected;
    for (const QModelIndex &row : table->selectionModel()->selectedRows())
        selected.insert(row.data(TestingRoles::Id).toString());
    return selected.contains(clicked) ? selected : QSet<QString> { clicked };
}

QMenu *BetaRunsView::webappMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    QAction *edit = menu->addAction(tr("Edit Webapp…"), this, &BetaRunsView::openWebappEditor);
    // The same keys as the page's own shortcut, which works without opening the menu.
    edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    menu->addAction(
        tr("New Test…"), this, [this] { openTestEditor(BetaTest::blank(m_model->project().id.wire())); });
    // Offered only when the model can make a route from the current selection. The route is copied
    // into the action, so it keeps the runs chosen when the menu opened.
    if (const std::optional<BetaRoute> compare = m_model->compareRoute(m_model->selection()))
        menu->addAction(
            tr("Compare Selected Runs"), this, [this, route = *compare] { m_path.push(route.toVariant()); });
    menu->addAction(tr("Compare Runs…"), this,
        [this] { m_path.push(BetaRoute::compare(m_model->project().id.wire()).toVariant()); });
    menu->addSeparator();
    // The entry is left out for an address that is empty or does not parse strictly, so the
    // browser is not handed a broken one.
    const QUrl url(m_model->project().url.wire(), QUrl::StrictMode);
    if (!m_model->project().url.isEmpty() && url.isValid())
        menu->addAction(tr("Open Webapp in Browser"), this, [this, url] { m_app.openInBrowser(url); });
    return menu;
}

// Returns null when there is nothing to offer, and callers must check for that. The caller also
// sees to the deletion of the menu.
QMenu *BetaRunsView::runMenuFor(const QSet<QString> &ids, QWidget *parent)
{
    if (ids.isEmpty())
        return nullptr;
    const Outside title = m_model->project().name;
    // Two runs get a menu with just the comparison. It stays visible but disabled when the model
    // has no route for the pair.
    if (ids.size() == 2) {
        auto *menu = new QMenu(parent);
        const std::optional<BetaRoute> compare = m_model->compareRoute(ids);
        QAction *action = menu->addAction(tr("Compare Runs"), this, [this, compare] {
            if (compare)
                m_path.push(compare->toVariant());
        });
        action->setEnabled(compare.has_value());
        return menu;
    }
    const BetaRun *found = m_model->run(*ids.begin());
    if (!found)
        return nullptr;
    // A copy, because the menu stays open while the event loop runs and a reload meanwhile could
    // leave the pointer stale.
    const BetaRun run = *found;
    // Decides the entries once, when the menu opens: an active run can be stopped but not deleted,
    // and its report stays disabled.
    const bool active = RunStatus::isActive(run.status.wire());
    auto *menu = new QMenu(parent);
    menu->addAction(tr("Open Findings"), this,
        [this, run, title] { m_path.push(BetaRoute::run(run.id.wire(), title).toVariant()); });
    menu->addAction(tr("Open Report"), this,
            [this, run, title] { m_path.push(BetaRoute::report(run.id.wire(), title).toVariant()); })
        ->setEnabled(!active);
    if (active)
        menu->addAction(tr("Stop Run"), this, [model = QPointer(m_model), id = run.id.wire()] {
            if (model)
                detach(model->stop(id));
        });
    menu->addSeparator();
    menu->addAction(tr("Copy Run ID"), this, [id = run.id.wire()] {
        QApplication::clipboard()->clear();
        QApplication::clipboard()->setText(id);
    });
    QAction *remove = menu->addAction(tr("Delete Run…"), this, [this, run] { askDeleteRun(run); });
    remove->setObjectName(QStringLiteral("destructive"));
    remove->setEnabled(!active);
    return menu;
}

QMenu *BetaRunsView::testMenuFor(const QSet<QString> &ids, QWidget *parent)
{
    const BetaTest *subject = nullptr;
    // Takes the first test in the model's order whose id is among those given; null if none is
    // left.
    for (const BetaTest &test : m_model->tests()) {
        if (ids.contains(test.id.wire())) {
            subject = &test;
            break;
        }
    }
    if (!subject)
        return nullptr;
    // Copied for the same reason as the run above: the actions may fire after the model's list was
    // replaced.
    const BetaTest test = *subject;
    auto *menu = new QMenu(parent);
    menu->addAction(tr("Run Test…"), this, [this, test] { openStart(test); });
    menu->addAction(tr("Edit Test…"), this, [this, test] { openTestEditor(test); });
    menu->addAction(tr("Duplicate"), this, [this, test] { openTestEditor(m_model->duplicate(test)); });
    menu->addSeparator();
    QAction *remove = menu->addAction(tr("Delete Test…"), this, [this, test] { askDeleteTest(test); });
    remove->setObjectName(QStringLiteral("destructive"));
    return menu;
}

void BetaRunsView::deleteSelectedRun()
{
    // Works on exactly one run; with none or several selected the key does nothing.
    if (m_model->selection().size() != 1)
        return;
    const BetaRun *run = m_model->run(*m_model->selection().begin());
    // The same rule as in the menu, where Delete is disabled for an active run.
    if (run && !RunStatus::isActive(run->status.wire()))
        askDeleteRun(*run);
}

void BetaRunsView::deleteSelectedTest()
{
    // Does nothing without a chosen test, or when its id is no longer in the model.
    if (const std::optional<QString> id = m_model->testSelection())
        if (const BetaTest *test = m_model->test(*id))
            askDeleteTest(*test);
}

// Only asks; the deletion starts in the callback. That one keeps the id rather than the run, as
// `run` is a reference that may be gone by the time of the answer. Without a count the question
// speaks simply of "its findings".
void BetaRunsView::askDeleteRun(const BetaRun &run)
{
    askDestructive(this, ShownText::ours(tr("Delete this run?")),
        OutsideText::sentence(QStringLiteral("Removes the run from %1 and its %2."),
            OutsideText::Ours { BetaTesting::dateText(run.startedAt) },
            OutsideText::Ours { run.findingsCount ? counted(*run.findingsCount, u"finding", u"findings")
                                                  : QStringLiteral("findings") }),
        ShownText::ours(tr("Delete Run and Findings")),
        [model = QPointer(m_model), id = run.id.wire()](bool confirmed) {
            if (confirmed && model)
                detach(model->deleteRun(id));
        });
}

void BetaRunsView::askDeleteTest(const BetaTest &test)
{
    askDestructive(this, OutsideText::sentence(QStringLiteral("Delete the test “%1”?"), test.name),
        ShownText::ours(tr("Past runs of this test are kept.")), ShownText::ours(tr("Delete Test")),
        [model = QPointer(m_model), test](bool confirmed) {
            if (confirmed && model)
                detach(model->deleteTest(test));
        });
}

// Without a test this starts a plain run, as from the button, Ctrl+N and the empty state; the
// tests' menu passes the test to run.
void BetaRunsView::openStart(std::optional<BetaTest> test)
{
    // One sheet at a time: a second Ctrl+N is ignored until the first sheet has finished.
    if (m_startSheet)
        return;
    // Takes its copy before `test` is moved into the sheet below, after which it must not be read.
    m_startItem = StartItem { test };
    // The run's page opens first, then the page reloads; both also after this page went.
    auto onStart = [model = QPointer(m_model), path = QPointer(&m_path)](const QString &runId) {
        // The push needs the model too, because the route's title is the project's name.
        if (path && model)
            path->push(BetaRoute::run(runId, model->project().name).toVariant());
        if (model)
            model->refresh();
    };
    auto *sheet = presentStartRunSheet(
        m_app, m_model->project(), m_model->tests(), std::move(test), std::move(onStart), m_model, this);
    m_startSheet = sheet;
    // Clearing the pointer is what allows the next openStart() to open a sheet, however this one
    // ended.
    connect(sheet, &QDialog::finished, this, [this] {
        m_startItem.reset();
        m_startSheet = nullptr;
    });
}

void BetaRunsView::openTestEditor(BetaTest test)
{
    // Serves new, duplicated and existing tests alike, one editor at a time; a request while one
    // is open is dropped.
    if (m_testEditor)
        return;
    auto *sheet = presentTestEditor(
        m_app, m_model->project(), std::move(test),
        [model = QPointer(m_model)] {
            // The page and its model may be gone before the save comes back; then there is nothing
            // to tell or reload.
            if (!model)
                return;
            model->toast().show(ShownText::ours(QStringLiteral("Test saved")));
            model->refresh();
        },
        m_model, this);
    m_testEditor = sheet;
    // Runs on saving and on cancelling, so the editor can be opened again either way.
    connect(sheet, &QDialog::finished, this, [this] { m_testEditor = nullptr; });
}

void BetaRunsView::openWebappEditor()
{
    presentWebappEditor(
        m_app, m_model->project(),
        [model = QPointer(m_model)](const QString &) {
            if (!model)
                return;
            model->toast().show(ShownText::ours(QStringLiteral("Webapp saved")));
            // Only the webapp itself was edited, so its project is reloaded instead of refreshing
            // the whole page.
            detach(model->reloadProject());
        },
        m_model, this);
}

} // namespace Pelorin

#include "moc_BetaRunsView.cpp"
