#pragma once
// A runner account over the fake runner, an in-memory Keychain, a temporary defaults file and a
// manual clock. The browser records the links it is asked to open.
#include "FakeServer.h"
#include "ManualClock.h"
#include "Runner/RunnerAuth.h"
#include "Shared/InMemoryKeychain.h"
#include "Shared/Log.h"

#include <QCoroTask>
#include <QTemporaryDir>

namespace Pelorin::Test {

struct AccountFixture
{
    QTemporaryDir dir;
    ManualClock clock;
    FakeServer runner;
    std::shared_ptr<InMemoryKeychain::Store> store = std::make_shared<InMemoryKeychain::Store>();
    std::shared_ptr<Keychain> keychain
        = std::make_shared<InMemoryKeychain>(QString::fromLatin1(RunnerAuth::keychainService), store);
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<RunnerAuth> auth;
    QList<QUrl> opened;

    AccountFixture()
    {
        if (!runner.listen())
            qFatal("fake runner cannot listen");
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")), clock);
    }

    bool keyringAvailable = true; // false: the desktop has no secret store

    RunnerAuth &make()
    {
        RunnerAuth::Dependencies deps;
        deps.keychain = keychain;
        deps.defaults = defaults.get();
        deps.clock = &clock;
        deps.openBrowser = [this](const QUrl &url) { opened.append(url); };
        deps.deviceLabel = [] { return QStringLiteral("Test Laptop"); };
        deps.keyringAvailable = [this] { return keyringAvailable; };
        auth = std::make_unique<RunnerAuth>(std::move(deps));
        return *auth;
    }

    RunnerEndpoint endpoint() const { return RunnerEndpoint(runner.port()); }

    // The stored item of the runner's service, or nothing.
    std::optional<QString> item(const char *account) const
    {
        const auto it = store->items.constFind(
            { QString::fromLatin1(RunnerAuth::keychainService), QString::fromLatin1(account) });
        return it == store->items.cend() ? std::nullopt : std::optional(QString::fromUtf8(*it));
    }
    void storeItem(const char *account, const QString &value)
    {
        store->items.insert(
            { QString::fromLatin1(RunnerAuth::keychainService), QString::fromLatin1(account) },
            value.toUtf8());
    }

    QList<FakeRequest> requestsTo(const QString &path) const
    {
        QList<FakeRequest> matching;
        for (const auto &request : runner.requests()) {
            if (request.path == path)
                matching.append(request);
        }
        return matching;
    }

    static JSONValue bodyOf(const FakeRequest &request)
    {
        return JSONValue::parse(request.body).value_or(JSONValue());
    }

    // A failure answer of the runner with a machine-readable code.
    static FakeResponse failure(
        int status, const QByteArray &message, const QByteArray &code = {}, const QByteArray &extra = {})
    {
        QByteArray body = "{\"error\":\"" + message + "\"";
        if (!code.isEmpty())
            body += ",\"code\":\"" + code + "\"";
        if (!extra.isEmpty())
            body += "," + extra;
        return FakeResponse::json(body + "}", status);
    }
};

// The runner log lines written since `before` entries.
inline QStringList runnerLogSince(qsizetype before)
{
    QStringList lines;
    const auto entries = Log::recentEntries();
    for (qsizetype i = before; i < entries.size(); ++i) {
        if (entries.at(i).category == Log::Category::Runner)
            lines.append(entries.at(i).message);
    }
    return lines;
}

} // namespace Pelorin::Test
