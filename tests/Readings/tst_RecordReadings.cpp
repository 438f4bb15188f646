#include "BrowserTesting/BrowserTestingRecords.h"
#include "Commands/CommandRecords.h"
#include "ReadingChecks.h"
#include "TestRegistry.h"
#include "TestingKit/AppTestRecords.h"
#include "Workflows/RunRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

#include <functional>
#include <tuple>

using namespace Pelorin;
using namespace Pelorin::Test::RecordReadings;
using namespace Qt::StringLiterals;

namespace {

auto fields(const AppTestRun &r)
{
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
    return std::tuple(c.id, c.name, c.slug, c.description, c.instruction, c.category, c.tags, parameters,
        c.maxIterations, c.completionCondition, c.builtin, c.enabled, c.updatedAt);
}

template<class T> bool sameFields(const T &a, const T &b)
{
    return fields(a) == fields(b);
}

const QDateTime readAt(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);

// Each record of the table, read by the program's own reading of it.
const Checks &readings()
{
    static const Checks all = [] {
        Checks out {
            { u"AppTestProject"_s,
                [](const Record &r) {
                    return disagreements(r, Reader<AppTestProject> { asRunnerWrites<AppTestProject> });
                } },
            { u"AppTestRun"_s,
                [](const Record &r) {
                    return disagreements(
                        r, Reader<AppTestRun> { asRunnerWrites<AppTestRun>, sameFields<AppTestRun> });
                } },
            { u"AppTestResult"_s,
                [](const Record &r) {
                    return disagreements(r,
                        Reader<AppTestResult> { asRunnerWrites<AppTestResult>, sameFields<AppTestResult> });
                } },
            { u"AppTestStepResult"_s,
                [](const Record &r) {
                    return disagreements(r, Reader<AppTestStepResult> { asRunnerWrites<AppTestStepResult> });
                } },
            { u"LiveStep"_s,
                [](const Record &r) {
                    return disagreements(r, Reader<LiveStep> { [](const JSONValue &value) {
                        return LiveStep::fromPayload(value, readAt);
                    } });
                } },
            { u"WorkflowRun"_s,
                [](const Record &r) {
                    return disagreements(r, Reader<WorkflowRun> { asRunnerWrites<WorkflowRun> });
                } },
            { u"BrowserTestProject"_s,
                [](const Record &r) {
                    return disagreements(
                        r, Reader<BrowserTestProject> { asRunnerWrites<BrowserTestProject> });
                } },
            { u"BrowserTestRun"_s,
                [](const Record &r) {
                    return disagreements(r, Reader<BrowserTestRun> { asRunnerWrites<BrowserTestRun> });
                } },
            { u"RunnerCommand"_s,
                [](const Record &r) {
                    return disagreements(r,
                        Reader<RunnerCommand> { asRunnerWrites<RunnerCommand>, sameFields<RunnerCommand> });
                } },
            { u"CommandExecution"_s,
                [](const Record &r) {
                    return disagreements(r, Reader<CommandExecution> { asRunnerWrites<CommandExecution> });
                } },
            { u"WorkflowEventRow"_s,
                [](const Record &r) {
                    return disagreements(r, Reader<WorkflowEventRow> { asRunnerWrites<WorkflowEventRow> });
                } },
        };
        for (const Checks &area :
            { betaTestingChecks(), testingChecks(), workflowChecks(), settingsChecks(), eventChecks() })
            out.insert(area);
        return out;
    }();
    return all;
}

} // namespace

class tst_RecordReadings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each member the table names: one that must be there fails the record left out or null; one that
    // may be left out reads, as its default where one is named; each lenient form reads as its plain one.
    void recordsReadAsTheirTableSays_data()
    {
        QTest::addColumn<QString>("type");
        for (const Record &record : records())
            QTest::newRow(qPrintable(record.type)) << record.type;
    }
    void recordsReadAsTheirTableSays()
    {
        QFETCH(QString, type);
        const auto reading = readings().constFind(type);
        QVERIFY2(reading != readings().cend(), "a record of the table that no reading here reads");
        const QStringList found = (*reading)(*record(type));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u"\n"_s)));
    }
};

PELORIN_TEST(tst_RecordReadings)
#include "tst_RecordReadings.moc"
