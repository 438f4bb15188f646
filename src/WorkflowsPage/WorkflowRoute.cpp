/*
 * Builds routes by setting the kind and only the fields that kind uses, leaving the rest at their
 * defaults so that equal routes compare equal, and tests items against the project filter.
 */
#include "WorkflowRoute.h"

namespace Pelorin {

WorkflowRoute WorkflowRoute::run(const QString &runId)
{
    WorkflowRoute route;
    route.kind = Kind::Run;
    route.runId = runId;
    return route;
}

WorkflowRoute WorkflowRoute::editor(WFEditorSeed seed)
{
    WorkflowRoute route;
    route.kind = Kind::Editor;
    route.seed = std::move(seed);
    return route;
}

WorkflowRoute WorkflowRoute::templates()
{
    // Templates is the default kind, so a default route is enough.
    return {};
}

WorkflowRoute WorkflowRoute::schedules()
{
    WorkflowRoute route;
    route.kind = Kind::Schedules;
    return route;
}

WorkflowRoute WorkflowRoute::analytics(const QString &workflowId, const Outside &name)
{
    WorkflowRoute route;
    route.kind = Kind::Analytics;
    route.workflowId = workflowId;
    route.name = name;
    return route;
}

bool WFProjectFilter::passes(const std::optional<QString> &itemProject) const
{
    switch (kind) {
    case Kind::All:
        return true;
    case Kind::None:
        return !itemProject;
    case Kind::Project:
        // An item without a project fails before its id is read.
        return itemProject && *itemProject == id;
    }
    return true;
}

} // namespace Pelorin
