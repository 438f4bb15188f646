#pragma once
// The application model over the fake runner, signed in and connected, with the load-testing
// routes: the project list from `projects`, a project's runs and configurations from `runs` (or
// its entry in `projectRuns`) and `configs`, one run and its samples from `run` and `metrics`, and
// every other request answered from `actions` ("METHOD rawPath" → reply), else 200 {"ok":true}. A
// route whose entry in `held` is set waits until the test releases it.
#include "AppFixture.h"
#include "AppModel/AppModel.h"
#include "Shared/LoadState.h"
#include "Shared/Outside.h"

#include <QHash>
#include <QSet>

namespace Pelorin::Test {

// A failed load showing exactly `text`: the runner's words and ours under them, as the page holds
// them (bounded as a peer's text is, which leaves a short one as it is).
inline LoadState failedShowing(const QString &text)
{
    return LoadState::failed(Outside(text).wrapped());
}

struct LoadTestingFixture : AppFixture
{
    FakeResponse projects = FakeResponse::json(R"({"projects":[]})");
    FakeResponse runs = FakeResponse::json(R"({"runs":[]})");
    FakeResponse configs = FakeResponse::json(R"({"configs":[]})");
    FakeResponse run = FakeResponse::json(R"({"run":{"id":"r1","status":"running","testMode":"builtin"}})");
    FakeResponse metrics = FakeResponse::json(R"({"metrics":[]})");
    QHash<QString, FakeResponse> projectRuns; // a project's runs by its id, in place of `runs`
    QHash<QString, FakeResponse> actions;
    QSet<QString> held; // "projects", "runs", "configs", "run", "metrics" or an action key

    LoadTestingFixture()
    {
        runner.route("GET", QStringLiteral("/api/auth/status"), FakeResponse::json("{\"hasUser\":true}"));
        for (const char *path : { "/api/active", "/api/app-testing/active", "/api/beta-testing/active" })
            runner.route("GET", QString::fromLatin1(path), FakeResponse::json(R"({"activeRuns":[]})"));
        runner.routePrefix("*", QStringLiteral("/api/load-testing/"), [this](const FakeRequest &request) {
            const QString key
                = QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.rawPath);
            const QList<QByteArray> parts = request.rawPath.split('/'); // "", "api", "load-testing", …
            QString route = key;
            if (request.method == "GET" && request.rawPath == "/api/load-testing/projects")
                route = QStringLiteral("projects");
            else if (request.method == "GET" && parts.size() == 6 && parts[3] == "projects")
                route = QString::fromUtf8(parts[5]); // runs or configs
            else if (request.method == "GET" && parts.size() == 5 && parts[3] == "runs")
                route = QStringLiteral("run");
            else if (request.method == "GET" && parts.size() == 6 && parts[3] == "runs"
                && parts[5] == "metrics")
                route = QStringLiteral("metrics");
            if (held.contains(route))
                return FakeResponse::held();
            if (route == u"projects")
                return projects;
            if (route == u"runs")
                return projectRuns.value(QString::fromUtf8(parts[4]), runs);
            if (route == u"configs")
                return configs;
            if (route == u"run")
                return run;
            if (route == u"metrics")
                return metrics;
            return actions.value(key, FakeResponse::json(R"({"ok":true})"));
        });
    }

    FakeRequest find(const QByteArray &method, const QByteArray &rawPath) const
    {
        for (const FakeRequest &request : runner.requests())
            if (request.method == method && request.rawPath == rawPath)
                return request;
        return {};
    }
};

} // namespace Pelorin::Test
