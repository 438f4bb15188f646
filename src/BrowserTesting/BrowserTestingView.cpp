/*
 * Shows the Browser Testing project list and opens the project pages, run pages and sheets reached
 * from it. Clicks, keys and menu actions go to the page model or open a sheet; the model's signals
 * and selection changes come back to sync(), which sets the header, notice, empty state and
 * buttons from the current state. The constructor's order matters: the rows come first, then the
 * stack, whose building creates the list's widgets, and then the connections and the first sync(),
 * which use both. Callbacks that can outlast the page hold it by QPointer and test it before use.
 */
#include "BrowserTesting/BrowserTestingView.h"

#include "AppModel/AppModel.h"
#include "BrowserTesting/BrowserProjectView.h"
#include "BrowserTesting/BrowserRunDetailView.h"
#include "BrowserTesting/BrowserSheets.h"
#include "BrowserTesting/BrowserTestingTables.h"
#include "Shared/OutsideText.h"
#include "TestingKit/TestingCells.h"
#include "Widgets/ActionErrorAlert.h"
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
#include "Widgets/Theme.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// A function taking the pointer by value, so the coroutine keeps its own copy while suspended. If
// the page is gone when it starts, the task ends without doing anything.
QCoro::Task<> browserReloadList(QPointer<BrowserTestingModel> page)
{
    if (page)
        co_await page->reload();
}

// The scaffold notice: green text on a green wash.
class BrowserNoticeBar : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::withAlpha(Theme::color(NamedColor::Green), 0.08));
        // One pixel high along the bottom edge: in a bar 36 high it fills row 35.
        painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::separator());
    }
};

// Return on the table opens the row.
class BrowserReturnKey : public QObject
{
public:
    BrowserReturnKey(QObject *parent, std::function<void()> open)
        : QObject(parent)
        , m_open(std::move(open))
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Qt reports the main key as Return and the keypad's as Enter, so both are tested.
            // Returning true consumes the press, and the table does not handle it as well.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_open();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_open;
};

} // namespace

