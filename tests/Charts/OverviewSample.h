/*
 * Fills a MetricsOverview from fixed formulas, so a test can work out the value it expects from
 * the app's and the bucket's position.
 */
#pragma once
// A traffic overview of `appCount` apps ("app0" ... with requests falling by position) over
// `bucketCount` hourly buckets; app1 has no entry in bucket 1 and bucket 2 has no requests at all.
#include "PelorinKit/TrafficOverview.h"

namespace Pelorin::Test {

inline MetricsOverview overviewSample(int appCount, int bucketCount = 4)
{
    MetricsOverview overview;
    overview.bucketSeconds = 3600;
    overview.totals.requests = 1200;
    // The pairs cover the directions of change: requests rise from 1000 to 1200, error rate and
    // latency fall, and active users stay at 40.
    overview.previous.requests = 1000;
    overview.totals.errorRate = 0.01;
    overview.previous.errorRate = 0.02;
    overview.totals.p95LatencyMs = 180;
    overview.previous.p95LatencyMs = 200;
    overview.totals.activeUsers = 40;
    overview.previous.activeUsers = 40;
    const QStringList colors { "#3987e5", "#d95926", "#199e70", "#c98500", "red" };
    for (int a = 0; a < appCount; ++a) {
        AppSummary app;
        app.id = Outside(QStringLiteral("app%1").arg(a));
        app.name = Outside(QStringLiteral("App %1").arg(a));
        // Colours repeat after five apps, so app5 has app0's; the fifth is a name, not a hex
        // value.
        app.color = colors.at(a % colors.size());
        app.requests = 1000 - 10 * a;
        overview.apps << app;
    }
    const QDateTime start(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC);
    for (int b = 0; b < bucketCount; ++b) {
        TimeseriesBucket bucket;
        bucket.t = start.addSecs(3600 * b);
        // Bucket 2 skips the loop but is still appended, so the hours stay evenly spaced.
        for (int a = 0; a < appCount && b != 2; ++a) {
            if (a == 1 && b == 1)
                continue;
            AppBucketValues values;
            values.requests = 100 * (a + 1) + b;
            values.errors = a + b;
            // app0 has requests in bucket 3 (103) but no latency.
            if (a != 0 || b != 3)
                values.p95LatencyMs = 50.0 + a + b;
            bucket.byApp.insert(QStringLiteral("app%1").arg(a), values);
        }
        overview.timeseries << bucket;
    }
    return overview;
}

} // namespace Pelorin::Test
