/*
 * Fills a context menu from a set of workflow ids. fill() resolves the ids to items and picks the
 * single or the bulk menu; both share addMoveToProject(). Actions keep copies of the items and a
 * guarded pointer to the page model, so a click works on the items as they were when the menu was
 * filled and does nothing to a model that is gone.
 */
#include "WorkflowRowMenu.h"

#include "WorkflowsPageModel.h"

#include <QMenu>

namespace Pelorin::WorkflowRowMenu {

namespace {

void addMoveToProject(QMenu *menu, const QList<WorkflowItem> &items, WorkflowsPageModel &model)
{
    QMenu *projects = menu->addMenu(QObject::tr("Move to Project"));
    // The pointer turns null when the model is destroyed, so each action tests it before use.
    QPointer<WorkflowsPageModel> page(&model);
    projects->addAction(QObject::tr("No Project"), [page, items] {
        if (page)
            detach(page->moveToProject(items, std::nullopt));
    });
    for (const WFProject &project : model.library().projects()) {
        // The id is copied into the action, because the project reference is valid only inside the
        // loop.
        QAction *action = projects->addAction(project.name.action(), [page, items, id = project.id.wire()] {
            if (page && !id.isEmpty())
                detach(page->moveToProject(items, id));
        });
        // A key of ours names no project of the runner's: no workflow is filed under it.
        action->setEnabled(!project.id.isMade());
    }
}

void fillOne(QMenu *menu, const WorkflowItem &item, const Context &context)
{
    WorkflowsPageModel &model = context.model;
    QPointer<WorkflowsPageModel> page(&model);
    // Wraps an action on the model so that it runs only while the model exists. It captures
    // copies, since the returned function outlives this call.
    const auto on = [page](auto action) {
        return [page, action] {
            if (page)
                action(*page);
        };
    };
    menu->addAction(QObject::tr("Run"), on([item](WorkflowsPageModel &m) { m.start(item); }));
    menu->addAction(QObject::tr("Edit"), on([item](WorkflowsPageModel &m) { m.openWorkflow(item.id); }));
    menu->addAction(
        QObject::tr("Duplicate"), on([item](WorkflowsPageModel &m) { detach(m.duplicate(item)); }));
    menu->addSeparator();
    menu->addAction(
        QObject::tr("Edit Tags\u2026"), on([item](WorkflowsPageModel &m) { m.setTagEditing(item); }));
    addMoveToProject(menu, { item }, model);
    menu->addAction(QObject::tr("Schedule\u2026"),
        on([item](WorkflowsPageModel &m) { m.openWorkflow(item.id, WFEditorTab::Schedule); }));
    menu->addSeparator();
    menu->addAction(QObject::tr("Show Runs"), on([item](WorkflowsPageModel &m) { m.showRuns(item); }));
    menu->addAction(QObject::tr("Analytics"), on([item](WorkflowsPageModel &m) { m.openAnalytics(item); }));
    menu->addSeparator();
    // The callback is copied out of the context, which need not live until the click.
    menu->addAction(
        QObject::tr("Export\u2026"), [exportItems = context.exportItems, item] { exportItems({ item }); });
    menu->addAction(
        QObject::tr("Copy JSON"), on([item](WorkflowsPageModel &m) { detach(m.copyJSON(item)); }));
    menu->addAction(
        QObject::tr("Copy Workflow ID"), on([item](WorkflowsPageModel &m) { m.copyWorkflowId(item); }));
    // Without a file there is nothing to reveal or to move to the trash, so the menu ends here.
    if (!item.fileURL)
        return;
    menu->addAction(QObject::tr("Show in Folder"), [reveal = context.reveal, item] { reveal(item); });
    menu->addSeparator();
    QAction *trash = menu->addAction(
        QObject::tr("Move to Trash\u2026"), on([item](WorkflowsPageModel &m) { m.askTrash({ item }); }));
    trash->setProperty("destructive", true);
}

void fillSeveral(QMenu *menu, const QList<WorkflowItem> &items, const Context &context)
{
    QPointer<WorkflowsPageModel> page(&context.model);
    menu->addAction(QObject::tr("Export %1 Workflows\u2026").arg(items.size()),
        [exportItems = context.exportItems, items] { exportItems(items); });
    addMoveToProject(menu, items, context.model);
    menu->addSeparator();
    // The label counts only items that have a file: with five selected and two of them without
    // one, it reads "Move 3 to Trash…". askTrash() still receives the whole selection.
    qsizetype withFile = 0;
    for (const WorkflowItem &item : items)
        withFile += item.fileURL.has_value();
    QAction *trash = menu->addAction(QObject::tr("Move %1 to Trash\u2026").arg(withFile), [page, items] {
        if (page)
            page->askTrash(items);
    });
    trash->setProperty("destructive", true);
}

} // namespace

void fill(QMenu *menu, const QSet<QString> &ids, const Context &context)
{
    // The choice depends on the items found, not on the ids passed: two ids that resolve to one
    // item give the single menu, and none leaves the menu as it was.
    const QList<WorkflowItem> items = context.model.resolve(ids);
    if (items.size() == 1)
        fillOne(menu, items.first(), context);
    else if (items.size() > 1)
        fillSeveral(menu, items, context);
}

} // namespace Pelorin::WorkflowRowMenu
