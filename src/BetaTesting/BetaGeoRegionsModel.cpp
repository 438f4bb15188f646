/*
 * Fetches a webapp's geo regions, its runs and the comparison of one chosen run, and keeps the
 * results in members that listeners read back on changed() or comparisonChanged(). The lists and
 * the comparison go through separate NewestLoad members, so choosing another run doesn't restart
 * the lists. State is written before its signal goes out, because a listener may read it at once.
 * A successful delete or a saved edit doesn't patch the lists; it asks for both again.
 */
#include "BetaTesting/BetaGeoRegionsModel.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaGeoRegionEditorModel.h"
#include "BetaTesting/BetaInsights.h"
#include "BetaTesting/BetaRequests.h"
#include "Charts/StaleFigures.h"
#include "PelorinKit/Fmt.h"
#include "Runner/RunnerClient.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// Built outside the coroutine: see Gcc12Coroutines.h.
HttpRequest geoComparisonRequest(const QString &runId, const QString &projectId, CancellationToken cancel)
{
    HttpRequest request = BetaRequests::make(
        "GET", { u"runs"_s, runId, u"geo-comparison"_s }, std::nullopt, std::move(cancel));
    request.query.append({ u"projectId"_s, projectId });
    return request;
}

} // namespace

BetaGeoComparisonRow BetaGeoComparisonRow::decode(JSONDecoder &d)
{
    BetaGeoComparisonRow row;
    row.region = d.optional<Outside>("regionName").value_or(Outside(u"—"_s));
    row.findings = d.optional<qint64>("findingsCount");
    const std::optional<double> load = d.optional<double>("avgLoadMs");
    // Zero is a real load time and is formatted; a missing value or one such as -1 becomes the
    // dash.
    row.avgLoad = ShownText::ours(load && *load >= 0 ? Fmt::duration(load) : u"—"_s);
    return row;
}

