#pragma once
// The application model over the fake runner, signed in and connected, with the beta-testing
// routes: the webapp list from `projects`, and every other request answered from `actions`
// ("METHOD rawPath" → reply), else 200 {"ok":true}. A route whose key is in `held` ("projects" or
// an action key) waits until the test releases it. Addresses opened in the browser are kept.
#include "AppFixture.h"
#include "AppModel/AppModel.h"

#include <QHash>
#include <QSet>

namespace Pelorin::Test {

struct BetaTestingFixture : AppFixture
{
    FakeResponse projects = FakeResponse::json(R"({"projects":[]})");
    QHash<QString, FakeResponse> actions;
    QSet<QString> held;
    QList<QUrl> opened; // what went to the default browser

    BetaTestingFixture()
        : AppFixture([this](AppModel::Dependencies &deps) {
            deps.openExternal = [this](const QUrl &url) { opened.append(url); };
        })
    {
        runner.route("GET", QStringLiteral("/api/auth/status"), FakeResponse::json("{\"hasUser\":true}"));
        for (const char *path : { "/api/active", "/api/app-testing/active", "/api/beta-testing/active" })
            runner.route("GET", QString::fromLatin1(path), FakeResponse::json(R"({"activeRuns":[]})"));
        runner.routePrefix("*", QStringLiteral("/api/beta-testing/"), [this](const FakeRequest &request) {
            const QString key
                = QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.rawPath);
            const bool list = request.method == "GET" && request.rawPath == "/api/beta-testing/projects";
            if (held.contains(list ? QStringLiteral("projects") : key))
                return FakeResponse::held();
            if (list)
                return projects;
            return actions.value(key, FakeResponse::json(R"({"ok":true})"));
        });
    }
};

} // namespace Pelorin::Test
