/*
 * Works out texts and colours for the statistic tiles and the growth badge without creating
 * widgets. For each metric, kpiTiles formats the current total and has kpiComparison describe its
 * change from the previous period. growthBadgeStyle judges a pair of plain numbers through
 * GrowthLabel instead. In both paths upIsGood says whether a rise is favourable.
 */
#include "KPITiles.h"

#include "PelorinKit/GrowthLabel.h"
#include "PelorinKit/PLFormat.h"

namespace Pelorin {

KPIDetail kpiComparison(std::optional<double> current, std::optional<double> previous, bool upIsGood)
{
    const GrowthLine line = growthLine(current, previous, upIsGood);
    return { ShownText::ours(line.text), line.color };
}

QList<KPITile> kpiTiles(const MetricsOverview &overview, bool single)
{
    const MetricTotals &now = overview.totals;
    const MetricTotals &before = overview.previous;
    // Over all apps, each title says so.
    const auto titled = [single](const QString &name) {
        return single ? name : QStringLiteral("%1 \u00B7 all apps").arg(name);
    };
    // Our labels and our formatted figures.
    const auto tile = [](const QString &title, const QString &value, std::optional<KPIDetail> detail,
                          const QString &symbol) {
        return KPITile { ShownText::ours(title), ShownText::ours(value), std::move(detail), symbol };
    };
    QList<KPITile> tiles;
    tiles.append(tile(titled(QStringLiteral("Requests")), PLFormat::compact(now.requests),
        kpiComparison(now.requests, before.requests, true), QStringLiteral("arrow.left.arrow.right")));
    // The false marks a rise in errors as unfavourable; latency below is treated the same way.
    tiles.append(tile(titled(QStringLiteral("Error rate")), PLFormat::percent(now.errorRate),
        kpiComparison(now.errorRate, before.errorRate, false), QStringLiteral("exclamationmark.triangle")));
    tiles.append(tile(titled(QStringLiteral("p95 latency")), PLFormat::latency(now.p95LatencyMs),
        kpiComparison(now.p95LatencyMs, before.p95LatencyMs, false), QStringLiteral("speedometer")));
    // This title words its own scope in both cases, so it does not go through titled.
    tiles.append(tile(
        single ? QStringLiteral("Active users (peak)") : QStringLiteral("Active users (sum of app peaks)"),
        PLFormat::compact(now.activeUsers), kpiComparison(now.activeUsers, before.activeUsers, true),
        QStringLiteral("person.2")));
    // A missing count adds no tile, while a reported zero does.
    if (now.pageViews)
        tiles.append(tile(QStringLiteral("Page views"), PLFormat::compact(*now.pageViews),
            kpiComparison(now.pageViews, before.pageViews, true), QStringLiteral("doc.text")));
    if (!single) {
        // Without a reported count, the number of apps listed in the overview is shown.
        const qint64 reporting = now.appsReporting.value_or(overview.apps.size());
        std::optional<KPIDetail> detail;
        // With a total of 12 the detail reads "of 12 apps"; without a total the tile has no
        // detail.
        if (now.apps)
            detail = KPIDetail { ShownText::ours(QStringLiteral("of %1 apps").arg(*now.apps)),
                NamedColor::Secondary };
        tiles.append(tile(QStringLiteral("Apps reporting"), QString::number(reporting), detail,
            QStringLiteral("square.stack.3d.up")));
    }
    return tiles;
}

GrowthBadgeStyle growthBadgeStyle(double current, double previous, bool upIsGood)
{
    const GrowthLabel label(current, previous);
    switch (label.kind()) {
    case GrowthLabel::Kind::Change:
        // Green means the direction matches the wish: a falling error rate has isUp false and
        // upIsGood false, so it is green, and a rising one is red.
        return { label.text(), label.isUp() == upIsGood ? NamedColor::Green : NamedColor::Red,
            QStringLiteral("vs previous period") };
    case GrowthLabel::Kind::New:
        return { label.text(), NamedColor::Secondary,
            QStringLiteral("New this period (nothing in the previous one)") };
    case GrowthLabel::Kind::None:
        return { label.text(), NamedColor::Secondary, QStringLiteral("No activity in either period") };
    case GrowthLabel::Kind::Flat:
        return { label.text(), NamedColor::Secondary, QStringLiteral("No change vs previous") };
    }
    // Each kind above returns, so this is reached just for a value outside them and gives empty
    // texts in the secondary colour.
    return {};
}

} // namespace Pelorin
