#include "BrowserTesting/BrowserTestingRecords.h"
#include "Commands/CommandRecords.h"
#include "RecordReadings.h"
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

JSONValue parsed(const QJsonObject &row)
{
    return *JSONValue::parse(QJsonDocument(row).toJson(QJsonDocument::Compact));
}

QString written(const QJsonValue &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

template<class T> struct Reader
{
    std::function<std::optional<T>(const JSONValue &)> read;
    // Whether two reads are the same record, field by field (a record's own == may take fewer).
    std::function<bool(const T &, const T &)> same = [](const T &a, const T &b) { return a == b; };
};

template<class T> std::optional<T> asRunnerWrites(const JSONValue &value)
{
    auto record = JSONDecoder::decode<T>(value, JSONDecoder::Mode::Runner);
    if (!record)
        return std::nullopt;
    return std::move(*record);
}

// Where the program reads `record` otherwise than its table says, one line each.
template<class T> QStringList disagreements(const Record &record, const Reader<T> &reader)
{
    const QJsonObject full = fullRow(record);
    const auto with = [&](const QString &key, const std::optional<QJsonValue> &value) {
        QJsonObject row = full;
        if (value)
            row.insert(key, *value);
        else
            row.remove(key);
        return reader.read(parsed(row));
    };
    const std::optional<T> whole = reader.read(parsed(full));
    if (!whole)
        return { u"a row with every member does not read"_s };
    QStringList out;
    for (const Member &member : record.members) {
        if (member.reading == Reading::Unsaid)
            continue;
        const std::optional<T> left = with(member.key, std::nullopt);
        const std::optional<T> null = with(member.key, QJsonValue(QJsonValue::Null));
        if (left && member.value != member.missingAs && reader.same(*whole, *left))
            out << member.key + u": a row reads as if it were left out"_s;
        if (member.reading == Reading::Required) {
            if (left)
                out << member.key + u": reads left out"_s;
            if (null)
                out << member.key + u": reads as null"_s;
        } else if (member.keptOtherwise.isEmpty()) {
            if (!left)
                out << member.key + u": does not read left out"_s;
            if (!null)
                out << member.key + u": does not read as null"_s;
            // A made id differs at each reading.
            const bool madeId = member.form == Form::Id && !member.missingAs;
            if (left && null && !madeId && !reader.same(*left, *null))
                out << member.key + u": null reads otherwise than left out"_s;
            if (left && member.missingAs) {
                const std::optional<T> given = with(member.key, *member.missingAs);
                if (!given || !reader.same(*left, *given))
                    out << member.key + u": left out does not read as "_s + written(*member.missingAs);
            }
        }
        if (!member.keptOtherwise.isEmpty())
            continue;
        for (const LenientForm &form : lenientForms(member.form)) {
            const std::optional<T> plain = with(member.key, form.plain);
            const std::optional<T> lenient = with(member.key, form.lenient);
            if (!plain)
                out << member.key + u": "_s + written(form.plain) + u" does not read"_s;
            else if (!lenient)
                out << member.key + u": "_s + form.name + u" ("_s + written(form.lenient)
                        + u") does not read"_s;
            else if (!reader.same(*plain, *lenient))
                out << member.key + u": "_s + form.name + u" ("_s + written(form.lenient)
                        + u") reads otherwise than "_s + written(form.plain);
            // A member the program never reads would pass every form.
            if (plain && left && form.plain != member.missingAs && reader.same(*plain, *left))
                out << member.key + u": "_s + written(form.plain) + u" reads as if left out"_s;
        }
    }
    out.removeDuplicates();
    return out;
}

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
const QHash<QString, std::function<QStringList(const Record &)>> &readings()
{
    static const QHash<QString, std::function<QStringList(const Record &)>> all {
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
                return disagreements(
                    r, Reader<AppTestResult> { asRunnerWrites<AppTestResult>, sameFields<AppTestResult> });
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
                return disagreements(r, Reader<BrowserTestProject> { asRunnerWrites<BrowserTestProject> });
            } },
        { u"BrowserTestRun"_s,
            [](const Record &r) {
                return disagreements(r, Reader<BrowserTestRun> { asRunnerWrites<BrowserTestRun> });
            } },
        { u"RunnerCommand"_s,
            [](const Record &r) {
                return disagreements(
                    r, Reader<RunnerCommand> { asRunnerWrites<RunnerCommand>, sameFields<RunnerCommand> });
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
