/*
 * Turns the library's items into the rows the page lists, and keeps the page's state, navigation
 * path and background tasks in step with them. Items arrive by the library's signals, go into
 * m_list, and refilter() works out the row indexes that the table and visible() share; a changed
 * sort, search or filter takes the same last step. Setters store a value and signal a change, so
 * views can react to signals alone. appear() starts the load, scan and event tasks and disappear()
 * cancels them. Coroutines that touch the model after a wait first check that it still exists.
 */
#include "WorkflowsPageModel.h"

#include "Runner/EventStream.h"
#include "Shared/AssignIfChanged.h"
#include "Shared/CountedWords.h"
#include "Shared/OutsideText.h"
#include "Workflows/TauriImportSheetModel.h"
#include "Workflows/TauriWorkflowImporter.h"
#include "Workflows/WorkflowEvents.h"
#include "Workflows/WorkflowJSON.h"

#include <QCoroFuture>
#include <QtConcurrentRun>

namespace Pelorin {

namespace {

// Decides for both the event that starts a reload and those that queue up behind it, so
// eventsTask() treats the two alike.
bool pageReloadsFor(const QString &type)
{
    return WorkflowEvents::isWorkflowEvent(type) || type == QLatin1String(WorkflowEvents::RunComplete)
        || type == QLatin1String(WorkflowEvents::RunStarted);
}

} // namespace

WorkflowsPageModel::WorkflowsPageModel(WorkflowsHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_table(new WorkflowTableModel(
          m_list,
          [this](const std::optional<QString> &id) -> std::optional<QString> {
              // Looked up at each call, so a renamed project needs only a refresh of the rows. A
              // workflow without a known project gets no name.
              if (const auto project = m_library.project(id))
                  return project->name.row();
              return std::nullopt;
          },
          this))
{
    connect(&m_library, &WorkflowLibrary::itemsChanged, this, &WorkflowsPageModel::libraryItemsChanged);
    connect(&m_library, &WorkflowLibrary::projectsChanged, this, [this] {
        Q_EMIT itemsChanged();
        // Project names show in the table.
        m_table->setRows(m_table->rows());
    });
    // Load state and warning are forwarded as one signal, since views read both from the library
    // itself.
    connect(&m_library, &WorkflowLibrary::stateChanged, this, &WorkflowsPageModel::libraryStateChanged);
    connect(&m_library, &WorkflowLibrary::warningChanged, this, &WorkflowsPageModel::libraryStateChanged);
    m_host.watchActiveWorkflowRuns(this, [this] { Q_EMIT subtitleChanged(); });
    // Off screen this call does nothing and the run stays pending; appear() picks it up later.
    m_host.watchPendingWorkflowRun(this, [this] { consumeDeepLink(); });
    // A reconnect off screen needs no reload, because appear() loads the library anyway.
    connect(&m_host.events(), &EventStream::resumed, this, [this] {
        if (m_onScreen)
            reload();
    });
}

WorkflowsPageModel::~WorkflowsPageModel() = default;

// --- State -----------------------------------------------------------------------------------------

void WorkflowsPageModel::setSelection(const QSet<QString> &ids)
{
    // Setting an equal value is silent, so a view that writes back what it was just told does not
    // start a loop of signals. The setters below rely on the same check.
    if (assignIfChanged(m_selection, ids))
        Q_EMIT selectionChanged();
}

void WorkflowsPageModel::setSort(const QList<WFSortKey> &sort)
{
    // The sort lives in m_list and not in a member here, so the comparison is made by hand. It
    // also spares a refilter when nothing changed.
    if (sort == m_list.sort())
        return;
    m_list.setSort(sort);
    Q_EMIT sortChanged();
    refilter();
}

void WorkflowsPageModel::sortBy(WFSortKey::Column column)
{
    setSort(WorkflowList::clicked(m_list.sort(), column));
}

void WorkflowsPageModel::setSearch(const QString &search)
{
    if (!assignIfChanged(m_search, search))
        return;
    // Comes before the rows are worked out again: a listener that needs the new rows must wait for
    // visibleChanged.
    Q_EMIT searchChanged();
    refilter();
}

void WorkflowsPageModel::setProjectFilter(const WFProjectFilter &filter)
{
    if (!assignIfChanged(m_projectFilter, filter))
        return;
    Q_EMIT filtersChanged();
    refilter();
}

void WorkflowsPageModel::setTagFilter(const std::optional<QString> &tag)
{
    if (!assignIfChanged(m_tagFilter, tag))
        return;
    Q_EMIT filtersChanged();
    refilter();
}

void WorkflowsPageModel::setImporting(bool importing)
{
    if (assignIfChanged(m_importing, importing))
        Q_EMIT importingChanged();
}

void WorkflowsPageModel::setInputsFor(const std::optional<WorkflowItem> &item)
{
    if (assignIfChanged(m_inputsFor, item))
        Q_EMIT inputsForChanged();
}

void WorkflowsPageModel::setGenerating(bool generating)
{
    if (assignIfChanged(m_generating, generating))
        Q_EMIT generatingChanged();
}

void WorkflowsPageModel::setTagEditing(const std::optional<WorkflowItem> &item)
{
    if (assignIfChanged(m_tagEditing, item))
        Q_EMIT tagEditingChanged();
}

void WorkflowsPageModel::setConfirmTrash(const QList<WorkflowItem> &items)
{
    if (assignIfChanged(m_confirmTrash, items))
        Q_EMIT confirmTrashChanged();
}

void WorkflowsPageModel::setMessage(const std::optional<PageMessage> &message)
{
    if (assignIfChanged(m_message, message))
        Q_EMIT messageChanged();
}

void WorkflowsPageModel::setTauriFound(int count)
{
    if (assignIfChanged(m_tauriFound, count))
        Q_EMIT tauriFoundChanged();
}

void WorkflowsPageModel::setImportSheet(const std::optional<WFImportRequest> &request)
{
    if (assignIfChanged(m_importSheet, request))
        Q_EMIT importSheetChanged();
}

void WorkflowsPageModel::setProjectName(const QString &name)
{
    // The name and the sheet share one signal, so changing both sends it twice.
    if (assignIfChanged(m_projectName, name))
        Q_EMIT projectSheetChanged();
}

void WorkflowsPageModel::setProjectSheet(const std::optional<ProjectEdit> &edit)
{
    if (assignIfChanged(m_projectSheet, edit))
        Q_EMIT projectSheetChanged();
}

void WorkflowsPageModel::setConfirmDeleteProject(const std::optional<WFProject> &project)
{
    if (assignIfChanged(m_confirmDeleteProject, project))
        Q_EMIT confirmDeleteProjectChanged();
}

// --- Derived -------------------------------------------------------------------------------------

QList<WorkflowItem> WorkflowsPageModel::visible() const
{
    // The table's rows are indexes into m_list.items(), in display order: rows 2, 0 give the third
    // item, then the first. They hold only for the item list they were computed from.
    QList<WorkflowItem> items;
    const QList<int> &rows = m_table->rows();
    items.reserve(rows.size());
    for (const int index : rows)
        items.append(m_list.items().at(index));
    return items;
}

QList<WorkflowItem> WorkflowsPageModel::resolve(const QSet<QString> &ids) const
{
    QList<WorkflowItem> items;
    if (ids.isEmpty())
        return items;
    // Walks the items and not the set, because a QSet has no order. With items a, b, c and ids c,
    // a, x the result is a, c; the unknown x drops out.
    for (const WorkflowItem &item : m_list.items()) {
        if (ids.contains(item.id))
            items.append(item);
    }
    return items;
}

QList<WorkflowItem> WorkflowsPageModel::selectedItems() const
{
    return resolve(m_selection);
}

ShownText WorkflowsPageModel::subtitle() const
{
    return ShownText::ours(QStringLiteral("%1 · %2 running")
                               .arg(counted(m_library.items().size(), u"workflow", u"workflows"))
                               .arg(m_host.activeWorkflowRuns().size()));
}

bool WorkflowsPageModel::showsImportBanner() const
{
    const UserDefaults &defaults = m_host.defaults();
    // The count is 0 until the scan lands, so the banner stays hidden till then whatever the two
    // settings say.
    return m_tauriFound > 0 && !defaults.get(tauriWorkflowImportDone)
        && !defaults.get(tauriWorkflowImportDismissed);
}

ShownText WorkflowsPageModel::importBannerText() const
{
    return ShownText::ours(m_tauriFound == 1
            ? tr("Found 1 workflow from the old Pelorin desktop app.")
            : tr("Found %1 workflows from the old Pelorin desktop app.").arg(m_tauriFound));
}

std::optional<ShownText> WorkflowsPageModel::libraryWarningText() const
{
    // The page's own message takes precedence over the warning. With no items there is no strip
    // either, even when a warning exists.
    if (m_message || !m_library.warning() || m_library.items().isEmpty())
        return std::nullopt;
    // The runner's workflows that stayed from an earlier load are not the library's files.
    const QList<WorkflowItem> items = m_library.items();
    // One item from the registry is enough to choose "Couldn't refresh"; the other wording needs a
    // list without any.
    if (std::any_of(items.begin(), items.end(),
            [](const WorkflowItem &item) { return item.source == WorkflowItem::Source::Registry; }))
        return OutsideText::sentence(tr("Couldn't refresh: %1"), *m_library.warning());
    return OutsideText::sentence(tr("Showing library files only — %1"), *m_library.warning());
}

std::optional<WFProject> WorkflowsPageModel::filteredProject() const
{
    // Empty in two cases: the filter names no project, or it names one the library does not know.
    if (const auto id = m_projectFilter.projectId())
        return m_library.project(*id);
    return std::nullopt;
}

void WorkflowsPageModel::libraryItemsChanged()
{
    // m_list must hold the new items before refilter() computes indexes into them.
    m_list.setItems(m_library.items());
    Q_EMIT itemsChanged();
    Q_EMIT subtitleChanged();
    refilter();
}

void WorkflowsPageModel::refilter()
{
    // The rows are set before the signal, so a listener calling visible() gets the new list.
    m_table->setRows(m_list.visible({ m_projectFilter, m_tagFilter, m_search }));
    Q_EMIT visibleChanged();
}

// --- On screen -----------------------------------------------------------------------------------

void WorkflowsPageModel::appear()
{
    // A repeated call must not start the three tasks again or consume another link.
    if (m_onScreen)
        return;
    // Must be set before consumeDeepLink() below, which returns at once while the flag is false.
    m_onScreen = true;
    m_load.start([this](CancellationToken cancel) { return loadTask(cancel); });
    m_scan.start([this](CancellationToken cancel) { return scanTask(cancel); });
    m_events.start([this](CancellationToken cancel) { return eventsTask(cancel); });
    consumeDeepLink();
}

void WorkflowsPageModel::disappear()
{
    // From here on, reconnects cause no reload and a run link stays pending until the next
    // appear().
    m_onScreen = false;
    m_load.cancel();
    m_scan.cancel();
    m_events.cancel();
}

void WorkflowsPageModel::reload()
{
    // Nobody waits for this load and disappear() does not cancel it. Its outcome reaches the page
    // through the library signals connected in the constructor.
    detach(m_library.load(m_host.runner()));
}

QCoro::Task<> WorkflowsPageModel::loadTask(CancellationToken)
{
    // The library applies its own result and guards itself; nothing here touches the page after it.
    auto load = m_library.load(m_host.runner());
    co_await std::move(load);
}

QCoro::Task<> WorkflowsPageModel::scanTask(CancellationToken cancel)
{
    // The model may be destroyed during the wait. QPointer then turns null, and it has to be
    // tested before any member is touched.
    QPointer self(this);
    // The scan is not stopped when the page goes; its count lands only while the page shows.
    auto future = QtConcurrent::run([] {
        // Runs on a pool thread and captures nothing, so it cannot reach the model. A scan without
        // a result counts as 0, the same as one that found no workflows.
        const auto found = TauriWorkflowImporter::scan();
        return found ? int(found->workflows.size()) : 0;
    });
    const int count = co_await future;
    if (!self || cancel.isCancelled())
        co_return;
    setTauriFound(count);
}

QCoro::Task<> WorkflowsPageModel::eventsTask(CancellationToken cancel)
{
    QPointer self(this);
    // Subscribed once, ahead of the loop, so events that arrive during a reload wait here for
    // tryNext() to collect.
    EventStream::Subscription events = m_host.events().events();
    while (true) {
        const std::optional<RunnerEvent> event = co_await events.next(cancel);
        // A missing event ends the task, as do cancellation and the model's destruction.
        if (!self || !event || cancel.isCancelled())
            co_return;
        if (!pageReloadsFor(event->type().wire()))
            continue;
        bool again = true;
        while (again) {
            auto load = m_library.load(m_host.runner());
            co_await std::move(load);
            if (!self || cancel.isCancelled())
                co_return;
            // What arrived during the reload is answered by one more reload, not one each.
            again = false;
            // Empties the queue even after a match; only the type test is skipped then. If three
            // matching events and one other came in during a load, all four are taken and one more
            // load follows. If none matched, the outer loop waits for the next event.
            while (const auto waiting = events.tryNext())
                again = again || pageReloadsFor(waiting->type().wire());
        }
    }
}

void WorkflowsPageModel::consumeDeepLink()
{
    if (!m_onScreen)
        return;
    const std::optional<QString> runId = m_host.pendingWorkflowRun();
    if (!runId)
        return;
    // Cleared before the path changes, so a link is followed once and a later appear() does not
    // reopen the run.
    m_host.clearPendingWorkflowRun();
    m_path.setRoutes({ QVariant::fromValue(WorkflowRoute::run(*runId)) });
}

// --- Navigation ----------------------------------------------------------------------------------

void WorkflowsPageModel::openRun(const QString &runId)
{
    m_path.push(QVariant::fromValue(WorkflowRoute::run(runId)));
}

void WorkflowsPageModel::openWorkflow(const QString &workflowId, std::optional<WFEditorTab> tab)
{
    // No document and not new: the seed names a stored workflow by id alone.
    m_path.push(QVariant::fromValue(WorkflowRoute::editor({ workflowId, std::nullopt, false, tab })));
}

void WorkflowsPageModel::openAnalytics(const WorkflowItem &item)
{
    m_path.push(QVariant::fromValue(WorkflowRoute::analytics(item.id, item.name)));
}

void WorkflowsPageModel::openTemplates()
{
    m_path.push(QVariant::fromValue(WorkflowRoute::templates()));
}

void WorkflowsPageModel::openSchedules()
{
    m_path.push(QVariant::fromValue(WorkflowRoute::schedules()));
}

void WorkflowsPageModel::closeEditor()
{
    m_path.pop();
    // Brings what was saved in the editor into the list.
    reload();
}

void WorkflowsPageModel::editorSaved(const QString &workflowId)
{
    const QVariantList routes = m_path.routes();
    // Searches from the top down and stops at the first editor, so routes pushed over it are
    // passed by and editors further down stay as they are.
    for (qsizetype i = routes.size() - 1; i >= 0; --i) {
        auto route = routes.at(i).value<WorkflowRoute>();
        if (route.kind != WorkflowRoute::Kind::Editor)
            continue;
        // The open editor goes on as the saved workflow's: its tab and its "Saved" line stay.
        if (route.seed.json || route.seed.isNew || route.seed.id != workflowId) {
            // After newBlank() the seed holds a document and isNew; the first save replaces it
            // with the bare id and keeps the tab. A second save under the same id finds nothing to
            // change and leaves the path alone.
            route.seed = { workflowId, std::nullopt, false, route.seed.tab };
            m_path.restate(i, QVariant::fromValue(route));
        }
        return;
    }
}

void WorkflowsPageModel::activate(const QStringList &ids)
{
    if (!ids.isEmpty())
        openWorkflow(ids.first());
}

void WorkflowsPageModel::newBlank()
{
    // Made once and used twice, so the route and the document inside it carry the same id.
    const QString id = wfNewID(QStringLiteral("wf"));
    QList<JSONValue::Member> members {
        { QStringLiteral("id"), JSONValue(id) },
        { QStringLiteral("name"), JSONValue(QStringLiteral("Untitled workflow")) },
        { QStringLiteral("version"), JSONValue(1) },
        { QStringLiteral("steps"), JSONValue::array(QList<JSONValue>()) },
    };
    // Taking over the filtered project, and the tag below, means the saved workflow belongs to the
    // list the user was looking at. Without a filter the member is left out, not written as null.
    if (const auto project = m_projectFilter.projectId())
        members.append({ QStringLiteral("projectId"), JSONValue(*project) });
    if (m_tagFilter)
        members.append({ QStringLiteral("tags"), JSONValue::strings({ *m_tagFilter }) });
    // Nothing is stored in the library here; the document travels in the route, marked as new.
    m_path.push(
        QVariant::fromValue(WorkflowRoute::editor({ id, JSONValue::object(members), true, std::nullopt })));
}

void WorkflowsPageModel::openGenerated(const JSONValue &generated)
{
    JSONValue document = generated;
    // A filtered project is set on the document; without one, the document keeps whatever it came
    // with. Unlike newBlank(), the tag filter plays no part.
    if (const auto project = m_projectFilter.projectId())
        document = wfSetting(document, QStringLiteral("projectId"), JSONValue(*project));
    // The document's own id is used for the route when it is a string; otherwise the route gets a
    // fresh one.
    const QString id = document["id"].string().value_or(wfNewID(QStringLiteral("wf")));
    m_path.push(QVariant::fromValue(WorkflowRoute::editor({ id, document, true, std::nullopt })));
}

void WorkflowsPageModel::useTemplate(const JSONValue &document)
{
    // create() takes its arguments by value, so the detached coroutine does not depend on the
    // caller's document staying alive.
    detach(create(document, QStringLiteral("Created from template")));
}

} // namespace Pelorin

#include "moc_WorkflowsPageModel.cpp"
