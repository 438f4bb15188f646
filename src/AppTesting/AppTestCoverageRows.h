#pragma once
// What the route coverage section shows of a project's coverage: the gauge's tint, the caption,
// the routes of a filter (reply order, at most 200 rows) and each route's mark and detail. Pure
// functions; any thread.
#include "Runner/RunnerError.h"
#include "Shared/JSONValue.h"
#include "Shared/LoadState.h"
#include "Shared/NamedColor.h"
#include "Shared/ShownText.h"
#include "TestingKit/AppTestStats.h"

#include <QList>
#include <QString>
#include <expected>
#include <optional>

namespace Pelorin::AppTestCoverageRows {

inline constexpr qsizetype maxRows = 200;

enum class Filter { All, Covered, Untested };

struct Mark
{
    QString symbol;
    NamedColor tint;
    QString tooltip;
};

// The runner's coverage reply into `coverage` and `state`; a cancelled call leaves the state idle and a
// failed one keeps the coverage shown before.
void take(const std::expected<JSONValue, RunnerError> &reply, std::optional<AppTestCoverage> &coverage,
    LoadState &state);
// The same of a reply decoded (without its coverage object it would read as 0 routes).
void take(const std::expected<AppTestCoverageReply, RunnerError> &reply,
    std::optional<AppTestCoverage> &coverage, LoadState &state);

NamedColor gaugeTint(double percent); // green from 0.7, else orange
ShownText caption(const AppTestCoverage &coverage); // "12 routes · next"
// All; covered by saved scenarios; covered by nothing (a route only the repo's tests cover is
// listed under All alone).
QList<AppTestCoverage::Route> rows(const AppTestCoverage &coverage, Filter filter);
Mark mark(const AppTestCoverage::Route &route);
// The first scenario, else the source file.
const Outside &detail(const AppTestCoverage::Route &route);

} // namespace Pelorin::AppTestCoverageRows
