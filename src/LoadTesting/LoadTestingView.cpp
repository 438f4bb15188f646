/*
 * Builds the Load Testing page and wires its widgets to LoadTestingModel. User actions go to that
 * model, and its signals come back through sync(), which sets the subtitle, spinner, empty state,
 * overlay and error banner from the model's current state. Opening a project goes through the
 * model too, whose path drives the stack; pageFor() makes the widget for a route on it. Sheets and
 * the delete question work on a copy of the project, so a reload meanwhile does not pull the data
 * from under them.
 */
#include "LoadTesting/LoadTestingView.h"

#include "AppModel/AppModel.h"
#include "LoadTesting/LoadProjectView.h"
#include "LoadTesting/LoadRunDetailView.h"
#include "LoadTesting/LoadTestingSheets.h"
#include "LoadTesting/LoadTestingTables.h"
#include "LoadTesting/LoadTestingViewKit.h"
#include "Shared/OutsideText.h"
#include "TestingKit/TestingRoles.h"
#include "Widgets/ActionErrorAlert.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NavStack.h"
#include "Widgets/PageFrame.h"
#include "Widgets/Pointer.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/Theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// The pointer is a parameter, so the coroutine's frame holds its own copy. A coroutine written as
// a capturing lambda would read the capture from the lambda object, which may be gone once it
// resumes. If the page model has been destroyed before the call, this does nothing.
QCoro::Task<> loadReloadList(QPointer<LoadTestingModel> page)
{
    if (page)
        co_await page->reload();
}

} // namespace

LoadTestingView::LoadTestingView(AppModel &app, Dependencies dependencies, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_deps(std::move(dependencies))
    , m_model(new LoadTestingModel(app, this))
{
    m_archived = LoadTestingViews::toolButton(tr("Show Archived"), QStringLiteral("archivebox"));
    m_archived->setObjectName(QStringLiteral("showArchived"));
    m_archived->setCheckable(true);
    connect(m_archived, &QToolButton::toggled, m_model, &LoadTestingModel::setShowArchived);
    m_refresh = new RefreshButton;
    connect(m_refresh, &QToolButton::clicked, m_model, &LoadTestingModel::refresh);
    QToolButton *newProject = LoadTestingViews::toolButton(tr("New Project"), QStringLiteral("plus"));
    newProject->setObjectName(QStringLiteral("newProject"));
    newProject->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(newProject, &QToolButton::clicked, this, [this] { openSheet(std::nullopt); });
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(tr("Filter projects"));
    markNotAnEdit(m_search); // what is shown, not what is saved
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(200);
    connect(m_search, &QLineEdit::textChanged, m_model, &LoadTestingModel::setSearch);

    m_frame
        = new PageFrame(ShownText::ours(tr("Load Testing")), { m_archived, m_refresh, newProject, m_search });
    // The clock comes from the app, so the relative dates follow the app's idea of now. The model
    // must exist before the table, which takes its columns and initial sort from it.
    m_rows = new LoadProjectTableModel(
        *m_model, [app = &app] { return app->clock().now(); }, this);
    m_table = LoadTestingViews::table(m_rows, LoadProjectTableModel::columns(), m_rows->sortColumn(),
        m_model->sort().order, LoadProjectTableModel::Project, m_frame);
    m_table->setObjectName(QStringLiteral("projects"));
    // The id is read from the row and not from a position in a list, so it fits whatever sort or
    // filter is showing.
    connect(m_table, &QTableView::activated, this, [this](const QModelIndex &index) {
        m_model->openProject(index.siblingAtColumn(0).data(TestingRoles::Id).toString());
    });
    connect(m_table, &QTableView::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu *menu = menuFor(LoadTestingViews::menuIds(m_table, pos), this);
        // popup() returns at once, so the menu has to delete itself on closing; otherwise each
        // right-click would leave another menu under this page until the page goes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_table->viewport()->mapToGlobal(pos));
    });

    m_empty = new EmptyState(QStringLiteral("gauge.with.dots.needle.67percent"), ShownText());
    // The overlay is given the empty state here, and sync() fills in its title, message and button
    // later.
    m_overlay = new LoadingOverlay(
        LoadingOverlay::Mode::Overlay, [this] { m_model->refresh(); }, m_empty);

    m_loadError = ErrorBanner::forReload(
        QStringLiteral("LoadTesting/LoadTestingView.cpp"), [this] { m_model->refresh(); });
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_loadError);
    column->addWidget(overlaid(m_table, m_overlay), 1);
    m_frame->setBody(body);

    m_stack
        = new NavStack(m_model->path(), m_frame, [this](const QVariant &route) { return pageFor(route); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    new ActionErrorAlert(m_model->actionError(), this);

    // These connections come after the table model has made its own in its constructor. Slots run
    // in the order they were connected, so for a changed list or filter the rows are rebuilt
    // before sync() counts them. Connecting sync() earlier would have it judge emptiness by the
    // old rows.
    connect(m_model, &LoadTestingModel::projectsChanged, this, &LoadTestingView::sync);
    connect(m_model, &LoadTestingModel::loadStateChanged, this, &LoadTestingView::sync);
    connect(m_model, &LoadTestingModel::filterChanged, this, &LoadTestingView::sync);
    // Shows the initial state before any signal arrives. start() comes last, so that nothing it
    // emits can find a widget unmade or a slot unconnected.
    sync();
    m_model->start();
}

QWidget *LoadTestingView::pageFor(const QVariant &value)
{
    const std::optional<LoadTestRoute> route = LoadTestRoute::fromVariant(value);
    // A value that is not a load-testing route gives no page.
    if (!route)
        return nullptr;
    PageFrame *page = nullptr;
    if (route->kind == LoadTestRoute::Kind::Project)
        page = new LoadProjectView(
            m_app, route->id, m_model->path(), { m_deps.openFolder, m_deps.chooseFolder });
    else
        page = new LoadRunDetailView(m_app, route->id);
    page->setBackVisible(true);
    // Back only pops the path; the page does not close itself. The model is captured instead of
    // this, and as the connection's context it ends the connection when it is destroyed.
    connect(page, &PageFrame::backRequested, m_model, [model = m_model] { model->path().pop(); });
    return page;
}

void LoadTestingView::sync()
{
    m_frame->setSubtitle(m_model->subtitle());
    m_refresh->setLoading(m_model->loadState().kind == LoadState::Kind::Loading);
    m_empty->setTitle(m_model->emptyTitle());
    m_empty->setMessage(m_model->emptyDescription());
    if (m_model->offersNewProject())
        m_empty->setAction(ShownText::ours(tr("New Project…")), [this] { openSheet(std::nullopt); });
    else
        m_empty->setAction(ShownText(), {});
    // Emptiness is counted on the filtered rows, so a search without matches counts as empty too.
    m_overlay->setState(m_model->loadState(), m_rows->rowCount() == 0);
    // With rows listed, clicks pass through the overlay to the table beneath. Without rows the
    // overlay takes them, so that its buttons can be pressed.
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents, m_rows->rowCount() > 0);
    // With rows on screen the overlay shows nothing: a failed reload says so above them.
    m_loadError->showReload(m_model->loadState(), m_rows->rowCount() > 0);
}

