/*
 * Compares the findings of two runs of one project and sorts them into new, fixed and persisting.
 * appeared() starts two loads: the run list, which also fills in a side nobody chose, and the
 * findings of both runs. Changing the pair, by hand or through that filling in, announces the
 * change and loads the findings again. Both findings replies must decode before anything is split,
 * and large ones are handled on a pool thread. After each wait a load checks that the model still
 * exists and was not cancelled before it touches a member.
 */
#include "BetaTesting/BetaRunCompareModel.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaInsights.h"
#include "BetaTesting/BetaRequests.h"
#include "Runner/RunnerClient.h"
#include "Shared/Both.h"

#include <QCoroFuture>
#include <QPointer>
#include <QSet>
#include <QtConcurrentRun>
#include <algorithm>

namespace Pelorin {

namespace {

// Replies holding this many findings together are read and split on a pool thread: a thousand a
// side took the window a good part of a frame.
constexpr qsizetype compareOffThreadFindings = 200;

// Each side keeps its own error, so the caller can tell which run could not be read.
struct CompareLists
{
    std::expected<QList<BetaFinding>, ShownText> a;
    std::expected<QList<BetaFinding>, ShownText> b;
    BetaRunCompareModel::Split split;
};

// Works on its arguments alone and touches no model, which is what lets it run on a pool thread.
CompareLists compareRead(const ParsedAnswer &a, const ParsedAnswer &b)
{
    CompareLists lists { BetaInsights::runFindingsIn(RunnerClient::decode<BetaFindingsReply>(a)),
        BetaInsights::runFindingsIn(RunnerClient::decode<BetaFindingsReply>(b)), {} };
    if (lists.a && lists.b)
        lists.split = BetaRunCompareModel::split(*lists.a, *lists.b);
    return lists;
}

QDateTime distantFuture()
{
    return QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
}

// The returned call keeps its own copy of the run id but only a reference to the app, which must
// outlive the request.
auto findingsOf(AppModel &app, const QString &runId)
{
    return [&app, runId](CancellationToken cancel) {
        HttpRequest request = BetaRequests::make(
            "GET", { QStringLiteral("runs"), runId, QStringLiteral("findings") }, std::nullopt, cancel);
        request.query = { { QStringLiteral("limit"), QString::number(BetaRunCompareModel::findingsLimit) } };
        return TestingRequests::sendRaw(BetaRequests::link(app), std::move(request));
    };
}

// A side's call noting in `failed` that it was the first to fail: the pair's failure is the first.
// Its answer is parsed here, and decoded with the other's, off the main thread when large.
QCoro::Task<std::expected<ParsedAnswer, RunnerError>> sideOf(AppModel &app, QString runId,
    std::shared_ptr<std::optional<BetaRunCompareModel::Side>> failed, BetaRunCompareModel::Side side,
    CancellationToken cancel)
{
    auto fetching = findingsOf(app, runId)(cancel); // named: see Gcc12Coroutines.h
    const auto bytes = co_await std::move(fetching);
    // The error is just a starting value; each branch below replaces it.
    std::expected<ParsedAnswer, RunnerError> reply = std::unexpected(RunnerError::unreadable());
    if (!bytes)
        reply = std::unexpected(bytes.error());
    else if (ParsedAnswer parsed = RunnerClient::parse(*bytes); parsed.hasError())
        reply = std::unexpected(parsed.error());
    else
        reply = std::move(parsed);
    // If the later run's call fails first, this holds Later, and a failure of the other call after
    // it changes nothing.
    if (!reply && !*failed)
        *failed = side;
    co_return reply;
}

} // namespace

// A run whose status is not in this list is neither offered by finishedRuns() nor picked by
// chooseMissing().
const QStringList &BetaRunCompareModel::finishedStatuses()
{
    static const QStringList list { QStringLiteral("completed"), QStringLiteral("failed"),
        QStringLiteral("stopped"), QStringLiteral("passed"), QStringLiteral("error"),
        QStringLiteral("skipped"), QStringLiteral("cancelled"), QStringLiteral("timed_out") };
    return list;
}

// Two findings are the same when URL, category and title all agree. One whose severity alone
// changed therefore still matches.
QString BetaRunCompareModel::matchKey(const BetaFinding &finding)
{
    return finding.url.wire() + u"::" + finding.category.wire() + u"::"
        + finding.title.wire(); // not shown: a match key
}

// If a has keys K1 and K2 and b has K2 and K3, then K3 is added, K2 persisting and K1 fixed.
// Persisting entries are the later run's records. Findings sharing a key are not merged: two with
// K3 in b give two added entries.
BetaRunCompareModel::Split BetaRunCompareModel::split(
    const QList<BetaFinding> &a, const QList<BetaFinding> &b)
{
    QSet<QString> keysA, keysB;
    for (const BetaFinding &finding : a)
        keysA.insert(matchKey(finding));
    for (const BetaFinding &finding : b)
        keysB.insert(matchKey(finding));
    Split result;
    for (const BetaFinding &finding : b)
        (keysA.contains(matchKey(finding)) ? result.persisting : result.added).append(finding);
    for (const BetaFinding &finding : a)
        if (!keysB.contains(matchKey(finding)))
            result.fixed.append(finding);
    return result;
}

BetaRunCompareModel::BetaRunCompareModel(AppModel &app, QString projectId, std::optional<QString> runA,
    std::optional<QString> runB, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_projectId(std::move(projectId))
    , m_runA(std::move(runA))
    , m_runB(std::move(runB))
{ }

BetaRunCompareModel::~BetaRunCompareModel() = default;

void BetaRunCompareModel::appeared()
{
    // With both ids given, the findings load does not wait for the run list. With one missing it
    // returns at once, and loadRuns() starts it again after choosing.
    detach(reloadRuns());
    detach(reloadFindings());
}

void BetaRunCompareModel::disappeared()
{
    m_loadRuns.cancel();
    m_loadFindings.cancel();
}

// Keeps the order of m_runs, newest first, which chooseMissing() depends on.
QList<BetaRun> BetaRunCompareModel::finishedRuns() const
{
    QList<BetaRun> list;
    for (const BetaRun &run : m_runs)
        if (finishedStatuses().contains(run.status))
            list.append(run);
    return list;
}

QString BetaRunCompareModel::cutText() const
{
    const auto cut = [this](const std::optional<QString> &id, const QList<BetaFinding> &list) {
        const auto run = std::find_if(
            m_runs.begin(), m_runs.end(), [&id](const BetaRun &r) { return id && r.id.key() == *id; });
        // A run that is not in the list, or has no count, passes 0 as its total.
        return BetaTesting::findingsCutText(
            list.size(), findingsLimit, run != m_runs.end() ? run->findingsCount.value_or(0) : 0);
    };
    QString text;
    const std::pair<QString, QStringView> sides[]
        = { { cut(m_runA, m_a), u" of the earlier run" }, { cut(m_runB, m_b), u" of the later run" } };
    for (const auto &[side, name] : sides) {
        if (side.isEmpty())
            continue;
        // One sentence: a second side goes on after the semicolon in lower case.
        text += text.isEmpty() ? side : u"; " + side.front().toLower() + side.sliced(1);
        text += name;
    }
    if (text.isEmpty())
        return {};
    return text + u". New, fixed and persisting compare these only.";
}

void BetaRunCompareModel::setRunA(std::optional<QString> id)
{
    if (id == m_runA)
        return;
    m_runA = std::move(id);
    pairChanged();
}

void BetaRunCompareModel::setRunB(std::optional<QString> id)
{
    if (id == m_runB)
        return;
    m_runB = std::move(id);
    pairChanged();
}

void BetaRunCompareModel::swap()
{
    // Covers two unset sides as well as two equal ones: there is nothing to exchange and no reason
    // to load again.
    if (m_runA == m_runB)
        return;
    std::swap(m_runA, m_runB);
    pairChanged();
}

void BetaRunCompareModel::pairChanged()
{
    Q_EMIT changed();
    detach(reloadFindings());
}

QCoro::Task<> BetaRunCompareModel::reloadRuns()
{
    co_await m_loadRuns.run([this](CancellationToken cancel) { return loadRuns(cancel); });
}

QCoro::Task<> BetaRunCompareModel::loadRuns(CancellationToken cancel)
{
    QPointer self(this);
    HttpRequest request = BetaRequests::make(
        "GET", { QStringLiteral("projects"), m_projectId, QStringLiteral("runs") }, std::nullopt, cancel);
    auto read = co_await BetaRequests::get<BetaRunsReply>(m_app, std::move(request));
    // The model may have been destroyed during the wait, so self is tested before any member is
    // used.
    if (!self || cancel.isCancelled())
        co_return;
    // A failure leaves m_runs alone, so a list loaded earlier stays available.
    if (!read) {
        m_runsState = LoadState::failed(BetaRequests::failureText(read.error()));
        Q_EMIT changed();
    } else {
        QList<BetaRun> runs = std::move(read->items);
        m_runsState = LoadState::loaded();
        // Newest first; runs with the same start keep the order of the reply.
        std::stable_sort(runs.begin(), runs.end(),
            [](const BetaRun &x, const BetaRun &y) { return x.startedSortKey() > y.startedSortKey(); });
        m_runs = std::move(runs);
        // The pair is remembered so that the findings are loaded again only if chooseMissing()
        // filled a side.
        const std::optional<QString> a = m_runA, b = m_runB;
        chooseMissing();
        Q_EMIT changed();
        if (a != m_runA || b != m_runB)
            detach(reloadFindings());
    }
}

// With finished runs started at 12:00, 11:00 and 10:00 and nothing chosen, the later side becomes
// 12:00 and the earlier 11:00. If 11:00 was given as the later, the earlier becomes 10:00. A side
// already set is never replaced, and with no older run the earlier stays unset.
void BetaRunCompareModel::chooseMissing()
{
    const QList<BetaRun> finished = finishedRuns();
    if (!m_runB && !finished.isEmpty())
        m_runB = finished.first().id.key();
    if (m_runA)
        return;
    // Used when the later run is not in the list: the newest finished run then qualifies as the
    // earlier one.
    QDateTime reference = distantFuture();
    if (m_runB) {
        // Searches all runs, not just the finished ones, as the caller may have chosen one still
        // going.
        for (const BetaRun &run : m_runs) {
            if (run.id.key() == *m_runB) {
                reference = run.startedSortKey();
                break;
            }
        }
    }
    for (const BetaRun &run : finished) {
        if (run.id.key() != m_runB && run.startedSortKey() < reference) {
            m_runA = run.id.key();
            return;
        }
    }
}

QCoro::Task<> BetaRunCompareModel::reloadFindings()
{
    if (!m_runA || !m_runB)
        co_return;
    const auto make
        = [this, a = *m_runA, b = *m_runB](CancellationToken cancel) { return loadFindings(a, b, cancel); };
    co_await m_loadFindings.run(make);
}

QCoro::Task<> BetaRunCompareModel::loadFindings(QString a, QString b, CancellationToken cancel)
{
    QPointer self(this);
    m_state = LoadState::loading();
    m_failedSide.reset();
    Q_EMIT changed();
    // Shared, because both calls write to it and this coroutine reads it afterwards.
    const auto failed = std::make_shared<std::optional<Side>>();
    const auto callA
        = [this, a, failed](CancellationToken c) { return sideOf(m_app, a, failed, Side::Earlier, c); };
    const auto callB
        = [this, b, failed](CancellationToken c) { return sideOf(m_app, b, failed, Side::Later, c); };
    const auto replies = co_await both(callA, callB, cancel);
    if (!self || cancel.isCancelled())
        co_return;
    // The lists of another pair are never shown under this pair's runs after a failure.
    const auto dropOthers = [this, pair = std::pair(a, b)] {
        // A failed reload of the same pair keeps the lists it already had.
        if (m_listsOf != pair) {
            m_a.clear();
            m_b.clear();
            m_split = {};
        }
    };
    if (!replies) {
        dropOthers();
        m_failedSide = *failed;
        m_state = LoadState::failed(BetaRequests::failureText(replies.error()));
        Q_EMIT changed();
        co_return;
    }
    // Counted before decoding, to choose the thread: 120 and 80 findings make 200 and go to the
    // pool, 120 and 79 are read here.
    const qsizetype findings = replies->first.countUnder("findings") + replies->second.countUnder("findings");
    CompareLists lists { std::unexpected(ShownText()), std::unexpected(ShownText()), {} };
    if (findings >= compareOffThreadFindings) {
        QFuture<CompareLists> reading = QtConcurrent::run(compareRead, replies->first, replies->second);
        lists = co_await reading;
        // Waiting for the pool is a second suspension, so the same check is needed again.
        if (!self || cancel.isCancelled())
            co_return;
    } else {
        lists = compareRead(replies->first, replies->second);
    }
    if (lists.a && lists.b) {
        // Lists, split and pair are replaced together, so m_listsOf always names the runs the
        // lists came from.
        m_a = std::move(*lists.a);
        m_b = std::move(*lists.b);
        m_split = std::move(lists.split);
        m_listsOf = { a, b };
        m_state = LoadState::loaded();
    } else {
        dropOthers();
        // If neither side could be read, the earlier run's error is the one reported.
        m_failedSide = lists.a ? Side::Later : Side::Earlier;
        m_state = LoadState::failed(lists.a ? lists.b.error() : lists.a.error());
    }
    Q_EMIT changed();
}

} // namespace Pelorin

#include "moc_BetaRunCompareModel.cpp"
