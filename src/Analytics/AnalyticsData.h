#pragma once
// The window and tab of the Analytics pages, their stored settings, and the record of the runner's
// statistics replies with the table of requests that fills it, and how the pages read the runner.
#include "Analytics/AnalyticsRecords.h"
#include "Analytics/WorkflowAnalyticsRecords.h"
#include "Runner/ErrorReporting.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerError.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/HttpCall.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONValue.h"
#include "Shared/UserDefaults.h"
#include "Workflows/WFRunner.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <expected>
#include <optional>
#include <vector>

namespace Pelorin {

enum class AnalyticsPeriod { Week, Month, Quarter };

namespace AnalyticsPeriods {
QList<AnalyticsPeriod> all();
QString rawValue(AnalyticsPeriod period); // "7d", "30d", "90d"
QString label(AnalyticsPeriod period); // "7 days", …
qint64 seconds(AnalyticsPeriod period);
int days(AnalyticsPeriod period);
// Any other text, or none, is the month.
AnalyticsPeriod parse(const std::optional<QString> &raw);
} // namespace AnalyticsPeriods

enum class AnalyticsTab { Overview, Workflows, Quality, Productivity };

namespace AnalyticsTabs {
QList<AnalyticsTab> all();
QString rawValue(AnalyticsTab tab); // also the label
// Exact raw values only ("quality" is the Overview).
AnalyticsTab parse(const std::optional<QString> &raw);
} // namespace AnalyticsTabs

// Shared by the Analytics page and every workflow's analytics page.
inline const Setting<std::optional<QString>> analyticsPeriodSetting { "analytics.period" };
inline const Setting<std::optional<QString>> analyticsTabSetting { "analytics.tab" };
inline const Setting<double> analyticsHourlyRateSetting { "analytics.hourlyRate", 50.0 };

namespace AnalyticsPeriods {
// The shared window as stored ("analytics.period"), and storing a new one.
AnalyticsPeriod stored(const UserDefaults &defaults);
void store(UserDefaults &defaults, AnalyticsPeriod period);
} // namespace AnalyticsPeriods

// The decoded replies of one load: lists hold a reply's member, optionals the whole reply.
struct AnalyticsData
{
    std::optional<AnalyticsStats> stats;
    std::optional<AnalyticsStats> previous;
    QList<AnalyticsDayStats> timeseries;
    QList<AnalyticsHeatmapCell> heatmap;
    QList<AnalyticsAnomaly> anomalies;
    QList<AnalyticsInsightCard> proactive;
    QList<AnalyticsFlakiness> flakiness;
    std::optional<AnalyticsPercentiles> percentiles;
    QList<AnalyticsBucket> histogram;
    QList<AnalyticsDormantWorkflow> dormant;
    QList<AnalyticsFailingWorkflow> topFailed;
    QList<AnalyticsCorrelatedFailure> correlated;
    QList<AnalyticsStepTime> stepBreakdown;
    std::optional<AnalyticsIntervention> intervention;
    QList<AnalyticsQualityDay> quality;
    QList<WorkflowStatsEntry> workflows;
    QList<WorkflowHealthEntry> health;
    std::optional<AnalyticsProductivity> productivity;
    std::optional<AnalyticsROI> roi;
    // The names (AnalyticsRequests::figureNames) of the figures shown as an earlier load read them,
    // because their last request failed; in field order.
    QStringList stale;
    // The names of the figures whose last request failed with nothing of an earlier load to show in
    // their place, so their cards show none; in field order.
    QStringList unread;

    friend bool operator==(const AnalyticsData &, const AnalyticsData &) = default;
};

// One statistics request: its path below the API root, its whole query, and the reply member kept
// (empty: the whole reply).
struct AnalyticsRequest
{
    QString path;
    QList<HttpQueryItem> query;
    QString member;
};

namespace AnalyticsRequests {
// One authenticated request on the runner in use, its reply decoded as `Reply`. A failure has gone to
// the account (a 401 signs it out) and to the error reports before it is returned. Main thread.
template<class Reply>
QCoro::Task<std::expected<Reply, RunnerError>> read(WFRunnerLink runner, HttpRequest request)
{
    QPointer<RunnerAuth> auth(&runner.auth);
    const RunnerClient client = runner.auth.client(runner.supervisor.endpoint());
    auto getting = client.get<Reply>(std::move(request)); // named: see Gcc12Coroutines.h
    auto reply = co_await std::move(getting);
    if (!reply) {
        if (auth)
            auth->handle(reply.error());
        ErrorReporting::reportRunner(reply.error());
    }
    co_return reply;
}
// A GET of the analytics pages: 30 s, cancelled with `cancel`.
HttpRequest get(UrlPath path, QList<HttpQueryItem> query, CancellationToken cancel);
// Whole epoch milliseconds as decimal text.
QString millis(const QDateTime &instant);
// The current window's "from" and "to", ending at `now`.
QList<HttpQueryItem> window(AnalyticsPeriod period, const QDateTime &now);
// The eighteen requests of a load, in the record's field order (roi excluded).
QList<AnalyticsRequest> table(AnalyticsPeriod period, const QDateTime &now);

// A whole reply read as a figure's record: one holding none of its record's members is no figure of
// the runner's, as read as one `{}` would show as a card of dashes beside the others, unsaid.
template<TableRecord T> struct WholeFigures
{
    T record;

    static WholeFigures decode(JSONDecoder &decoder)
    {
        WholeFigures result;
        const JSONValue &reply = decoder.value();
        if (!T::fields.apply([&](const auto &...field) { return (!reply[field.key].isNull() || ...); })) {
            decoder.fail(DecodingError::Kind::DataCorrupted, QStringLiteral("None of the figures"));
            return result;
        }
        T::fields.apply([&](const auto &...field) {
            (decoder.readMember(field.key, result.record.*field.member, field.form), ...);
        });
        return result;
    }
};
using AnalyticsROIReply = WholeFigures<AnalyticsROI>;

// One request's outcome: a record holding only the field it fills, or its failure.
using Figure = std::expected<AnalyticsData, RunnerError>;
// The table's request `index` on `client`, its reply decoded as its field's record: a list of whole
// records under its member, or a whole reply holding at least one of its figures.
QCoro::Task<Figure> fetch(RunnerClient client, std::size_t index, HttpRequest request);
// The record from the eighteen outcomes in table order, each decoded as its field's record. A failed
// request, or a reply that doesn't decode (a list holding anything but its records, a figure of the
// wrong type, a whole reply holding none of its figures), keeps its field of `kept` (the last record
// of the same window and account, or an empty one), which is then stale when it holds a figure and
// unread when not; `roi` and whether it is stale or unread are kept's.
AnalyticsData assemble(const std::vector<Figure> &outcomes, const AnalyticsData &kept);
// What the page calls each of the record's nineteen fields, in field order ("ROI" last).
const QStringList &figureNames();
// The names of the fields of `data` that hold a figure, in field order.
QStringList shownFigures(const AnalyticsData &data);
// "/insights/roi"'s query: the rate without decimals.
QList<HttpQueryItem> roiQuery(double hourlyRate);
// The export's query, keys in order: format, from, to.
QList<HttpQueryItem> exportQuery(bool csv, AnalyticsPeriod period, const QDateTime &now);
// "pelorin-analytics-30d.csv"
QString exportName(bool csv, AnalyticsPeriod period);
} // namespace AnalyticsRequests

} // namespace Pelorin
