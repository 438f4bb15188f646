/*
 * Reads a test from the runner's JSON, sets up an empty one for the editor, and writes the body
 * that creates or updates it. Reading and writing aren't mirror images: decode() also takes the
 * ids, dates and run count, which json() leaves out. The hash covers the same members as the
 * defaulted equality.
 */
#include "BetaTesting/BetaTestRecord.h"

#include "BetaTesting/BetaRecordReading.h"
#include "Shared/TextTrim.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

using namespace BetaRecordReading;

namespace {

// Keeps the order and any duplicates of what remains: "a", "", "b" becomes "a", "b".
JSONValue nonEmpty(const QList<Outside> &texts)
{
    QStringList kept;
    kept.reserve(texts.size());
    for (const Outside &item : texts)
        if (!item.isEmpty())
            kept.append(item.wire());
    return JSONValue::strings(kept);
}

} // namespace

BetaTest BetaTest::decode(JSONDecoder &d)
{
    // Starts with the struct's own initial values and hands many of them on as fallbacks, so the
    // one for the name is "Test".
    BetaTest t;
    t.id = orDefault(d, "id", t.id);
    t.webappId = orDefault(d, "webappId", t.webappId);
    t.name = orDefault(d, "name", t.name);
    t.description = orDefault(d, "description", t.description);
    t.objective = orDefault(d, "objective", t.objective);
    t.testScenarios = orDefault(d, "testScenarios", QList<Outside>());
    t.includePatterns = orDefault(d, "includePatterns", QList<Outside>());
    t.excludePatterns = orDefault(d, "excludePatterns", QList<Outside>());
    // Read as optionals, which keeps a budget that wasn't given apart from a budget of 0.
    t.maxPages = d.optional<qint64>("maxPages");
    t.maxInteractions = d.optional<qint64>("maxInteractions");
    t.testEdgeCases = orDefault(d, "testEdgeCases", true);
    t.testAccessibility = orDefault(d, "testAccessibility", true);
    t.testPerformance = orDefault(d, "testPerformance", true);
    d.readMember("viewports", t.viewports, Wire::ViewportList {});
    t.scheduleCron = orDefault(d, "scheduleCron", t.scheduleCron);
    t.scheduleEnabled = orDefault(d, "scheduleEnabled", false);
    t.notifyOnCritical = orDefault(d, "notifyOnCritical", true);
    t.slackWebhook = orDefault(d, "slackWebhook", t.slackWebhook);
    d.readMember("createdAt", t.createdAt, Wire::RunnerDate {});
    d.readMember("lastRunAt", t.lastRunAt, Wire::RunnerDate {});
    t.totalRuns = orDefault<qint64>(d, "totalRuns", 0);
    return t;
}

BetaTest BetaTest::blank(const QString &webappId)
{
    BetaTest t;
    t.webappId = Outside(webappId);
    // Replaces the initial "Test" with nothing, so validationIssue() holds back the save until a
    // name is typed. The id stays empty too, which makes the editor treat the test as new.
    t.name = Outside();
    t.maxPages = 20;
    t.maxInteractions = 50;
    return t;
}

JSONValue BetaTest::json() const
{
    // An absent number becomes a default JSONValue, not 0. The cast to double is exact for whole
    // numbers up to 2^53.
    const auto optionalNumber = [](const std::optional<qint64> &value) {
        return value ? JSONValue::number(double(*value)) : JSONValue();
    };
    // The name is trimmed just as validationIssue() trims it, so a name that passed there isn't
    // empty here.
    return JSONValue::object({
        { u"name"_s, trimmedHorizontally(name.wire()) },
        { u"description"_s, description.wire() },
        { u"objective"_s, objective.wire() },
        { u"testScenarios"_s, nonEmpty(testScenarios) },
        { u"includePatterns"_s, nonEmpty(includePatterns) },
        { u"excludePatterns"_s, nonEmpty(excludePatterns) },
        { u"testEdgeCases"_s, testEdgeCases },
        { u"testAccessibility"_s, testAccessibility },
        { u"testPerformance"_s, testPerformance },
        { u"scheduleCron"_s, scheduleCron.wire() },
        { u"scheduleEnabled"_s, scheduleEnabled },
        { u"notifyOnCritical"_s, notifyOnCritical },
        { u"slackWebhook"_s, slackWebhook.wire() },
        { u"maxPages"_s, optionalNumber(maxPages) },
        { u"maxInteractions"_s, optionalNumber(maxInteractions) },
        { u"viewports"_s, viewports.isEmpty() ? JSONValue() : TestingViewport::requestJSON(viewports) },
    });
}

size_t qHash(const BetaTest &t, size_t seed)
{
    // Equal tests must hash alike, so nothing may be mixed in that equality ignores. The viewports
    // are hashed in order, as list equality compares them.
    seed = mixAll(seed, t.id, t.webappId, t.name, t.description, t.objective, t.testScenarios,
        t.includePatterns, t.excludePatterns, t.maxPages, t.maxInteractions, t.testEdgeCases);
    seed = qHashRange(t.viewports.begin(), t.viewports.end(), seed);
    return mixAll(seed, t.testAccessibility, t.testPerformance, t.scheduleCron, t.scheduleEnabled,
        t.notifyOnCritical, t.slackWebhook, t.createdAt, t.lastRunAt, t.totalRuns);
}

} // namespace Pelorin
