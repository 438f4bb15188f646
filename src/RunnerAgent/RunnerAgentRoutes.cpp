#include "RunnerAgent/RunnerAgentRoutes.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

struct RunnerAgentRoute
{
    QLatin1StringView segment;
    SidebarItem item;
};

constexpr RunnerAgentRoute runnerAgentRoutes[] = {
    { ""_L1, SidebarItem::Overview },
    { "dashboard"_L1, SidebarItem::Overview },
    { "mission-control"_L1, SidebarItem::Overview },
    { "app-testing"_L1, SidebarItem::AppTesting },
    { "beta-testing"_L1, SidebarItem::BetaTesting },
    { "workflows"_L1, SidebarItem::Workflows },
    { "templates"_L1, SidebarItem::Workflows },
    { "runs"_L1, SidebarItem::Runs },
    { "run"_L1, SidebarItem::Runs },
    { "history"_L1, SidebarItem::Runs },
    { "analytics"_L1, SidebarItem::Analytics },
    { "insights"_L1, SidebarItem::Analytics },
    { "load-testing"_L1, SidebarItem::LoadTesting },
    { "browser-testing"_L1, SidebarItem::BrowserTesting },
    { "auto-testing"_L1, SidebarItem::AutoTesting },
    { "recordings"_L1, SidebarItem::Recordings },
    { "recording"_L1, SidebarItem::Recordings },
    { "commands"_L1, SidebarItem::Commands },
    { "terminal"_L1, SidebarItem::Terminal },
    { "logs"_L1, SidebarItem::Logs },
    { "notifications"_L1, SidebarItem::Notifications },
    { "settings"_L1, SidebarItem::Settings },
};

} // namespace

std::optional<SidebarItem> RunnerAgentRoutes::section(QStringView path)
{
    QStringView first;
    for (const QStringView piece : path.split(u'/')) {
        if (!piece.isEmpty()) {
            first = piece;
            break;
        }
    }
    for (const RunnerAgentRoute &route : runnerAgentRoutes) {
        if (first == route.segment)
            return route.item;
    }
    return std::nullopt;
}

} // namespace Pelorin
