#pragma once
// The application model over the fake runner, signed in and connected, answering the testing
// pages' requests from a table: `replies` maps "METHOD rawPath" to a reply (a JSON body, or a
// status and body); a key in `held` is held until released; anything else answers 404. Every
// request to those pages is kept as "METHOD rawPath" in order, with its body.
#include "AppFixture.h"
#include "AppModel/AppModel.h"

#include <QHash>
#include <QSet>

namespace Pelorin::Test {

struct BrowserFixture : AppFixture
{
    QHash<QString, FakeResponse> replies;
    QSet<QString> held;
    QList<QUrl> opened; // addresses handed to the default browser
    QSet<int> released;

    explicit BrowserFixture()
        : AppFixture([this](AppModel::Dependencies &deps) {
            deps.openExternal = [this](const QUrl &url) { opened.append(url); };
        })
    {
        runner.route("GET", QStringLiteral("/api/auth/status"), FakeResponse::json("{\"hasUser\":true}"));
        for (const char *path : { "/api/active", "/api/app-testing/active", "/api/beta-testing/active" })
            runner.route("GET", QString::fromLatin1(path), FakeResponse::json(R"({"activeRuns":[]})"));
        runner.route(
            "GET", QStringLiteral("/api/notifications"), FakeResponse::json(R"({"notifications":[]})"));
        for (const char *prefix : { "/api/browser-testing/", "/api/auto-testing/" }) {
            runner.routePrefix("*", QString::fromLatin1(prefix), [this](const FakeRequest &request) {
                const QString key
                    = QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.rawPath);
                if (held.contains(key))
                    return FakeResponse::held();
                return replies.value(key, FakeResponse::json(R"({"error":"Not Found"})", 404));
            });
        }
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

    static bool ours(const FakeRequest &request)
    {
        return request.rawPath.startsWith("/api/browser-testing/")
            || request.rawPath.startsWith("/api/auto-testing/");
    }

    QStringList sent() const
    {
        QStringList list;
        for (const FakeRequest &request : runner.requests())
            if (ours(request))
                list.append(QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.rawPath));
        return list;
    }
    int count(const QString &key) const { return int(sent().count(key)); }
    JSONValue lastBody(const QString &key) const
    {
        const QList<FakeRequest> all = runner.requests();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (QString::fromLatin1(it->method) + u' ' + QString::fromUtf8(it->rawPath) == key)
                return JSONValue::parse(it->body).value_or(JSONValue());
        return {};
    }
    // Answers the held request `key` (the first of them) with a JSON body.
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
