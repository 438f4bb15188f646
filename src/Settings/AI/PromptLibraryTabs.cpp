/*
 * Gives each tab its stored word and its label from one table, and lists the tabs in order.
 */
#include "Settings/AI/PromptLibraryTabs.h"

using namespace Qt::StringLiterals;

namespace Pelorin::PromptLibraryTabs {

namespace {

struct PromptLibraryTabText
{
    QString raw;
    QString label;
};

// In the order of Tab.
const PromptLibraryTabText &promptLibraryText(Tab tab)
{
    // The enum's value is the index: Environments is 1 and finds "environments". A new tab needs
    // its row at the same position, and an entry in all().
    static const PromptLibraryTabText texts[] = { { u"templates"_s, u"Templates"_s },
        { u"environments"_s, u"Environments"_s }, { u"systemPrompt"_s, u"System Prompt"_s } };
    return texts[int(tab)];
}

} // namespace

const QList<Tab> &all()
{
    static const QList<Tab> tabs { Tab::Templates, Tab::Environments, Tab::SystemPrompt };
    return tabs;
}

QString rawValue(Tab tab)
{
    return promptLibraryText(tab).raw;
}

QString label(Tab tab)
{
    return promptLibraryText(tab).label;
}

} // namespace Pelorin::PromptLibraryTabs
