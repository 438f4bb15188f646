#include "Analytics/AnalyticsProductivityText.h"

#include "PelorinKit/Fmt.h"
#include "Workflows/WorkflowJSON.h"

namespace Pelorin::AnalyticsProductivityText {

namespace {

QList<JSONValue> productivityList(const JSONValue &productivity, const char *key, qsizetype limit)
{
    const JSONValue list = productivity[key];
    return list.isArray() ? list.elements().mid(0, limit) : QList<JSONValue>();
}

template<typename Read>
auto productivityFirst(const JSONValue &element, std::initializer_list<const char *> keys, Read read)
    -> decltype(read(JSONValue()))
{
    for (const char *key : keys)
        if (auto value = read(element[key]))
            return value;
    return std::nullopt;
}

std::optional<QString> productivityText(const JSONValue &element, std::initializer_list<const char *> keys)
{
    return productivityFirst(element, keys, [](const JSONValue &v) { return v.string(); });
}

} // namespace

QList<AnalyticsOverviewText::Tile> tiles(const JSONValue &productivity)
{
    const JSONValue summary = productivity["summary"];
    return {
        { QObject::tr("Sessions"), QString::number(summary["totalSessions"].intValue().value_or(0)),
            QObject::tr("last 7 days"), QStringLiteral("person.badge.clock"), NamedColor::Accent },
        { QObject::tr("Active time"), Fmt::duration(summary["totalActiveTime"].doubleValue()),
            QObject::tr("%1 of tracked time")
                .arg(Fmt::percent(summary["activePercentage"].doubleValue().value_or(0) / 100)),
            QStringLiteral("keyboard"), NamedColor::Accent },
        { QObject::tr("Productivity score"),
            QString::asprintf("%.0f", summary["averageProductivityScore"].doubleValue().value_or(0)),
            QObject::tr("average"), QStringLiteral("gauge.with.dots.needle.50percent"), NamedColor::Accent },
        { QObject::tr("Automation opportunity"),
            Fmt::duration(summary["totalTimeSavingsOpportunity"].doubleValue()),
            QObject::tr("repetitive work found"), QStringLiteral("wand.and.stars"), NamedColor::Purple },
    };
}

QList<Row> topApps(const JSONValue &productivity)
{
    QList<Row> rows;
    for (const JSONValue &app : productivityList(productivity, "topApps", 10)) {
        const std::optional<double> time = productivityFirst(
            app, { "totalTime", "duration", "time" }, [](const JSONValue &v) { return v.doubleValue(); });
        rows.append(
            { productivityText(app, { "appName", "name", "app" }).value_or(QString()), Fmt::duration(time) });
    }
    return rows;
}

QList<Row> patterns(const JSONValue &productivity)
{
    QList<Row> rows;
    for (const JSONValue &pattern : productivityList(productivity, "patterns", 10))
        rows.append({ productivityText(pattern, { "title", "name", "pattern" }).value_or(wfInline(pattern)),
            pattern["description"].string().value_or(QString()) });
    return rows;
}

QStringList insights(const JSONValue &productivity)
{
    QStringList list;
    for (const JSONValue &insight : productivityList(productivity, "recentInsights", 8))
        list.append(productivityText(insight, { "title", "message" }).value_or(wfInline(insight)));
    return list;
}

} // namespace Pelorin::AnalyticsProductivityText
