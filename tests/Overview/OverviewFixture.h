/*
 * Answers requests from containers that the handlers look up when a request arrives, not when the
 * route is registered. A test can therefore change `replies`, `runs` or `activeWorkflowRuns`
 * between two loads and needs no new route. `makeReady` comes before the model under test is
 * built, and `count` reads back from the recorded requests what was sent.
 */
#pragma once
// The application model over the fake runner, ready (attached, signed in, events connected), with
// the dashboard's six requests answered from settable JSON and every run fetch from `runs`.
#include "AppFixture.h"
#include "AppModel/AppModel.h"
#include "Runner/EventStream.h"

#include <QCoroTask>
#include <QHash>
#include <QTest>

namespace Pelorin::Test {

// The handlers capture `this`, so they answer from this very object and its containers; a copy
// would not get handlers of its own.
struct OverviewFixture : AppFixture
{
    // Reply bodies by path ("/api/runs?status" is the failed-runs request); a missing one is a 500.
    QHash<QString, QByteArray> replies;
    // The key is what follows the prefix in the request's path. An id that is missing here is
    // answered with a 404, not with the 500 of `replies`.
    QHash<QString, QByteArray> runs; // GET /api/runs/<id>
    // The ids are put between quotes without escaping, so they must not contain a quote or a
    // backslash.
    QStringList activeWorkflowRuns;

    OverviewFixture()
    {
        runner.route("GET", QStringLiteral("/api/auth/status"), FakeResponse::json("{\"hasUser\":true}"));
        // The defaults are empty but readable, so a load succeeds without an error and a test sets
        // just the replies it is about.
        replies[QStringLiteral("/api/runs")] = R"({"runs":[]})";
        replies[QStringLiteral("/api/runs?status")] = R"({"runs":[]})";
        replies[QStringLiteral("/api/app-testing/projects")] = R"({"projects":[]})";
        replies[QStringLiteral("/api/beta-testing/projects")] = R"({"projects":[]})";
        replies[QStringLiteral("/api/stats")] = R"({"totalRuns":0})";
        replies[QStringLiteral("/api/stats/anomalies")] = R"({"anomalies":[]})";
        // Five paths for six requests: recent and failed runs share "/api/runs".
        for (const QString &path : { QStringLiteral("/api/runs"), QStringLiteral("/api/app-testing/projects"),
                 QStringLiteral("/api/beta-testing/projects"), QStringLiteral("/api/stats"),
                 QStringLiteral("/api/stats/anomalies") }) {
            runner.route("GET", path, [this, path](const FakeRequest &request) {
                // The presence of a "status" query tells the two apart, whatever its value, so
                // either can be made to fail alone.
                const QString key
                    = path == u"/api/runs" && !request.queryValue(QStringLiteral("status")).isNull()
                    ? QStringLiteral("/api/runs?status")
                    : path;
                const auto reply = replies.constFind(key);
                if (reply == replies.constEnd())
                    return FakeResponse::json(R"({"error":"broken"})", 500);
                // The body "held" is a marker and is not sent. The request stays open until the
                // test releases it.
                if (*reply == "held")
                    return FakeResponse::held();
                return FakeResponse::json(*reply);
            });
        }
        runner.route("GET", QStringLiteral("/api/active"), [this](const FakeRequest &) {
            QStringList quoted;
            for (const QString &id : std::as_const(activeWorkflowRuns))
                quoted.append(u'"' + id + u'"');
            return FakeResponse::json(("{\"activeRuns\":[" + quoted.join(u',') + "]}").toUtf8());
        });
        runner.route(
            "GET", QStringLiteral("/api/app-testing/active"), FakeResponse::json(R"({"activeRuns":[]})"));
        runner.route(
            "GET", QStringLiteral("/api/beta-testing/active"), FakeResponse::json(R"({"activeRuns":[]})"));
        runner.route(
            "GET", QStringLiteral("/api/notifications"), FakeResponse::json(R"({"notifications":[]})"));
        runner.routePrefix("GET", QStringLiteral("/api/runs/"), [this](const FakeRequest &request) {
            const QString id = request.path.mid(QStringLiteral("/api/runs/").size());
            const auto reply = runs.constFind(id);
            return reply == runs.constEnd() ? FakeResponse::json(R"({"error":"Run not found"})", 404)
                                            : FakeResponse::json(*reply);
        });
    }

    // Running, signed in, the event socket connected and the active lists read once.
    void makeReady()
    {
        signInConnected();
        // Ids put into `activeWorkflowRuns` after this are unknown to the model until the activity
        // is refreshed again.
        QCoro::waitFor(model->refreshActivity());
    }

    // `withQuery` is the name of a query parameter, and its value does not matter: "/api/runs"
    // with "limit" counts the requests to that path that carry a limit.
    int count(const QString &path, const QString &withQuery = {}) const
    {
        int n = 0;
        for (const FakeRequest &request : runner.requests())
            n += request.path == path && (withQuery.isEmpty() || !request.queryValue(withQuery).isNull());
        return n;
    }
};

} // namespace Pelorin::Test
