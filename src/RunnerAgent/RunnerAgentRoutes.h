#pragma once
// The page of the main window that a path named by the desktop agent means ("/runs/12" -> Runs),
// by its first segment only, exactly as written; nothing for any other path. Pure; any thread.
#include "AppModel/SidebarItem.h"

#include <QStringView>
#include <optional>

namespace Pelorin::RunnerAgentRoutes {

std::optional<SidebarItem> section(QStringView path);

} // namespace Pelorin::RunnerAgentRoutes
