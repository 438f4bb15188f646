/*
 * Loads the figures that cover every webapp and derives the tiles, the sorted rows and the failure
 * text from them. start() copies the page's projects and begins the first load; refresh() and a
 * change of the ids begin later ones, each run through m_load with its own cancellation token.
 * load() awaits the two totals and emits changed(), then up to three workers fill a shared list of
 * entries, which it moves into the hashes in one go before emitting again. The getters read
 * members only, so between the two phases they pair new totals with the previous load's grades and
 * runs.
 */
#include "BetaTesting/BetaAggregateModel.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaInsights.h"
#include "BetaTesting/BetaRequests.h"
#include "BetaTesting/BetaTestingModel.h"
#include "Charts/StaleFigures.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/CountedWords.h"
#include "Shared/OutsideText.h"
#include "TestingKit/TestingSort.h"

#include <QPointer>
#include <array>
#include <memory>

namespace Pelorin {

namespace {

// What one webapp's two calls gave. The two read flags are kept apart from the values because a
// call can succeed and still bring nothing: a webapp without runs has runsRead set and latest
// empty.
struct Entry
{
    std::optional<BetaReliability> reliability;
    std::optional<BetaRun> latest;
    bool reliabilityRead = false;
    bool runsRead = false;
    std::optional<RunnerError> error; // the first of its two calls to fail
};

// An analytics reply that carries none of the figures the pane reads is of the wrong shape: read
// as absent, it would show a runner of no runs.
std::expected<BetaAnalytics, RunnerError> analyticsIn(
    const std::expected<BetaAnalytics, RunnerError> &analytics)
{
    // Presence is tested, not value: a reply holding only totalRuns 0 passes, and one with none of
    // the four fields becomes an error.
    if (analytics && !analytics->totalProjects && !analytics->totalRuns && !analytics->totalFindings
        && !analytics->avgReliabilityScore)
        return std::unexpected(RunnerError::unreadable());
    return analytics;
}

// Built outside the coroutines: see Gcc12Coroutines.h.
HttpRequest reliabilityGet(const QString &id, CancellationToken cancel)
{
    return BetaRequests::make("GET", { QStringLiteral("analytics"), QStringLiteral("reliability"), id },
        std::nullopt, std::move(cancel));
}

HttpRequest runsGet(const QString &id, CancellationToken cancel)
{
    return BetaRequests::make(
        "GET", { QStringLiteral("projects"), id, QStringLiteral("runs") }, std::nullopt, std::move(cancel));
}

// The segment picks which totals are asked for: "analytics" gives the path analytics, aggregate
// and "projects" gives projects, aggregate.
HttpRequest aggregateGet(const QString &segment, CancellationToken cancel)
{
    return BetaRequests::make(
        "GET", { segment, QStringLiteral("aggregate") }, std::nullopt, std::move(cancel));
}

// Takes the next webapp until none is left; each webapp's two calls run together, quietly: a failed
// per-webapp call only blanks its row.
QCoro::Task<> worker(RunnerClient client, QStringList ids, std::shared_ptr<qsizetype> next,
    std::shared_ptr<QList<Entry>> entries, CancellationToken cancel)
{
    while (*next < ids.size() && !cancel.isCancelled()) {
        // The index is taken and advanced before the first co_await. The workers share one thread,
        // so no two of them can get the same webapp.
        const qsizetype index = (*next)++;
        // Both tasks are created before either is awaited, so the two requests overlap. Awaiting
        // the first before creating the second would halve the number in flight.
        auto reliabilityTask
            = TestingRequests::getQuietly<BetaReliability>(client, reliabilityGet(ids[index], cancel));
        auto runsTask = TestingRequests::getQuietly<BetaRunsReply>(client, runsGet(ids[index], cancel));
        const auto reliability = co_await std::move(reliabilityTask);
        const auto runs = co_await std::move(runsTask);
        Entry &entry = (*entries)[index];
        if (reliability) {
            entry.reliability = *reliability;
            // A 404 counts as read with no grade: the row shows "—" but isn't listed among the
            // unread grades, and entry.error stays free for a failure of the runs call.
            entry.reliabilityRead = true;
        } else {
            // A webapp the runner has no grade for yet.
            entry.reliabilityRead = reliability.error().isServer() && reliability.error().status() == 404;
            if (!entry.reliabilityRead)
                entry.error = reliability.error();
        }
        if (runs) {
            entry.latest = TestingSort::latest(runs->items, &BetaRun::startedSortKey);
            entry.runsRead = true;
        } else if (!entry.error) {
            // Reached only when the grade call left no error, so with both calls failing the
            // grade's reason is the one kept.
            entry.error = runs.error();
        }
    }
}

QStringList idsOf(const QList<BetaProject> &projects)
{
    QStringList ids;
    for (const BetaProject &project : projects)
        ids.append(project.id.wire());
    return ids;
}

} // namespace

BetaAggregateModel::BetaAggregateModel(BetaTestingModel &page, QObject *parent)
    : QObject(parent)
    , m_page(page)
{ }

BetaAggregateModel::~BetaAggregateModel() = default;

void BetaAggregateModel::start()
{
    m_projects = m_page.projects();
    connect(&m_page, &BetaTestingModel::projectsChanged, this, &BetaAggregateModel::projectsChanged);
    refresh();
}

void BetaAggregateModel::projectsChanged()
{
    // Must be worked out before m_projects is replaced, or the two id lists would always be equal
    // and nothing would reload. A renamed webapp gives equal ids but unequal projects: changed()
    // fires and no request is sent.
    const bool reloads = idsOf(m_page.projects()) != idsOf(m_projects);
    if (m_page.projects() == m_projects)
        return;
    m_projects = m_page.projects();
    Q_EMIT changed();
    if (reloads)
        refresh();
}

QList<BetaAggregateModel::Tile> BetaAggregateModel::tiles() const
{
    // Takes the first figure present. With totalProjects left out and 7 webapps on the page, the
    // Webapps tile shows 7; the other tiles pass no fallback and show "—".
    const auto number = [](std::optional<qint64> n, std::optional<qint64> fallback) {
        return ShownText::ours(n ? QString::number(*n)
                : fallback       ? QString::number(*fallback)
                                 : QStringLiteral("—"));
    };
    // A figure the runner left out, or a reply never read, shows "—", never 0.
    const auto figure = [this](std::optional<qint64> BetaAnalytics::*member) {
        return m_aggregate ? (*m_aggregate).*member : std::nullopt;
    };
    // BetaAggregateView pairs these with its tile widgets and tints by position, so a new or moved
    // entry needs the same change there.
    return {
        { ShownText::ours(QStringLiteral("Webapps")),
            number(figure(&BetaAnalytics::totalProjects), m_projects.size()), QStringLiteral("macwindow") },
        { ShownText::ours(QStringLiteral("Runs")), number(figure(&BetaAnalytics::totalRuns), std::nullopt),
            QStringLiteral("play.circle") },
        { ShownText::ours(QStringLiteral("Findings")),
            number(figure(&BetaAnalytics::totalFindings), std::nullopt), QStringLiteral("ladybug") },
        { ShownText::ours(QStringLiteral("Critical")),
            number(m_totals ? std::optional(m_totals->criticalCount) : std::nullopt, std::nullopt),
            QStringLiteral("exclamationmark.octagon.fill") },
        { ShownText::ours(QStringLiteral("Avg reliability")),
            number(figure(&BetaAnalytics::avgReliabilityScore), std::nullopt),
            QStringLiteral("gauge.with.dots.needle.67percent") },
    };
}

QList<BetaProject> BetaAggregateModel::rows() const
{
    QList<BetaProject> rows = m_projects;
    const auto critical = [this](const BetaProject &p) {
        const auto it = m_latest.constFind(p.id.wire());
        return it == m_latest.cend() ? qint64(0) : it->criticalCount;
    };
    // The sort is stable so that equal counts keep the page's order: counts of 0, 3, 0 for A, B, C
    // give B, A, C. A webapp without a latest run counts as 0.
    std::stable_sort(rows.begin(), rows.end(),
        [&critical](const BetaProject &a, const BetaProject &b) { return critical(a) > critical(b); });
    return rows;
}

ShownText BetaAggregateModel::failureText() const
{
    QStringList stale;
    QStringList unread;
    // Sorts a failed call's figures by whether an older value is still on show: with one they are
    // stale, without one they are unread. A call that succeeded adds nothing.
    const auto name = [&](bool failed, bool shown, const QStringList &figures) {
        if (failed)
            (shown ? stale : unread).append(figures);
    };
    name(m_aggregateFailed, m_aggregate.has_value(),
        { QStringLiteral("Runs"), QStringLiteral("Findings"), QStringLiteral("Avg reliability") });
    name(m_totalsFailed, m_totals.has_value(), { QStringLiteral("Critical") });
    if (!m_unreadGrades.isEmpty())
        unread.append(u"the grade of " + counted(m_unreadGrades.size(), u"webapp", u"webapps"));
    if (!m_unreadRuns.isEmpty())
        unread.append(u"the latest run of " + counted(m_unreadRuns.size(), u"webapp", u"webapps"));
    // The figures are named from our own table.
    QList<ShownText> lines { m_state.isFailed() ? m_state.message : ShownText(),
        ShownText::ours(StaleFigures::text(stale, 4)), ShownText::ours(StaleFigures::unread(unread)) };
    // Why a webapp's figures are missing, once, when the load's own failure didn't say it.
    if (!lines.contains(m_webappFailure))
        lines.append(m_webappFailure);
    return OutsideText::lines(lines);
}

bool BetaAggregateModel::runsRead(const QString &projectId) const
{
    return !m_unreadRuns.contains(projectId);
}

std::optional<BetaRun> BetaAggregateModel::latest(const QString &projectId) const
{
    const auto it = m_latest.constFind(projectId);
    return it == m_latest.cend() ? std::nullopt : std::optional(*it);
}

std::optional<Outside> BetaAggregateModel::grade(const QString &projectId) const
{
    const auto it = m_reliability.constFind(projectId);
    return it != m_reliability.cend() ? it->grade : std::nullopt;
}

Outside BetaAggregateModel::gradeDetails(const QString &projectId) const
{
    const auto it = m_reliability.constFind(projectId);
    return it != m_reliability.cend() ? it->details.value_or(Outside()) : Outside();
}

QCoro::Task<> BetaAggregateModel::reload()
{
    // Only the first 40 webapps in page order are asked for; with 55 on the page the last 15 send
    // no requests. The ids are copied into the load, so a later change of m_projects can't shift
    // the indexes it works with.
    const QStringList ids = idsOf(m_projects.mid(0, queried));
    const auto make = [this, ids](CancellationToken cancel) { return load(ids, cancel); };
    co_await m_load.run(make);
}

void BetaAggregateModel::refresh()
{
    detach(reload());
}

QCoro::Task<> BetaAggregateModel::load(QStringList ids, CancellationToken cancel)
{
    // The model can be destroyed while this coroutine is suspended. After each phase self is
    // tested before a member is touched, and the token is tested so that an outdated load writes
    // nothing.
    QPointer self(this);
    m_state = LoadState::loading();
    Q_EMIT changed();
    AppModel &app = m_page.app();
    // Each of the two is kept when it reads, whatever the other does.
    auto analyticsTask
        = BetaRequests::get<BetaAnalytics>(app, aggregateGet(QStringLiteral("analytics"), cancel));
    auto totalsTask
        = BetaRequests::get<BetaProjectTotals>(app, aggregateGet(QStringLiteral("projects"), cancel));
    const auto analytics = analyticsIn(co_await std::move(analyticsTask));
    const auto totals = co_await std::move(totalsTask);
    if (!self || cancel.isCancelled())
        co_return;
    // A failed call leaves the older value in place; the flags set below then tell failureText()
    // to name it as stale.
    if (analytics)
        m_aggregate = *analytics;
    if (totals)
        m_totals = *totals;
    m_aggregateFailed = !analytics;
    m_totalsFailed = !totals;
    // Either failure fails the load. When both fail, the analytics error supplies the message.
    m_state = analytics && totals
        ? LoadState::loaded()
        : LoadState::failed(BetaRequests::failureText(!analytics ? analytics.error() : totals.error()));
    Q_EMIT changed();

    const RunnerClient client = app.auth().client(app.supervisor().endpoint());
    auto next = std::make_shared<qsizetype>(0);
    // One slot per id, made up front, so workers can finish in any order and each result still
    // lines up with ids[i]. The shared pointers keep the index and the list alive for as long as a
    // worker runs.
    auto entries = std::make_shared<QList<Entry>>(ids.size());
    std::vector<QCoro::Task<>> workers;
    // Each worker has two requests open, so 6 / 2 gives three workers. Two ids start two workers;
    // no ids start none, and the steps below just clear the failure lists.
    for (int n = 0; n < inFlight / 2 && n < ids.size(); ++n)
        workers.push_back(worker(client, ids, next, entries, cancel));
    // The workers are already running, so awaiting them in turn only waits for the slowest.
    for (QCoro::Task<> &running : workers)
        co_await std::move(running);
    if (!self || cancel.isCancelled())
        co_return;
    // Cleared only after the last cancellation test, so a cancelled load keeps the previous
    // failure lists.
    m_unreadGrades.clear();
    m_unreadRuns.clear();
    m_webappFailure = {};
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const Entry &entry = (*entries)[i];
        if (entry.error && m_webappFailure.isEmpty())
            m_webappFailure = BetaRequests::failureText(*entry.error);
        if (!entry.reliabilityRead)
            m_unreadGrades.insert(ids[i]);
        if (!entry.runsRead)
            m_unreadRuns.insert(ids[i]);
        if (entry.reliability)
            m_reliability.insert(ids[i], *entry.reliability);
        else
            m_reliability.remove(ids[i]);
        if (entry.latest)
            m_latest.insert(ids[i], *entry.latest);
        else
            m_latest.remove(ids[i]);
    }
    Q_EMIT changed();
}

} // namespace Pelorin

#include "moc_BetaAggregateModel.cpp"
