/*
 * Translates periods and tabs to and from their stored text, and drives the statistics load from
 * one static table of requests. Each table entry ties a path and a query builder to typed
 * functions that fetch, fill and test one field of AnalyticsData. A load takes its requests from
 * table, runs each through fetch under the same index, and hands the outcomes in that order to
 * assemble, which merges them with the previous record. The position in the table is the only link
 * between a request and its field, so the three must agree on it.
 */
#include "Analytics/AnalyticsData.h"

#include "Runner/RunnerClient.h"
#include "Shared/JSONReply.h"

#include <QMap>
#include <QObject>
#include <array>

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
    // Reached only by a value outside the enumerators; it matches the fallback of days and parse.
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
    // Days are counted as 86,400 seconds each, whatever the local clock does: a week is 604,800
    // and a quarter 7,776,000.
    return qint64(days(period)) * 86'400;
}

AnalyticsPeriod parse(const std::optional<QString> &raw)
{
    // An absent value compares unequal to every raw value, so it falls through to the month just
    // as unknown text does.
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
    // Written as the raw value, the one form that parse reads back.
    defaults.set(analyticsPeriodSetting, rawValue(period));
}

} // namespace AnalyticsPeriods

namespace AnalyticsTabs {

QList<AnalyticsTab> all()
{
    return { AnalyticsTab::Overview, AnalyticsTab::Workflows, AnalyticsTab::Quality,
        AnalyticsTab::Productivity };
}

// These texts are what parse matches, so changing one makes text saved under the old name open the
// Overview.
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

// The day is taken in UTC, so 01:00 in a zone two hours ahead gives the date of the day before.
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
    // Both ends derive from the one instant passed in; for a week, "to" minus "from" is
    // 604,800,000 ms.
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

// For requests that don't depend on the period; it gives the table a builder to call, so no entry
// needs a null check.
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

using Outcome = AnalyticsRequests::Figure;

// Strips the reference and const from the member's type, so that value_type can be named on it,
// for a list as for an optional.
template<auto Field> using FieldOf = std::remove_cvref_t<decltype(std::declval<AnalyticsData &>().*Field)>;

// A list counts as held only when it has elements, and an optional when it is set. A list read
// successfully but empty is therefore not a figure to show, nor one that can later be stale.
template<auto Field> bool holds(const AnalyticsData &data)
{
    const auto &value = data.*Field;
    if constexpr (requires { value.isEmpty(); })
        return !value.isEmpty();
    else
        return value.has_value();
}

// Reads a field's request on `client` into a record holding only that field.
using Fetch = QCoro::Task<Outcome> (*)(RunnerClient, HttpRequest);
// Fills a field from its outcome, or with `kept`'s when it failed; false then.
using Fill = bool (*)(const Outcome &, AnalyticsData &, const AnalyticsData &kept);

template<auto Field, class Reply> QCoro::Task<Outcome> fetchField(RunnerClient client, HttpRequest request)
{
    auto getting = client.get<Reply>(std::move(request)); // named: see Gcc12Coroutines.h
    auto reply = co_await std::move(getting);
    if (!reply)
        co_return std::unexpected(reply.error());
    AnalyticsData data;
    // The reply type decides at compile time: a list reply carries items, a whole reply carries
    // record. Every other field of the returned data stays at its default.
    if constexpr (requires { reply->items; })
        data.*Field = std::move(reply->items);
    else
        data.*Field = std::move(reply->record);
    co_return data;
}

template<auto Field> bool fillField(const Outcome &outcome, AnalyticsData &data, const AnalyticsData &kept)
{
    // Only this field is taken from the outcome, as the rest of that record is blank and would
    // wipe what other requests have filled.
    data.*Field = outcome ? (*outcome).*Field : kept.*Field;
    return outcome.has_value();
}

// How a request fills its field: the reply member it keeps (none: the whole reply).
struct Fills
{
    const char *member;
    Fetch fetch;
    Fill fill;
    bool (*holds)(const AnalyticsData &);
};
template<auto Field> constexpr Fills whole()
{
    using Record = typename FieldOf<Field>::value_type;
    // The null member is what table turns into an empty string, marking a reply kept whole.
    return { nullptr, fetchField<Field, AnalyticsRequests::WholeFigures<Record>>, fillField<Field>,
        holds<Field> };
}
template<auto Field, ReplyKey Key> constexpr Fills under()
{
    using Element = typename FieldOf<Field>::value_type;
    // The same key goes into the member name and the decoder's type, so the name that table
    // reports is the one decoded.
    return { Key.text, fetchField<Field, ListUnder<Key, Element>>, fillField<Field>, holds<Field> };
}

// One request of a load, the record's field it fills, and what the page calls that figure.
struct FieldRequest
{
    const char *path;
    QueryOf query;
    Fills fills;
    const char *figure;
};

// The eighteen requests of a load, in the record's field order (roi, loaded on its own, excluded).
const std::array<FieldRequest, 18> &fieldRequests()
{
    using D = AnalyticsData;
    // The order is a contract: fetch and assemble both index this array. The second entry asks for
    // the window that ends where the current one starts, so for a month it covers 60 to 30 days
    // before now. Figure names are only marked for translation here and translated where they are
    // used.
    static const std::array<FieldRequest, 18> requests { {
        { "/stats", currentWindow, whole<&D::stats>(), QT_TR_NOOP("Run totals") },
        { "/stats", [](const LoadWindow &w) { return window(w.period, w.from); }, whole<&D::previous>(),
            QT_TR_NOOP("Previous period") },
        { "/stats/timeseries",
            [](const LoadWindow &w) {
                // The same span as the other windowed requests, but under the names "start" and
                // "end" instead of "from" and "to".
                return QList<HttpQueryItem> { { QStringLiteral("end"), millis(w.now) },
                    { QStringLiteral("granularity"), QStringLiteral("day") },
                    { QStringLiteral("start"), millis(w.from) } };
            },
            under<&D::timeseries, "points">(), QT_TR_NOOP("Run volume and success rate") },
        { "/stats/weekly-heatmap", noQuery, under<&D::heatmap, "cells">(), QT_TR_NOOP("When runs happen") },
        { "/stats/anomalies", [](const LoadWindow &) { return one("sigma", QStringLiteral("2")); },
            under<&D::anomalies, "anomalies">(), QT_TR_NOOP("Anomalies") },
        { "/insights/proactive", noQuery, under<&D::proactive, "cards">(), QT_TR_NOOP("Insights") },
        { "/stats/flakiness", noQuery, under<&D::flakiness, "scores">(),
            QT_TR_NOOP("Flakiness by step type") },
        { "/stats/percentiles", noQuery, whole<&D::percentiles>(), QT_TR_NOOP("p50 / p95") },
        { "/stats/histogram", noQuery, under<&D::histogram, "buckets">(), QT_TR_NOOP("Duration histogram") },
        { "/stats/dormant", [](const LoadWindow &) { return one("days", QStringLiteral("30")); },
            under<&D::dormant, "workflows">(), QT_TR_NOOP("Dormant workflows") },
        { "/stats/top-failed", [](const LoadWindow &) { return one("limit", QStringLiteral("10")); },
            under<&D::topFailed, "workflows">(), QT_TR_NOOP("Most failures") },
        { "/stats/correlated-failures", noQuery, under<&D::correlated, "correlations">(),
            QT_TR_NOOP("Failing together") },
        { "/stats/step-breakdown", noQuery, under<&D::stepBreakdown, "breakdown">(),
            QT_TR_NOOP("Time by step type") },
        { "/stats/intervention-rate", noQuery, whole<&D::intervention>(), QT_TR_NOOP("Human intervention") },
        { "/stats/quality-trend",
            [](const LoadWindow &w) {
                // The period goes out as a day count, "7", "30" or "90", rather than as two
                // instants.
                return one("days", QString::number(AnalyticsPeriods::days(w.period)));
            },
            under<&D::quality, "points">(), QT_TR_NOOP("Quality trend") },
        { "/stats/workflows", currentWindow, under<&D::workflows, "workflows">(), QT_TR_NOOP("Workflows") },
        { "/stats/health", currentWindow, under<&D::health, "workflows">(), QT_TR_NOOP("Workflow health") },
        { "/insights/productivity",
            [](const LoadWindow &w) {
                // The span is fixed at 604,800 seconds, seven days, whatever period is chosen:
                // with now on the 10th in UTC, startDate is the 3rd.
                return QList<HttpQueryItem> { { QStringLiteral("endDate"), analyticsDate(w.now) },
                    { QStringLiteral("startDate"), analyticsDate(w.now.addSecs(-604'800)) } };
            },
            whole<&D::productivity>(), QT_TR_NOOP("Productivity") },
    } };
    return requests;
}

} // namespace

QList<AnalyticsRequest> table(AnalyticsPeriod period, const QDateTime &now)
{
    // The start is computed once, so every windowed request of the load is cut at the same
    // instants.
    const LoadWindow load { period, now, now.addSecs(-AnalyticsPeriods::seconds(period)) };
    QList<AnalyticsRequest> requests;
    for (const FieldRequest &request : fieldRequests())
        requests.append({ QString::fromLatin1(request.path), request.query(load),
            request.fills.member ? QString::fromLatin1(request.fills.member) : QString() });
    return requests;
}

namespace {

// Lets fetch, which is no coroutine itself, still return a task, here one that ends in a failure.
QCoro::Task<Figure> noFigure()
{
    co_return std::unexpected(RunnerError::unreadable());
}

} // namespace

QCoro::Task<Figure> fetch(RunnerClient client, std::size_t index, HttpRequest request)
{
    // An index past the table gives an unreadable error and sends nothing.
    if (index >= fieldRequests().size())
        return noFigure();
    return fieldRequests()[index].fills.fetch(std::move(client), std::move(request));
}

// Starts from a blank record, so a figure that was stale in kept and has now been read drops out
// of both lists.
AnalyticsData assemble(const std::vector<Figure> &outcomes, const AnalyticsData &kept)
{
    AnalyticsData data;
    for (std::size_t i = 0; i < fieldRequests().size(); ++i) {
        const FieldRequest &request = fieldRequests()[i];
        // A missing outcome counts as a failed request, so a short vector still fills every field;
        // outcomes beyond the table are ignored.
        const bool read = request.fills.fill(
            i < outcomes.size() ? outcomes[i] : Outcome(std::unexpected(RunnerError::unreadable())), data,
            kept);
        // If "/stats" fails while kept has stats, those are shown and "Run totals" goes to stale;
        // if kept has none, it goes to unread.
        if (!read)
            (request.fills.holds(kept) ? data.stale : data.unread).append(QObject::tr(request.figure));
    }
    // ROI has no table entry and so no outcome here; its value and its place in either list carry
    // over from kept. Being appended after the loop keeps the lists in field order.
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
        // It has to stay last, because assemble and shownFigures find the ROI name with last().
        names.append(QObject::tr("ROI"));
        return names;
    }();
    return names;
}

QStringList shownFigures(const AnalyticsData &data)
{
    QStringList shown;
    for (const FieldRequest &request : fieldRequests()) {
        if (request.fills.holds(data))
            shown.append(QObject::tr(request.figure));
    }
    // Checked apart from the loop, as ROI isn't in the table. Figures carried over from an earlier
    // load count as shown too.
    if (data.roi)
        shown.append(figureNames().last());
    return shown;
}

QList<HttpQueryItem> roiQuery(double hourlyRate)
{
    // The rate is rounded, not cut: 72.6 is sent as "73".
    return { { QStringLiteral("hourlyRate"), QString::asprintf("%.0f", hourlyRate) } };
}

QList<HttpQueryItem> exportQuery(bool csv, AnalyticsPeriod period, const QDateTime &now)
{
    QList<HttpQueryItem> query { { QStringLiteral("format"),
        csv ? QStringLiteral("csv") : QStringLiteral("json") } };
    // Uses the same window as the page's figures for the given period and instant; appending it
    // after the format keeps the key order.
    query.append(window(period, now));
    return query;
}

QString exportName(bool csv, AnalyticsPeriod period)
{
    // The period's raw value is part of the name, so a week exported as JSON becomes
    // "pelorin-analytics-7d.json".
    return QStringLiteral("pelorin-analytics-%1.%2")
        .arg(AnalyticsPeriods::rawValue(period), csv ? QStringLiteral("csv") : QStringLiteral("json"));
}

} // namespace AnalyticsRequests

} // namespace Pelorin
