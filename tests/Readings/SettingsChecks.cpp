// The records of the settings panes and the runner account, read by the program's own readings of them.
#include "ReadingChecks.h"
#include "Settings/AI/AIAgentRule.h"
#include "Settings/AI/AIEnvironment.h"
#include "Settings/AI/AIModelRegistry.h"
#include "Settings/AI/AIPromptTemplate.h"
#include "Settings/AI/AIReviewItem.h"
#include "Settings/Connect/ConnSecret.h"
#include "Settings/System/BackupsModel.h"

#include <tuple>

namespace Pelorin::Test::RecordReadings {

namespace {

// A region's and a variable's own ids are made at each reading.
auto fields(const AIAgentRule &r)
{
    QList<std::tuple<double, double, double, double, Outside>> regions;
    for (const AIAgentRule::Region &g : r.regions)
        regions.append({ g.x, g.y, g.width, g.height, g.label });
    return std::tuple(r.id, r.category, r.enabled, r.name, r.patterns, r.actionTypes, r.mode, r.caseSensitive,
        regions, r.promptText);
}

auto fields(const AIEnvironment &e)
{
    QList<std::tuple<Outside, Outside, bool>> variables;
    for (const AIEnvVariable &v : e.variables)
        variables.append({ v.key, v.value, v.secret });
    return std::tuple(e.id, e.runnerId, e.name, e.color, variables);
}

template<class T> bool sameFields(const T &a, const T &b)
{
    return fields(a) == fields(b);
}

} // namespace

Checks settingsChecks()
{
    return {
        { u"AIAgentRule"_s,
            check(Reader<AIAgentRule> { asRunnerWrites<AIAgentRule>, sameFields<AIAgentRule> }) },
        { u"ConnSecret"_s, check<ConnSecret>() },
        { u"AIPromptTemplate"_s, check<AIPromptTemplate>() },
        { u"AIEnvironment"_s,
            check(Reader<AIEnvironment> { asRunnerWrites<AIEnvironment>, sameFields<AIEnvironment> }) },
        { u"AICustomModel"_s, check<AICustomModel>() },
        { u"AIReviewItem"_s, check<AIReviewItem>() },
        { u"SysBackup"_s, check<SysBackup>() },
        // Its own == leaves out the time of the last copy.
        { u"BackupsModel::Settings"_s,
            check(Reader<BackupsModel::Settings> { asRunnerWrites<BackupsModel::Settings>,
                [](const BackupsModel::Settings &a, const BackupsModel::Settings &b) {
                    return a == b && a.lastBackupAt == b.lastBackupAt;
                } }) },
    };
}

} // namespace Pelorin::Test::RecordReadings
