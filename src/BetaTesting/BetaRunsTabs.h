#pragma once
// The content of the webapp page's "Concurrent Flows" and "Geo Regions" tabs. The page makes each
// afresh every time its tab is chosen and drops it when another tab is, so it loads again; the
// content pushes runs onto `path`. Other tabs may be added with BetaRunsView::addTab.
class QWidget;

namespace Pelorin {

class AppModel;
class NavPath;
struct BetaProject;

namespace BetaRunsTabs {
QWidget *concurrentFlows(AppModel &app, const BetaProject &project, NavPath &path);
QWidget *geoRegions(AppModel &app, const BetaProject &project, NavPath &path);
// The page's Refresh reaching the tab's content: it loads again, keeping what it shows until then.
void reload(QWidget *content);
} // namespace BetaRunsTabs

} // namespace Pelorin
