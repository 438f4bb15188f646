#pragma once
// A named test of a webapp: its own scenarios, scope, budget, checks, viewports, schedule and alert,
// read by the rules of the other beta records, and the body that writes it back.
#include "BetaTesting/BetaTestingRecords.h"
#include "Shared/JSONReply.h"
#include "TestingKit/TestingViewport.h"

namespace Pelorin {

struct BetaTest
{
    Outside id; // empty until the runner stores the test
    Outside webappId;
    Outside name = Outside(QStringLiteral("Test"));
    Outside description;
    Outside objective;
    QList<Outside> testScenarios;
    QList<Outside> includePatterns;
    QList<Outside> excludePatterns;
    std::optional<qint64> maxPages;
    std::optional<qint64> maxInteractions;
    bool testEdgeCases = true;
    bool testAccessibility = true;
    bool testPerformance = true;
    QList<TestingViewport> viewports;
    Outside scheduleCron;
    bool scheduleEnabled = false;
    bool notifyOnCritical = true;
    Outside slackWebhook;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> lastRunAt;
    qint64 totalRuns = 0;

    static BetaTest decode(JSONDecoder &decoder);
    static BetaTest blank(const QString &webappId);
    // The body that creates or updates the test.
    JSONValue json() const;

    friend bool operator==(const BetaTest &, const BetaTest &) = default;
};

size_t qHash(const BetaTest &test, size_t seed = 0);

using BetaTestsReply = ListUnder<"tests", BetaTest>;

} // namespace Pelorin