BrowserTestingView::BrowserTestingView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new BrowserTestingModel(app, this))
{
    // Must exist before the stack, because buildList() hands it to the table. It gets a function
    // rather than a time, so that ages are worked out from the clock whenever a cell is asked for.
    m_rows = new BrowserProjectTable(
        *m_model, [app = &app] { return app->clock().now(); }, this);
    m_stack = new NavStack(
        m_model->path(), buildList(), [this](const QVariant &route) { return pageFor(route); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    new ActionErrorAlert(m_model->actionError(), this);

    const auto shortcut = [this](const QKeySequence &keys, std::function<void()> run) {
        auto *s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        // The shortcut's context includes the pages pushed onto the stack, as they are children of
        // this view. The index test keeps it to the list, which is at index 0; without it Ctrl+N
        // would open a new project sheet over a project or run page.
        connect(s, &QShortcut::activated, this, [this, run] {
            if (m_stack->currentIndex() == 0)
                run();
        });
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { showProjectSheet(std::nullopt); });

    // Connected after m_rows has made its own connections to the same model. Qt calls slots in the
    // order they were connected, so the table has rebuilt its rows by the time sync() counts them.
    for (auto signal : { &BrowserTestingModel::projectsChanged, &BrowserTestingModel::activeRunsChanged,
             &BrowserTestingModel::loadStateChanged, &BrowserTestingModel::filterChanged,
             &BrowserTestingModel::noticeChanged })
        connect(m_model, signal, this, &BrowserTestingView::sync);
    sync();
}

void BrowserTestingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Called on each show event, not once per view, so start() has to accept repeated calls.
    // Building the view alone does not call it.
    m_model->start();
}

// Runs inside the constructor while m_stack is still being made, so nothing here may use the stack
// directly. The widgets stored in members are those that sync() writes to later.
QWidget *BrowserTestingView::buildList()
{
    m_search = new QLineEdit;
    m_search->setPlaceholderText(tr("Filter projects"));
    markNotAnEdit(m_search); // what is shown, not what is saved
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(220);
    connect(m_search, &QLineEdit::textChanged, m_model, &BrowserTestingModel::setSearch);
    m_archived = new QToolButton;
    m_archived->setIcon(Icons::get(QStringLiteral("archivebox")));
    m_archived->setText(tr("Show Archived"));
    m_archived->setToolTip(tr("Show archived projects"));
    m_archived->setCheckable(true);
    connect(m_archived, &QToolButton::toggled, m_model, &BrowserTestingModel::setShowArchived);
    m_run = new QPushButton(Icons::get(QStringLiteral("play.fill")), tr("Run"));
    m_run->setToolTip(tr("Run the selected project"));
    // The target is looked up at the click, not when the button is wired, so it follows the
    // selection. A selection without a target does nothing.
    connect(m_run, &QPushButton::clicked, this, [this] {
        if (const BrowserTestProject *p = m_model->target(selectedIds()))
            showRunSheet(*p);
    });
    m_refresh = new RefreshButton;
    connect(m_refresh, &QToolButton::clicked, m_model, &BrowserTestingModel::refresh);
    auto *add = new QPushButton(Icons::get(QStringLiteral("plus")), tr("New Project"));
    add->setToolTip(tr("New Project (Ctrl+N)"));
    connect(add, &QPushButton::clicked, this, [this] { showProjectSheet(std::nullopt); });
    QHBoxLayout *header = pageHeader(
        ShownText::ours(tr("Browser Testing")), m_subtitle, { m_search, m_archived, m_run, m_refresh, add });

    m_noticeBar = new BrowserNoticeBar;
    auto *noticeLayout = new QHBoxLayout(m_noticeBar);
    noticeLayout->setContentsMargins(16, 8, 16, 8);
    auto *check = new QLabel;
    check->setPixmap(
        Icons::get(QStringLiteral("checkmark.circle.fill"), Theme::color(NamedColor::Green)).pixmap(14, 14));
    m_noticeText = textLabel(ShownText(), 0.95, QFont::Normal, Theme::color(NamedColor::Green));
    m_noticeText->setWordWrap(true);
    auto *close = new QToolButton;
    close->setIcon(Icons::get(QStringLiteral("xmark")));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    // Clears the notice in the model instead of hiding the bar: sync() shows the bar whenever the
    // model has a notice, so a bar that was merely hidden would come back.
    connect(close, &QToolButton::clicked, this, [this] { m_model->setNotice(std::nullopt); });
    noticeLayout->addWidget(check);
    noticeLayout->addWidget(m_noticeText, 1);
    noticeLayout->addWidget(close);

    m_table = testingTable();
    m_table->setModel(m_rows);
    m_table->setItemDelegate(new TestingCellDelegate(m_table));
    // The pairs follow the order of BrowserProjectTable::Column, so a column added or moved there
    // needs the same change here.
    testingColumns(m_table, { { 180, 240 }, { 140, 220 }, { 70, 80 }, { 100, 150 }, { 70, 90 }, { 80, 110 } },
        BrowserProjectTable::Project);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->horizontalHeader()->setSortIndicator(BrowserProjectTable::Updated, Qt::DescendingOrder);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const auto key = BrowserProjectTable::sortColumn(column);
        // The header has already moved its arrow to the clicked section by now. For a column that
        // does not sort, the arrow is put back to the model's current key and order; keys other
        // than Name and AppUrl map to Updated.
        if (!key) {
            const auto current = m_model->sort();
            m_table->horizontalHeader()->setSortIndicator(
                current.column == BrowserTestingModel::SortColumn::Name ? BrowserProjectTable::Project
                    : current.column == BrowserTestingModel::SortColumn::AppUrl
                    ? BrowserProjectTable::AppUrl
                    : BrowserProjectTable::Updated,
                current.order);
            return;
        }
        // A click on the current column flips the order, and a click on another starts ascending.
        // From Name ascending, clicking Project gives descending and clicking it again ascending;
        // clicking Updated then gives Updated ascending.
        const bool same = m_model->sort().column == *key;
        const Qt::SortOrder order
            = same && m_model->sort().order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        m_model->setSort({ *key, same ? order : Qt::AscendingOrder });
        // Set from the model, because the header flips its arrow by its own rule, which need not
        // match the order just chosen.
        m_table->horizontalHeader()->setSortIndicator(column, m_model->sort().order);
    });
    const auto openSelected = [this] {
        const QSet<QString> ids = selectedIds();
        if (!ids.isEmpty())
            m_model->openProject(*ids.begin());
    };
    // The table is the filter's parent, so the filter lives as long as the table it watches.
    m_table->installEventFilter(new BrowserReturnKey(m_table, openSelected));
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (const BrowserTestProject *p = m_rows->row(index.row()))
            m_model->openProject(p->id.key());
    });
    connect(m_table, &QTableView::customContextMenuRequested, this, [this](const QPoint &position) {
        const QModelIndex index = m_table->indexAt(position);
        QSet<QString> ids;
        if (index.isValid()) {
            // A click inside the selection acts on the whole selection, a click outside it on the
            // clicked row alone. With A and B selected, clicking B gives both and clicking C gives
            // just C. Empty space leaves the set empty.
            ids = selectedIds();
            const QString clicked = index.data(TestingRoles::Id).toString();
            if (!ids.contains(clicked))
                ids = { clicked };
        }
        if (QMenu *menu = makeMenu(ids, this)) {
            // popup() returns at once, so the menu has to live on after this handler. Its parent
            // is the view, and without this attribute used menus would pile up until the view
            // goes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            // The position arrives in the viewport's coordinates, below the header, so it is the
            // viewport that maps it to the screen.
            menu->popup(m_table->viewport()->mapToGlobal(position));
        }
    });
    connect(
        m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &BrowserTestingView::sync);
    connect(m_rows, &QAbstractItemModel::modelReset, this, [this] {
        // The same connection as above, asked for again after a reset. UniqueConnection refuses a
        // duplicate, so one selection change still leads to one sync().
        connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BrowserTestingView::sync, Qt::UniqueConnection);
    });

    m_empty = new EmptyState(QStringLiteral("safari"), ShownText());
    m_overlay = new LoadingOverlay(
        LoadingOverlay::Mode::Overlay, [this] { m_model->refresh(); }, m_empty);

    auto *list = new QWidget;
    m_loadError = ErrorBanner::forReload(
        QStringLiteral("BrowserTesting/BrowserTestingView.cpp"), [this] { m_model->refresh(); });
    testingListColumn(list, header, { m_noticeBar, m_loadError }, overlaid(m_table, m_overlay));
    return list;
}

