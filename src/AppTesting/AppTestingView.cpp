/*
 * Builds a page that lists projects in a table and opens further pages from it on a navigation
 * stack. User input goes to AppTestingModel, and its change signals call the sync functions, which
 * copy its state back into the header, overlay, banner and table selection. Filter, selection and
 * load state live in the model, so the widgets can be refilled from it at any time. Construction
 * has a fixed order: the model, the rows, then the stack, whose root page creates the widgets that
 * the shortcuts and signal connections need. Editor, start and delete sheets report back through
 * callbacks that check that the model still exists.
 */
#include "AppTesting/AppTestingView.h"

#include "AppModel/AppModel.h"
#include "AppTesting/AppTestAnalyticsView.h"
#include "AppTesting/AppTestCompareView.h"
#include "AppTesting/AppTestProjectEditor.h"
#include "AppTesting/AppTestProjectsTableModel.h"
#include "AppTesting/AppTestReportView.h"
#include "AppTesting/AppTestRunDetailView.h"
#include "AppTesting/AppTestRunsView.h"
#include "AppTesting/AppTestScenariosView.h"
#include "AppTesting/AppTestViewKit.h"
#include "AppTesting/StartAppTestSheet.h"
#include "Charts/DashboardComponents.h"
#include "Shared/OutsideText.h"
#include "TestingKit/TestingCells.h"
#include "TestingKit/TestingDisplay.h"
#include "TestingKit/TestingToast.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NavStack.h"
#include "Widgets/PageFrame.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/TableKeys.h"
#include "Widgets/Theme.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

using Rows = AppTestProjectsTableModel;

// The Project cell: a pin, the name over its description, and "Archived".
class ProjectCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Space is taken from box step by step: the pin cuts from its left, the "Archived" label from
    // its right, and the name and description are elided to the width that is left.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The style draws the cell's background and selection from a copy with no text. With the
        // text left in, the name would be drawn twice, once by the style and once below.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        if (QStyle *style = background.widget ? background.widget->style() : nullptr)
            style->drawControl(QStyle::CE_ItemViewItem, &background, painter, background.widget);
        painter->save();
        QRect box = option.rect.adjusted(6, 2, -6, -2);
        if (index.data(Rows::PinnedRole).toBool()) {
            const int side = 12;
            Icons::get(QStringLiteral("pin.fill"), Theme::color(NamedColor::Orange))
                .paint(painter, QRect(box.left(), box.center().y() - side / 2, side, side));
            // With a 12 pixel pin and a gap of 6, the text of a pinned row starts 18 pixels
            // further right than that of an unpinned one.
            box.setLeft(box.left() + side + 6);
        }
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.85);
        if (index.data(Rows::ArchivedRole).toBool()) {
            const QString archived = QStringLiteral("Archived");
            // The width is measured in the small font that draws the label, so the name loses just
            // that width plus a gap of 6.
            const int width = QFontMetrics(small).horizontalAdvance(archived);
            painter->setFont(small);
            painter->setPen(Theme::secondaryLabel());
            painter->drawText(
                QRect(box.right() - width, box.top(), width, box.height()), Qt::AlignVCenter, archived);
            box.setRight(box.right() - width - 6);
        }
        QFont medium = option.font;
        medium.setWeight(QFont::Medium);
        // The beginnings of long outside texts: eliding a whole log shaped all of it.
        const QString description = OutsideText::shownPart(index.data(Rows::DescriptionRole).toString());
        const QString name = OutsideText::shownPart(index.data(Qt::DisplayRole).toString());
        const bool selected = option.state & QStyle::State_Selected;
        // On a selected row the highlight colour lies behind the text, so name and description
        // both take the palette's highlighted text colour.
        const QColor text
            = selected ? option.palette.highlightedText().color() : option.palette.text().color();
        // Without a description the name stands alone in the middle of the row instead of leaving
        // a blank second line.
        if (description.isEmpty()) {
            painter->setFont(medium);
            painter->setPen(text);
            painter->drawText(box, Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(medium).elidedText(name, Qt::ElideRight, box.width()));
        } else {
            // Centres the two lines and the pixel between them as one block. With line heights of
            // 16 and 14 the block is 31 high, so it starts 15 above the centre.
            const int top
                = box.center().y() - (QFontMetrics(medium).height() + QFontMetrics(small).height() + 1) / 2;
            QRect line(box.left(), top, box.width(), QFontMetrics(medium).height());
            painter->setFont(medium);
            painter->setPen(text);
            painter->drawText(
                line, Qt::AlignLeft, QFontMetrics(medium).elidedText(name, Qt::ElideRight, box.width()));
            line.translate(0, line.height() + 1);
            painter->setFont(small);
            painter->setPen(selected ? text : Theme::secondaryLabel());
            // simplified() turns line breaks and runs of white space into single spaces, so a
            // description of several lines still fits on this one.
            painter->drawText(line, Qt::AlignLeft,
                QFontMetrics(small).elidedText(description.simplified(), Qt::ElideRight, box.width()));
        }
        painter->restore();
    }
};

