#pragma once
// The runner's answer to GET /api/health.
#include "Shared/JSONValue.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace Pelorin {

struct RunnerHealth
{
    QString status = QStringLiteral("unknown");
    qint64 activeRuns = 0;
    QString database = QStringLiteral("unknown");
    std::optional<QDateTime> timestamp;

    // Lenient: every missing or unreadable member keeps its default above.
    static RunnerHealth fromJSON(const JSONValue &json);

    friend bool operator==(const RunnerHealth &, const RunnerHealth &) = default;
};

} // namespace Pelorin