QWidget *BrowserTestingView::pageFor(const QVariant &value)
{
    const std::optional<BrowserTestRoute> route = BrowserTestRoute::fromVariant(value);
    if (!route)
        return nullptr;
    // The casts are needed because the two page types do not convert to each other in a
    // conditional. A route of a kind other than Project is read as a run.
    QWidget *page = route->kind == BrowserTestRoute::Kind::Project
        ? static_cast<QWidget *>(new BrowserProjectView(m_app, route->id, m_model->path()))
        : static_cast<QWidget *>(new BrowserRunDetailView(m_app, route->id));
    return testingPushed(page, m_model->path());
}

// Gives keys rather than row numbers, because a rebuild or a new sort can put another project at
// the same row.
QSet<QString> BrowserTestingView::selectedIds() const
{
    QSet<QString> ids;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        ids.insert(index.data(TestingRoles::Id).toString());
    return ids;
}

// Sets its widgets from the current state and keeps nothing between calls, so the signals may call
// it in whatever order and as often as they come.
void BrowserTestingView::sync()
{
    setHeaderText(m_subtitle, m_model->subtitle());
    const bool searching = !m_model->search().isEmpty();
    m_empty->setTitle(ShownText::ours(searching ? tr("No Matches") : tr("No Browser Testing Projects")));
    m_empty->setMessage(searching
            ? OutsideText::sentence(tr("No project matches “%1”."), m_model->search())
            : ShownText::ours(tr("Run smoke tests, visual checks and full regressions against a web app with "
                                 "Claude Code or Playwright, or let AI write a suite for you.")));
    // While a search is active the empty page offers no button: the list may be empty because of
    // the filter, not for want of projects.
    if (searching)
        m_empty->setAction(ShownText(), {});
    else
        m_empty->setAction(ShownText::ours(tr("New Project…")), [this] { showProjectSheet(std::nullopt); });
    // Counts the rows after filtering, so a search without a match counts as empty too.
    const bool empty = m_rows->rowCount() == 0;
    m_overlay->setListState(m_model->loadState(), empty);
    // With rows on screen the overlay stays out of the way: a failed reload says so above them.
    m_loadError->showReload(m_model->loadState(), !empty);
    m_table->setAlternatingRowColors(!empty);
    m_refresh->setLoading(m_model->loadState().kind == LoadState::Kind::Loading);
    m_noticeBar->setVisible(m_model->notice().has_value());
    m_noticeText->setText(m_model->notice().value_or(ShownText()));
    const BrowserTestProject *target = m_model->target(selectedIds());
    // Three states: no target hides the button, a target with an active run shows it disabled, and
    // an idle target shows it enabled. The null test comes first because activeRun() needs the
    // record.
    m_run->setVisible(target != nullptr);
    m_run->setEnabled(target && !m_model->activeRun(*target));
}

