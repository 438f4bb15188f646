#pragma once
// What the sections of a beta run's report read of their replies, decoded strictly: each member of
// the type the tabs read it as, and a member the runner may leave out is absent. A section whose
// value doesn't decode is unreadable, so nothing of the wrong type shows as a count of 0 or an
// empty title.
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace Pelorin::BetaReport {

// The comparison with the previous run; only its lists' lengths are shown.
struct DiffCounts
{
    std::optional<QList<JSONValue>> newFindings, resolvedFindings, recurringFindings, regressions;
    PELORIN_JSON_READ_RECORD(DiffCounts)
    static constexpr FieldTable fields { field("newFindings", &DiffCounts::newFindings),
        field("resolvedFindings", &DiffCounts::resolvedFindings),
        field("recurringFindings", &DiffCounts::recurringFindings),
        field("regressions", &DiffCounts::regressions) };
};
struct DiffRecord
{
    std::optional<bool> hasPrevious;
    std::optional<Outside> previousRunId;
    std::optional<DiffCounts> diff;
    PELORIN_JSON_READ_RECORD(DiffRecord)
    static constexpr FieldTable fields { field("hasPrevious", &DiffRecord::hasPrevious),
        field("previousRunId", &DiffRecord::previousRunId, Wire::Id {}), field("diff", &DiffRecord::diff) };
};
// One run of the severity trend.
struct TrendPoint
{
    std::optional<QDateTime> date;
    std::optional<qint64> critical, high, medium, low;
    PELORIN_JSON_READ_RECORD(TrendPoint)
    static constexpr FieldTable fields { field("date", &TrendPoint::date, Wire::RunnerDate {}),
        field("critical", &TrendPoint::critical), field("high", &TrendPoint::high),
        field("medium", &TrendPoint::medium), field("low", &TrendPoint::low) };
};
struct ReliabilityRecord
{
    std::optional<Outside> grade;
    std::optional<double> score;
    PELORIN_JSON_READ_RECORD(ReliabilityRecord)
    static constexpr FieldTable fields { field("grade", &ReliabilityRecord::grade),
        field("score", &ReliabilityRecord::score) };
};
struct PageRecord
{
    std::optional<Outside> url, pageTitle;
    std::optional<qint64> interactionCount;
    PELORIN_JSON_READ_RECORD(PageRecord)
    static constexpr FieldTable fields { field("url", &PageRecord::url),
        field("pageTitle", &PageRecord::pageTitle),
        field("interactionCount", &PageRecord::interactionCount) };
};
struct CoverageRecord
{
    std::optional<QString> pageUrl; // a lookup key, never shown
    std::optional<double> score;
    PELORIN_JSON_READ_RECORD(CoverageRecord)
    static constexpr FieldTable fields { field("pageUrl", &CoverageRecord::pageUrl),
        field("score", &CoverageRecord::score) };
};
struct StabilityRecord
{
    std::optional<bool> isStable;
    std::optional<Outside> url;
    std::optional<qint64> findingsTotal, totalVisits;
    PELORIN_JSON_READ_RECORD(StabilityRecord)
    static constexpr FieldTable fields { field("isStable", &StabilityRecord::isStable),
        field("url", &StabilityRecord::url), field("findingsTotal", &StabilityRecord::findingsTotal),
        field("totalVisits", &StabilityRecord::totalVisits) };
};
struct EndpointRecord
{
    std::optional<Outside> method, urlPattern;
    std::optional<bool> authRequired;
    std::optional<qint64> responseStatus;
    PELORIN_JSON_READ_RECORD(EndpointRecord)
    static constexpr FieldTable fields { field("method", &EndpointRecord::method),
        field("urlPattern", &EndpointRecord::urlPattern),
        field("authRequired", &EndpointRecord::authRequired),
        field("responseStatus", &EndpointRecord::responseStatus) };
};
struct ApiFindingRecord
{
    std::optional<Outside> severity;
    std::optional<Outside> title, probeType, description;
    PELORIN_JSON_READ_RECORD(ApiFindingRecord)
    static constexpr FieldTable fields { field("severity", &ApiFindingRecord::severity),
        field("title", &ApiFindingRecord::title), field("probeType", &ApiFindingRecord::probeType),
        field("description", &ApiFindingRecord::description) };
};

} // namespace Pelorin::BetaReport