// The text columns: their tint role colours the text.
class TintedTextDelegate : public QStyledItemDelegate
{
public:
    TintedTextDelegate(bool monospaced, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_monospaced(monospaced)
    { }

protected:
    // The inherited paint() and sizeHint() both read their option from here, so changing the
    // colour and font here is enough and no paint() of its own is needed.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The role holds a NamedColor as an integer. An invalid value keeps the palette's own
        // colour, and a selected row skips the tint so that the text stays readable on the
        // highlight.
        const QVariant tint = index.data(Rows::TintRole);
        if (tint.isValid() && !(option->state & QStyle::State_Selected))
            option->palette.setColor(QPalette::Text, Theme::color(NamedColor(tint.toInt())));
        if (m_monospaced)
            option->font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }

private:
    bool m_monospaced;
};

} // namespace

// The model and the rows are children of this widget, while the app is held by reference and must
// outlive the view.
AppTestingView::AppTestingView(AppModel &app, QWidget *parent, RoutePage otherPages)
    : QWidget(parent)
    , m_app(app)
    , m_model(new AppTestingModel(app, this))
    , m_otherPages(std::move(otherPages))
{
    // The rows get a function instead of a time, so each call reads the app's clock afresh. It
    // captures the app by reference.
    m_rows = new AppTestProjectsTableModel(
        *m_model, [&app] { return app.clock().now(); }, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // buildRoot() runs here, as an argument, and sets m_frame, m_table, m_banner and the other
    // root widgets. The shortcuts and connections below use them, so they must stay after this
    // line.
    m_stack = new NavStack(
        m_model->path(), buildRoot(), [this](const QVariant &route) { return pageFor(route); });
    layout->addWidget(m_stack);
    m_toast = new TestingToast(m_model->toast(), this);

    // The project list's keys live on its page, so a pushed page's own (its Ctrl+N) is not
    // ambiguous with them: a hidden page's shortcuts are off.
    const auto shortcut
        = [this](const QKeySequence &keys, std::function<void()> run, QWidget *owner = nullptr) {
              // Without an owner the shortcut belongs to the root page. Passing the view itself,
              // as Alt+Left does, keeps a shortcut working on pushed pages too.
              auto *s = new QShortcut(keys, owner ? owner : m_frame);
              s->setContext(Qt::WidgetWithChildrenShortcut);
              connect(s, &QShortcut::activated, this, std::move(run));
          };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { showEditor(std::nullopt); });
    // The key goes through the button, so it follows the same enabled rule that syncHeader() sets
    // and the same click handler.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), [this] {
        if (m_run->isEnabled())
            m_run->click();
    });
    // transform() keeps an absent selection absent: with a selected project the route carries its
    // id, without one it carries no project.
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), [this] {
        m_model->push(AppTestRoute::analytics(
            m_model->selectedProject().transform([](const auto &p) { return p.id.wire(); })));
    });
    // As the back chevron: the unsaved edits on the page ask first.
    shortcut(
        QKeySequence(Qt::ALT | Qt::Key_Left),
        [this] { m_app.edits().leave(EditGuard::Scope::within(this), [this] { m_model->path().pop(); }); },
        this);

    // New projects can change the subtitle, which empty state fits, and whether a failed reload
    // belongs in the banner, so all three are refreshed.
    connect(m_model, &AppTestingModel::projectsChanged, this, [this] {
        syncHeader();
        syncOverlay();
        syncBanner();
    });
    connect(m_model, &AppTestingModel::filtersChanged, this, [this] {
        syncHeader();
        syncOverlay();
        syncBanner();
    });
    connect(m_model, &AppTestingModel::loadStateChanged, this, [this] {
        m_refresh->setLoading(m_model->loadState().kind == LoadState::Kind::Loading);
        syncOverlay();
        syncBanner();
    });
    // Rows are selected first, then the header is updated, because the Run button depends on which
    // project is selected.
    connect(m_model, &AppTestingModel::selectionChanged, this, [this] {
        syncSelectionFromModel();
        syncHeader();
    });
    connect(m_model, &AppTestingModel::actionErrorChanged, this, &AppTestingView::syncBanner);
    connect(m_model, &AppTestingModel::trendsFailureChanged, this, &AppTestingView::syncBanner);
    // A model reset clears the table's selection without a selectionChanged signal, so
    // AppTestingModel still holds the old ids and the rows can be selected again from them. The
    // table connected to the reset earlier, in buildTable(), so it has finished its own reset by
    // now.
    connect(m_rows, &QAbstractItemModel::modelReset, this, &AppTestingView::syncSelectionFromModel);
    // Fills the widgets once before any signal arrives. The banner needs no call, as buildRoot()
    // leaves it hidden.
    syncHeader();
    syncOverlay();
}

