#pragma once
// What the App Testing analytics and report read: how flaky each scenario is, which routes the
// scenarios cover, and the runner's "yyyy-MM-dd" day keys. Readers never fail (defaults as in
// AppTestRecords.h). Plain values; AppTestDay::parse is safe from any thread.
#include "Shared/JSONValue.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Pelorin {

struct AppTestFlakiness
{
    QString scenarioName = QStringLiteral("Scenario"); // its identity
    qint64 totalRuns = 0;
    qint64 passCount = 0;
    qint64 failCount = 0;
    qint64 flipCount = 0;
    double score = 0; // a fraction; "flakinessScore" above 1 is a percentage

    static AppTestFlakiness fromJSON(const JSONValue &json);
    friend bool operator==(const AppTestFlakiness &, const AppTestFlakiness &) = default;
};

struct AppTestCoverage
{
    struct Route
    {
        QString path = QStringLiteral("/");
        QString sourceFile;
        bool pelorinCovered = false; // our scenarios cover it
        bool nativeCovered = false; // the app's own tests do ("nativeTestCovered")
        QStringList scenarios; // "pelorinScenarios"

        static Route fromJSON(const JSONValue &json);
        // The path and the source file, one text without separator: "/a" in "b" and "/ab" in no file
        // share it. Tables key their rows by the pair (key()) instead.
        QString id() const { return path + sourceFile; }
        std::pair<QString, QString> key() const { return { path, sourceFile }; }
        friend bool operator==(const Route &, const Route &) = default;
    };

    QList<Route> routes;
    double percent = 0; // "coveragePercent" / 100, always
    QString framework = QStringLiteral("unknown");
    qint64 total = 0; // "totalRoutes", else the number of routes

    static AppTestCoverage fromJSON(const JSONValue &json);
    friend bool operator==(const AppTestCoverage &, const AppTestCoverage &) = default;
};

namespace AppTestDay {
// A day key gives local midnight of that calendar day, wherever the user is; any other text is
// read as an ISO 8601 instant, unchanged; nothing else (and no text) gives nothing.
std::optional<QDateTime> parse(const std::optional<QString> &text);
} // namespace AppTestDay

} // namespace Pelorin
