#pragma once
// The application model over the fake runner, ready, with the notification endpoints: the list from
// `list`, and every action answered 200 unless its path is in `failing` (then 500 "Refused").
#include "AppFixture.h"
#include "AppModel/AppModel.h"
#include "Runner/EventStream.h"

#include <QCoroTask>
#include <QSet>
#include <QTest>

namespace Pelorin::Test {

struct NotificationsFixture : AppFixture
{
    QByteArray list = R"({"notifications":[]})";
    QSet<QString> failing; // "METHOD path", e.g. "DELETE /api/notifications/a"
    bool holdList = false;

    NotificationsFixture()
    {
        runner.route("GET", QStringLiteral("/api/auth/status"), FakeResponse::json("{\"hasUser\":true}"));
        for (const char *path : { "/api/active", "/api/app-testing/active", "/api/beta-testing/active" })
            runner.route("GET", QString::fromLatin1(path), FakeResponse::json(R"({"activeRuns":[]})"));
        runner.route("GET", QStringLiteral("/api/notifications"), [this](const FakeRequest &) {
            return holdList ? FakeResponse::held() : FakeResponse::json(list);
        });
        const auto action = [this](const FakeRequest &request) {
            if (failing.contains(
                    QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.rawPath)))
                return FakeResponse::json(R"({"error":"Refused"})", 500);
            return FakeResponse::json(R"({"ok":true})");
        };
        runner.route("DELETE", QStringLiteral("/api/notifications"), action);
        runner.routePrefix("POST", QStringLiteral("/api/notifications/"), action);
        runner.routePrefix("DELETE", QStringLiteral("/api/notifications/"), action);
    }

    // "METHOD rawPath" of every notification action sent, in order.
    QStringList actions() const
    {
        QStringList sent;
        for (const FakeRequest &request : runner.requests())
            if (request.method != "GET" && request.rawPath.startsWith("/api/notifications"))
                sent.append(QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.rawPath));
        return sent;
    }
    int loads() const
    {
        int n = 0;
        for (const FakeRequest &request : runner.requests())
            n += request.method == "GET" && request.rawPath == "/api/notifications";
        return n;
    }
};

} // namespace Pelorin::Test
