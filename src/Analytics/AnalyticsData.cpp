#include "Analytics/AnalyticsData.h"

#include "Runner/RunnerClient.h"

#include <QMap>
#include <QObject>
#include <array>
#include <variant>

namespace Pelorin {

namespace AnalyticsPeriods {

QList<AnalyticsPeriod> all()
{
    return { AnalyticsPeriod::Week, AnalyticsPeriod::Month, AnalyticsPeriod::Quarter };
}

QString rawValue(AnalyticsPeriod period)
{
    switch (period) {
    case AnalyticsPeriod::Week:
        return QStringLiteral("7d");
    case AnalyticsPeriod::Month:
        return QStringLiteral("30d");
    case AnalyticsPeriod::Quarter:
        return QStringLiteral("90d");
    }
    return QStringLiteral("30d");
}

QString label(AnalyticsPeriod period)
{
    return QObject::tr("%1 days").arg(days(period));
}

int days(AnalyticsPeriod period)
{
    switch (period) {
    case AnalyticsPeriod::Week:
        return 7;
    case AnalyticsPeriod::Month:
        return 30;
    case AnalyticsPeriod::Quarter:
        return 90;
    }
    return 30;
}

qint64 seconds(AnalyticsPeriod period)
{
    return qint64(days(period)) * 86'400;
}

AnalyticsPeriod parse(const std::optional<QString> &raw)
{
    for (AnalyticsPeriod period : all())
        if (raw == rawValue(period))
            return period;
    return AnalyticsPeriod::Month;
}

AnalyticsPeriod stored(const UserDefaults &defaults)
{
    return parse(defaults.get(analyticsPeriodSetting));
}

void store(UserDefaults &defaults, AnalyticsPeriod period)
{
    defaults.set(analyticsPeriodSetting, rawValue(period));
}

} // namespace AnalyticsPeriods

namespace AnalyticsTabs {

QList<AnalyticsTab> all()
{
    return { AnalyticsTab::Overview, AnalyticsTab::Workflows, AnalyticsTab::Quality,
        AnalyticsTab::Productivity };
}

QString rawValue(AnalyticsTab tab)
{
    switch (tab) {
    case AnalyticsTab::Overview:
        return QStringLiteral("Overview");
    case AnalyticsTab::Workflows:
        return QStringLiteral("Workflows");
    case AnalyticsTab::Quality:
        return QStringLiteral("Quality");
    case AnalyticsTab::Productivity:
        return QStringLiteral("Productivity");
    }
    return QStringLiteral("Overview");
}

AnalyticsTab parse(const std::optional<QString> &raw)
{
    for (AnalyticsTab tab : all())
        if (raw == rawValue(tab))
            return tab;
    return AnalyticsTab::Overview;
}

} // namespace AnalyticsTabs

namespace AnalyticsRequests {

namespace {

QString analyticsDate(const QDateTime &instant)
{
    return instant.toUTC().date().toString(Qt::ISODate);
}

} // namespace

HttpRequest get(UrlPath path, QList<HttpQueryItem> query, CancellationToken cancel)
{
    HttpRequest request;
    request.path = std::move(path);
    request.query = std::move(query);
    request.timeout = std::chrono::seconds(30);
    request.cancel = std::move(cancel);
    return request;
}

QString millis(const QDateTime &instant)
{
    return QString::number(instant.toMSecsSinceEpoch());
}

QList<HttpQueryItem> window(AnalyticsPeriod period, const QDateTime &now)
{
    const QDateTime from = now.addSecs(-AnalyticsPeriods::seconds(period));
    return { { QStringLiteral("from"), millis(from) }, { QStringLiteral("to"), millis(now) } };
}

namespace {

// What a request's query is made of: the window of the load.
struct LoadWindow
{
    AnalyticsPeriod period;
    QDateTime now;
    QDateTime from;
};
using QueryOf = QList<HttpQueryItem> (*)(const LoadWindow &);

QList<HttpQueryItem> noQuery(const LoadWindow &)
{
    return {};
}

QList<HttpQueryItem> currentWindow(const LoadWindow &load)
{
    return window(load.period, load.now);
}

QList<HttpQueryItem> one(const char *name, const QString &value)
{
    return { { QString::fromLatin1(name), value } };
}

// A field that holds the whole reply.
struct WholeReply
{
    std::optional<JSONValue> AnalyticsData::*field;
    // A number the reply must hold to be read: without it, the totals would show as zeros.
    const char *required = nullptr;
};
// A field that holds the list under one member of the reply.
struct ReplyMember
{
    QList<JSONValue> AnalyticsData::*field;
    const char *member;
};

// One request of a load, the record's field it fills, and what the page calls that figure.
struct FieldRequest
{
    const char *path;
    QueryOf query;
    std::variant<WholeReply, ReplyMember> fills;
    const char *figure;
};

// The eighteen requests of a load, in the record's field order (roi, loaded on its own, excluded).
const std::array<FieldRequest, 18> &fieldRequests()
{
    static const std::array<FieldRequest, 18> requests { {
        { "/stats", currentWindow, WholeReply { &AnalyticsData::stats, "totalRuns" },
            QT_TR_NOOP("Run totals") },
        { "/stats", [](const LoadWindow &w) { return window(w.period, w.from); },
            WholeReply { &AnalyticsData::previous, "totalRuns" }, QT_TR_NOOP("Previous period") },
        { "/stats/timeseries",
            [](const LoadWindow &w) {
                return QList<HttpQueryItem> { { QStringLiteral("end"), millis(w.now) },
                    { QStringLiteral("granularity"), QStringLiteral("day") },
                    { QStringLiteral("start"), millis(w.from) } };
            },
            ReplyMember { &AnalyticsData::timeseries, "points" }, QT_TR_NOOP("Run volume and success rate") },
        { "/stats/weekly-heatmap", noQuery, ReplyMember { &AnalyticsData::heatmap, "cells" },
            QT_TR_NOOP("When runs happen") },
        { "/stats/anomalies", [](const LoadWindow &) { return one("sigma", QStringLiteral("2")); },
            ReplyMember { &AnalyticsData::anomalies, "anomalies" }, QT_TR_NOOP("Anomalies") },
        { "/insights/proactive", noQuery, ReplyMember { &AnalyticsData::proactive, "cards" },
            QT_TR_NOOP("Insights") },
        { "/stats/flakiness", noQuery, ReplyMember { &AnalyticsData::flakiness, "scores" },
            QT_TR_NOOP("Flakiness by step type") },
        { "/stats/percentiles", noQuery, WholeReply { &AnalyticsData::percentiles },
            QT_TR_NOOP("p50 / p95") },
        { "/stats/histogram", noQuery, ReplyMember { &AnalyticsData::histogram, "buckets" },
            QT_TR_NOOP("Duration histogram") },
        { "/stats/dormant", [](const LoadWindow &) { return one("days", QStringLiteral("30")); },
            ReplyMember { &AnalyticsData::dormant, "workflows" }, QT_TR_NOOP("Dormant workflows") },
        { "/stats/top-failed", [](const LoadWindow &) { return one("limit", QStringLiteral("10")); },
            ReplyMember { &AnalyticsData::topFailed, "workflows" }, QT_TR_NOOP("Most failures") },
        { "/stats/correlated-failures", noQuery, ReplyMember { &AnalyticsData::correlated, "correlations" },
            QT_TR_NOOP("Failing together") },
        { "/stats/step-breakdown", noQuery, ReplyMember { &AnalyticsData::stepBreakdown, "breakdown" },
            QT_TR_NOOP("Time by step type") },
        { "/stats/intervention-rate", noQuery, WholeReply { &AnalyticsData::intervention },
            QT_TR_NOOP("Human intervention") },
        { "/stats/quality-trend",
            [](const LoadWindow &w) {
                return one("days", QString::number(AnalyticsPeriods::days(w.period)));
            },
            ReplyMember { &AnalyticsData::quality, "points" }, QT_TR_NOOP("Quality trend") },
        { "/stats/workflows", currentWindow, ReplyMember { &AnalyticsData::workflows, "workflows" },
            QT_TR_NOOP("Workflows") },
        { "/stats/health", currentWindow, ReplyMember { &AnalyticsData::health, "workflows" },
            QT_TR_NOOP("Workflow health") },
        { "/insights/productivity",
            [](const LoadWindow &w) {
                return QList<HttpQueryItem> { { QStringLiteral("endDate"), analyticsDate(w.now) },
                    { QStringLiteral("startDate"), analyticsDate(w.now.addSecs(-604'800)) } };
            },
            WholeReply { &AnalyticsData::productivity }, QT_TR_NOOP("Productivity") },
    } };
    return requests;
}

bool holdsFigure(const AnalyticsData &data, const FieldRequest &request)
{
    if (const auto *whole = std::get_if<WholeReply>(&request.fills))
        return (data.*whole->field).has_value();
    return !(data.*std::get<ReplyMember>(request.fills).field).isEmpty();
}

// The reply as its field reads it: an object, and the list under its member when the field holds
// one. Read as it came, any other (an empty answer, a missing list) would show as a figure of
// nothing.
std::expected<JSONValue, RunnerError> fieldRead(
    const std::expected<JSONValue, RunnerError> &outcome, const FieldRequest &request)
{
    if (const auto *member = std::get_if<ReplyMember>(&request.fills))
        return RunnerClient::listIn(outcome, member->member);
    auto object = RunnerClient::objectIn(outcome, nullptr);
    if (const char *required = std::get<WholeReply>(request.fills).required;
        object && required && !(*object)[required].isNumber())
        return std::unexpected(RunnerError::unreadable());
    return object;
}

} // namespace

QList<AnalyticsRequest> table(AnalyticsPeriod period, const QDateTime &now)
{
    const LoadWindow load { period, now, now.addSecs(-AnalyticsPeriods::seconds(period)) };
    QList<AnalyticsRequest> requests;
    for (const FieldRequest &request : fieldRequests()) {
        const auto *member = std::get_if<ReplyMember>(&request.fills);
        requests.append({ QString::fromLatin1(request.path), request.query(load),
            member ? QString::fromLatin1(member->member) : QString() });
    }
    return requests;
}

AnalyticsData assemble(
    const std::vector<std::expected<JSONValue, RunnerError>> &outcomes, const AnalyticsData &kept)
{
    AnalyticsData data;
    for (std::size_t i = 0; i < fieldRequests().size(); ++i) {
        const FieldRequest &request = fieldRequests()[i];
        const auto read = i < outcomes.size() ? fieldRead(outcomes[i], request)
                                              : std::unexpected(RunnerError::unreadable());
        const bool failed = !read;
        if (const auto *whole = std::get_if<WholeReply>(&request.fills)) {
            data.*whole->field = failed ? kept.*whole->field : std::optional(*read);
        } else {
            const ReplyMember &member = std::get<ReplyMember>(request.fills);
            data.*member.field = failed ? kept.*member.field : read->elements();
        }
        if (failed)
            (holdsFigure(kept, request) ? data.stale : data.unread).append(QObject::tr(request.figure));
    }
    const QString roi = figureNames().last();
    if (kept.stale.contains(roi))
        data.stale.append(roi);
    if (kept.unread.contains(roi))
        data.unread.append(roi);
    data.roi = kept.roi;
    return data;
}

const QStringList &figureNames()
{
    static const QStringList names = [] {
        QStringList names;
        for (const FieldRequest &request : fieldRequests())
            names.append(QObject::tr(request.figure));
        names.append(QObject::tr("ROI"));
        return names;
    }();
    return names;
}

QStringList shownFigures(const AnalyticsData &data)
{
    QStringList shown;
    for (const FieldRequest &request : fieldRequests()) {
        if (holdsFigure(data, request))
            shown.append(QObject::tr(request.figure));
    }
    if (data.roi)
        shown.append(figureNames().last());
    return shown;
}

QList<HttpQueryItem> roiQuery(double hourlyRate)
{
    return { { QStringLiteral("hourlyRate"), QString::asprintf("%.0f", hourlyRate) } };
}

QList<HttpQueryItem> exportQuery(bool csv, AnalyticsPeriod period, const QDateTime &now)
{
    QList<HttpQueryItem> query { { QStringLiteral("format"),
        csv ? QStringLiteral("csv") : QStringLiteral("json") } };
    query.append(window(period, now));
    return query;
}

QString exportName(bool csv, AnalyticsPeriod period)
{
    return QStringLiteral("pelorin-analytics-%1.%2")
        .arg(AnalyticsPeriods::rawValue(period), csv ? QStringLiteral("csv") : QStringLiteral("json"));
}

} // namespace AnalyticsRequests

} // namespace Pelorin
