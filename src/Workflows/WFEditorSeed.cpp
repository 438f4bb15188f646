/*
 * Holds the fixed tables of the editor's tabs: their order, titles and symbol names. Titles also
 * serve as lookup keys, since named() compares text with title(), so rewording one changes which
 * text is recognised.
 */
#include "Workflows/WFEditorSeed.h"

namespace Pelorin::WFEditorTabs {

const QList<WFEditorTab> &all()
{
    static const QList<WFEditorTab> tabs { WFEditorTab::Steps, WFEditorTab::Inputs, WFEditorTab::Settings,
        WFEditorTab::JSON, WFEditorTab::History, WFEditorTab::Schedule };
    return tabs;
}

QString title(WFEditorTab tab)
{
    switch (tab) {
    case WFEditorTab::Steps:
        return QStringLiteral("Steps");
    case WFEditorTab::Inputs:
        return QStringLiteral("Inputs");
    case WFEditorTab::Settings:
        return QStringLiteral("Settings");
    case WFEditorTab::JSON:
        return QStringLiteral("JSON");
    case WFEditorTab::History:
        return QStringLiteral("History");
    case WFEditorTab::Schedule:
        return QStringLiteral("Schedule");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn about a tab that was left out.
    return {};
}

QString symbol(WFEditorTab tab)
{
    switch (tab) {
    case WFEditorTab::Steps:
        return QStringLiteral("list.number");
    case WFEditorTab::Inputs:
        return QStringLiteral("text.badge.plus");
    case WFEditorTab::Settings:
        return QStringLiteral("slider.horizontal.3");
    case WFEditorTab::JSON:
        return QStringLiteral("curlybraces");
    case WFEditorTab::History:
        return QStringLiteral("clock.arrow.circlepath");
    case WFEditorTab::Schedule:
        return QStringLiteral("calendar.badge.clock");
    }
    return {};
}

// The match is exact: "Steps" is found, "steps" is not. A new tab must be added to all() to be
// found here.
std::optional<WFEditorTab> named(QStringView raw)
{
    for (WFEditorTab tab : all()) {
        if (raw == title(tab))
            return tab;
    }
    return std::nullopt;
}

} // namespace Pelorin::WFEditorTabs
