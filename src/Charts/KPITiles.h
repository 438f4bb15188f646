#pragma once
// The statistic tiles that open the traffic overview, and the change badge of the insight tables:
// texts and colours only, so both are tested without a window. Pure functions.
#include "PelorinKit/TrafficOverview.h"
#include "Shared/NamedColor.h"
#include "Shared/ShownText.h"

#include <QList>
#include <QString>
#include <optional>

namespace Pelorin {

struct KPIDetail
{
    ShownText text;
    NamedColor color = NamedColor::Secondary;
    friend bool operator==(const KPIDetail &, const KPIDetail &) = default;
};

struct KPITile
{
    ShownText title;
    ShownText value;
    std::optional<KPIDetail> detail;
    QString symbol;
    friend bool operator==(const KPITile &, const KPITile &) = default;
};

// The change of `current` against `previous`: "No prior data" without a usable previous value,
// "— no change vs previous" under half a percent, else "▲ 12.5% vs previous" in green when the
// change is favourable and red when not.
KPIDetail kpiComparison(std::optional<double> current, std::optional<double> previous, bool upIsGood);

// Requests, error rate, p95 latency, active users, page views (only when reported) and, on the
// all-apps overview, the count of reporting apps.
QList<KPITile> kpiTiles(const MetricsOverview &overview, bool single);

struct GrowthBadgeStyle
{
    QString text;
    NamedColor color = NamedColor::Secondary;
    QString toolTip;
    friend bool operator==(const GrowthBadgeStyle &, const GrowthBadgeStyle &) = default;
};

GrowthBadgeStyle growthBadgeStyle(double current, double previous, bool upIsGood);

} // namespace Pelorin
