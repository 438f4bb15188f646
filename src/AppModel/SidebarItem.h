#pragma once
// The pages of the main window, and the cloud detail that can be pinned in place of one.
// Pure values; any thread.
#include <QString>
#include <array>
#include <optional>
#include <variant>

namespace Pelorin {

enum class SidebarItem {
    Overview,
    AppTesting,
    BetaTesting,
    Workflows,
    CloudApps,
    CloudInsights,
    CloudUsers,
    CloudErrors,
    CloudExplorer,
    CloudProjects,
    CloudDevelopers,
    CloudBilling,
    Settings,
    Runs,
    Analytics,
    LoadTesting,
    BrowserTesting,
    AutoTesting,
    Recordings,
    Commands,
    Terminal,
    RunnerAgent,
    Logs,
    Notifications,
    Profile,
    Docs,
    CloudCode,
};

namespace SidebarItems {

// Every page, in the order of the Go menu and the command palette.
const std::array<SidebarItem, 27> &all();

// The case name: "overview", "appTesting", … "cloudCode".
QString rawValue(SidebarItem item);
// Exact, case-sensitive match of a raw value.
std::optional<SidebarItem> fromRawValue(QStringView text);
QString title(SidebarItem item);
// The design's symbol name; the icon registry maps it to an icon.
QString symbol(SidebarItem item);
// The matching page of the cloud web application ("/desktop/…" for desktop-only pages).
QString webPath(SidebarItem item);

} // namespace SidebarItems

// A cloud app (by id) or a cloud error group (by number) shown in place of the selected page.
struct PinnedApp
{
    QString id;
    friend bool operator==(const PinnedApp &, const PinnedApp &) = default;
};
struct PinnedError
{
    qint64 id = 0;
    friend bool operator==(const PinnedError &, const PinnedError &) = default;
};
using PinnedDetail = std::variant<PinnedApp, PinnedError>;

// "/errors/<n>", "/apps/<id>" (unescaped), else the page's web path; no page counts as overview.
QString webPath(const std::optional<SidebarItem> &selection, const std::optional<PinnedDetail> &pinned);

} // namespace Pelorin