BetaGeoRegionsModel::BetaGeoRegionsModel(AppModel &app, BetaProject project, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_project(std::move(project))
{ }

BetaGeoRegionsModel::~BetaGeoRegionsModel() = default;

void BetaGeoRegionsModel::start()
{
    if (m_started)
        return;
    m_started = true;
    reload();
    // With no run chosen yet this sends no request and only settles the comparison as idle.
    detach(loadComparison());
}

QList<BetaRun> BetaGeoRegionsModel::finishedRuns() const
{
    QList<BetaRun> finished;
    for (const BetaRun &run : m_runs)
        if (!RunStatus::isActive(run.status.wire()))
            finished.append(run);
    return finished;
}

// The pointer goes into m_regions, so it holds only until a load replaces the list. Copy the
// region before anything that waits.
const BetaGeoRegion *BetaGeoRegionsModel::region(const QString &id) const
{
    for (const BetaGeoRegion &region : m_regions)
        if (region.id == id)
            return &region;
    return nullptr;
}

void BetaGeoRegionsModel::setSelection(std::optional<QString> id)
{
    if (id == m_selection)
        return;
    m_selection = std::move(id);
    Q_EMIT changed();
}

void BetaGeoRegionsModel::setCompareRun(std::optional<QString> runId)
{
    if (runId == m_compareRun)
        return;
    // The new run must be stored before loadComparison() starts, since that reads m_compareRun
    // rather than taking the run as an argument.
    m_compareRun = std::move(runId);
    Q_EMIT changed();
    detach(loadComparison());
}

void BetaGeoRegionsModel::clearError()
{
    if (!m_error)
        return;
    m_error.reset();
    Q_EMIT changed();
}

void BetaGeoRegionsModel::retry()
{
    // The old message goes first, so that one set by the repeated call isn't wiped.
    clearError();
    m_retry.run();
}

QCoro::Task<> BetaGeoRegionsModel::load()
{
    co_await m_load.run([this](CancellationToken cancel) { return loadLists(cancel); });
}

QCoro::Task<> BetaGeoRegionsModel::loadLists(CancellationToken cancel)
{
    // The model can be deleted while a request is under way. After each wait `self` is tested
    // before any member is touched.
    QPointer self(this);
    m_state = LoadState::loading();
    Q_EMIT changed();
    AppModel &app = m_app;
    const QString id = m_project.id.wire();
    auto regions = [&app, id](CancellationToken token) {
        return BetaRequests::get<BetaGeoRegionsReply>(app,
            BetaRequests::make(
                "GET", { u"projects"_s, id, u"geo-regions"_s }, std::nullopt, std::move(token)));
    };
    auto runs = [&app, id](CancellationToken token) {
        return BetaRequests::get<BetaRunsReply>(
            app, BetaRequests::make("GET", { u"projects"_s, id, u"runs"_s }, std::nullopt, std::move(token)));
    };
    // Each list is kept when it reads, whatever the other does.
    auto regionsTask = regions(cancel);
    // A QCoro task starts running when it is made, so both requests are out before the first
    // co_await. Awaiting the first before making the second would run them one after the other.
    auto runsTask = runs(cancel);
    const auto regionList = co_await std::move(regionsTask);
    const auto runList = co_await std::move(runsTask);
    if (!self || cancel.isCancelled())
        co_return;
    if (regionList)
        m_regions = regionList->items;
    if (runList) {
        m_runs = runList->items;
        BetaGeo::sortRuns(m_runs);
    }
    // Rebuilt by every load that gets this far, so a list that failed last time and reads now is
    // no longer named.
    m_unread.clear();
    // regionsState() looks for this exact text to tell whether the regions failed; change both
    // together.
    if (!regionList)
        m_unread.append(u"Geo regions"_s);
    if (!runList)
        m_unread.append(u"Runs"_s);
    if (regionList && runList) {
        m_state = LoadState::loaded();
    } else {
        // When both lists fail, the regions' error is the one shown. If only the runs fail,
        // m_unread holds just "Runs", the message gets a second part naming it, and regionsState()
        // still reports loaded.
        const ShownText error = BetaRequests::failureText(!regionList ? regionList.error() : runList.error());
        m_state = LoadState::failed(m_unread.size() == 2
                ? error
                : OutsideText::lines({ error, ShownText::ours(StaleFigures::unread(m_unread)) }));
    }
    Q_EMIT changed();
}

QCoro::Task<> BetaGeoRegionsModel::loadComparison()
{
    co_await m_comparisonLoad.run(
        [this](CancellationToken cancel) { return loadRunComparison(m_compareRun, cancel); });
}

QCoro::Task<> BetaGeoRegionsModel::loadRunComparison(std::optional<QString> runId, CancellationToken cancel)
{
    QPointer self(this);
    if (!runId) {
        m_comparisonState = LoadState::idle();
        setComparison(std::nullopt);
        co_return;
    }
    m_comparisonState = LoadState::loading();
    Q_EMIT comparisonChanged();
    HttpRequest request = geoComparisonRequest(*runId, m_project.id.wire(), cancel);
    auto comparison = co_await BetaRequests::get<BetaGeoComparisonReply>(m_app, std::move(request));
    if (!self || cancel.isCancelled())
        co_return;
    // Without its list of regions the comparison would read "no per-region results".
    if (!comparison) {
        // The state is set before setComparison(), whose signal makes listeners read the state and
        // the rows together.
        m_comparisonState = LoadState::failed(BetaRequests::failureText(comparison.error()));
        setComparison(std::nullopt);
    } else {
        m_comparisonState = LoadState::loaded();
        setComparison(std::move(comparison->items));
    }
}

void BetaGeoRegionsModel::setComparison(std::optional<QList<BetaGeoComparisonRow>> comparison)
{
    m_comparison = std::move(comparison);
    Q_EMIT comparisonChanged();
}

// The region is taken by value because the coroutine outlives the call, and the caller's region
// may sit in a list that a load replaces. The retry keeps its own copy for the same reason.
QCoro::Task<> BetaGeoRegionsModel::remove(BetaGeoRegion region)
{
    QPointer self(this);
    HttpRequest request = BetaRequests::make("DELETE", { u"geo-regions"_s, region.id.wire() });
    const auto reply = co_await BetaRequests::act(m_app, std::move(request));
    if (!self)
        co_return;
    if (!reply) {
        m_retry.set(RetryAction::after(reply.error(), [this, region] { return remove(region); }));
        m_error = BetaRequests::failureText(reply.error());
        Q_EMIT changed();
        co_return;
    }
    co_await load();
}

// Without a region the editor gets an empty one, whose empty id makes isNew() true. The editor is
// a child of this model, and the QPointer keeps a late save callback from reaching a deleted
// model.
BetaGeoRegionEditorModel *BetaGeoRegionsModel::edit(std::optional<BetaGeoRegion> region)
{
    QPointer self(this);
    return new BetaGeoRegionEditorModel(
        m_app, m_project, region.value_or(BetaGeoRegion()),
        [self] {
            if (self)
                self->reload();
        },
        this);
}

} // namespace Pelorin

#include "moc_BetaGeoRegionsModel.cpp"
