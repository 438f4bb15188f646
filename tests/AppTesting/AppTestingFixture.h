#pragma once
// The application model over the fake runner, signed in and connected, answering the App Testing
// requests from a table: `replies` maps "METHOD rawPath" to a reply; a key in `held` is held until
// released; anything else answers 404. Every App Testing request is kept as "METHOD rawPath".
#include "AppFixture.h"
#include "AppModel/AppModel.h"

#include <QHash>
#include <QSet>

namespace Pelorin::Test {

struct AppTestingFixture : AppFixture
{
    QHash<QString, FakeResponse> replies;
    QSet<QString> held;
    QList<QUrl> opened;
    QSet<int> released;

    AppTestingFixture()
        : AppFixture([this](AppModel::Dependencies &deps) {
            deps.openExternal = [this](const QUrl &url) { opened.append(url); };
        })
    {
        runner.route("GET", QStringLiteral("/api/auth/status"), FakeResponse::json("{\"hasUser\":true}"));
        for (const char *path : { "/api/active", "/api/app-testing/active", "/api/beta-testing/active" })
            runner.route("GET", QString::fromLatin1(path), FakeResponse::json(R"({"activeRuns":[]})"));
        runner.route(
            "GET", QStringLiteral("/api/notifications"), FakeResponse::json(R"({"notifications":[]})"));
        runner.routePrefix("*", QStringLiteral("/api/app-testing/"), [this](const FakeRequest &request) {
            const QString key
                = QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.rawPath);
            if (held.contains(key))
                return FakeResponse::held();
            return replies.value(key, FakeResponse::json(R"({"error":"Not Found"})", 404));
        });
    }

    void reply(const QString &key, const QByteArray &json, int status = 200)
    {
        replies.insert(key, FakeResponse::json(json, status));
    }

    void makeReady()
    {
        signInConnected();
        runner.clearRequests();
    }

    QStringList sent() const
    {
        QStringList list;
        for (const FakeRequest &request : runner.requests()) {
            if (request.rawPath.startsWith("/api/app-testing/")
                && request.rawPath != "/api/app-testing/active")
                list.append(QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.rawPath));
        }
        return list;
    }
    int count(const QString &key) const { return int(sent().count(key)); }
    JSONValue lastBody(const QString &key) const
    {
        const QList<FakeRequest> all = runner.requests();
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (QString::fromLatin1(it->method) + u' ' + QString::fromUtf8(it->rawPath) == key)
                return JSONValue::parse(it->body).value_or(JSONValue());
        }
        return {};
    }
    bool release(const QString &key, const QByteArray &json, int status = 200)
    {
        for (int i = 0; i < runner.heldCount(); ++i) {
            const FakeRequest request = runner.heldRequest(i);
            if (!released.contains(i)
                && QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.rawPath) == key) {
                released.insert(i);
                return runner.release(i, FakeResponse::json(json, status));
            }
        }
        return false;
    }
    bool isHeld(const QString &key) const
    {
        for (int i = 0; i < runner.heldCount(); ++i) {
            const FakeRequest request = runner.heldRequest(i);
            if (!released.contains(i)
                && QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.rawPath) == key)
                return true;
        }
        return false;
    }

    void pushEvent(const QByteArray &event)
    {
        runner.sendText(QString::fromUtf8("{\"type\":\"event\",\"event\":" + event + "}"));
    }
};

} // namespace Pelorin::Test
