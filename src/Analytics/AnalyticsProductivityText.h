#pragma once
// What the Productivity tab says: the four tiles and the rows of top apps, patterns and recent
// insights from the runner's seven-day productivity reply. A figure the runner left out shows as
// "—". Pure functions.
#include "Analytics/AnalyticsOverviewText.h"

namespace Pelorin::AnalyticsProductivityText {

QList<AnalyticsOverviewText::Tile> tiles(const AnalyticsProductivity &productivity);

struct Row
{
    // Shown forms: an app's name on one line, a pattern's title and description wrapped.
    ShownText text;
    ShownText detail; // the app's time; a pattern's description (may be empty)
};
QList<Row> topApps(const AnalyticsProductivity &productivity); // the first 10
QList<Row> patterns(const AnalyticsProductivity &productivity); // the first 10
QList<ShownText> insights(const AnalyticsProductivity &productivity); // the first 8, wrapped

} // namespace Pelorin::AnalyticsProductivityText
