/*
 * Turns the runner's status, the results of loads and single run records into the strings, named
 * colours and symbols that the dashboard shows. The time is passed in by the caller where a text
 * depends on it. tiles() builds its list in a fixed order, which the view matches to its widgets
 * by position, so a tile added or moved here must be matched there. Throughout, an optional
 * without a value becomes "—" and stays distinct from a real zero.
 */
#include "Overview/OverviewText.h"

#include "PelorinKit/Fmt.h"
#include "Runner/RunnerStatusColor.h"
#include "Shared/CountedWords.h"
#include "Shared/RunStatus.h"
#include "Workflows/LibraryRecords.h"

#include <algorithm>

namespace Pelorin::OverviewText {

namespace {

// Formats with the default locale, so 1234 becomes "1,234" where that locale groups digits with
// commas.
QString count(qint64 n)
{
    return QLocale().toString(n);
}

// Goes beneath a "—": while a load runs the figure may still arrive, afterwards it did not.
QString unreadDetail(bool loading)
{
    return loading ? QStringLiteral("Loading…") : QStringLiteral("Couldn't load");
}

Tile lastHourTile(const std::optional<OverviewStats> &stats, bool loading)
{
    // No statistics at all is a different case from statistics with zero runs, which fall through
    // to "No workflow runs" below.
    if (!stats)
        return { QStringLiteral("Last hour"), QStringLiteral("—"), unreadDetail(loading),
            NamedColor::Secondary, QStringLiteral("clock.arrow.circlepath"), NamedColor::Accent };
    const qint64 total = stats->totalRuns;
    const std::optional<double> rate = stats->successRate;
    const std::optional<qint64> failed = stats->failedRuns;
    Tile tile { QStringLiteral("Last hour"), counted(total, u"run", u"runs"), {}, NamedColor::Secondary,
        QStringLiteral("clock.arrow.circlepath"), NamedColor::Accent };
    // With no runs a success rate means nothing, so neither figure is shown. Otherwise the rate
    // arrives on a scale of 0 to 100 and is divided for Fmt::percent: 95 is passed as 0.95. With
    // 40 runs and 2 failed, the value is "40 runs" and the detail ends in "2 failed".
    if (total <= 0)
        tile.detail = QStringLiteral("No workflow runs");
    else
        // A figure the runner left out shows as none.
        tile.detail = (rate ? Fmt::percent(*rate / 100) : QStringLiteral("—")) + u" succeeded · "
            + (failed ? count(*failed) : QStringLiteral("—")) + u" failed";
    // A missing failure count leaves the detail in its secondary colour, as zero does.
    if (failed && *failed > 0)
        tile.detailColor = NamedColor::Red;
    return tile;
}

// The newest first, undated last, ties in list order. Only the keys and indices are sorted, and
// only as far as `limit`: hundreds of projects are large records.
template<typename Project> QList<Project> sortedByLastTest(QList<Project> projects, qsizetype limit)
{
    // Stands in for a missing date, so one integer comparison orders dated and undated projects
    // alike.
    const qint64 undated = wfDistantPast().toMSecsSinceEpoch();
    QList<std::pair<qint64, qsizetype>> order;
    order.reserve(projects.size());
    for (qsizetype i = 0; i < projects.size(); ++i)
        order.append(
            { projects[i].lastTestedAt ? projects[i].lastTestedAt->toMSecsSinceEpoch() : undated, i });
    // The clamp keeps the end inside the list: a limit above the size sorts everything, and a
    // negative one yields an empty result.
    const auto end = order.begin() + std::clamp<qsizetype>(limit, 0, order.size());
    // partial_sort is not stable, so the index decides between equal times. For times 5, 9, 5 and
    // a limit of 2, the result is the items at index 1 and then 0.
    std::partial_sort(order.begin(), end, order.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    QList<Project> newest;
    // Each index occurs once in the order, so no project is moved from twice. The list is this
    // function's own parameter.
    for (auto it = order.begin(); it != end; ++it)
        newest.append(std::move(projects[it->second]));
    return newest;
}

} // namespace

QList<Tile> tiles(const TileInputs &in)
{
    QList<Tile> tiles;
    const QString ownership = in.ownership == RunnerSupervisor::Ownership::Managed
        ? QStringLiteral("Managed")
        : QStringLiteral("Attached");
    tiles.append(
        { QStringLiteral("Runner"), in.phase.label(), ownership + u" · 127.0.0.1:" + QString::number(in.port),
            NamedColor::Secondary, QStringLiteral("bolt.horizontal.circle.fill"), statusColor(in.phase) });
    // The value is the sum of the three counts in the detail: 2 workflows, 1 app and 0 beta give
    // 3.
    tiles.append(
        { QStringLiteral("Running jobs"), count(in.activeWorkflows + in.activeAppTests + in.activeBetaTests),
            count(in.activeWorkflows) + u" workflows · " + count(in.activeAppTests) + u" app · "
                + count(in.activeBetaTests) + u" beta",
            NamedColor::Secondary, QStringLiteral("bolt.fill"), NamedColor::Orange });
    tiles.append(lastHourTile(in.lastHour, in.loading));
    // A read count of 0 gives the green "Within normal range". Without a count nothing is claimed
    // about the rates, and the tint stays neutral.
    if (in.anomalies) {
        const bool unusual = *in.anomalies > 0;
        tiles.append({ QStringLiteral("Anomalies"), count(*in.anomalies),
            unusual ? QStringLiteral("Unusual success rates") : QStringLiteral("Within normal range"),
            unusual ? NamedColor::Red : NamedColor::Secondary, QStringLiteral("waveform.path.ecg"),
            unusual ? NamedColor::Red : NamedColor::Green });
    } else {
        tiles.append({ QStringLiteral("Anomalies"), QStringLiteral("—"), unreadDetail(in.loading),
            NamedColor::Secondary, QStringLiteral("waveform.path.ecg"), NamedColor::Secondary });
    }
    // A count not read is none: "—" in its place, and no total of the two.
    const auto counted
        = [](const std::optional<qsizetype> &n) { return n ? count(*n) : QStringLiteral("—"); };
    // One part read and the other not still shows what is known: 12 app projects without a webapp
    // count give the value "—" and the detail "12 app projects · — webapps".
    const bool bothRead = in.appProjects && in.betaProjects;
    tiles.append({ QStringLiteral("Testing"),
        bothRead ? count(*in.appProjects + *in.betaProjects) : QStringLiteral("—"),
        !in.appProjects && !in.betaProjects
            ? unreadDetail(in.loading)
            : counted(in.appProjects) + u" app projects · " + counted(in.betaProjects) + u" webapps",
        NamedColor::Secondary, QStringLiteral("checklist"), NamedColor::Accent });
    // Every state other than connected reads as "Offline", and the number of events received is
    // shown either way.
    const bool connected = in.events == EventStream::State::connected;
    tiles.append(
        { QStringLiteral("Live events"), connected ? QStringLiteral("Connected") : QStringLiteral("Offline"),
            count(in.eventCount) + u" received", NamedColor::Secondary,
            QStringLiteral("dot.radiowaves.left.and.right"),
            connected ? NamedColor::Green : NamedColor::Secondary });
    return tiles;
}

AnomalyRow anomalyRow(const OverviewAnomaly &anomaly)
{
    AnomalyRow row;
    row.workflowName
        = anomaly.workflowName ? anomaly.workflowName->shown() : ShownText::ours(QStringLiteral("Workflow"));
    // An exact match: any other direction, even an unknown one, gives the up arrow.
    row.below = anomaly.direction == u"below";
    // A rate the runner left out shows as none.
    const auto percent = [](const std::optional<double> &rate) {
        return rate ? Fmt::percent(*rate / 100) : QStringLiteral("—");
    };
    QString caption
        = u"Success " + percent(anomaly.value) + u" vs " + percent(anomaly.baseline) + u" typical · ";
    // One decimal with its sign kept: 2.34 becomes "2.3σ" and -2.34 becomes "-2.3σ".
    if (const std::optional<double> deviation = anomaly.deviation)
        caption += QString::asprintf("%.1f", *deviation) + u"σ";
    row.caption = ShownText::ours(caption);
    return row;
}

std::optional<std::pair<qint64, qint64>> progress(const WorkflowRun &run)
{
    if (run.totalSteps < 1)
        return std::nullopt;
    // A completed run counts as full whatever its step index says. Any other is held between 0 and
    // the total: of 8 steps, an index of 3 gives 3, 9 gives 8, and a missing or negative one gives
    // 0.
    const qint64 done = run.status == u"completed"
        ? run.totalSteps
        : std::min(run.currentStepIndex.value_or(0), run.totalSteps);
    return std::pair { std::max<qint64>(0, done), run.totalSteps };
}

QString elapsed(const WorkflowRun &run, const QDateTime &now)
{
    if (!run.startedAt)
        return QStringLiteral("—");
    return Fmt::duration(double(run.startedAt->msecsTo(now)));
}

QString duration(const WorkflowRun &run, const QDateTime &now)
{
    if (RunStatus::isActive(run.status.wire()))
        return QStringLiteral("—");
    // Both ends fall back to the same `now`, so a run with neither date has a length of zero.
    const QDateTime start = run.startedAt.value_or(now);
    const QDateTime end = run.completedAt.value_or(now);
    return Fmt::duration(double(start.msecsTo(end)));
}

// The noun is passed in the singular and takes an "s" for every count but 1, so zero gives "0 app
// tests running".
QString runningCount(qsizetype n, const QString &noun)
{
    return count(n) + u' ' + noun + (n == 1 ? QString() : QStringLiteral("s")) + u" running";
}

QList<AppTestProject> recentlyTested(QList<AppTestProject> projects, qsizetype limit)
{
    return sortedByLastTest(std::move(projects), limit);
}

QList<OverviewWebapp> recentlyTested(QList<OverviewWebapp> projects, qsizetype limit)
{
    return sortedByLastTest(std::move(projects), limit);
}

ShownText eventLabel(const RunnerEvent &event)
{
    // A type of the runner's own: its row form, one line and bounded, laid out at every paint.
    return Outside(QString(event.type().wire()).replace(u'_', u' ')).row();
}

} // namespace Pelorin::OverviewText
