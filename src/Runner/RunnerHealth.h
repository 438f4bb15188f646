#pragma once
// The runner's answer to GET /api/health.
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace Pelorin {

struct RunnerHealth
{
    Outside status = Outside(QStringLiteral("unknown"));
    qint64 activeRuns = 0;
    Outside database = Outside(QStringLiteral("unknown"));
    std::optional<QDateTime> timestamp;

    static constexpr FieldTable fields {
        field("status", &RunnerHealth::status),
        field("activeRuns", &RunnerHealth::activeRuns),
        field("database", &RunnerHealth::database, Wire::InObject { "status" }),
        field("timestamp", &RunnerHealth::timestamp),
    };

    // Lenient: every missing or unreadable member keeps its default above.
    static RunnerHealth fromJSON(const JSONValue &json);

    friend bool operator==(const RunnerHealth &a, const RunnerHealth &b);
};

} // namespace Pelorin
