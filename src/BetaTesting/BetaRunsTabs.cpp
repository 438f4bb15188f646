/*
 * Builds the flows and regions contents for the webapp page and starts their models loading again
 * on request.
 */
#include "BetaTesting/BetaRunsTabs.h"

#include "BetaTesting/BetaConcurrentFlowsView.h"
#include "BetaTesting/BetaFlowsModel.h"
#include "BetaTesting/BetaGeoRegionsModel.h"
#include "BetaTesting/BetaGeoRegionsView.h"
#include "Shared/TaskRunner.h"

namespace Pelorin::BetaRunsTabs {

QWidget *concurrentFlows(AppModel &app, const BetaProject &project, NavPath &path)
{
    return new BetaConcurrentFlowsView(app, project, path);
}

QWidget *geoRegions(AppModel &app, const BetaProject &project, NavPath &)
{
    return new BetaGeoRegionsView(app, project);
}

void reload(QWidget *content)
{
    // Null or a widget of another type fails both casts, so a refresh on the other tabs does
    // nothing here.
    if (auto *flows = qobject_cast<BetaConcurrentFlowsView *>(content))
        detach(flows->model().load());
    else if (auto *geo = qobject_cast<BetaGeoRegionsView *>(content))
        detach(geo->model().load());
}

} // namespace Pelorin::BetaRunsTabs