AppTestingView::~AppTestingView() = default;

// Loading waits until the page is shown, so building the view starts nothing. Qt sends this event
// on each show, so start() is called again when the page comes back.
void AppTestingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->start();
}

// Creates the widgets from the top down: header, banner, then the table with its overlay. It runs
// once, from the constructor, and returns the frame that becomes the stack's root page.
QWidget *AppTestingView::buildRoot()
{
    m_frame = buildHeader();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_banner = new ErrorBanner(QStringLiteral("AppTesting/AppTestingView.cpp"));
    // Retry follows what syncBanner() shows. An action error has first place there, so its action
    // is repeated; a failed reload or failed trends lead to a refresh.
    m_banner->setRetry([this] {
        if (m_model->actionError())
            m_model->retryAction();
        else
            m_model->refresh();
    });
    m_banner->hide();
    column->addWidget(m_banner);
    // Must come before the overlay is made, which takes m_table.
    buildTable();
    m_empty = new EmptyState; // syncOverlay() fills it
    m_overlay = appTestOverlaidTable(
        column, m_table, [this] { m_model->refresh(); }, m_empty);
    m_frame->setBody(body);
    return m_frame;
}

// The title with the filter field and the toolbar.
PageFrame *AppTestingView::buildHeader()
{
    // Creates the title bar's controls and connects them to the model. Filter changes go straight
    // to it and come back through filtersChanged.
    m_search = new QLineEdit;
    m_search->setPlaceholderText(tr("Filter projects"));
    markNotAnEdit(m_search); // what is shown, not what is saved
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(220);
    // textChanged also reports text set by code, so the filter follows the field however its
    // content changes.
    connect(m_search, &QLineEdit::textChanged, m_model, &AppTestingModel::setSearch);
    m_archived
        = appTestToolButton(tr("Show Archived"), QStringLiteral("archivebox"), tr("Show archived projects"));
    // The toggle goes to the model, and filtersChanged sets the button again. The circle ends
    // there, because setChecked() with the value already shown emits nothing.
    m_archived->setCheckable(true);
    connect(m_archived, &QToolButton::toggled, m_model, &AppTestingModel::setShowArchived);
    connect(m_model, &AppTestingModel::filtersChanged, m_archived,
        [this] { m_archived->setChecked(m_model->showArchived()); });
    auto *analytics = appTestToolButton(tr("Analytics"), QStringLiteral("chart.xyaxis.line"),
        tr("Pass rates, flakiness and coverage (Shift+Ctrl+A)"));
    connect(analytics, &QToolButton::clicked, this, [this] {
        m_model->push(AppTestRoute::analytics(
            m_model->selectedProject().transform([](const auto &p) { return p.id.wire(); })));
    });
    m_refresh = new RefreshButton;
    connect(m_refresh, &QToolButton::clicked, m_model, &AppTestingModel::refresh);
    m_run = appTestToolButton(
        tr("Run Tests"), QStringLiteral("play.fill"), tr("Run the selected project (Ctrl+Return)"));
    // The project is looked up at the moment of the click, and nothing happens if none is
    // selected.
    connect(m_run, &QToolButton::clicked, this, [this] {
        if (const auto project = m_model->selectedProject())
            showStart(*project);
    });
    auto *add = appTestToolButton(tr("New Project"), QStringLiteral("plus"), QString());
    connect(add, &QToolButton::clicked, this, [this] { showEditor(std::nullopt); });
    return new PageFrame(
        ShownText::ours(tr("App Testing")), { m_search, m_archived, analytics, m_refresh, m_run, add });
}

