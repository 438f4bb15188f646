/*
 * Loads the report of one beta run and keeps it for the pages, along with the chosen tab, the
 * sorted findings, the exports and the share link. load() works in two stages: the run and its
 * findings go out together and decide whether there is a report to show, then nine optional
 * sections are fetched through allOf and written by applySections(). Sections are matched by
 * position, so sectionCalls(), the indices in applySections() and sectionNames() must keep one
 * order. A part whose refresh fails keeps its old data while the load state says so. Exports and
 * sharing report through fail(), whose error and retry are separate from the load state.
 */
#include "BetaTesting/BetaReportModel.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaInsights.h"
#include "BetaTesting/BetaReportTables.h"
#include "BetaTesting/BetaRequests.h"
#include "Charts/StaleFigures.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/AllOf.h"
#include "Shared/CsvCells.h"
#include "Shared/JSONRecord.h"
#include "TestingKit/TestingDownload.h"
#include "TestingKit/TestingSort.h"

#include <QPointer>
#include <algorithm>

namespace Pelorin {

namespace {

// Every GET of the report is built here, with at most one query pair, such as the limit of the
// findings or the number of runs in the trend.
HttpRequest reportGet(const QStringList &segments, CancellationToken cancel,
    const std::optional<std::pair<QString, QString>> &query = std::nullopt)
{
    HttpRequest request = BetaRequests::make("GET", segments, std::nullopt, std::move(cancel));
    if (query)
        request.query = { { query->first, query->second } };
    return request;
}

} // namespace

// What the nine optional requests read, each into its own member (the others stay none).
struct BetaReportModel::Sections
{
    std::optional<BetaReport::DiffRecord> diff;
    std::optional<QList<BetaReport::TrendPoint>> trend;
    std::optional<BetaReport::ReliabilityRecord> reliability;
    std::optional<QList<BetaReport::PageRecord>> pages;
    std::optional<QList<BetaReport::CoverageRecord>> coverage;
    std::optional<QList<BetaReport::StabilityRecord>> stability;
    std::optional<QList<BetaReport::EndpointRecord>> endpoints;
    std::optional<QList<BetaReport::ApiFindingRecord>> apiFindings;
    std::optional<QList<BetaProject>> projects;
};

namespace {

using Sections = BetaReportModel::Sections;

using SectionReply = std::expected<Sections, RunnerError>;

// A section's records: the list under its member, or the whole reply.
template<ReplyKey Key, class T> QList<T> sectionValue(ListUnder<Key, T> &&reply)
{
    return std::move(reply.items);
}
// Takes the replies that are themselves the value, a bare list or a single record. A ListUnder
// matches both templates, and the more specialised one above wins.
template<class T> T sectionValue(T &&reply)
{
    return std::move(reply);
}

// Member names the field of Sections this reply fills. Wrapping each reply in a Sections gives
// requests of different types one result type, which is what lets them travel in one vector
// through allOf.
template<auto Member, class Reply>
QCoro::Task<SectionReply> sectionGet(RunnerClient client, HttpRequest request)
{
    auto getting
        = TestingRequests::getQuietly<Reply>(client, std::move(request)); // named: see Gcc12Coroutines.h
    auto reply = co_await std::move(getting);
    if (!reply)
        co_return std::unexpected(reply.error());
    Sections read;
    read.*Member = sectionValue(std::move(*reply));
    co_return read;
}

template<auto Member, class Reply>
CallMaker<Sections, RunnerError> sectionCall(const RunnerClient &client, QStringList segments,
    std::optional<std::pair<QString, QString>> query = std::nullopt)
{
    // Nothing is sent until the closure is called with a token. It captures copies and passes them
    // on by value, so the coroutine doesn't depend on the closure or on the caller's arguments
    // staying alive.
    return [client, segments, query](CancellationToken token) {
        return sectionGet<Member, Reply>(client, reportGet(segments, std::move(token), query));
    };
}

// The nine optional requests, in the order their replies are written. They go quietly (no
// sign-out, no error report); one naming a webapp the run lacks is not sent.
std::vector<CallMaker<Sections, RunnerError>> sectionCalls(
    const RunnerClient &client, const QString &runId, const QString &projectId)
{
    using namespace BetaReport;
    const QString runs = QStringLiteral("runs");
    const QString analytics = QStringLiteral("analytics");
    const QString projects = QStringLiteral("projects");
    // The nine calls are pushed whatever projectId holds, so a section's index doesn't shift when
    // there is no webapp. A call added or moved here needs the same change in applySections(), its
    // unsent test and sectionNames().
    std::vector<CallMaker<Sections, RunnerError>> calls;
    calls.push_back(
        sectionCall<&Sections::diff, DiffRecord>(client, { runs, runId, QStringLiteral("compare") }));
    calls.push_back(sectionCall<&Sections::trend, QList<TrendPoint>>(client,
        { analytics, QStringLiteral("trend"), projectId },
        std::pair { QStringLiteral("runs"), QString::number(BetaReportModel::trendRuns) }));
    calls.push_back(sectionCall<&Sections::reliability, ReliabilityRecord>(
        client, { analytics, QStringLiteral("reliability"), projectId }));
    calls.push_back(sectionCall<&Sections::pages, ListUnder<"pages", PageRecord>>(
        client, { runs, runId, QStringLiteral("pages") }));
    calls.push_back(sectionCall<&Sections::coverage, QList<CoverageRecord>>(
        client, { analytics, QStringLiteral("coverage"), runId }));
    calls.push_back(sectionCall<&Sections::stability, ListUnder<"scores", StabilityRecord>>(
        client, { projects, projectId, QStringLiteral("page-stability") }));
    calls.push_back(sectionCall<&Sections::endpoints, ListUnder<"endpoints", EndpointRecord>>(
        client, { runs, runId, QStringLiteral("api-endpoints") }));
    calls.push_back(sectionCall<&Sections::apiFindings, ListUnder<"findings", ApiFindingRecord>>(
        client, { runs, runId, QStringLiteral("api-security-findings") }));
    calls.push_back(sectionCall<&Sections::projects, BetaProjectsReply>(client, { projects }));
    return calls;
}

// Compares by one key without regard to direction, which is part of the sort and not of this
// function. Titles and statuses compare as raw text and case-sensitively, so "Zoom" stands before
// "alpha".
int compareFindings(BetaReportModel::FindingKey key, const BetaFinding &a, const BetaFinding &b)
{
    switch (key) {
    case BetaReportModel::FindingKey::Severity:
        return TestingSort::threeWay(a.severityRank(), b.severityRank());
    case BetaReportModel::FindingKey::Title:
        return QString::compare(a.title.wire(), b.title.wire());
    case BetaReportModel::FindingKey::Status:
        return QString::compare(a.workflowStatus.wire(), b.workflowStatus.wire());
    case BetaReportModel::FindingKey::Votes:
        break;
    }
    // Votes is handled outside the switch, which gives the function a return on every path without
    // a default label. The compiler can then still warn about an enumerator the switch forgets.
    return TestingSort::threeWay(a.upvoteSortKey(), b.upvoteSortKey());
}

} // namespace

const QList<BetaReportModel::ReportTab> &BetaReportModel::tabs()
{
    static const QList<ReportTab> list { ReportTab::Summary, ReportTab::Findings, ReportTab::Pages,
        ReportTab::Api, ReportTab::Ai };
    return list;
}

QString BetaReportModel::tabLabel(ReportTab tab)
{
    switch (tab) {
    case ReportTab::Summary:
        return QStringLiteral("Summary");
    case ReportTab::Findings:
        return QStringLiteral("Findings");
    case ReportTab::Pages:
        return QStringLiteral("Pages");
    case ReportTab::Api:
        return QStringLiteral("API");
    case ReportTab::Ai:
        break;
    }
    return QStringLiteral("AI Insights");
}

std::optional<BetaReportModel::ReportTab> BetaReportModel::tabFromLabel(const QString &label)
{
    // Compares with the exact wording of tabLabel(): "API" is found, "api" is not. A tab left out
    // of tabs() can't be found either.
    for (ReportTab tab : tabs())
        if (tabLabel(tab) == label)
            return tab;
    return std::nullopt;
}

const QList<BetaReportModel::Export> &BetaReportModel::exports()
{
    static const QList<Export> list { Export::Markdown, Export::CSV, Export::Trace };
    return list;
}

QString BetaReportModel::exportTitle(Export kind)
{
    switch (kind) {
    case Export::Markdown:
        return QStringLiteral("Markdown…");
    case Export::CSV:
        return QStringLiteral("CSV…");
    case Export::Trace:
        break;
    }
    return QStringLiteral("Playwright Trace…");
}

// With "ab12" as the run's part, the CSV export is called "beta-test-findings-ab12.csv".
// exportFile() offers this name for saving and repeats it in its toast.
QString BetaReportModel::exportFileName(Export kind) const
{
    const QString prefix = BetaTesting::fileNamePart(m_runId);
    switch (kind) {
    case Export::Markdown:
        return u"beta-test-report-" + prefix + u".md";
    case Export::CSV:
        return u"beta-test-findings-" + prefix + u".csv";
    case Export::Trace:
        break;
    }
    return u"trace-" + prefix + u".zip";
}

BetaReportModel::BetaReportModel(
    AppModel &app, QString runId, std::optional<Outside> title, BetaReportFiles files, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_runId(std::move(runId))
    , m_title(std::move(title))
    , m_files(std::move(files))
    , m_table(new BetaFindingsModel(BetaReport::findingColumns(), {}, this))
    , m_toast(app.clock())
{
    // Both closures read the members when the table calls them, not as they are now. That is why
    // the setters must follow a change of m_showFalsePositives or m_sort with refilter(). A
    // confirmed of -1 is what hides a finding; other values are shown either way.
    m_table->setFilter([this](const BetaFinding &f) { return m_showFalsePositives || f.confirmed != -1; });
    m_table->setLess([this](const BetaFinding &a, const BetaFinding &b) {
        return TestingSort::before(m_sort, [&](auto key) { return compareFindings(key, a, b); });
    });
    // Edits made through updateFinding() are announced by this connection, so that method emits
    // nothing of its own.
    connect(m_table, &BetaFindingsModel::findingChanged, this, &BetaReportModel::findingsChanged);
    connect(m_table, &BetaFindingsModel::sortRequested, this,
        [this](int key, Qt::SortOrder order) { sortFindingsBy(FindingKey(key), order); });
}

BetaReportModel::~BetaReportModel() = default;

// Tries the title given at construction, then the webapp's name, and last the run id. The name
// arrives with the sections, which is why applySections() emits runChanged when the webapp
// changes.
ShownText BetaReportModel::subtitle() const
{
    if (m_title)
        return m_title->shown();
    // The run id is the runner's, as it came in the route.
    return m_project ? m_project->name.shown() : Outside(m_runId).shown();
}

// ---- state ----

void BetaReportModel::setLoadState(LoadState state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT loadStateChanged();
}

void BetaReportModel::setSection(ReportTab tab)
{
    if (m_section == tab)
        return;
    m_section = tab;
    Q_EMIT sectionChanged();
}

void BetaReportModel::setSelectedFinding(std::optional<QString> id)
{
    // Only the id is kept, and it isn't checked against the findings. The selection thus outlives
    // a reload that replaces the records.
    if (m_selected == id)
        return;
    m_selected = std::move(id);
    Q_EMIT selectionChanged();
}

void BetaReportModel::setFindingSort(QList<FindingSort> sort)
{
    if (m_sort == sort)
        return;
    m_sort = std::move(sort);
    m_table->refilter();
    Q_EMIT findingsChanged();
}

void BetaReportModel::sortFindingsBy(FindingKey key, Qt::SortOrder order)
{
    QList<FindingSort> sort = m_sort;
    // Taking the key out first keeps it from standing in the list twice. With Votes, Severity as
    // the sort, a click on Severity gives Severity, Votes: the new key leads and the earlier one
    // follows. Asking for the leading key in its present order yields an equal list, which
    // setFindingSort() ignores.
    sort.removeIf([key](const FindingSort &s) { return s.key == key; });
    sort.prepend({ key, order });
    setFindingSort(std::move(sort));
}

void BetaReportModel::setShowFalsePositives(bool show)
{
    if (m_showFalsePositives == show)
        return;
    m_showFalsePositives = show;
    m_table->refilter();
    Q_EMIT findingsChanged();
}

QList<BetaFinding> BetaReportModel::shownFindings() const
{
    return m_table->shown();
}

const BetaFinding *BetaReportModel::selectedFindingRecord() const
{
    // Looked up anew at each call, since the records behind the id can be replaced by a load. Null
    // when nothing is selected.
    return m_selected ? m_table->finding(*m_selected) : nullptr;
}

bool BetaReportModel::updateFinding(const QString &id, const std::function<void(BetaFinding &)> &edit)
{
    return m_table->update(id, edit);
}

void BetaReportModel::fail(const ShownText &message, RetryAction::Action again)
{
    // Set before the comparison, so Retry belongs to the latest failure even when the message is
    // unchanged. If a Markdown and then a CSV export fail with the same words, no signal is sent
    // the second time, but Retry repeats the CSV.
    m_retry.set(std::move(again));
    if (m_error == message)
        return;
    m_error = message;
    Q_EMIT errorChanged();
}

void BetaReportModel::clearError()
{
    if (!m_error)
        return;
    m_error.reset();
    Q_EMIT errorChanged();
}

namespace {

QString reportCutText(const BetaReportModel &report, const char16_t *what)
{
    // Takes the number of findings held, the limit asked for and the run's own count, which is 0
    // while no run was read or it states none.
    const QString cut = BetaTesting::findingsCutText(report.findings().size(), BetaReportModel::findingsLimit,
        report.run() ? report.run()->findingsCount.value_or(0) : 0);
    // An empty text means nothing was cut and must stay empty, because findingsCut() decides by
    // it; the ending is therefore added to a real text only.
    return cut.isEmpty() ? cut : cut + QStringView(what);
}

} // namespace

QString BetaReportModel::cutText() const
{
    return reportCutText(*this, u". The list covers these only.");
}

QString BetaReportModel::breakdownCutText() const
{
    return reportCutText(*this, u". The breakdown counts these only.");
}

bool BetaReportModel::findingsCut() const
{
    return !cutText().isEmpty();
}

void BetaReportModel::retry()
{
    // Cleared first, so that if the action fails again with the same message, fail() sees a change
    // and signals it.
    clearError();
    m_retry.run();
}

// ---- loading ----

void BetaReportModel::refresh()
{
    detach(reload());
}

QCoro::Task<> BetaReportModel::reload()
{
    // Goes through m_load, whose token tells a load that it was superseded; load() tests it after
    // its awaits before writing anything.
    co_await m_load.run([this](CancellationToken cancel) { return load(cancel); });
}

// One pass over the whole report. The state goes to loading, then to loaded or failed, or to idle
// when the replies were dropped without a failure worth telling. Earlier data is not cleared at
// the start, so the pages can go on showing it.
QCoro::Task<> BetaReportModel::load(CancellationToken cancel)
{
    QPointer self(this);
    setLoadState(LoadState::loading());
    AppModel *app = &m_app;
    const QString runId = m_runId;
    // Both go out at once and each is applied on its own: a run whose findings failed still
    // shows, and the findings of a run that failed still name its webapp.
    // A run without its status, or of another id, never shows as the one asked for.
    auto runTask
        = BetaRequests::get<BetaRunReply>(*app, reportGet({ QStringLiteral("runs"), runId }, cancel), runId);
    auto findingsTask = BetaRequests::get<BetaFindingsReply>(*app,
        reportGet({ QStringLiteral("runs"), runId, QStringLiteral("findings") }, cancel,
            std::pair { QStringLiteral("limit"), QString::number(findingsLimit) }));
    // Both requests are already under way, so awaiting them in turn costs no more than the slower
    // one. Nothing is applied until both have ended.
    const auto record = co_await std::move(runTask);
    const auto findingsReply = co_await std::move(findingsTask);
    if (!self || cancel.isCancelled())
        co_return; // a newer load owns the page
    // A reply dropped as the session ended (the other's 401) never hides the failure that caused it.
    const auto cancelled = [](const auto &r) { return !r && BetaRequests::isCancellation(r.error()); };
    // If the run was dropped and the findings failed with a 500, the page shows the 500. If the
    // findings did arrive, or were dropped too, the state returns to idle and nothing is applied.
    if (cancelled(record) || cancelled(findingsReply)) {
        // The other's failure, unless it answered (read or not) or was dropped too.
        const auto failure = [&cancelled](const auto &r) -> std::optional<RunnerError> {
            if (r || cancelled(r) || TestingRequests::doneUnread(r.error()))
                return std::nullopt;
            return r.error();
        };
        const std::optional<RunnerError> other = cancelled(record) ? failure(findingsReply) : failure(record);
        setLoadState(other ? LoadState::failed(BetaRequests::failureText(*other)) : LoadState::idle());
        co_return;
    }
    std::optional<ShownText> runFailure;
    std::optional<ShownText> findingsFailure;
    if (record) {
        m_run = record->record;
        Q_EMIT runChanged();
    } else {
        runFailure = BetaRequests::failureText(record.error());
    }
    // Without a list the summary would count findings that "No findings" denies.
    auto findings = BetaInsights::runFindingsIn(findingsReply, record ? m_run->findingsCount.value_or(0) : 0);
    if (findings) {
        m_findingsRead = true;
        m_table->setFindings(std::move(*findings));
        Q_EMIT findingsChanged();
    } else {
        findingsFailure = findings.error();
    }
    // With neither part there is nothing to build on: the sections aren't asked for, and the run's
    // failure speaks for both.
    if (runFailure && findingsFailure) {
        setLoadState(LoadState::failed(*runFailure));
        co_return;
    }
    const std::optional<ShownText> partFailure = !runFailure && !findingsFailure
        ? std::optional<ShownText>()
        : OutsideText::lines({ runFailure.value_or(*findingsFailure),
            ShownText::ours(
                StaleFigures::unread({ runFailure ? QStringLiteral("Run") : QStringLiteral("Findings") })) });
    // The page counts as loaded before the sections arrive, so slow ones don't hold back the
    // summary. After a partial failure the state stays at loading until they are in.
    if (!partFailure)
        setLoadState(LoadState::loaded());

    // m_run may come from an earlier load if this one couldn't read it. Without any run the first
    // finding names the webapp, and without findings the id is empty, which applySections() treats
    // as no webapp.
    const QString projectId = m_run      ? m_run->projectId.wire()
        : !m_table->findings().isEmpty() ? m_table->findings().first().projectId.wire()
                                         : QString();
    auto calls = sectionCalls(m_app.auth().client(m_app.supervisor().endpoint()), runId, projectId);
    const auto outcomes = co_await allOf(std::move(calls), cancel);
    if (!self || cancel.isCancelled())
        co_return;
    // Called before the partial failure is set, because it can set a failed state of its own.
    // Below, that message is then joined under the partial one instead of being overwritten.
    applySections(outcomes, projectId);
    if (partFailure)
        setLoadState(LoadState::failed(
            m_state.isFailed() ? OutsideText::lines({ *partFailure, m_state.message }) : *partFailure));
}

// Needs the nine outcomes in the order sectionCalls() made them. The state is touched only when a
// section failed in a way worth telling; otherwise it stays as load() left it.
void BetaReportModel::applySections(const std::vector<SectionReply> &outcomes, const QString &projectId)
{
    // A section the runner has none of (404) shows none; one that failed, or came of the wrong
    // shape, keeps what it showed, and the page says the refresh failed and names it.
    std::optional<RunnerError> failure;
    QStringList stale;
    // Worked out afresh for each load, unlike m_read, which stays set once a section has been
    // read. Together they separate old figures from figures that were not read at all.
    m_unread.fill(false);
    // The trend, the reliability and the page stability name the webapp: without one they aren't sent.
    const auto unsent
        = [&projectId](std::size_t i) { return projectId.isEmpty() && (i == 1 || i == 2 || i == 5); };
    // Writes the section's field: none for a section the runner has none of, its records when they
    // decode whole; false when it keeps what it showed.
    const auto take = [&]<class Field, class Read>(
                          std::size_t i, std::optional<Read> Sections::*member, Field &field) -> bool {
        const SectionReply &outcome = outcomes[i];
        if (unsent(i) || (!outcome && outcome.error().isServer() && outcome.error().status() == 404)) {
            // A fresh value clears what an earlier load showed. For the page stability, index 5, a
            // 404 and a missing webapp both end here.
            field = Field();
            return true;
        }
        // The index chose the request and the member names its field, so the two arguments must
        // belong to the same section.
        if (outcome && (*outcome).*member) {
            m_read[i] = true;
            field = Field(*((*outcome).*member));
            return true;
        }
        // A refused session is the required requests' to tell: these go quietly.
        const bool quiet
            = !outcome && (BetaRequests::isCancellation(outcome.error()) || outcome.error().isUnauthorized());
        // Only the first failure gives its text; the later ones are merely named. An answer that
        // came but didn't fill this member counts as unreadable.
        if (!failure && !quiet)
            failure = outcome ? RunnerError::unreadable() : outcome.error();
        // Take coverage, index 4, answering 500. If an earlier load read it, its old figures stay
        // and its name joins the stale list; if not, m_unread[4] is set. A quiet failure enters
        // neither.
        if (!quiet) {
            if (m_read[i])
                stale.append(sectionNames()[i]);
            else
                m_unread[i] = true;
        }
        return false;
    };
    take(0, &Sections::diff, m_diff);
    take(1, &Sections::trend, m_trend);
    take(2, &Sections::reliability, m_reliability);
    take(3, &Sections::pages, m_pages);
    take(4, &Sections::coverage, m_coverage);
    take(5, &Sections::stability, m_stability);
    take(6, &Sections::endpoints, m_endpoints);
    take(7, &Sections::apiFindings, m_apiFindings);
    // The list of webapps is only a means to find this run's, so it stays local and m_project
    // takes the result.
    bool projectChanged = false;
    QList<BetaProject> projects;
    if (take(8, &Sections::projects, projects)) {
        const BetaProject *found = BetaInsights::projectOf(projects, projectId);
        // Copied, because found points into the local list. If the list couldn't be read, this
        // block is skipped and the webapp known so far stays.
        std::optional<BetaProject> project = found ? std::optional(*found) : std::nullopt;
        projectChanged = project != m_project;
        m_project = std::move(project);
    }
    // One signal for all sections, sent after every field is written, so a listener doesn't meet
    // new and old ones mixed.
    Q_EMIT sectionsChanged();
    if (projectChanged)
        Q_EMIT runChanged();
    if (failure) {
        // The message has three lines: the first failure, the sections showing old figures, and
        // those without any.
        QStringList unread;
        for (std::size_t i = 0; i < m_unread.size(); ++i)
            if (m_unread[i])
                unread.append(sectionNames()[i]);
        // The sections are named from our own table.
        setLoadState(LoadState::failed(OutsideText::lines({ BetaRequests::failureText(*failure),
            ShownText::ours(StaleFigures::text(stale, qsizetype(sectionNames().size()))),
            ShownText::ours(StaleFigures::unread(unread)) })));
    }
}

// In the order of sectionCalls(), since applySections() looks names up by index. The words are
// shown to the user within the failure message.
const QStringList &BetaReportModel::sectionNames()
{
    static const QStringList names { QStringLiteral("Compared with the previous run"),
        QStringLiteral("Severity trend"), QStringLiteral("Reliability"), QStringLiteral("Pages visited"),
        QStringLiteral("Coverage"), QStringLiteral("Page stability"), QStringLiteral("Discovered endpoints"),
        QStringLiteral("API security"), QStringLiteral("the webapp") };
    return names;
}

// ---- exports ----

QCoro::Task<> BetaReportModel::exportFile(Export kind)
{
    QPointer self(this);
    // Keeps the kind, so Retry asks for the same file again.
    const auto again = [this, kind] { return exportFile(kind); };
    const QString tail = kind == Export::Markdown ? QStringLiteral("export/markdown")
        : kind == Export::CSV                     ? QStringLiteral("export/csv")
                                                  : QStringLiteral("trace");
    // The tail is split so that its slash separates segments: CSV gives beta-testing, runs, the
    // run id, export, csv. The run id goes in unsplit, as a single segment.
    UrlPath path = UrlPath::segments(
        QStringList { QStringLiteral("beta-testing"), QStringLiteral("runs"), m_runId } + tail.split(u'/'));
    const QString name = exportFileName(kind);
    const WFRunnerLink runner { m_app.supervisor(), m_app.auth() };
    const auto bytes = co_await TestingDownload::data(runner, std::move(path));
    if (!self)
        co_return;
    // A 404 for the trace means none was recorded, which gets its own words. For the other exports
    // a 404 is reported like any failure.
    if (!bytes) {
        const RunnerError &error = bytes.error();
        if (kind == Export::Trace && error.isServer() && error.status() == 404)
            fail(ShownText::ours(QStringLiteral("No Playwright trace was recorded for this run.")), again);
        else
            fail(BetaRequests::failureText(error), again);
        co_return;
    }
    if (!m_files.save)
        co_return;
    // Finding titles come from the tested pages: no cell of theirs may run in a spreadsheet.
    const std::expected<bool, QString> written
        = m_files.save(kind == Export::CSV ? CsvCells::neutralised(*bytes) : *bytes, name);
    // Tested again, since the model may have gone while the file was being saved, and both the
    // error and the toast are its members.
    if (!self)
        co_return;
    // Three ends: an error is shown with a retry, true brings the toast, and false passes without
    // a word because nothing was written and nothing failed.
    if (!written)
        fail(Outside(written.error()).shown(), again); // the system's words
    else if (*written)
        m_toast.show(OutsideText::sentence(QStringLiteral("Saved %1"), name));
}

// Asks the runner for a link that lasts 168 hours, which is 7 days, and passes it to the copy
// function.
QCoro::Task<> BetaReportModel::share()
{
    QPointer self(this);
    const auto again = [this] { return share(); };
    HttpRequest request
        = BetaRequests::make("POST", { QStringLiteral("runs"), m_runId, QStringLiteral("share") },
            JSONValue::object({ { QStringLiteral("expiresInHours"), JSONValue(168) } }));
    const auto reply = co_await BetaRequests::get<ShareReply>(m_app, std::move(request));
    if (!self)
        co_return;
    // An answer that is no object names no link.
    if (!reply && !TestingRequests::doneUnread(reply.error())) {
        fail(BetaRequests::failureText(reply.error()), again);
        co_return;
    }
    // An unreadable answer gets this far and leaves link empty. The token is taken only when
    // shareUrl is absent. If both are absent, or the one taken is an empty text, the test below
    // reports that no link came.
    std::optional<QString> link = reply ? reply->shareUrl : std::nullopt;
    if (!link && reply)
        link = reply->token;
    if (!link || link->isEmpty()) {
        fail(ShownText::ours(QStringLiteral("The runner sent no share link.")), again);
        co_return;
    }
    if (m_files.copyText)
        m_files.copyText(*link);
    m_toast.show(ShownText::ours(QStringLiteral("Share link copied")));
}

} // namespace Pelorin

#include "moc_BetaReportModel.cpp"
