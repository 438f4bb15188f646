// Parsing a 1 MB runner reply (a list of ~2,000 runs) and reading every member, through JSONValue,
// QJsonDocument and simdjson's own DOM; and copying the parsed value.
#include "Shared/JSONValue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <simdjson.h>

using namespace Pelorin;

namespace {

constexpr int RunCount = 2000;

QByteArray makeReply()
{
    static const char *const statuses[] = { "passed", "failed", "running", "cancelled" };
    static const char *const triggers[] = { "schedule", "manual", "api", "webhook" };
    QByteArray out = R"({"total":2000,"page":1,"hasMore":false,"runs":[)";
    for (int i = 0; i < RunCount; ++i) {
        if (i > 0)
            out += ',';
        const qint64 started = 1709296245123 + qint64(i) * 61'000;
        const QByteArray error = i % 4 == 1
            ? QByteArray(
                R"({"code":"TIMEOUT","message":"Step 3 timed out after 30 s \u2014 retrying","step":3})")
            : QByteArray("null");
        out += QStringLiteral(
            R"({"id":"run_%1_a7c3e9","workflowId":"wf_%2","workflowName":"Checkout flow \u00e9 smoke %2",)"
            R"("status":"%3","trigger":"%4","startedAt":"%5","finishedAt":"%6","createdAt":%7,)"
            R"("durationMs":%8,"progress":%9,"retries":%10,"pinned":%11,"approved":true,"error":%12,)"
            R"("tags":["nightly","checkout","eu-west-%10"],)"
            R"("environment":{"os":"linux","browser":"chromium","version":"121.0"},"steps":[)")
                   .arg(i, 6, 10, QLatin1Char('0'))
                   .arg(i % 97)
                   .arg(QLatin1StringView(statuses[i % 4]), QLatin1StringView(triggers[i % 4]))
                   .arg(QDateTime::fromMSecsSinceEpoch(started, Qt::UTC).toString(Qt::ISODateWithMs))
                   .arg(QDateTime::fromMSecsSinceEpoch(started + 42'000, Qt::UTC).toString(Qt::ISODateWithMs))
                   .arg(started)
                   .arg(42'000 + i)
                   .arg(double(i % 100) / 100.0)
                   .arg(i % 3)
                   .arg(i % 7 == 0 ? "true" : "false")
                   .arg(QString::fromUtf8(error))
                   .toUtf8();
        for (int s = 0; s < 2; ++s) {
            if (s > 0)
                out += ',';
            out += QStringLiteral(R"({"index":%1,"name":"Step %1","status":"passed","durationMs":%2})")
                       .arg(s)
                       .arg(800 + s * 13 + i % 50)
                       .toUtf8();
        }
        out += "]}";
    }
    out += "]}";
    return out;
}

const QByteArray &reply()
{
    static const QByteArray bytes = makeReply();
    return bytes;
}

// Every read a runs page does, through the lenient accessors.
qint64 readRuns(const JSONValue &doc)
{
    qint64 sum = doc["total"].intValue().value_or(0) + doc["page"].intValue().value_or(0)
        + doc["hasMore"].boolValue().value_or(false);
    const JSONValue runs = doc["runs"];
    for (qsizetype i = 0, n = runs.count(); i < n; ++i) {
        const JSONValue r = runs.at(i);
        for (const char *key :
            { "id", "workflowId", "workflowName", "status", "trigger", "startedAt", "finishedAt" })
            sum += r[key].string().value_or(QString()).size();
        sum += r["createdAt"].intValue().value_or(0) + r["durationMs"].intValue().value_or(0)
            + qint64(r["progress"].doubleValue().value_or(0) * 100) + r["retries"].intValue().value_or(0)
            + r["pinned"].boolValue().value_or(false) + r["approved"].boolValue().value_or(false);
        const JSONValue error = r["error"];
        if (error.isObject())
            sum += error["code"].string()->size() + error["message"].string()->size()
                + *error["step"].intValue();
        for (const QString &tag : r["tags"].stringArray())
            sum += tag.size();
        const JSONValue env = r["environment"];
        sum += env["os"].string()->size() + env["browser"].string()->size() + env["version"].string()->size();
        const JSONValue steps = r["steps"];
        for (qsizetype s = 0, m = steps.count(); s < m; ++s) {
            const JSONValue step = steps.at(s);
            sum += *step["index"].intValue() + step["name"].string()->size() + step["status"].string()->size()
                + *step["durationMs"].intValue();
        }
    }
    return sum;
}

qint64 readRuns(const QJsonObject &doc)
{
    using L = QLatin1StringView;
    qint64 sum = doc.value(L("total")).toInteger() + doc.value(L("page")).toInteger()
        + doc.value(L("hasMore")).toBool();
    const QJsonArray runs = doc.value(L("runs")).toArray();
    for (const QJsonValue &item : runs) {
        const QJsonObject r = item.toObject();
        for (const char *key :
            { "id", "workflowId", "workflowName", "status", "trigger", "startedAt", "finishedAt" })
            sum += r.value(L(key)).toString().size();
        sum += r.value(L("createdAt")).toInteger() + r.value(L("durationMs")).toInteger()
            + qint64(r.value(L("progress")).toDouble() * 100) + r.value(L("retries")).toInteger()
            + r.value(L("pinned")).toBool() + r.value(L("approved")).toBool();
        const QJsonValue error = r.value(L("error"));
        if (error.isObject()) {
            const QJsonObject e = error.toObject();
            sum += e.value(L("code")).toString().size() + e.value(L("message")).toString().size()
                + e.value(L("step")).toInteger();
        }
        for (const QJsonValue &tag : r.value(L("tags")).toArray())
            sum += tag.toString().size();
        const QJsonObject env = r.value(L("environment")).toObject();
        sum += env.value(L("os")).toString().size() + env.value(L("browser")).toString().size()
            + env.value(L("version")).toString().size();
        for (const QJsonValue &stepValue : r.value(L("steps")).toArray()) {
            const QJsonObject step = stepValue.toObject();
            sum += step.value(L("index")).toInteger() + step.value(L("name")).toString().size()
                + step.value(L("status")).toString().size() + step.value(L("durationMs")).toInteger();
        }
    }
    return sum;
}

// simdjson's native reads: views into its buffers, numbers as they are stored.
qint64 readRuns(simdjson::dom::element doc)
{
    const auto text
        = [](simdjson::dom::element e) { return qint64(std::string_view(e.get_string()).size()); };
    const auto integer = [](simdjson::dom::element e) { return int64_t(e.get_int64()); };
    qint64 sum = integer(doc["total"]) + integer(doc["page"]) + bool(doc["hasMore"].get_bool());
    for (simdjson::dom::element r : doc["runs"].get_array()) {
        for (const char *key :
            { "id", "workflowId", "workflowName", "status", "trigger", "startedAt", "finishedAt" })
            sum += text(r[key]);
        sum += integer(r["createdAt"]) + integer(r["durationMs"])
            + qint64(double(r["progress"].get_double()) * 100) + integer(r["retries"])
            + bool(r["pinned"].get_bool()) + bool(r["approved"].get_bool());
        const simdjson::dom::element error = r["error"];
        if (error.is_object())
            sum += text(error["code"]) + text(error["message"]) + integer(error["step"]);
        for (simdjson::dom::element tag : r["tags"].get_array())
            sum += text(tag);
        const simdjson::dom::element env = r["environment"];
        sum += text(env["os"]) + text(env["browser"]) + text(env["version"]);
        for (simdjson::dom::element step : r["steps"].get_array())
            sum += integer(step["index"]) + text(step["name"]) + text(step["status"])
                + integer(step["durationMs"]);
    }
    return sum;
}

void BM_JSONValueParseAndRead(benchmark::State &state)
{
    const QByteArray &bytes = reply();
    for (auto _ : state) {
        const std::optional<JSONValue> doc = JSONValue::parse(bytes);
        benchmark::DoNotOptimize(readRuns(*doc));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_JSONValueParseAndRead)->Unit(benchmark::kMicrosecond);

void BM_QJsonDocumentParseAndRead(benchmark::State &state)
{
    const QByteArray &bytes = reply();
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(readRuns(doc.object()));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_QJsonDocumentParseAndRead)->Unit(benchmark::kMicrosecond);

void BM_SimdjsonDomParseAndRead(benchmark::State &state)
{
    const QByteArray &bytes = reply();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        const simdjson::dom::element doc = parser.parse(bytes.constData(), size_t(bytes.size()));
        benchmark::DoNotOptimize(readRuns(doc));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_SimdjsonDomParseAndRead)->Unit(benchmark::kMicrosecond);

void BM_SimdjsonDomParseOnly(benchmark::State &state)
{
    const QByteArray &bytes = reply();
    simdjson::dom::parser parser;
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.parse(bytes.constData(), size_t(bytes.size())).value());
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_SimdjsonDomParseOnly)->Unit(benchmark::kMicrosecond);

void BM_JSONValueParseOnly(benchmark::State &state)
{
    const QByteArray &bytes = reply();
    for (auto _ : state)
        benchmark::DoNotOptimize(JSONValue::parse(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_JSONValueParseOnly)->Unit(benchmark::kMicrosecond);

// A copy of the whole 1 MB value costs what a copy of a one-number value costs.
void BM_JSONValueCopy(benchmark::State &state)
{
    const JSONValue doc = state.range(0) ? *JSONValue::parse(reply()) : JSONValue(7);
    for (auto _ : state) {
        JSONValue copy = doc;
        benchmark::DoNotOptimize(copy);
    }
    state.SetLabel(state.range(0) ? "1 MB reply" : "one number");
}
BENCHMARK(BM_JSONValueCopy)->Arg(1)->Arg(0);

void BM_ReplySize(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(reply().size());
    state.counters["bytes"] = double(reply().size());
}
BENCHMARK(BM_ReplySize)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