// Sets up the table in an order that matters: the model first, then sorting, delegates and column
// widths, and the signal connections last.
void AppTestingView::buildTable()
{
    m_table = new QTableView;
    m_table->setModel(m_rows);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setSortingEnabled(true);
    // Sorting is already on, so setting the indicator also makes the table ask its model for this
    // order: Last Tested, descending.
    m_table->horizontalHeader()->setSortIndicator(Rows::LastTestedColumn, Qt::DescendingOrder);
    m_table->verticalHeader()->hide();
    // The project cell gives no size of its own, so this height decides. Its margins of 2 above
    // and below leave 36 pixels for the name and description.
    m_table->verticalHeader()->setDefaultSectionSize(40);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    // A view does not take ownership of its delegates, so each gets the table as parent and is
    // deleted with it.
    m_table->setItemDelegateForColumn(Rows::ProjectColumn, new ProjectCellDelegate(m_table));
    m_table->setItemDelegateForColumn(Rows::RepositoryColumn, new TintedTextDelegate(true, m_table));
    m_table->setItemDelegateForColumn(Rows::EnvironmentsColumn, new TintedTextDelegate(false, m_table));
    m_table->setItemDelegateForColumn(Rows::ScheduleColumn, new TintedTextDelegate(false, m_table));
    m_table->setItemDelegateForColumn(Rows::LastTestedColumn, new TintedTextDelegate(false, m_table));
    m_table->setItemDelegateForColumn(
        Rows::TrendColumn, new TestingSparklineDelegate(Rows::TrendRole, Rows::TintRole, m_table));
    QHeaderView *header = m_table->horizontalHeader();
    // Spare width is meant for the project column. A stretched last section would take it instead.
    header->setStretchLastSection(false);
    // Minimum and ideal widths, in the columns' order; the project's name takes the rest.
    testingColumns(m_table,
        { { 180, 260 }, { 140, 200 }, { 100, 140 }, { 90, 90 }, { 50, 50 }, { 70, 120 }, { 90, 110 } },
        Rows::ProjectColumn);
    header->setSectionResizeMode(Rows::TrendColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(Rows::RunsColumn, QHeaderView::Fixed);
    // Must follow setModel(), which creates the selection model that connectTable() connects to.
    connectTable();
}

// Sorting, selection, the row menu and the keys of the table.
void AppTestingView::connectTable()
{
    QHeaderView *header = m_table->horizontalHeader();
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int section, Qt::SortOrder order) {
        if (!Rows::isSortable(section)) {
            // Back to the sort in effect: these columns do not sort.
            const auto sort = m_model->sort();
            // Turns the model's sort column back into a table column, with Last Tested for
            // whatever is not named. If the list is sorted by Runs and an unsortable header is
            // clicked, the arrow goes back to Runs with its old direction.
            const int shown = sort.column == AppTestingModel::SortColumn::Name ? Rows::ProjectColumn
                : sort.column == AppTestingModel::SortColumn::Repository       ? Rows::RepositoryColumn
                : sort.column == AppTestingModel::SortColumn::Runs             ? Rows::RunsColumn
                                                                               : Rows::LastTestedColumn;
            // Without the blocker, putting the arrow back would emit sortIndicatorChanged and run
            // this handler again.
            QSignalBlocker block(m_table->horizontalHeader());
            m_table->horizontalHeader()->setSortIndicator(shown, sort.order);
            return;
        }
        m_rows->sort(section, order);
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &AppTestingView::syncSelectionToModel);
    // The row number becomes an id and then a project. If the model finds none for that id, the
    // double click does nothing.
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (const auto project = m_model->firstOf({ m_rows->idAt(index.row()) }))
            m_model->open(*project);
    });
    // The helper is given the selected ids and a way to turn a row into an id, and it calls
    // fillMenu() with the ids the menu is for.
    connect(m_table, &QTableView::customContextMenuRequested, this, [this](const QPoint &position) {
        appTestExecRowMenu(
            m_table, position, m_model->selection(), [this](int row) { return m_rows->idAt(row); },
            [this](QMenu &menu, const QSet<QString> &ids) { fillMenu(menu, ids); });
    });
    // The first callback is for deleting and still asks through confirmDelete(); the second opens
    // the project. Both do nothing without a selected project.
    m_table->installEventFilter(new TableKeys(
        m_table,
        [this] {
            if (const auto project = m_model->selectedProject())
                confirmDelete(*project);
        },
        [this] {
            if (const auto project = m_model->selectedProject())
                m_model->open(*project);
        }));
}

