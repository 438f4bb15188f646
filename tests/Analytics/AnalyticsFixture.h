/*
 * Holds the bodies of the analytics replies in one hash and answers from it through the runner's
 * fallback handler. The handler looks in the hash when a request arrives, so a test changes an
 * entry before it starts the load that should see the change. Afterwards the helpers filter the
 * runner's request log, so a test can check what was asked for and how often.
 */
#pragma once
// The application model over the fake runner, ready (attached, signed in, events connected), with
// every statistics path of the analytics pages answered from settable JSON: a missing reply is a
// 500, the reply "held" waits for FakeServer::release.
#include "AppFixture.h"
#include "AppModel/AppModel.h"
#include "Runner/EventStream.h"

#include <QCoroTask>
#include <QHash>
#include <QTest>

using namespace Qt::StringLiterals;

namespace Pelorin::Test {

struct AnalyticsFixture : AppFixture
{
    // Keyed by the request's path. The value is the body to send with success, or one of the two
    // words "held" and "401" that the handler takes as orders; removing an entry turns its path
    // into a 500.
    QHash<QString, QByteArray> replies;

    AnalyticsFixture()
    {
        // A route of its own, outside the hash, so clearing or replacing the replies doesn't touch
        // the sign-in answer.
        runner.route("GET", QStringLiteral("/api/auth/status"), FakeResponse::json("{\"hasUser\":true}"));
        replies[u"/api/stats"_qs] = R"({"totalRuns":30,"successRate":90})";
        replies[u"/api/stats/timeseries"_qs] = R"({"points":[{"date":"2025-12-30","runs":3}]})";
        replies[u"/api/stats/weekly-heatmap"_qs] = R"({"cells":[{"day":1,"hour":9,"count":3}]})";
        replies[u"/api/stats/anomalies"_qs] = R"({"anomalies":[]})";
        replies[u"/api/insights/proactive"_qs] = R"({"cards":[]})";
        replies[u"/api/stats/flakiness"_qs] = R"({"scores":[]})";
        replies[u"/api/stats/percentiles"_qs] = R"({"p50":1200,"p95":5000,"p99":9000})";
        replies[u"/api/stats/histogram"_qs] = R"({"buckets":[{"bucket":"<1s","count":4}]})";
        replies[u"/api/stats/dormant"_qs] = R"({"workflows":[]})";
        replies[u"/api/stats/top-failed"_qs] = R"({"workflows":[]})";
        replies[u"/api/stats/correlated-failures"_qs] = R"({"correlations":[]})";
        replies[u"/api/stats/step-breakdown"_qs] = R"({"breakdown":[]})";
        replies[u"/api/stats/intervention-rate"_qs] = R"({"interventionRate":12})";
        replies[u"/api/stats/quality-trend"_qs] = R"({"points":[]})";
        replies[u"/api/stats/workflows"_qs]
            = R"({"workflows":[{"workflowId":"w1","workflowName":"Nightly","totalRuns":20,"successRate":95}]})";
        replies[u"/api/stats/health"_qs] = R"({"workflows":[{"workflowId":"w1","status":"healthy"}]})";
        replies[u"/api/insights/productivity"_qs] = R"({"summary":{"totalSessions":2}})";
        replies[u"/api/insights/roi"_qs] = R"({"estimatedHoursSaved":4})";
        // The handler keeps a pointer to this fixture, so the fixture must stay where it was
        // built: a copy's hash would not be the one the handler reads.
        runner.setFallback([this](const FakeRequest &request) {
            const auto reply = replies.constFind(request.path);
            if (reply == replies.constEnd())
                return FakeResponse::json(R"({"error":"broken"})", 500);
            if (*reply == "held")
                return FakeResponse::held();
            if (*reply == "401")
                return FakeResponse::json(R"({"error":"no"})", 401);
            return FakeResponse::json(*reply);
        });
    }

    QList<FakeRequest> sent(const QString &path) const
    {
        QList<FakeRequest> list;
        for (const FakeRequest &request : runner.requests())
            if (request.path == path)
                list.append(request);
        return list;
    }
    int count(const QString &path) const { return int(sent(path).size()); }
    // Requests below /api other than the account's and the event socket.
    int statsRequests() const
    {
        // Each comparison adds 0 or 1, so a request counts once. A path outside these three
        // prefixes adds nothing, even below /api.
        int n = 0;
        for (const FakeRequest &request : runner.requests())
            n += request.path.startsWith(u"/api/stats") || request.path.startsWith(u"/api/insights")
                || request.path.startsWith(u"/api/runs");
        return n;
    }
};

} // namespace Pelorin::Test
