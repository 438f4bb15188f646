/*
 * Decodes the analytics replies and brings their figures and dates into one form. Flakiness and
 * coverage become fractions, while pass rates stay as they are sent. The two Listed types check an
 * element's key member before decoding it in full, so an unusable element becomes an empty entry
 * instead of failing the list. Both activity decoders read days through AppTestDay::parse, so they
 * agree on what names a day.
 */
#include "TestingKit/AppTestStats.h"

#include "Shared/ISODate.h"
#include "TestingKit/TestingWire.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace Pelorin {

AppTestFlakiness AppTestFlakiness::decode(JSONDecoder &decoder)
{
    using Wire::OrDefault;
    AppTestFlakiness row;
    decoder.readMember("scenarioName", row.scenarioName);
    decoder.readMember("totalRuns", row.totalRuns, OrDefault {});
    decoder.readMember("passCount", row.passCount, OrDefault {});
    decoder.readMember("failCount", row.failCount, OrDefault {});
    decoder.readMember("flipCount", row.flipCount, OrDefault {});
    double score = 0;
    decoder.readMember("flakinessScore", score);
    // 35 becomes 0.35, while 0.35 and exactly 1 are kept, so 1 means wholly flaky and not one
    // percent.
    row.score = score > 1 ? score / 100 : score;
    return row;
}

AppTestCoverage::Route AppTestCoverage::Route::decode(JSONDecoder &decoder)
{
    using Wire::OrDefault;
    Route route;
    decoder.readMember("path", route.path);
    decoder.readMember("sourceFile", route.sourceFile, OrDefault {});
    decoder.readMember("pelorinCovered", route.pelorinCovered, OrDefault {});
    decoder.readMember("nativeTestCovered", route.nativeCovered, OrDefault {});
    decoder.readMember("pelorinScenarios", route.scenarios, OrDefault {});
    return route;
}

AppTestCoverage AppTestCoverage::decode(JSONDecoder &decoder)
{
    AppTestCoverage coverage;
    decoder.readMember("routes", coverage.routes, Wire::OrDefault {});
    decoder.readMember("coveragePercent", coverage.percent);
    // Unlike the flakiness score this is divided whatever its size: 85 becomes 0.85 and 1 becomes
    // 0.01.
    coverage.percent /= 100;
    decoder.readMember("framework", coverage.framework, Wire::OrDefault {});
    std::optional<qint64> total;
    decoder.readMember("totalRoutes", total);
    // A "totalRoutes" that is sent wins even when it differs from the number of routes listed.
    coverage.total = total.value_or(coverage.routes.size());
    return coverage;
}

AppTestActivityDay AppTestActivityDay::decode(JSONDecoder &decoder)
{
    AppTestActivityDay day;
    QString text;
    if (decoder.readMember("date", text)) {
        if (const std::optional<QDateTime> date = AppTestDay::parse(text))
            day.date = *date;
        else
            decoder.fail(DecodingError::Kind::DataCorrupted, QStringLiteral("Bad day ") + text);
    }
    decoder.readMember("count", day.count, Wire::OrDefault {});
    decoder.readMember("passRate", day.passRate);
    return day;
}

ListedTrendPoint ListedTrendPoint::decode(JSONDecoder &decoder)
{
    if (!decoder.value()["passRate"].doubleValue())
        return {};
    AppTestTrendPoint point;
    if (!decoder.readValue(point))
        return {};
    return { std::move(point) };
}

// A day is named by its key's text form: a number or a boolean is turned into text first. One whose
// key is missing or names no day is left out.
ListedActivityDay ListedActivityDay::decode(JSONDecoder &decoder)
{
    const std::optional<JSONValue> key = decoder.optional<JSONValue>("date");
    if (decoder.failed())
        return {};
    // Only a missing or null key sets undated; a key that is present but names no day gives an
    // empty entry with undated false.
    if (!key || key->isNull())
        return { std::nullopt, true };
    if (!AppTestDay::parse(key->string()))
        return {};
    AppTestActivityDay day;
    if (!decoder.readValue(day))
        return {};
    return { std::move(day) };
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
        // The pattern checks only the shape: "2024-02-30" matches it but is no valid date, and so
        // falls through to the ISO reading below.
        if (day.isValid())
            return QDateTime(day, QTime(0, 0), QTimeZone::systemTimeZone());
    }
    return ISODate::parse(*text);
}

} // namespace Pelorin
