// The records of Beta Testing, read by the program's own readings of them.
#include "BetaTesting/BetaAggregateModel.h"
#include "BetaTesting/BetaFindingAIModel.h"
#include "BetaTesting/BetaFindingInspectorModel.h"
#include "BetaTesting/BetaFlow.h"
#include "BetaTesting/BetaGeoRegion.h"
#include "BetaTesting/BetaGeoRegionsModel.h"
#include "BetaTesting/BetaReportAIModel.h"
#include "BetaTesting/BetaReportModel.h"
#include "BetaTesting/BetaReportSections.h"
#include "BetaTesting/BetaRunDetailModel.h"
#include "BetaTesting/BetaTestEditorModel.h"
#include "BetaTesting/BetaTestRecord.h"
#include "BetaTesting/BetaTestingRecords.h"
#include "BetaTesting/BetaWebappEditorModel.h"
#include "ReadingChecks.h"

#include <tuple>

namespace Pelorin::Test::RecordReadings {

namespace {

// A finding's own == takes only what a triage row shows.
auto fields(const BetaFinding &f)
{
    // std::tie holds references into the finding, so the tuple must not outlive f. A field missing
    // from this list isn't compared at all: a new field of the record has to be added here before
    // a misreading of it can show.
    return std::tie(f.id, f.severity, f.category, f.title, f.description, f.url, f.reproductionSteps,
        f.screenshotPath, f.visualDiffPath, f.consoleErrors, f.discoveredAt, f.aiReasoning, f.isRegression,
        f.recurrenceCount, f.workflowStatus, f.pageContext, f.reproductionScript, f.runId, f.projectId,
        f.confirmed, f.assigneeId, f.prLink, f.upvotes, f.labels, f.slaBreached, f.resolvedAt,
        f.githubIssueNumber, f.elementContext, f.networkErrors, f.axeViolations);
}

// Users and actions get a uid of their own at each reading.
auto fields(const BetaFlow::User &u)
{
    return std::tuple(u.key, u.name, u.role);
}

auto fields(const BetaFlow::Action &a)
{
    return std::tuple(a.userId, a.action, a.selector, a.value, a.syncPointId);
}

auto fields(const BetaFlow &f)
{
    // Users and actions become tuples first, which keeps the uid of each out of the flow's
    // comparison. The lists compare place by place, so the same two users in the other order count
    // as a difference.
    QList<std::tuple<Outside, Outside, Outside>> users;
    for (const BetaFlow::User &user : f.users)
        users.append(fields(user));
    QList<std::tuple<Outside, Outside, Outside, Outside, Outside>> actions;
    for (const BetaFlow::Action &action : f.actions)
        actions.append(fields(action));
    // Returned by value because users and actions are locals: std::tie would hand back references
    // to lists already gone.
    return std::tuple(f.id, f.name, f.description, users, actions, f.syncPoints, f.timeoutMs);
}

auto fields(const BetaFlowRun &r)
{
    return std::tie(r.status, r.startedAt, r.findingsCount, r.runId, r.error, r.users);
}

// The root cause's own == is of the reply as it came; what its card shows is read here.
auto fields(const BetaRootCause::File &f)
{
    return std::tuple(f.path.value_or(Outside()), f.line, f.reason.value_or(Outside()));
}

auto fields(const BetaRootCause &r)
{
    // decltype takes the tuple type from the overload above, so a field added there needs no
    // change here.
    QList<decltype(fields(BetaRootCause::File()))> files;
    for (const BetaRootCause::File &file : r.files)
        files.append(fields(file));
    return std::tuple(r.explanation.value_or(Outside()), files);
}

auto fields(const BetaFix &f)
{
    // The confidence is compared as the text made of it: two values that give the same text count
    // as equal.
    return std::tuple(f.explanation.value_or(Outside()), f.patch.value_or(Outside()),
        BetaFindingAIModel::confidenceText(f));
}

// A cluster without a label is shown as "Cluster".
auto fields(const BetaReportAIModel::Cluster &c)
{
    return std::tuple(c.label.value_or(Outside(u"Cluster"_s)), c.findings, c.confidence, c.summary);
}

// A trend point's bar heights: 0 for a count left out.
auto fields(const BetaReport::TrendPoint &p)
{
    // A point with only high = 3 gives (date, 0, 3, 0, 0) and so equals one that writes the other
    // three counts as 0.
    return std::tuple(
        p.date, p.critical.value_or(0), p.high.value_or(0), p.medium.value_or(0), p.low.value_or(0));
}

auto fields(const BetaLiveInfo &i)
{
    return std::tie(i.mode, i.devtoolsFrontendUrl, i.targetUrl, i.videoPath);
}

// Has to stand below the fields overloads: they live in an unnamed namespace, where a lookup by
// the argument's type doesn't reach, so the template finds just those declared before it.
template<class T> bool sameFields(const T &a, const T &b)
{
    return fields(a) == fields(b);
}

template<class T> Check checkFields()
{
    return check(Reader<T> { asRunnerWrites<T>, sameFields<T> });
}

// A user's result as its line shows it, the one place it is read.
std::optional<BetaFlow::ResultLine> resultLine(const JSONValue &value)
{
    const std::optional<BetaFlow::UserResult> result = asRunnerWrites<BetaFlow::UserResult>(value);
    // A result that can't be read stays a failed reading instead of turning into an empty line.
    if (!result)
        return std::nullopt;
    return BetaFlow::userResultLine(*result);
}

// One action's result, as the line of a user who took only it.
std::optional<BetaFlow::ResultLine> stepLine(const JSONValue &value)
{
    // The step goes into {"userId": "u1", "actions": [step]} and then the same way as a whole
    // user's result. The user is the same each time, so a difference between two lines comes from
    // the step.
    return resultLine(JSONValue::object({ JSONValue::Member(u"userId"_s, JSONValue(u"u1"_s)),
        JSONValue::Member(u"actions"_s, JSONValue::array({ value })) }));
}

// What a reader sees of a line: a runner's text is set apart by isolates that words of ours are not.
bool sameLine(const BetaFlow::ResultLine &a, const BetaFlow::ResultLine &b)
{
    const auto seen = [](const BetaFlow::ResultLine &line) {
        QString text = line.text.text();
        text.removeIf([](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; });
        return std::pair(text, line.failed);
    };
    return seen(a) == seen(b);
}

// A grade as the overview shows it: "—" without one.
bool sameGrade(const BetaReliability &a, const BetaReliability &b)
{
    // A missing grade therefore equals a written "—", and missing details equal default ones.
    const auto shown = [](const BetaReliability &r) {
        return std::pair(r.grade.value_or(Outside(u"\u2014"_s)), r.details.value_or(Outside()));
    };
    return shown(a) == shown(b);
}

// A report's record as the row of its section shows it.
template<class Record, class Row> Check asShown(Row (*row)(const Record &))
{
    // The check compares rows, not records, so a field that the row function leaves out can't make
    // a difference. The lambda captures the function pointer by value because it is called after
    // asShown has returned. Its return type is spelled out since one branch gives nullopt and the
    // other a Row.
    return check(Reader<Row> { [row](const JSONValue &value) -> std::optional<Row> {
        const std::optional<Record> record = asRunnerWrites<Record>(value);
        if (!record)
            return std::nullopt;
        return row(*record);
    } });
}

// Runs a section's list function on a list of one record. If the function yields no row, value(0)
// gives a default Row instead of reading past the end. What depends on several records, such as
// their order, isn't exercised this way.
template<class Row, class Record> Row onlyRow(QList<Row> (*rows)(const QList<Record> &), const Record &record)
{
    return rows({ record }).value(0);
}

BetaReport::DiffSummary diffShown(const BetaReport::DiffRecord &r)
{
    return BetaReport::diffSummary(r);
}

BetaReport::PageRow pageShown(const BetaReport::PageRecord &r)
{
    // The lookup is empty, so the row is made without any coverage record; coverageShown checks
    // that part.
    return BetaReport::PageLookup().row(r);
}

// A coverage record shows on the page it names, matched by its address.
std::tuple<QString, std::optional<double>> coverageShown(const BetaReport::CoverageRecord &r)
{
    // The page is given the record's own address, so the lookup matches even if that address was
    // misread. That is why the address is returned beside the coverage: a wrong one shows up
    // there. A record without an address is looked up under an empty one.
    BetaReport::PageRecord page;
    page.url = Outside(r.pageUrl.value_or(QString()));
    return { page.url->wire(), BetaReport::PageLookup({ r }, {}).row(page).coverage };
}

BetaReport::Tile reliabilityShown(const BetaReport::ReliabilityRecord &r)
{
    // The run is a default one and the time is null, so differences in the tile come from the
    // reliability record. The tile is picked by position: should summaryTiles put another one
    // first, this check would compare that one instead.
    return BetaReport::summaryTiles(BetaRun {}, {}, r, QDateTime()).first();
}

BetaReport::StabilityRow stabilityShown(const BetaReport::StabilityRecord &r)
{
    return onlyRow(&BetaReport::stabilityRows, r);
}

BetaReport::ApiFindingRow apiFindingShown(const BetaReport::ApiFindingRecord &r)
{
    return onlyRow(&BetaReport::apiFindingRows, r);
}

BetaReport::EndpointRow endpointShown(const BetaReport::EndpointRecord &r)
{
    return onlyRow(&BetaReport::endpointRows, r);
}

} // namespace

// Each key is the name that recordReadAs passes to record(), so it has to be the table's name even
// where the C++ type is called otherwise, as with "BetaNotesReply" and NotesReply.
Checks betaTestingChecks()
{
    return {
        { u"BetaProject"_s, check<BetaProject>() },
        { u"BetaRun"_s, check<BetaRun>() },
        { u"BetaFinding"_s, checkFields<BetaFinding>() },
        { u"BetaNetworkError"_s, check<BetaNetworkError>() },
        { u"BetaAxeViolation"_s, check<BetaAxeViolation>() },
        { u"BetaTest"_s, check<BetaTest>() },
        { u"BetaComment"_s, check<BetaComment>() },
        { u"BetaFlow"_s, checkFields<BetaFlow>() },
        { u"BetaFlowUser"_s, checkFields<BetaFlow::User>() },
        { u"BetaFlowAction"_s, checkFields<BetaFlow::Action>() },
        { u"BetaFlowSyncPoint"_s, check<BetaFlow::SyncPoint>() },
        { u"BetaFlowRun"_s, checkFields<BetaFlowRun>() },
        { u"BetaFlowUserResult"_s, check(Reader<BetaFlow::ResultLine> { resultLine, sameLine }) },
        { u"BetaFlowStepResult"_s, check(Reader<BetaFlow::ResultLine> { stepLine, sameLine }) },
        { u"BetaGeoRegion"_s, check<BetaGeoRegion>() },
        { u"BetaGeoComparisonRow"_s, check<BetaGeoComparisonRow>() },
        { u"BetaAnalytics"_s,
            check(Reader<BetaAnalytics> { asRunnerWrites<BetaAnalytics>,
                [](const auto &a, const auto &b) {
                    // Just these four totals are compared; a member not named in both ties goes
                    // unchecked.
                    return std::tie(a.totalProjects, a.totalRuns, a.totalFindings, a.avgReliabilityScore)
                        == std::tie(b.totalProjects, b.totalRuns, b.totalFindings, b.avgReliabilityScore);
                } }) },
        { u"BetaProjectTotals"_s,
            check(Reader<BetaProjectTotals> { asRunnerWrites<BetaProjectTotals>,
                [](const auto &a, const auto &b) { return a.criticalCount == b.criticalCount; } }) },
        { u"BetaReportDiff"_s, asShown(&diffShown) },
        { u"BetaReportReliability"_s, asShown(&reliabilityShown) },
        { u"BetaReportPage"_s, asShown(&pageShown) },
        { u"BetaReportCoverage"_s, asShown(&coverageShown) },
        { u"BetaReportStability"_s, asShown(&stabilityShown) },
        { u"BetaReportApiFinding"_s, asShown(&apiFindingShown) },
        { u"BetaReportEndpoint"_s, asShown(&endpointShown) },
        { u"BetaReportTrendPoint"_s, checkFields<BetaReport::TrendPoint>() },
        { u"BetaLiveInfo"_s, checkFields<BetaLiveInfo>() },
        { u"BetaRootCause"_s, checkFields<BetaRootCause>() },
        { u"BetaRootCauseFile"_s, checkFields<BetaRootCause::File>() },
        { u"BetaFix"_s, checkFields<BetaFix>() },
        { u"BetaFindingCluster"_s, checkFields<BetaReportAIModel::Cluster>() },
        { u"BetaReliability"_s,
            check(Reader<BetaReliability> { asRunnerWrites<BetaReliability>, sameGrade }) },
        { u"BetaChatSession"_s, check<BetaChatSession>() },
        { u"BetaChatAnswer"_s, check<BetaChatAnswer>() },
        { u"BetaPostmortemReply"_s, check<PostmortemReply>() },
        { u"BetaNotesReply"_s, check<NotesReply>() },
        { u"ScenarioText"_s, check<ScenarioText>() },
        { u"ScenariosReply"_s, check<ScenariosReply>() },
        { u"CreatedProject"_s, check<CreatedProject>() },
        { u"GeneratedWebhook"_s, check<GeneratedWebhook>() },
        { u"BetaFiled"_s, check<BetaFiled>() },
        { u"ShareReply"_s, check<ShareReply>() },
    };
}

} // namespace Pelorin::Test::RecordReadings
