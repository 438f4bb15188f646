/*
 * Gives each tab its place in the bar, its stored text and its title. Text and title are kept
 * apart, so a title can be reworded without losing the remembered choice.
 */
#include "Settings/AI/AIModelsTabs.h"

using namespace Qt::StringLiterals;

namespace Pelorin::AIModelsTabs {

// A new tab must be listed here too: the bar is built from this list and fromRaw() searches it.
const QList<Tab> &all()
{
    static const QList<Tab> tabs { Tab::Registry, Tab::Usage, Tab::Templates, Tab::Health, Tab::Advanced,
        Tab::Benchmark };
    return tabs;
}

QString rawValue(Tab tab)
{
    switch (tab) {
    case Tab::Registry:
        return u"registry"_s;
    case Tab::Usage:
        return u"usage"_s;
    case Tab::Templates:
        return u"templates"_s;
    case Tab::Health:
        return u"health"_s;
    case Tab::Advanced:
        return u"advanced"_s;
    case Tab::Benchmark:
        break;
    }
    return u"benchmark"_s;
}

QString label(Tab tab)
{
    switch (tab) {
    case Tab::Registry:
        return u"Registry"_s;
    case Tab::Usage:
        return u"Usage & Cost"_s;
    case Tab::Templates:
        return u"Templates"_s;
    case Tab::Health:
        return u"Health"_s;
    case Tab::Advanced:
        return u"Advanced"_s;
    case Tab::Benchmark:
        break;
    }
    return u"Benchmark"_s;
}

Tab fromRaw(const QString &raw)
{
    // The match is exact, case included: "usage" gives Tab::Usage, "Usage" the registry.
    for (const Tab tab : all()) {
        if (rawValue(tab) == raw)
            return tab;
    }
    return Tab::Registry;
}

} // namespace Pelorin::AIModelsTabs