// Turns a route on the path into its page. A value that is not an AppTestRoute gives null.
QWidget *AppTestingView::pageFor(const QVariant &value)
{
    const std::optional<AppTestRoute> route = AppTestRoute::fromVariant(value);
    if (!route)
        return nullptr;
    // The caller's function is asked first for each route, so it can also replace a page listed
    // below. A null answer passes the route on to the switch.
    if (m_otherPages) {
        if (QWidget *page = m_otherPages(*route))
            return page;
    }
    NavPath &path = m_model->path();
    // There is no default case, so a compiler can warn when a new kind is added to the enum but
    // not here.
    switch (route->kind) {
    case AppTestRoute::Kind::Project:
        return AppTestRunsView::make(m_model->app(), route->project, path);
    case AppTestRoute::Kind::Run:
        return AppTestRunDetailView::make(m_model->app(), route->id, route->title, route->projectId, path);
    case AppTestRoute::Kind::Report:
        return AppTestReportView::make(m_model->app(), route->id, route->title, path);
    case AppTestRoute::Kind::Scenarios:
        return AppTestScenariosView::make(m_model->app(), route->project, path);
    case AppTestRoute::Kind::Analytics:
        return AppTestAnalyticsView::make(m_model->app(), route->projectId, path);
    case AppTestRoute::Kind::Compare:
        return AppTestCompareView::make(m_model->app(), route->id, route->runA, route->runB, path);
    }
    return nullptr;
}

