/*
 * Holds the rules for showing route coverage: how a reply updates the stored coverage and its load
 * state, which routes pass a filter, and the colour, mark and detail text they get.
 */
#include "AppTesting/AppTestCoverageRows.h"

#include "AppTesting/AppTestRequests.h"
#include "Runner/RunnerClient.h"
#include "Shared/CountedWords.h"
#include "Shared/OutsideText.h"

namespace Pelorin::AppTestCoverageRows {

void take(const std::expected<JSONValue, RunnerError> &reply, std::optional<AppTestCoverage> &coverage,
    LoadState &state)
{
    // Without its coverage object the reply would read as 0 routes.
    take(RunnerClient::decode<AppTestCoverageReply>(reply), coverage, state);
}

// A failed reply changes only the state, so coverage read earlier stays in place.
void take(const std::expected<AppTestCoverageReply, RunnerError> &reply,
    std::optional<AppTestCoverage> &coverage, LoadState &state)
{
    if (!reply) {
        state = AppTestRequests::failedLoad(reply.error());
        return;
    }
    coverage = reply->record;
    state = LoadState::loaded();
}

// `percent` is compared as a fraction: 0.7 is already green, 0.69 still orange.
NamedColor gaugeTint(double percent)
{
    return percent >= 0.7 ? NamedColor::Green : NamedColor::Orange;
}

ShownText caption(const AppTestCoverage &coverage)
{
    return OutsideText::sentence(QStringLiteral("%1 \u00B7 %2"),
        OutsideText::Ours { counted(coverage.total, u"route", u"routes") }, coverage.framework);
}

// Keeps the order of the routes. The limit counts routes that passed, so those filtered out don't
// use it up.
QList<AppTestCoverage::Route> rows(const AppTestCoverage &coverage, Filter filter)
{
    QList<AppTestCoverage::Route> shown;
    for (const AppTestCoverage::Route &route : coverage.routes) {
        if (shown.size() == maxRows)
            break;
        // A route covered only by the repo's own tests passes neither Covered nor Untested; it
        // shows under All alone.
        const bool passes = filter == Filter::All || (filter == Filter::Covered && route.pelorinCovered)
            || (filter == Filter::Untested && !route.pelorinCovered && !route.nativeCovered);
        if (passes)
            shown.append(route);
    }
    return shown;
}

// Coverage by Pelorin is tested first, so it wins when both flags are set.
Mark mark(const AppTestCoverage::Route &route)
{
    if (route.pelorinCovered)
        return { QStringLiteral("checkmark.circle.fill"), NamedColor::Green,
            QStringLiteral("Covered by Pelorin") };
    if (route.nativeCovered)
        return { QStringLiteral("checkmark.circle"), NamedColor::Blue,
            QStringLiteral("Covered by the repo's tests") };
    return { QStringLiteral("circle"), NamedColor::Secondary, QStringLiteral("Untested") };
}

// Returns a reference into `route`, which must outlive its use; don't pass a temporary and keep
// the result.
const Outside &detail(const AppTestCoverage::Route &route)
{
    return route.scenarios.isEmpty() ? route.sourceFile : route.scenarios.first();
}

} // namespace Pelorin::AppTestCoverageRows
