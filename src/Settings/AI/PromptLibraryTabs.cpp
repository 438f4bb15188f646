#include "Settings/AI/PromptLibraryTabs.h"

using namespace Qt::StringLiterals;

namespace Pelorin::PromptLibraryTabs {

const QList<Tab> &all()
{
    static const QList<Tab> tabs { Tab::Templates, Tab::Environments, Tab::SystemPrompt };
    return tabs;
}

QString rawValue(Tab tab)
{
    switch (tab) {
    case Tab::Templates:
        return u"templates"_s;
    case Tab::Environments:
        return u"environments"_s;
    case Tab::SystemPrompt:
        break;
    }
    return u"systemPrompt"_s;
}

QString label(Tab tab)
{
    switch (tab) {
    case Tab::Templates:
        return u"Templates"_s;
    case Tab::Environments:
        return u"Environments"_s;
    case Tab::SystemPrompt:
        break;
    }
    return u"System Prompt"_s;
}

} // namespace Pelorin::PromptLibraryTabs