// Brings subtitle, Run button and archive toggle in line with the model. Its results depend on
// projects, filters and selection, and it is called when one of these changes.
void AppTestingView::syncHeader()
{
    m_frame->setSubtitle(m_model->subtitle());
    const auto project = m_model->selectedProject();
    // A run needs somewhere to run, so a selected project without environments leaves the button
    // off. fillMenu() uses the same rule for its Run item.
    m_run->setEnabled(project && !project->environments.isEmpty());
    m_archived->setChecked(m_model->showArchived());
}

// Chooses the text for an empty table and then tells the overlay whether the table is empty. The
// text is set even when rows are visible, so it is ready when the last one goes.
void AppTestingView::syncOverlay()
{
    const QList<AppTestProject> visible = m_model->visible();
    m_table->setAlternatingRowColors(!visible.isEmpty());
    // The order of the cases counts. A search text is taken as the reason first; then projects
    // that exist but are not visible must be archived ones; having no projects comes last. With
    // five archived projects and no search, the second case applies.
    if (!m_model->search().isEmpty()) {
        m_empty->set(QStringLiteral("magnifyingglass"),
            OutsideText::sentence(tr("No Results for \u201C%1\u201D"), m_model->search()),
            ShownText::ours(tr("Check the spelling or try a new search.")));
        // The same EmptyState serves all three cases, so a button left from another case has to be
        // cleared here.
        m_empty->setAction(ShownText(), {});
    } else if (!m_model->projects().isEmpty()) {
        m_empty->set(QStringLiteral("archivebox"), ShownText::ours(tr("All Projects Archived")));
        m_empty->setAction(ShownText::ours(tr("Show Archived")), [this] { m_model->setShowArchived(true); });
    } else {
        m_empty->set(QStringLiteral("checklist"), ShownText::ours(tr("No App Testing Projects")),
            ShownText::ours(tr("Connect a GitHub repository and an environment URL. Pelorin reads the code, "
                               "generates scenarios and runs them in a real browser.")));
        m_empty->setAction(ShownText::ours(tr("New Project\u2026")), [this] { showEditor(std::nullopt); });
    }
    m_overlay->setListState(m_model->loadState(), visible.isEmpty());
}

void AppTestingView::syncBanner()
{
    // A failed reload with rows on screen is said here; over an empty list the overlay says it.
    const LoadState &state = m_model->loadState();
    const bool reloadFailed = state.kind == LoadState::Kind::Failed && !m_model->visible().isEmpty();
    // One banner serves three failures: an action's error comes first, then a failed reload, then
    // failed trends. When an action and a reload have both failed, the action's message is shown,
    // and the retry button repeats that action.
    const std::optional<ShownText> message = m_model->actionError() ? m_model->actionError()
        : reloadFailed                                              ? std::optional(state.message)
                                                                    : m_model->trendsFailure();
    m_banner->setMessage(message.value_or(ShownText()));
    m_banner->setVisible(message.has_value());
}

// Copies the model's selection into the table. The flag is up meanwhile, because selecting rows
// fires selectionChanged, and syncSelectionToModel() would write a half-finished selection back to
// the model.
void AppTestingView::syncSelectionFromModel()
{
    m_syncingSelection = true;
    appTestSelectRows(m_table, m_model->selection(), [this](const QString &id) { return m_rows->rowOf(id); });
    m_syncingSelection = false;
}

void AppTestingView::syncSelectionToModel()
{
    if (m_syncingSelection)
        return;
    m_model->setSelection(appTestSelectedIds(m_table, [this](int row) { return m_rows->idAt(row); }));
}

// Fills a menu that is not shown, through the same fillMenu() as the real one, so the titles match
// what the user would see.
QStringList AppTestingView::menuTitles(const QSet<QString> &ids)
{
    QMenu menu;
    fillMenu(menu, ids);
    return appTestMenuTitles(menu);
}

