#include "BetaTesting/BetaRunsTabs.h"

#include "BetaTesting/BetaConcurrentFlowsView.h"
#include "BetaTesting/BetaGeoRegionsView.h"

namespace Pelorin::BetaRunsTabs {

QWidget *concurrentFlows(AppModel &app, const BetaProject &project, NavPath &path)
{
    return new BetaConcurrentFlowsView(app, project, path);
}

QWidget *geoRegions(AppModel &app, const BetaProject &project, NavPath &)
{
    return new BetaGeoRegionsView(app, project);
}

} // namespace Pelorin::BetaRunsTabs
