#include "Analytics/AnalyticsData.h"

#include <QMap>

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

QList<AnalyticsRequest> table(AnalyticsPeriod period, const QDateTime &now)
{
    const QDateTime from = now.addSecs(-AnalyticsPeriods::seconds(period));
    const QList<HttpQueryItem> current = window(period, now);
    const QList<HttpQueryItem> previous = window(period, from);
    const QList<HttpQueryItem> series { { QStringLiteral("end"), millis(now) },
        { QStringLiteral("granularity"), QStringLiteral("day") }, { QStringLiteral("start"), millis(from) } };
    const QList<HttpQueryItem> week { { QStringLiteral("endDate"), analyticsDate(now) },
        { QStringLiteral("startDate"), analyticsDate(now.addSecs(-604'800)) } };
    const auto one = [](const char *name, const QString &value) {
        return QList<HttpQueryItem> { { QString::fromLatin1(name), value } };
    };
    return {
        { QStringLiteral("/stats"), current, {} },
        { QStringLiteral("/stats"), previous, {} },
        { QStringLiteral("/stats/timeseries"), series, QStringLiteral("points") },
        { QStringLiteral("/stats/weekly-heatmap"), {}, QStringLiteral("cells") },
        { QStringLiteral("/stats/anomalies"), one("sigma", QStringLiteral("2")),
            QStringLiteral("anomalies") },
        { QStringLiteral("/insights/proactive"), {}, QStringLiteral("cards") },
        { QStringLiteral("/stats/flakiness"), {}, QStringLiteral("scores") },
        { QStringLiteral("/stats/percentiles"), {}, {} },
        { QStringLiteral("/stats/histogram"), {}, QStringLiteral("buckets") },
        { QStringLiteral("/stats/dormant"), one("days", QStringLiteral("30")), QStringLiteral("workflows") },
        { QStringLiteral("/stats/top-failed"), one("limit", QStringLiteral("10")),
            QStringLiteral("workflows") },
        { QStringLiteral("/stats/correlated-failures"), {}, QStringLiteral("correlations") },
        { QStringLiteral("/stats/step-breakdown"), {}, QStringLiteral("breakdown") },
        { QStringLiteral("/stats/intervention-rate"), {}, {} },
        { QStringLiteral("/stats/quality-trend"),
            one("days", QString::number(AnalyticsPeriods::days(period))), QStringLiteral("points") },
        { QStringLiteral("/stats/workflows"), current, QStringLiteral("workflows") },
        { QStringLiteral("/stats/health"), current, QStringLiteral("workflows") },
        { QStringLiteral("/insights/productivity"), week, {} },
    };
}

AnalyticsData assemble(
    const std::vector<std::expected<JSONValue, RunnerError>> &outcomes, std::optional<JSONValue> roi)
{
    const QList<AnalyticsRequest> requests = table(AnalyticsPeriod::Month, QDateTime::fromMSecsSinceEpoch(0));
    const auto whole = [&](int i) -> std::optional<JSONValue> {
        if (std::size_t(i) >= outcomes.size() || !outcomes[i])
            return std::nullopt;
        return *outcomes[i];
    };
    const auto member = [&](int i) -> QList<JSONValue> {
        const std::optional<JSONValue> reply = whole(i);
        if (!reply || !reply->isObject())
            return {};
        const JSONValue list = (*reply)[requests.at(i).member];
        return list.isArray() ? list.elements() : QList<JSONValue>();
    };
    AnalyticsData data;
    data.stats = whole(0);
    data.previous = whole(1);
    data.timeseries = member(2);
    data.heatmap = member(3);
    data.anomalies = member(4);
    data.proactive = member(5);
    data.flakiness = member(6);
    data.percentiles = whole(7);
    data.histogram = member(8);
    data.dormant = member(9);
    data.topFailed = member(10);
    data.correlated = member(11);
    data.stepBreakdown = member(12);
    data.intervention = whole(13);
    data.quality = member(14);
    data.workflows = member(15);
    data.health = member(16);
    data.productivity = whole(17);
    data.roi = std::move(roi);
    return data;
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
