#include "Analytics/AnalyticsData.h"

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

namespace {
// Which of the record's nineteen fields hold a figure, in field order.
std::array<bool, 19> holdsFigure(const AnalyticsData &data)
{
    return { data.stats.has_value(), data.previous.has_value(), !data.timeseries.isEmpty(),
        !data.heatmap.isEmpty(), !data.anomalies.isEmpty(), !data.proactive.isEmpty(),
        !data.flakiness.isEmpty(), data.percentiles.has_value(), !data.histogram.isEmpty(),
        !data.dormant.isEmpty(), !data.topFailed.isEmpty(), !data.correlated.isEmpty(),
        !data.stepBreakdown.isEmpty(), data.intervention.has_value(), !data.quality.isEmpty(),
        !data.workflows.isEmpty(), !data.health.isEmpty(), data.productivity.has_value(),
        data.roi.has_value() };
}
} // namespace

AnalyticsData assemble(
    const std::vector<std::expected<JSONValue, RunnerError>> &outcomes, const AnalyticsData &kept)
{
    const QList<AnalyticsRequest> requests = table(AnalyticsPeriod::Month, QDateTime::fromMSecsSinceEpoch(0));
    const auto failed = [&](int i) { return std::size_t(i) >= outcomes.size() || !outcomes[i]; };
    const auto whole = [&](int i, const std::optional<JSONValue> &last) -> std::optional<JSONValue> {
        return failed(i) ? last : std::optional(*outcomes[i]);
    };
    const auto member = [&](int i, const QList<JSONValue> &last) -> QList<JSONValue> {
        if (failed(i))
            return last;
        const JSONValue &reply = *outcomes[i];
        if (!reply.isObject())
            return {};
        const JSONValue list = reply[requests.at(i).member];
        return list.isArray() ? list.elements() : QList<JSONValue>();
    };
    AnalyticsData data;
    const QStringList &names = figureNames();
    const std::array<bool, 19> held = holdsFigure(kept);
    for (int i = 0; i < 18; ++i) {
        if (failed(i) && held[i])
            data.stale.append(names.at(i));
    }
    if (kept.stale.contains(names.last()))
        data.stale.append(names.last());
    data.stats = whole(0, kept.stats);
    data.previous = whole(1, kept.previous);
    data.timeseries = member(2, kept.timeseries);
    data.heatmap = member(3, kept.heatmap);
    data.anomalies = member(4, kept.anomalies);
    data.proactive = member(5, kept.proactive);
    data.flakiness = member(6, kept.flakiness);
    data.percentiles = whole(7, kept.percentiles);
    data.histogram = member(8, kept.histogram);
    data.dormant = member(9, kept.dormant);
    data.topFailed = member(10, kept.topFailed);
    data.correlated = member(11, kept.correlated);
    data.stepBreakdown = member(12, kept.stepBreakdown);
    data.intervention = whole(13, kept.intervention);
    data.quality = member(14, kept.quality);
    data.workflows = member(15, kept.workflows);
    data.health = member(16, kept.health);
    data.productivity = whole(17, kept.productivity);
    data.roi = kept.roi;
    return data;
}

const QStringList &figureNames()
{
    static const QStringList names { QObject::tr("Run totals"), QObject::tr("Previous period"),
        QObject::tr("Run volume and success rate"), QObject::tr("When runs happen"), QObject::tr("Anomalies"),
        QObject::tr("Insights"), QObject::tr("Flakiness by step type"), QObject::tr("p50 / p95"),
        QObject::tr("Duration histogram"), QObject::tr("Dormant workflows"), QObject::tr("Most failures"),
        QObject::tr("Failing together"), QObject::tr("Time by step type"), QObject::tr("Human intervention"),
        QObject::tr("Quality trend"), QObject::tr("Workflows"), QObject::tr("Workflow health"),
        QObject::tr("Productivity"), QObject::tr("ROI") };
    return names;
}

QStringList shownFigures(const AnalyticsData &data)
{
    const std::array<bool, 19> held = holdsFigure(data);
    QStringList shown;
    for (qsizetype i = 0; i < figureNames().size(); ++i) {
        if (held[i])
            shown.append(figureNames().at(i));
    }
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
