#pragma once
// The five rail groups of the 27 pages, in rail order. Pure values; any thread.
#include "AppModel/SidebarItem.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace Pelorin {

enum class NavGroup { Monitor, Quality, Build, Runner, Account };

namespace NavGroups {

const std::array<NavGroup, 5> &all();
QString rawValue(NavGroup group); // "monitor", …
std::optional<NavGroup> fromRawValue(QStringView text);
QString title(NavGroup group);
QString symbol(NavGroup group);
// The group's pages in panel order.
const QList<SidebarItem> &items(NavGroup group);
// The first group whose pages hold `item`; Runner when none does.
NavGroup of(SidebarItem item);
// A page's row text in the side panel: its title, except the apps overview reads "Overview".
QString rowTitle(SidebarItem item);

} // namespace NavGroups

} // namespace Pelorin
