#include "TestingKit/AppTestStats.h"

#include "Shared/ISODate.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace Pelorin {

AppTestFlakiness AppTestFlakiness::fromJSON(const JSONValue &json)
{
    AppTestFlakiness row;
    row.scenarioName = json["scenarioName"].string().value_or(row.scenarioName);
    row.totalRuns = json["totalRuns"].intValue().value_or(0);
    row.passCount = json["passCount"].intValue().value_or(0);
    row.failCount = json["failCount"].intValue().value_or(0);
    row.flipCount = json["flipCount"].intValue().value_or(0);
    const double score = json["flakinessScore"].doubleValue().value_or(0);
    row.score = score > 1 ? score / 100 : score;
    return row;
}

AppTestCoverage::Route AppTestCoverage::Route::fromJSON(const JSONValue &json)
{
    Route route;
    route.path = json["path"].string().value_or(route.path);
    route.sourceFile = json["sourceFile"].string().value_or(QString());
    route.pelorinCovered = json["pelorinCovered"].boolValue().value_or(false);
    route.nativeCovered = json["nativeTestCovered"].boolValue().value_or(false);
    route.scenarios = json["pelorinScenarios"].stringArray();
    return route;
}

AppTestCoverage AppTestCoverage::fromJSON(const JSONValue &json)
{
    AppTestCoverage coverage;
    for (const JSONValue &element : json["routes"].elements())
        coverage.routes.append(Route::fromJSON(element));
    coverage.percent = json["coveragePercent"].doubleValue().value_or(0) / 100;
    coverage.framework = json["framework"].string().value_or(coverage.framework);
    coverage.total = json["totalRoutes"].intValue().value_or(coverage.routes.size());
    return coverage;
}

std::optional<QDateTime> AppTestDay::parse(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // The whole text, digits only: QDate::fromString alone would also take "2024-5-1".
    static const QRegularExpression dayKey(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}")));
    if (dayKey.match(*text).hasMatch()) {
        const QDate day = QDate::fromString(*text, QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            return QDateTime(day, QTime(0, 0), QTimeZone::systemTimeZone());
    }
    return ISODate::parse(*text);
}

} // namespace Pelorin
