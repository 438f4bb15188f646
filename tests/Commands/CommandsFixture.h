/*
 * Stands in for the server side of a test: the constructor registers replies with the fake runner,
 * and the tests then read the requests back. The command handlers read the public fields when a
 * request arrives, so a test can change a field between two requests and the next reply follows
 * it. Each of those handlers asks refusal() before anything else, while sent(), count() and last()
 * look only at the runner's request log.
 */
#pragma once
// The application model over the fake runner, ready, with the commands library's endpoints: the
// lists from `commands` and `executions` (held while `holdCommands` is set), a switch answered with
// `switchReply`, deletes and saves answered 200, and any "METHOD rawPath" in `failing` answered 500
// "Refused".
#include "AppFixture.h"
#include "AppModel/AppModel.h"
#include "Runner/EventStream.h"

#include <QCoroTask>
#include <QSet>
#include <QTest>

namespace Pelorin::Test {

// The handlers capture `this`, so the fixture has to stay at one address for as long as the runner
// may call them.
struct CommandsFixture : AppFixture
{
    QByteArray commands = R"({"commands":[]})";
    QByteArray executions = R"({"executions":[]})";
    QByteArray switchReply; // empty: the switched command with the body's "enabled"
    QByteArray saveReply = R"({"id":"saved"})";
    QSet<QString> failing;
    // Looked at after `failing`, so a refused list is answered 500 even while this is set.
    bool holdCommands = false;

    CommandsFixture()
    {
        // The replies up to the notifications are fixed and never ask refusal(), so naming one of
        // these paths in `failing` changes nothing.
        runner.route("GET", QStringLiteral("/api/auth/status"), FakeResponse::json("{\"hasUser\":true}"));
        for (const char *path : { "/api/active", "/api/app-testing/active", "/api/beta-testing/active" })
            runner.route("GET", QString::fromLatin1(path), FakeResponse::json(R"({"activeRuns":[]})"));
        runner.route(
            "GET", QStringLiteral("/api/notifications"), FakeResponse::json(R"({"notifications":[]})"));
        runner.route("GET", QStringLiteral("/api/commands"), [this](const FakeRequest &request) {
            if (auto refused = refusal(request))
                return *refused;
            return holdCommands ? FakeResponse::held() : FakeResponse::json(commands);
        });
        runner.route("GET", QStringLiteral("/api/commands/executions"), [this](const FakeRequest &request) {
            if (auto refused = refusal(request))
                return *refused;
            return FakeResponse::json(executions);
        });
        runner.routePrefix("PUT", QStringLiteral("/api/commands/"), [this](const FakeRequest &request) {
            if (auto refused = refusal(request))
                return *refused;
            // A scripted reply goes out as it stands, whatever id and value the request carried.
            if (!switchReply.isEmpty())
                return FakeResponse::json(switchReply);
            const QString id = request.path.mid(QStringLiteral("/api/commands/").size());
            // A body that doesn't parse, or has no boolean "enabled", counts as true;
            // {"enabled":false} is echoed as false.
            const JSONValue body = JSONValue::parse(request.body).value_or(JSONValue());
            const QByteArray enabled = body["enabled"].boolValue().value_or(true) ? "true" : "false";
            return FakeResponse::json(
                "{\"id\":\"" + id.toUtf8() + "\",\"name\":\"Switched\",\"enabled\":" + enabled + "}");
        });
        // One handler serves both POST and DELETE, so a delete is answered with `saveReply` too.
        const auto save = [this](const FakeRequest &request) {
            if (auto refused = refusal(request))
                return *refused;
            return FakeResponse::json(saveReply);
        };
        runner.route("POST", QStringLiteral("/api/commands"), save);
        runner.routePrefix("DELETE", QStringLiteral("/api/commands/"), save);
    }

    // An empty result tells the handler to go on with its normal reply.
    std::optional<FakeResponse> refusal(const FakeRequest &request) const
    {
        // The whole entry has to match, for example "PUT /api/commands/c"; a prefix refuses
        // nothing.
        if (!failing.contains(
                QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.rawPath)))
            return std::nullopt;
        return FakeResponse::json(R"({"error":"Refused"})", 500);
    }

    // Requests to the commands library as "METHOD rawPath", in order.
    QStringList sent() const
    {
        QStringList list;
        // The prefix also lets the requests for /api/commands/executions through.
        for (const FakeRequest &request : runner.requests())
            if (request.rawPath.startsWith("/api/commands"))
                list.append(QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.rawPath));
        return list;
    }
    int count(const QString &entry) const { return int(sent().count(entry)); }
    FakeRequest last(const QByteArray &method) const
    {
        const QList<FakeRequest> all = runner.requests();
        // Walks from the newest request back, so the first match is the latest one.
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->method == method && it->rawPath.startsWith("/api/commands"))
                return *it;
        // With no match the caller gets a default request, whose empty fields look like no real
        // one.
        return {};
    }
};

} // namespace Pelorin::Test