QMenu *BrowserTestingView::makeMenu(const QSet<QString> &ids, QWidget *parent)
{
    const BrowserTestProject *found = m_model->target(ids);
    if (!found)
        return nullptr;
    // A copy, because the menu stays open after this function returns and the model may reload
    // meanwhile. The actions therefore work on the project as it was when the menu was made.
    const BrowserTestProject project = *found;
    auto *menu = new QMenu(parent);
    QPointer<BrowserTestingModel> page(m_model);
    using Kind = BrowserTestingModel::MenuItem::Kind;
    for (const BrowserTestingModel::MenuItem &item : m_model->menu(project)) {
        if (item.kind == Kind::Divider) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(item.label);
        action->setEnabled(item.enabled);
        connect(action, &QAction::triggered, this, [this, page, project, kind = item.kind] {
            if (!page)
                return;
            switch (kind) {
            case Kind::Open:
                page->openProject(project.id.key());
                break;
            case Kind::Run:
                showRunSheet(project);
                break;
            case Kind::Generate:
                showGenerateSheet(project);
                break;
            case Kind::Scaffold:
                // The slot cannot wait for a task, so this one, like the pin and archive tasks
                // below, is detached and the handler returns.
                detach(page->scaffold(project));
                break;
            case Kind::Edit:
                showProjectSheet(project);
                break;
            case Kind::Pin:
                detach(page->togglePin(project));
                break;
            case Kind::Archive:
                detach(page->toggleArchive(project));
                break;
            case Kind::OpenApp:
                page->openApp(project);
                break;
            case Kind::ShowFolder:
                page->showFolder(project);
                break;
            case Kind::Delete:
                confirmDelete(project);
                break;
            // Dividers were added as separators above and have no action, so this case is here to
            // complete the switch.
            case Kind::Divider:
                break;
            }
        });
    }
    return menu;
}

// Without a project the sheet is for a new one, with a project it edits that one. The callback
// returns the reload as a task, which leaves the form free to wait for the list.
void BrowserTestingView::showProjectSheet(const std::optional<BrowserTestProject> &project)
{
    QPointer<BrowserTestingModel> page(m_model);
    auto *form = new BrowserProjectSheetModel(m_app, project, [page] { return browserReloadList(page); });
    auto *sheet = new BrowserProjectSheet(form, this);
    // The sheet deletes itself when closed, so no pointer to it is kept and the next call makes a
    // new one.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void BrowserTestingView::showRunSheet(const BrowserTestProject &project)
{
    QPointer<BrowserTestingModel> page(m_model);
    // The sheet can outlive the model's page, so both callbacks test the pointer first. One opens
    // the run by its id, the other refreshes the list.
    BrowserRunSheetModel::Callbacks callbacks {
        [page](const QString &runId) {
            if (page)
                page->openRun(runId);
        },
        [page] {
            if (page)
                page->refresh();
        },
    };
    auto *sheet
        = new BrowserRunSheet(new BrowserRunSheetModel(m_app, project, std::nullopt, callbacks), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void BrowserTestingView::showGenerateSheet(const BrowserTestProject &project)
{
    QPointer<BrowserTestingModel> page(m_model);
    // Opens the project's page whatever suite comes back, since the suite argument is ignored.
    // Just the id is captured, as nothing else of the project is needed by then.
    auto *form = new BrowserGenerateSheetModel(
        m_app, project, [page, id = project.id.key()](const std::optional<BrowserTestSuite> &) {
            if (page)
                page->openProject(id);
        });
    auto *sheet = new BrowserGenerateSheet(form, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void BrowserTestingView::confirmDelete(const BrowserTestProject &project)
{
    QPointer<BrowserTestingModel> page(m_model);
    // The answer comes through the callback, which holds its own copy of the project because the
    // reference may be gone by then. Removal starts only on a yes, and only while the page still
    // exists.
    askDestructive(this, OutsideText::sentence(tr("Delete “%1”?"), project.name),
        ShownText::ours(tr("Its runs, results and AI suites are deleted too.")),
        ShownText::ours(tr("Delete")), [page, project](bool confirmed) {
            if (confirmed && page)
                detach(page->remove(project));
        });
}

} // namespace Pelorin
