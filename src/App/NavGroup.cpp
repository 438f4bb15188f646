/*
 * Maps pages to their groups and back from one static table. The lookups go through info(), which
 * indexes the table by enum value, while of() and fromRawValue() search it in the order all()
 * gives. The table is built on first use and not changed afterwards, so references into it stay
 * valid until the program's static objects are destroyed.
 */
#include "App/NavGroup.h"

namespace Pelorin::NavGroups {

namespace {

using S = SidebarItem;

struct GroupInfo
{
    NavGroup group;
    const char16_t *rawValue;
    const char16_t *title;
    const char16_t *symbol;
    QList<SidebarItem> items;
};

const GroupInfo &info(NavGroup group)
{
    static const GroupInfo groups[] = {
        { NavGroup::Monitor, u"monitor", u"Monitor", u"waveform.path.ecg",
            { S::CloudApps, S::CloudInsights, S::CloudUsers, S::CloudErrors, S::CloudExplorer } },
        { NavGroup::Quality, u"quality", u"Quality", u"checkmark.seal",
            { S::CloudProjects, S::AppTesting, S::BetaTesting, S::LoadTesting, S::BrowserTesting,
                S::AutoTesting } },
        { NavGroup::Build, u"build", u"Build", u"hammer", { S::CloudCode, S::CloudDevelopers, S::Docs } },
        { NavGroup::Runner, u"runner", u"Runner", u"desktopcomputer",
            { S::Overview, S::Workflows, S::Runs, S::Analytics, S::Recordings, S::Commands, S::Terminal,
                S::RunnerAgent, S::Logs } },
        { NavGroup::Account, u"account", u"Account", u"person.crop.circle",
            { S::Profile, S::CloudBilling, S::Notifications, S::Settings } },
    };
    // The rows must stand in the enum's order: Runner has the value 3 and so reads the fourth row.
    // A value outside the enum must not reach this index.
    return groups[int(group)];
}

} // namespace

const std::array<NavGroup, 5> &all()
{
    // A new group needs an entry here, a row in info() and a larger button array in NavRail, which
    // is indexed the same way.
    static const std::array<NavGroup, 5> groups
        = { NavGroup::Monitor, NavGroup::Quality, NavGroup::Build, NavGroup::Runner, NavGroup::Account };
    return groups;
}

QString rawValue(NavGroup group)
{
    return QString::fromUtf16(info(group).rawValue);
}

std::optional<NavGroup> fromRawValue(QStringView text)
{
    for (NavGroup group : all()) {
        // The match is exact and case-sensitive: "quality" is found, "Quality" is not.
        if (text == QStringView(info(group).rawValue))
            return group;
    }
    return std::nullopt;
}

QString title(NavGroup group)
{
    return QString::fromUtf16(info(group).title);
}

QString symbol(NavGroup group)
{
    return QString::fromUtf16(info(group).symbol);
}

const QList<SidebarItem> &items(NavGroup group)
{
    return info(group).items;
}

NavGroup of(SidebarItem item)
{
    for (NavGroup group : all()) {
        if (items(group).contains(item))
            return group;
    }
    return NavGroup::Runner;
}

QString rowTitle(SidebarItem item)
{
    return item == SidebarItem::CloudApps ? QStringLiteral("Overview") : SidebarItems::title(item);
}

} // namespace Pelorin::NavGroups