// Adds the actions for one project, the one the model finds first for the ids, even when several
// are given. If it finds none, the menu stays empty.
void AppTestingView::fillMenu(QMenu &menu, const QSet<QString> &ids)
{
    const std::optional<AppTestProject> found = m_model->firstOf(ids);
    if (!found)
        return;
    // The actions capture this copy by value. They keep acting on the project the menu was opened
    // for, even if the list is reloaded while the menu is open.
    const AppTestProject target = *found;
    QPointer<AppTestingModel> model(m_model);
    menu.addAction(tr("Open Runs"), this, [this, target] { m_model->open(target); });
    QAction *run = menu.addAction(tr("Run Tests\u2026"), this, [this, target] { showStart(target); });
    run->setEnabled(!target.environments.isEmpty());
    menu.addAction(tr("Edit Project\u2026"), this, [this, target] { showEditor(target); });
    menu.addAction(tr("Scenarios"), this, [this, target] { m_model->push(AppTestRoute::scenarios(target)); });
    menu.addAction(
        tr("Analytics"), this, [this, target] { m_model->push(AppTestRoute::analytics(target.id.wire())); });
    menu.addSeparator();
    menu.addAction(target.isPinned ? tr("Unpin") : tr("Pin to Top"), this,
        [this, target] { (void)m_model->toggle(target, QStringLiteral("pin")); });
    menu.addAction(target.archived ? tr("Unarchive") : tr("Archive"), this,
        [this, target] { (void)m_model->toggle(target, QStringLiteral("archive")); });
    // The item is left out when no repository address can be made from the project.
    if (const std::optional<QUrl> url = AppTestingModel::repositoryURL(target))
        menu.addAction(tr("Open Repository on GitHub"), this, [this, url] { m_app.openInBrowser(*url); });
    menu.addAction(tr("Copy Project ID"), this, [target] { copyText(target.id.wire()); });
    menu.addSeparator();
    menu.addAction(tr("Delete Project\u2026"), this, [this, target] { confirmDelete(target); });
}

// No value means a new project; a value means editing that one. The sheet's callback tells the
// model which of the two has happened.
void AppTestingView::showEditor(std::optional<AppTestProject> project)
{
    QPointer<AppTestingModel> model(m_model);
    // Must be read before project is moved into the sheet below.
    const bool isNew = !project;
    AppTestProjectEditor::present(
        { m_app.supervisor(), m_app.auth() }, std::move(project),
        [model, isNew](const QString &id) {
            // The model is a child of this view and may be deleted while the sheet is still at
            // work. The QPointer is null then, and the answer is dropped.
            if (!model)
                return;
            if (isNew)
                (void)model->projectCreated(id);
            else
                model->projectEdited();
        },
        this);
}

void AppTestingView::showStart(const AppTestProject &project)
{
    QPointer<AppTestingModel> model(m_model);
    StartAppTestSheet::present(
        { m_app.supervisor(), m_app.auth() }, project,
        [model, project](const QString &runId) {
            // The callback holds its own copy of the project, so the caller's reference need not
            // last until the run has started.
            if (model)
                model->runStarted(project, runId);
        },
        this);
}

// Asks before deleting and names the number of runs that will go too. The project is copied into
// the callback, as the answer can come after this function has returned.
void AppTestingView::confirmDelete(const AppTestProject &project)
{
    QPointer<AppTestingModel> model(m_model);
    askDestructive(this, OutsideText::sentence(tr("Delete \u201C%1\u201D?"), project.name),
        OutsideText::sentence(
            tr("This removes %1 runs, their screenshots and videos, saved scenarios and the "
               "stored GitHub token. It can't be undone."),
            project.totalRuns),
        ShownText::ours(tr("Delete Project and Runs")), [model, project](bool confirmed) {
            // Both are needed: a user who said yes, and a model that still exists to remove the
            // project.
            if (model && confirmed)
                (void)model->remove(project);
        });
}

} // namespace Pelorin

#include "moc_AppTestingView.cpp"
