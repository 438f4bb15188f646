/*
 * Answers the agent log requests in memory and lets a test steer the answers through plain fields.
 * The route handlers hold `this` and read those fields as a request arrives, so a change made
 * halfway through a test counts from the next request on. The static helpers build reply bodies to
 * return from `page` or to hand to a held request, and the lookups read back what the runner
 * recorded, so that tests can count and inspect the requests.
 */
#pragma once
// The application model over the fake runner, signed in and connected, with the agent log routes:
// pages from `page` (a function of the request, held while `hold` is set), the sources from
// `sources`, deletes answered by `deleteStatus` per id (200 otherwise), clears by `clearStatus`.
#include "AppFixture.h"
#include "AppModel/AppModel.h"
#include "Shared/ISODate.h"
#include "Shared/JSONValue.h"

#include <QHash>
#include <functional>

namespace Pelorin::Test {

struct LogsFixture : AppFixture
{
    std::function<QByteArray(const FakeRequest &)> page
        = [](const FakeRequest &) { return QByteArray(R"({"logs":[],"total":0})"); };
    QByteArray sources = R"({"sources":["agent","Cmd","beta"]})";
    QHash<QString, int> deleteStatus;
    int clearStatus = 200;
    int pageStatus = 200;
    // Goes into the JSON text as it stands, so it must hold no quote or backslash.
    QByteArray pageError = "Logs broke"; // the runner's error while pageStatus is not 200
    bool hold = false;

    LogsFixture()
    {
        runner.route("GET", QStringLiteral("/api/auth/status"), FakeResponse::json("{\"hasUser\":true}"));
        for (const char *path : { "/api/active", "/api/app-testing/active", "/api/beta-testing/active" })
            runner.route("GET", QString::fromLatin1(path), FakeResponse::json(R"({"activeRuns":[]})"));
        runner.route("GET", QStringLiteral("/api/agent-logs"), [this](const FakeRequest &request) {
            // Tested before the status and the body, so a held request ignores `pageStatus`; its
            // answer is what the test passes on release.
            if (hold)
                return FakeResponse::held();
            if (pageStatus != 200)
                return FakeResponse::json("{\"error\":\"" + pageError + "\"}", pageStatus);
            return FakeResponse::json(page(request));
        });
        runner.route("GET", QStringLiteral("/api/agent-logs/sources"),
            [this](const FakeRequest &) { return FakeResponse::json(sources); });
        runner.route("POST", QStringLiteral("/api/agent-logs/clear"), [this](const FakeRequest &) {
            return clearStatus == 200 ? FakeResponse::json(R"({"deleted":3})")
                                      : FakeResponse::json(R"({"error":"Clear refused"})", clearStatus);
        });
        runner.routePrefix("DELETE", QStringLiteral("/api/agent-logs/"), [this](const FakeRequest &request) {
            // What follows the prefix is the key into `deleteStatus`: "/api/agent-logs/e3" looks
            // up "e3".
            const QString id = request.path.mid(QStringLiteral("/api/agent-logs/").size());
            const int status = deleteStatus.value(id, 200);
            return status == 200 ? FakeResponse::json(R"({"ok":true})")
                                 : FakeResponse::json(R"({"error":"Delete refused"})", status);
        });
    }

    // A page of entries "<prefix>1".."<prefix>n", each a minute older than the one before.
    static QByteArray entries(int n, const QString &prefix = QStringLiteral("e"), int firstMinute = 0,
        const QString &source = QStringLiteral("agent"))
    {
        // Entry i is dated 12:00 minus firstMinute + i minutes, so a negative firstMinute makes
        // entries newer than the default ones: with n = 2 and -2 they fall at 12:02 and 12:01,
        // ahead of "e1" at 12:00.
        QList<JSONValue> list;
        for (int i = 0; i < n; ++i)
            list.append(JSONValue::object({
                { QStringLiteral("id"), QString(prefix + QString::number(i + 1)) },
                { QStringLiteral("level"), QStringLiteral("info") },
                { QStringLiteral("source"), source },
                { QStringLiteral("message"), QStringLiteral("line %1").arg(i + 1) },
                { QStringLiteral("createdAt"),
                    ISODate::format(QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC)
                                        .addSecs(-60 * (firstMinute + i))) },
            }));
        return JSONValue::array(list).serialize().value_or(QByteArray());
    }
    // `logs` must already be a JSON array as text. Without a total the member is left out
    // altogether rather than sent as null or 0.
    static QByteArray reply(const QByteArray &logs, std::optional<qint64> total)
    {
        return "{\"logs\":" + logs + (total ? ",\"total\":" + QByteArray::number(*total) : QByteArray())
            + "}";
    }

    // Both must match in full. The raw path carries no query, so one path finds requests with
    // different filters.
    QList<FakeRequest> sent(const QByteArray &method, const QByteArray &rawPath) const
    {
        QList<FakeRequest> found;
        for (const FakeRequest &request : runner.requests())
            if (request.method == method && request.rawPath == rawPath)
                found.append(request);
        return found;
    }
    QList<FakeRequest> pages() const { return sent("GET", "/api/agent-logs"); }
};

} // namespace Pelorin::Test
