#pragma once
// What the dashboard reads besides the runs: the Beta Testing webapps (an id, a name, the webapp's
// address and the time of the last test; a small stand-in until the Beta Testing pages bring their
// full record), the last hour's figures and the anomalies. Each is decoded strictly: a member of the
// wrong type fails it, and a list holding anything but its records fails whole. App Testing
// projects are the testing kit's own record.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"
#include "Shared/RowId.h"
#include "TestingKit/AppTestRecords.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace Pelorin {

struct OverviewWebapp
{
    RowId id; // one of ours when the runner gave none
    Outside name { QStringLiteral("Webapp") };
    Outside url;
    std::optional<QDateTime> lastTestedAt; // "lastTestedAt", else "lastRunAt"

    static OverviewWebapp decode(JSONDecoder &decoder);
    // The host of `url`; the whole text when it has none.
    Outside host() const;
    friend bool operator==(const OverviewWebapp &, const OverviewWebapp &) = default;
};

using OverviewWebappsReply = ListUnder<"projects", OverviewWebapp>;

// The last hour's figures: a count of runs left out reads as 0, and a success rate or failures left
// out as unknown.
struct OverviewStats
{
    qint64 totalRuns = 0;
    std::optional<double> successRate; // percent, 0 to 100
    std::optional<qint64> failedRuns;

    PELORIN_JSON_READ_RECORD(OverviewStats)
    static constexpr FieldTable fields {
        field("totalRuns", &OverviewStats::totalRuns),
        field("successRate", &OverviewStats::successRate),
        field("failedRuns", &OverviewStats::failedRuns),
    };
};

// A workflow whose success rate is off its usual one.
struct OverviewAnomaly
{
    std::optional<Outside> workflowName;
    std::optional<Outside> direction; // "below", or above
    std::optional<double> value; // percent
    std::optional<double> baseline; // percent
    std::optional<double> deviation; // standard deviations

    PELORIN_JSON_READ_RECORD(OverviewAnomaly)
    static constexpr FieldTable fields {
        field("workflowName", &OverviewAnomaly::workflowName),
        field("direction", &OverviewAnomaly::direction),
        field("value", &OverviewAnomaly::value),
        field("baseline", &OverviewAnomaly::baseline),
        field("deviation", &OverviewAnomaly::deviation),
    };
};

using OverviewAnomaliesReply = ListUnder<"anomalies", OverviewAnomaly>;

} // namespace Pelorin
