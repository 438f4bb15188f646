#pragma once
// The runner's reply to GET /api/runs holding `count` runs of 40 workflows over nine months, a
// seventh running and a fifth failed with an error, as a runner ignoring "limit" sends them.
#include <QByteArray>
#include <QString>

namespace Pelorin::Bench {

inline QByteArray runsReply(int count)
{
    QByteArray body = "{\"runs\":[";
    for (int i = 0; i < count; ++i) {
        if (i)
            body += ',';
        const char *status = i % 7 == 0 ? "running" : i % 5 == 0 ? "failed" : "completed";
        body += QStringLiteral(
            R"({"id":"run-%1","workflowId":"wf-%2","workflowName":"Workflow %2","status":"%3",)"
            R"("startedAt":"2025-0%4-1%5T1%6:%7:00Z","completedAt":"2025-0%4-1%5T1%6:%7:30Z",)"
            R"("totalSteps":%8,"currentStepIndex":%9%10})")
                    .arg(i)
                    .arg(i % 40)
                    .arg(QLatin1String(status))
                    .arg(1 + i % 9)
                    .arg(i % 10)
                    .arg(i % 10)
                    .arg(10 + i % 50)
                    .arg(1 + i % 12)
                    .arg(i % 12)
                    .arg(i % 5 == 0 ? QStringLiteral(R"(,"error":"Element #login not found")") : QString())
                    .toUtf8();
    }
    body += QStringLiteral("],\"pagination\":{\"total\":%1,\"totalPages\":1}}").arg(count).toUtf8();
    return body;
}

} // namespace Pelorin::Bench
