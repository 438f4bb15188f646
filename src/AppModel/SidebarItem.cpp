/*
 * Answers questions about pages from one constant table. Lookups by page use the enum value as the
 * row index, while fromRawValue() searches the rows by text. The free webPath() puts a pinned
 * detail ahead of the selected page. Nothing here changes after it is built, so the functions
 * share no mutable state.
 */
#include "AppModel/SidebarItem.h"

namespace Pelorin {

namespace {

// The texts are literals so that the table can be constexpr; a QString is made on each call
// instead.
struct PageInfo
{
    // Repeats what the row's position already says; all() and fromRawValue() read the page from
    // here, while info() goes by position.
    SidebarItem item;
    const char16_t *rawValue;
    const char16_t *title;
    const char16_t *symbol;
    const char16_t *webPath;
};

// One row per page, in display order.
constexpr PageInfo pages[] = {
    { SidebarItem::Overview, u"overview", u"Overview", u"gauge.with.dots.needle.33percent",
        u"/desktop/overview" },
    { SidebarItem::AppTesting, u"appTesting", u"App Testing", u"checklist", u"/desktop/app-testing" },
    { SidebarItem::BetaTesting, u"betaTesting", u"Beta Testing", u"ladybug", u"/desktop/beta-testing" },
    { SidebarItem::Workflows, u"workflows", u"Workflows", u"flowchart", u"/desktop/workflows" },
    { SidebarItem::CloudApps, u"cloudApps", u"Apps", u"square.grid.2x2", u"/apps" },
    { SidebarItem::CloudInsights, u"cloudInsights", u"Users & revenue",
        u"dollarsign.arrow.trianglehead.counterclockwise.rotate.90", u"/insights" },
    { SidebarItem::CloudUsers, u"cloudUsers", u"Users", u"person.2", u"/users" },
    { SidebarItem::CloudErrors, u"cloudErrors", u"Errors", u"exclamationmark.triangle", u"/errors" },
    { SidebarItem::CloudExplorer, u"cloudExplorer", u"Metric explorer", u"chart.xyaxis.line", u"/explorer" },
    { SidebarItem::CloudProjects, u"cloudProjects", u"QA projects", u"checklist.checked", u"/projects" },
    { SidebarItem::CloudDevelopers, u"cloudDevelopers", u"Developers",
        u"chevron.left.forwardslash.chevron.right", u"/developers" },
    { SidebarItem::CloudBilling, u"cloudBilling", u"Billing", u"creditcard", u"/billing" },
    { SidebarItem::Settings, u"settings", u"Settings", u"gearshape", u"/settings" },
    { SidebarItem::Runs, u"runs", u"Runs", u"list.bullet.rectangle", u"/desktop/runs" },
    { SidebarItem::Analytics, u"analytics", u"Analytics", u"chart.bar.xaxis", u"/desktop/analytics" },
    { SidebarItem::LoadTesting, u"loadTesting", u"Load Testing", u"gauge.with.dots.needle.67percent",
        u"/desktop/load-testing" },
    { SidebarItem::BrowserTesting, u"browserTesting", u"Browser Testing", u"safari",
        u"/desktop/browser-testing" },
    { SidebarItem::AutoTesting, u"autoTesting", u"Auto Testing", u"wand.and.stars",
        u"/desktop/auto-testing" },
    { SidebarItem::Recordings, u"recordings", u"Recordings", u"record.circle", u"/desktop/recordings" },
    { SidebarItem::Commands, u"commands", u"Commands", u"command", u"/desktop/commands" },
    { SidebarItem::Terminal, u"terminal", u"Terminal", u"terminal", u"/desktop/terminal" },
    { SidebarItem::RunnerAgent, u"runnerAgent", u"Desktop Agent", u"cursorarrow.rays", u"/desktop/agent" },
    { SidebarItem::Logs, u"logs", u"Logs", u"doc.text.magnifyingglass", u"/desktop/logs" },
    { SidebarItem::Notifications, u"notifications", u"Notifications", u"bell", u"/desktop/notifications" },
    { SidebarItem::Profile, u"profile", u"Profile", u"person.text.rectangle", u"/desktop/profile" },
    { SidebarItem::Docs, u"docs", u"Documentation", u"book.pages", u"/desktop/docs" },
    { SidebarItem::CloudCode, u"cloudCode", u"Code", u"point.3.connected.trianglepath.dotted", u"/code" },
};
// Checks the number of rows, not their order. Two swapped rows still compile, and each page would
// then show the other's title, symbol and path.
static_assert(std::size(pages) == 27);

// Rows must stand in the enum's declaration order: Settings has the value 12 and so reads the
// thirteenth row. A page inserted in the enum needs its row at the same place.
const PageInfo &info(SidebarItem item)
{
    return pages[size_t(item)];
}

} // namespace

namespace SidebarItems {

const std::array<SidebarItem, 27> &all()
{
    // Built on the first call and shared afterwards; initialization of a local static is
    // thread-safe, which the header's promise of any thread relies on.
    static const std::array<SidebarItem, 27> items = [] {
        std::array<SidebarItem, 27> result {};
        // The array's size is written out here and in the header, so a new page means changing
        // both along with the assertion above.
        for (size_t i = 0; i < result.size(); ++i)
            result[i] = pages[i].item;
        return result;
    }();
    return items;
}

QString rawValue(SidebarItem item)
{
    // No length is passed, so fromUtf16 reads up to the literal's terminating zero.
    return QString::fromUtf16(info(item).rawValue);
}

std::optional<SidebarItem> fromRawValue(QStringView text)
{
    // No row has an empty raw value, so an empty text finds nothing, and "Overview" fails to match
    // "overview".
    for (const PageInfo &page : pages) {
        if (text == QStringView(page.rawValue))
            return page.item;
    }
    return std::nullopt;
}

QString title(SidebarItem item)
{
    return QString::fromUtf16(info(item).title);
}

QString symbol(SidebarItem item)
{
    return QString::fromUtf16(info(item).symbol);
}

QString webPath(SidebarItem item)
{
    return QString::fromUtf16(info(item).webPath);
}

} // namespace SidebarItems

// With Settings selected and error 42 pinned the result is "/errors/42"; without the pin it is
// "/settings".
QString webPath(const std::optional<SidebarItem> &selection, const std::optional<PinnedDetail> &pinned)
{
    if (pinned) {
        if (const auto *error = std::get_if<PinnedError>(&*pinned))
            return u"/errors/" + QString::number(error->id);
        // PinnedApp is the one alternative left at this point. A third type in PinnedDetail would
        // need its own branch, as std::get throws when the variant holds something else.
        return u"/apps/" + std::get<PinnedApp>(*pinned).id;
    }
    return SidebarItems::webPath(selection.value_or(SidebarItem::Overview));
}

} // namespace Pelorin
