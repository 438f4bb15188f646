#include "BetaTesting/BetaTestRecord.h"

#include "BetaTesting/BetaRecordReading.h"
#include "Shared/TextTrim.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

using namespace BetaRecordReading;

namespace {

JSONValue nonEmpty(const QStringList &texts)
{
    QStringList kept;
    kept.reserve(texts.size());
    for (const QString &item : texts)
        if (!item.isEmpty())
            kept.append(item);
    return JSONValue::strings(kept);
}

} // namespace

BetaTest BetaTest::fromJSON(const JSONValue &json)
{
    BetaTest t;
    t.id = text(json, "id", t.id);
    t.webappId = text(json, "webappId", t.webappId);
    t.name = text(json, "name", t.name);
    t.description = text(json, "description", t.description);
    t.objective = text(json, "objective", t.objective);
    t.testScenarios = json["testScenarios"].stringArray();
    t.includePatterns = json["includePatterns"].stringArray();
    t.excludePatterns = json["excludePatterns"].stringArray();
    t.maxPages = json["maxPages"].intValue();
    t.maxInteractions = json["maxInteractions"].intValue();
    t.testEdgeCases = json["testEdgeCases"].boolValue().value_or(true);
    t.testAccessibility = json["testAccessibility"].boolValue().value_or(true);
    t.testPerformance = json["testPerformance"].boolValue().value_or(true);
    t.viewports = TestingViewport::listFromJSON(json["viewports"]);
    t.scheduleCron = text(json, "scheduleCron", t.scheduleCron);
    t.scheduleEnabled = json["scheduleEnabled"].boolValue().value_or(false);
    t.notifyOnCritical = json["notifyOnCritical"].boolValue().value_or(true);
    t.slackWebhook = text(json, "slackWebhook", t.slackWebhook);
    t.createdAt = json["createdAt"].date();
    t.lastRunAt = json["lastRunAt"].date();
    t.totalRuns = json["totalRuns"].intValue().value_or(0);
    return t;
}

BetaTest BetaTest::blank(const QString &webappId)
{
    BetaTest t = fromJSON(JSONValue::object({ { u"webappId"_s, webappId }, { u"name"_s, QString() } }));
    t.maxPages = 20;
    t.maxInteractions = 50;
    return t;
}

JSONValue BetaTest::json() const
{
    const auto optionalNumber = [](const std::optional<qint64> &value) {
        return value ? JSONValue::number(double(*value)) : JSONValue();
    };
    return JSONValue::object({
        { u"name"_s, trimmedHorizontally(name) },
        { u"description"_s, description },
        { u"objective"_s, objective },
        { u"testScenarios"_s, nonEmpty(testScenarios) },
        { u"includePatterns"_s, nonEmpty(includePatterns) },
        { u"excludePatterns"_s, nonEmpty(excludePatterns) },
        { u"testEdgeCases"_s, testEdgeCases },
        { u"testAccessibility"_s, testAccessibility },
        { u"testPerformance"_s, testPerformance },
        { u"scheduleCron"_s, scheduleCron },
        { u"scheduleEnabled"_s, scheduleEnabled },
        { u"notifyOnCritical"_s, notifyOnCritical },
        { u"slackWebhook"_s, slackWebhook },
        { u"maxPages"_s, optionalNumber(maxPages) },
        { u"maxInteractions"_s, optionalNumber(maxInteractions) },
        { u"viewports"_s, viewports.isEmpty() ? JSONValue() : TestingViewport::requestJSON(viewports) },
    });
}

size_t qHash(const BetaTest &t, size_t seed)
{
    seed = mixAll(seed, t.id, t.webappId, t.name, t.description, t.objective, t.testScenarios,
        t.includePatterns, t.excludePatterns, t.maxPages, t.maxInteractions, t.testEdgeCases);
    seed = qHashRange(t.viewports.begin(), t.viewports.end(), seed);
    return mixAll(seed, t.testAccessibility, t.testPerformance, t.scheduleCron, t.scheduleEnabled,
        t.notifyOnCritical, t.slackWebhook, t.createdAt, t.lastRunAt, t.totalRuns);
}

} // namespace Pelorin
