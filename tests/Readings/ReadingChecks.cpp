// Each record of the table, read by the program's own reading of it: the areas' checks and the
// first records'.
#include "ReadingChecks.h"
#include "BrowserTesting/BrowserTestingRecords.h"
#include "Commands/CommandRecords.h"
#include "TestingKit/AppTestRecords.h"
#include "Workflows/RunRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <functional>
#include <tuple>

using namespace Qt::StringLiterals;

namespace Pelorin::Test::RecordReadings {

namespace {

auto fields(const AppTestRun &r)
{
    // Compared field by field in this order; a field added to AppTestRun goes unchecked until it
    // is named here.
    return std::tie(r.id, r.projectId, r.environment, r.environmentUrl, r.status, r.phase, r.phaseDetail,
        r.startedAt, r.completedAt, r.durationMs, r.error, r.scenariosTotal, r.scenariosPassed,
        r.scenariosFailed, r.prNumber, r.branch, r.webhookTriggered, r.isDryRun, r.browserEngine, r.notes,
        r.repoAnalysis, r.plannedScenarios, r.parentRunId, r.prTitle, r.commitSha, r.viewportNames,
        r.videoPaths);
}

auto fields(const AppTestResult &r)
{
    return std::tie(r.id, r.scenarioName, r.scenarioDescription, r.status, r.durationMs, r.errorMessage,
        r.screenshotPath, r.steps, r.consoleErrors, r.networkErrorCount, r.viewport, r.aiExplanation,
        r.aiSuggestedFix, r.aiConfidence, r.retryCount, r.stepScreenshots, r.executedAt, r.flakyCount,
        r.aiReliabilityNote, r.networkErrors, r.perf);
}

// A parameter's own id is made at each reading.
auto fields(const RunnerCommand &c)
{
    QList<std::tuple<Outside, Outside, Outside, Outside, bool>> parameters;
    for (const RunnerCommand::Parameter &p : c.parameters)
        parameters.append({ p.name, p.description, p.type, p.defaultValue, p.required });
    // By value, since parameters is a local list. Its tuples leave out the parameter's id, which
    // would make two readings of the same command differ.
    return std::tuple(c.id, c.name, c.slug, c.description, c.instruction, c.category, c.tags, parameters,
        c.maxIterations, c.completionCondition, c.builtin, c.enabled, c.updatedAt);
}

template<class T> bool sameFields(const T &a, const T &b)
{
    return fields(a) == fields(b);
}

// One fixed moment for each reading of a LiveStep: with the current time, two readings of the same
// payload could differ by the clock alone.
const QDateTime readAt(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);

} // namespace

const Checks &allChecks()
{
    // Built at the first call and kept until the program ends, so the reference returned stays
    // valid.
    static const Checks all = [] {
        Checks out {
            { u"AppTestProject"_s, check<AppTestProject>() },
            { u"AppTestRun"_s,
                check(Reader<AppTestRun> { asRunnerWrites<AppTestRun>, sameFields<AppTestRun> }) },
            { u"AppTestResult"_s,
                check(Reader<AppTestResult> { asRunnerWrites<AppTestResult>, sameFields<AppTestResult> }) },
            { u"AppTestStepResult"_s, check<AppTestStepResult>() },
            { u"LiveStep"_s,
                [](const Record &r) {
                    return disagreements(r, Reader<LiveStep> { [](const JSONValue &value) {
                        return LiveStep::fromPayload(value, readAt);
                    } });
                } },
            { u"WorkflowRun"_s, check<WorkflowRun>() },
            { u"BrowserTestProject"_s, check<BrowserTestProject>() },
            { u"BrowserTestRun"_s, check<BrowserTestRun>() },
            { u"RunnerCommand"_s,
                check(Reader<RunnerCommand> { asRunnerWrites<RunnerCommand>, sameFields<RunnerCommand> }) },
            { u"CommandExecution"_s, check<CommandExecution>() },
            { u"WorkflowEventRow"_s, check<WorkflowEventRow>() },
        };
        // Inserting an area replaces an entry of the same name, so names have to be unique across
        // the areas and the list above.
        for (const Checks &area :
            { betaTestingChecks(), testingChecks(), workflowChecks(), settingsChecks(), eventChecks() })
            out.insert(area);
        return out;
    }();
    return all;
}

// Finds the table's record for a C++ type. Null means that no check decodes the type, that several
// do, or that record() knows no record by the check's name.
const Record *recordReadAs(std::type_index type)
{
    static const QHash<std::type_index, const Record *> byType = [] {
        QHash<std::type_index, const Record *> out;
        QSet<std::type_index> twice;
        for (auto it = allChecks().begin(); it != allChecks().end(); ++it) {
            if (!it->decoded)
                continue;
            // Types met again are noted and removed after the loop. Removing one at once would go
            // wrong with three checks of the same type: the second would take it out and the third
            // would put it back as if it were the only one.
            if (out.contains(*it->decoded))
                twice.insert(*it->decoded);
            out.insert(*it->decoded, record(it.key()));
        }
        // One type read two ways is read as the reply it is in says: no one table record is its.
        for (const std::type_index &type : twice)
            out.remove(type);
        out.removeIf([](const auto &entry) { return entry.value() == nullptr; });
        return out;
    }();
    return byType.value(type);
}

} // namespace Pelorin::Test::RecordReadings