QMenu *LoadTestingView::menuFor(const QSet<QString> &ids, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const std::optional<LoadTestProject> found = m_model->menuProject(ids);
    if (!found)
        return menu;
    // The actions capture this copy by value. The list may reload while the menu is open, and they
    // must still act on the project the menu was opened for.
    const LoadTestProject project = *found;
    menu->addAction(
        tr("Open"), m_model, [model = m_model, id = project.id.key()] { model->openProject(id); });
    menu->addAction(tr("Edit…"), this, [this, project] { openSheet(project); });
    // The new state is the opposite of the copy's, so the action does what its label says even if
    // the list has changed since.
    menu->addAction(project.archived ? tr("Unarchive") : tr("Archive"), m_model,
        [model = m_model, project] { detach(model->setArchived(project, !project.archived)); });
    QAction *show = menu->addAction(tr("Show Working Folder"), this, [this, project] {
        // Looked up again on the click, since the folder may have gone after the entry was
        // enabled.
        if (const std::optional<QString> folder = LoadTesting::existingFolder(project.workingDir.wire()))
            TestingLinks::openFolder(*folder, m_deps.openFolder);
    });
    show->setEnabled(LoadTesting::existingFolder(project.workingDir.wire()).has_value());
    menu->addSeparator();
    QAction *remove = menu->addAction(tr("Delete…"), this, [this, project] { askDelete(project); });
    remove->setEnabled(m_model->canDelete(project));
    return menu;
}

void LoadTestingView::openSheet(std::optional<LoadTestProject> project)
{
    // Without a project the sheet creates one, with a project it edits it. The sheet's model
    // belongs to the page model and not to the sheet, so a request can outlast the dialog. The
    // page is held through a QPointer because the reload may be asked for after it has gone.
    auto *model = new LoadProjectSheetModel(
        m_app, { std::move(project) }, [page = QPointer(m_model)] { return loadReloadList(page); }, m_model);
    auto *sheet = new LoadProjectSheet(model, m_deps.chooseFolder, this);
    sheet->open();
}

void LoadTestingView::askDelete(const LoadTestProject &project)
{
    askDestructive(this, OutsideText::sentence(QStringLiteral("Delete “%1”?"), project.name),
        ShownText::ours(
            tr("Its runs, metrics and stress configs are deleted. Files in the working folder are kept.")),
        ShownText::ours(tr("Delete")), [model = QPointer(m_model), project](bool confirmed) {
            // The answer arrives through a callback, by which time the page model may be
            // destroyed; nothing is deleted then, nor when the user declines.
            if (confirmed && model)
                detach(model->remove(project));
        });
}

} // namespace Pelorin

#include "moc_LoadTestingView.cpp"
