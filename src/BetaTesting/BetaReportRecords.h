#pragma once
// What the sections of a beta run's report read of their replies, as the runner writes them: each
// scalar read leniently, and one the runner left out or wrote unreadably is absent. A section whose
// shape doesn't decode (a list of junk, a list left out) is unreadable, so nothing shows as a count
// of 0 or an empty title.
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace Pelorin::BetaReport {

// The comparison with the previous run; only its lists' lengths are shown, so each list must be
// there: a count the runner didn't send is unknown, never 0.
struct DiffCounts
{
    QList<JSONValue> newFindings, resolvedFindings, recurringFindings, regressions;
    PELORIN_JSON_READ_RECORD(DiffCounts)
    static constexpr FieldTable fields { field("newFindings", &DiffCounts::newFindings),
        field("resolvedFindings", &DiffCounts::resolvedFindings),
        field("recurringFindings", &DiffCounts::recurringFindings),
        field("regressions", &DiffCounts::regressions) };
};
// A first run (hasPrevious false) needs no counts; any other comparison without its "diff" is
// unreadable, so it never shows as four counts of 0 nor offers the previous run.
struct DiffRecord
{
    std::optional<bool> hasPrevious;
    std::optional<Outside> previousRunId;
    std::optional<DiffCounts> diff;
    static DiffRecord decode(JSONDecoder &decoder)
    {
        DiffRecord record;
        decoder.readMember("hasPrevious", record.hasPrevious);
        decoder.readMember("previousRunId", record.previousRunId, Wire::Id {});
        if (record.hasPrevious != false) {
            DiffCounts counts;
            if (decoder.readMember("diff", counts))
                record.diff = std::move(counts);
        }
        return record;
    }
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
    std::optional<qint64> score; // a whole number, its fraction cut off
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
