/*
 * Names the metric ranges and answers small questions about a bucket or an app row straight from
 * their fields.
 */
#include "PelorinKit/TrafficOverview.h"

namespace Pelorin {

QString label(MetricRange range)
{
    switch (range) {
    case MetricRange::Hour:
        return QStringLiteral("Past hour");
    case MetricRange::Day:
        return QStringLiteral("Past 24 hours");
    case MetricRange::Week:
        return QStringLiteral("Past 7 days");
    case MetricRange::Month:
        return QStringLiteral("Past 30 days");
    case MetricRange::Quarter:
        return QStringLiteral("Past 90 days");
    case MetricRange::Year:
        return QStringLiteral("Past year");
    }
    return {};
}

QString shortLabel(MetricRange range)
{
    return wireText(range);
}

double TimeseriesBucket::requests() const
{
    double sum = 0;
    for (const auto &values : byApp)
        sum += values.requests;
    return sum;
}

double TimeseriesBucket::errors() const
{
    double sum = 0;
    for (const auto &values : byApp)
        sum += values.errors;
    return sum;
}

bool AppSummary::isBrowserOnly() const
{
    // An absent value compares unequal to false, so only a stated false counts. Writing
    // !serverReporting would test for absence instead.
    return serverReporting == false;
}

bool AppSummary::hasBrowserData() const
{
    // Absent page views count as 0, so active users alone can still make this true.
    return pageViews.value_or(0) > 0 || activeUsers > 0;
}

} // namespace Pelorin
