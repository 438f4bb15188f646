// Parsing a 1.2 MB runner reply (a list of 2,000 runs) and reading every member, through JSONValue,
// QJsonDocument and simdjson's own DOM in turns; copying the parsed value; the first parse in a fresh
// process; and the memory a process keeps after it drops a parsed reply.
//
//   bench_json --benchmark_counters_tabular=true
#include "BenchMode.h"
#include "Shared/JSONValue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Pelorin;

namespace {

// The opening fields written by makeReply spell the same 2000 out as "total", so a new count has
// to be changed in both places.
constexpr int RunCount = 2000;

// Builds the JSON text by hand from the run's index alone, with no clock or random input, so the
// parent process and each child work on identical bytes.
QByteArray makeReply()
{
    // Both tables are indexed with i % 4, so a status always comes with the same trigger: run 1 is
    // "failed" and "manual", run 5 again. The error object below is chosen by i % 4 == 1, which
    // makes it belong to the failed runs.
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
            // Both %1 markers take the step index. For run 60 and step 1 the duration is 800 + 13
            // + 10 = 823.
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
    // Built on the first call and kept until the process ends. Callers fetch it before they start
    // their clocks, so building it is not part of a measured parse.
    static const QByteArray bytes = makeReply();
    return bytes;
}

// Every read a runs page does, through the lenient accessors.
qint64 readRuns(const JSONValue &doc)
{
    // The sum only gives every read a visible result for DoNotOptimize; a bool adds 0 or 1. The
    // three readRuns overloads must read the same members, so a read added to one belongs in the
    // others too, or the ratios compare unequal work.
    qint64 sum = doc["total"].intValue().value_or(0) + doc["page"].intValue().value_or(0)
        + doc["hasMore"].boolValue().value_or(false);
    const JSONValue runs = doc["runs"];
    for (qsizetype i = 0, n = runs.count(); i < n; ++i) {
        const JSONValue r = runs.at(i);
        for (const char *key :
            { "id", "workflowId", "workflowName", "status", "trigger", "startedAt", "finishedAt" })
            sum += r[key].string().value_or(QString()).size();
        // The progress is cut to a whole number for each run before it is added: 0.29 * 100 is
        // just under 29 in a double and adds 28. The other overloads cut it the same way.
        sum += r["createdAt"].intValue().value_or(0) + r["durationMs"].intValue().value_or(0)
            + qint64(r["progress"].doubleValue().value_or(0) * 100) + r["retries"].intValue().value_or(0)
            + r["pinned"].boolValue().value_or(false) + r["approved"].boolValue().value_or(false);
        const JSONValue error = r["error"];
        // Three runs in four have a null error, which is skipped here. Inside an object the
        // optionals are dereferenced without a fallback, so makeReply must go on writing code,
        // message and step in every error.
        if (error.isObject())
            sum += error["code"].string()->size() + error["message"].string()->size()
                + *error["step"].intValue();
        for (const QString &tag : r["tags"].stringArray())
            sum += tag.size();
        const JSONValue env = r["environment"];
        // These reads and those of the steps below have no fallback either: a member missing from
        // the generated reply, or of another type, would mean dereferencing an empty optional.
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

// The same reads through Qt's classes. A missing member or one of another type gives 0, false or
// an empty string here, so a mismatch with the generated reply shows up as a smaller sum and not
// as a failure.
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
        // toArray() returns the array by value, and the range for keeps that temporary alive until
        // the loop ends.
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

// simdjson's DOM with the same reads: every text becomes the QString the other two build.
qint64 readRuns(simdjson::dom::element doc)
{
    // The length is taken from the QString, in UTF-16 units, so it adds up as in the other
    // overloads: the é of a workflow name counts 1, not the 2 bytes it has in UTF-8. The
    // conversion from get_string() throws if the member is missing or not a string.
    const auto text = [](simdjson::dom::element e) {
        const std::string_view utf8 = e.get_string();
        return qint64(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).size());
    };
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
        // The check has to come first, because looking up a key in a null element is an error that
        // the conversion would throw.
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

// The parsers take turns, one parse and read each an iteration, so a change in the machine's load
// hits all alike; the ratios compare their totals in the same run.
void BM_ParseAndReadInTurns(benchmark::State &state)
{
    const QByteArray &bytes = reply();
    // Kept outside the loop so that its buffers are reused from one iteration to the next. An
    // element it returns points into those buffers and is valid only until the next parse, so each
    // one is read before the loop comes round.
    simdjson::dom::parser parser;
    qint64 ns[3] = {};
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        // The three parsed documents live to the end of the iteration, after the last timer
        // reading, so freeing them is in none of the totals. The result is dereferenced unchecked,
        // which relies on the reply being valid JSON.
        const std::optional<JSONValue> doc = JSONValue::parse(bytes);
        benchmark::DoNotOptimize(readRuns(*doc));
        ns[0] += timer.nsecsElapsed();
        timer.start();
        const QJsonDocument qt = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(readRuns(qt.object()));
        ns[1] += timer.nsecsElapsed();
        timer.start();
        // Called with its default arguments, simdjson may first copy the bytes to a buffer with
        // the padding it needs; that copy counts towards its time.
        const simdjson::dom::element dom = parser.parse(bytes.constData(), size_t(bytes.size()));
        benchmark::DoNotOptimize(readRuns(dom));
        ns[2] += timer.nsecsElapsed();
    }
    // Turns a total in nanoseconds into microseconds per iteration: 1,000,000,000 ns over 500
    // iterations is divided by 500,000 and gives 2,000.
    const double n = double(state.iterations()) * 1000.0;
    state.counters["JSONValue_us"] = double(ns[0]) / n;
    state.counters["QJsonDocument_us"] = double(ns[1]) / n;
    state.counters["simdjson_dom_us"] = double(ns[2]) / n;
    // In a counter named A_over_B the time of A is divided by that of B, so 2 here means
    // QJsonDocument took twice as long as JSONValue.
    state.counters["QJsonDocument_over_JSONValue"] = double(ns[1]) / double(ns[0]);
    state.counters["JSONValue_over_simdjson_dom"] = double(ns[0]) / double(ns[2]);
}
BENCHMARK(BM_ParseAndReadInTurns)->Unit(benchmark::kMicrosecond);

// The parse alone, in turns the same way.
void BM_ParseOnlyInTurns(benchmark::State &state)
{
    const QByteArray &bytes = reply();
    simdjson::dom::parser parser;
    qint64 ns[2] = {};
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        // The parsed value is a temporary that dies at the end of this statement, before the timer
        // is read, so unlike in the benchmark above its destruction is included.
        benchmark::DoNotOptimize(JSONValue::parse(bytes));
        ns[0] += timer.nsecsElapsed();
        timer.start();
        // value() throws if the parse failed, so a broken reply cannot pass as a fast parse.
        benchmark::DoNotOptimize(parser.parse(bytes.constData(), size_t(bytes.size())).value());
        ns[1] += timer.nsecsElapsed();
    }
    const double n = double(state.iterations()) * 1000.0;
    state.counters["JSONValue_us"] = double(ns[0]) / n;
    state.counters["simdjson_dom_us"] = double(ns[1]) / n;
    state.counters["JSONValue_over_simdjson_dom"] = double(ns[0]) / double(ns[1]);
}
BENCHMARK(BM_ParseOnlyInTurns)->Unit(benchmark::kMicrosecond);

// A copy of the whole 1 MB value costs what a copy of a one-number value costs.
void BM_JSONValueCopy(benchmark::State &state)
{
    // The argument picks the source value, 1 for the whole reply and 0 for a single number. It is
    // made before the loop, so the timing covers only making a copy and destroying it.
    const JSONValue doc = state.range(0) ? *JSONValue::parse(reply()) : JSONValue(7);
    for (auto _ : state) {
        JSONValue copy = doc;
        benchmark::DoNotOptimize(copy);
    }
    state.SetLabel(state.range(0) ? "1 MB reply" : "one number");
}
BENCHMARK(BM_JSONValueCopy)->Arg(1)->Arg(0);

// Exists for its counter, which puts the reply's size in bytes next to the other results; the time
// it reports says nothing about parsing.
void BM_ReplySize(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(reply().size());
    state.counters["bytes"] = double(reply().size());
}
BENCHMARK(BM_ReplySize)->Iterations(Bench::iterations(1));

// Measurements that need a fresh process run in a child: this executable started again with
// "--child <mode>", which prints its figures on one line.
constexpr const char *ChildFlag = "--child";

// Starts the child with its standard output on a pipe, reads until the child closes it, then
// collects the exit status. A failed pipe, spawn or child gives an empty list, so callers check
// the number of figures before they index them.
std::vector<double> runChild(const char *mode)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char *argv[] = { const_cast<char *>("bench_json"), const_cast<char *>(ChildFlag),
        const_cast<char *>(mode), nullptr };
    pid_t pid = -1;
    // /proc/self/exe is the running executable whatever path it was started by. The three
    // arguments are what main tests for before it hands over to childMain.
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buffer[256];
    // read() returns 0 only when no write end is open any more, so the parent's own copy must be
    // closed before this loop, or it would wait forever. Draining the pipe before waitpid also
    // means the child can't block on a full one.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    // The spawn result is tested first: after a failed spawn pid may still be -1, and waitpid(-1)
    // would wait for any child.
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    std::vector<double> figures;
    // simplified() drops the trailing newline, so "12.5 3.0 7" and a line end become three
    // figures. Empty output still yields one word, read as 0, which the callers' size checks turn
    // down.
    for (const QByteArray &word : QByteArray::fromStdString(out).simplified().split(' '))
        figures.push_back(word.toDouble());
    return figures;
}

// Takes a copy, so sorting leaves the caller's order alone. With an even count it returns the
// upper of the two middle values: 1, 2, 3, 4 gives 3. An empty list gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The first parse and read in a process: cold caches, fresh pages, buffers not yet sized. The
// two parsers alternate so that a change in machine load hits both alike; the ratios compare the
// medians, of wall time and of the process's CPU time. Page faults are counted too: where a fault
// is dear (a virtual machine), they decide the first parse.
void BM_FirstParseAndRead(benchmark::State &state)
{
    // Index 0 is JSONValue and index 1 QJsonDocument in all three arrays.
    std::vector<double> wall[2], cpu[2], faults[2];
    for (auto _ : state) {
        const std::vector<double> a = runChild("first-JSONValue");
        const std::vector<double> b = runChild("first-QJsonDocument");
        // Each child prints three figures in a fixed order: wall time and CPU time in
        // microseconds, then page faults.
        if (a.size() != 3 || b.size() != 3) {
            state.SkipWithError("child failed");
            return;
        }
        wall[0].push_back(a[0]);
        cpu[0].push_back(a[1]);
        wall[1].push_back(b[0]);
        cpu[1].push_back(b[1]);
        faults[0].push_back(a[2]);
        faults[1].push_back(b[2]);
        // The library wants seconds, so 5,200 µs is passed as 0.0052. The time shown for this
        // benchmark is thus JSONValue's alone, without the cost of starting the children;
        // QJsonDocument's appears only in the counters.
        state.SetIterationTime(a[0] / 1e6);
    }
    state.counters["JSONValue_us"] = median(wall[0]);
    state.counters["QJsonDocument_us"] = median(wall[1]);
    state.counters["ratio"] = median(wall[1]) / median(wall[0]);
    state.counters["JSONValue_cpu_us"] = median(cpu[0]);
    state.counters["QJsonDocument_cpu_us"] = median(cpu[1]);
    state.counters["cpu_ratio"] = median(cpu[1]) / median(cpu[0]);
    state.counters["JSONValue_faults"] = median(faults[0]);
    state.counters["QJsonDocument_faults"] = median(faults[1]);
}
BENCHMARK(BM_FirstParseAndRead)
    ->UseManualTime()
    ->Iterations(Bench::iterations(21))
    ->Unit(benchmark::kMicrosecond);

// Anonymous memory of a fresh process (the heap and private mappings) before a reply is parsed,
// while it is held, right after it is dropped, and after two seconds of an idle event loop; then
// the same after ten parses of it in a row. Memory kept for reuse goes back once parsing has been
// idle for a second.
void BM_MemoryKeptAfterDroppingAReply(benchmark::State &state)
{
    std::vector<double> f;
    for (auto _ : state)
        f = runChild("memory");
    // The six figures come in the order childMain prints them: baseline, held, at drop, idle, idle
    // after ten parses, and the allocator's total. The first five are resident sizes, so the
    // baseline is subtracted from the next four: 11 MiB at drop over a baseline of 8 counts as 3
    // kept.
    if (f.size() != 6) {
        state.SkipWithError("child failed");
        return;
    }
    constexpr double MiB = 1024.0 * 1024.0;
    state.counters["held_MiB"] = (f[1] - f[0]) / MiB;
    state.counters["kept_at_drop_MiB"] = (f[2] - f[0]) / MiB;
    state.counters["kept_idle_MiB"] = (f[3] - f[0]) / MiB;
    state.counters["kept_idle_after_ten_MiB"] = (f[4] - f[0]) / MiB;
    // An absolute amount, not a growth over the baseline: it is what malloc has obtained from the
    // system by the end of the run.
    state.counters["allocator_MiB"] = f[5] / MiB;
}
BENCHMARK(BM_MemoryKeptAfterDroppingAReply)->Iterations(Bench::iterations(1))->Unit(benchmark::kMillisecond);

// Reads the kernel's RssAnon figure, given in kB: a line with 5120 kB returns 5,242,880. If the
// file can't be opened or has no such line the result is 0.
double rssAnonBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toDouble() * 1024.0;
    }
    return 0;
}

// Runs the event loop, as the application would between replies.
void idleFor(int milliseconds)
{
    // Needs an application object, which childMain creates first. Timers and posted events are
    // served while it waits, which a plain sleep would not allow.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs one measurement and prints it as a single line of numbers, the only thing that may go to
// standard output since runChild reads all of it. main has checked that argv[2] exists. An unknown
// mode exits with 2, which runChild reports as a failure.
int childMain(int argc, char **argv)
{
    const QByteArray mode = argv[2];
    QCoreApplication app(argc, argv);
    const QByteArray &bytes = reply();
    if (mode == "first-JSONValue" || mode == "first-QJsonDocument") {
        // Processor time of the whole process in microseconds, so work on other threads counts as
        // well.
        const auto cpuNow = [] {
            timespec t;
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
            return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
        };
        // Minor faults are those served without reading from disk, such as the first touch of a
        // fresh heap page.
        const auto faultsNow = [] {
            rusage usage;
            getrusage(RUSAGE_SELF, &usage);
            return double(usage.ru_minflt);
        };
        const double faultsStart = faultsNow();
        const double cpuStart = cpuNow();
        // The wall clock is started last and read first, so the fault and CPU queries stay out of
        // the wall time.
        const auto start = std::chrono::steady_clock::now();
        if (mode == "first-JSONValue")
            benchmark::DoNotOptimize(readRuns(*JSONValue::parse(bytes)));
        else
            benchmark::DoNotOptimize(readRuns(QJsonDocument::fromJson(bytes).object()));
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        std::printf("%.1f %.1f %.0f\n", took.count(), cpuNow() - cpuStart, faultsNow() - faultsStart);
        return 0;
    }
    if (mode == "memory") {
        // A small document first, so that what any parse sets up once is part of the baseline.
        benchmark::DoNotOptimize(readRuns(*JSONValue::parse(R"({"total":0,"runs":[]})")));
        const double before = rssAnonBytes();
        double held = 0;
        {
            const std::optional<JSONValue> doc = JSONValue::parse(bytes);
            benchmark::DoNotOptimize(readRuns(*doc));
            // Measured while doc is alive; the closing brace below destroys it, so the next
            // reading is the one after the drop.
            held = rssAnonBytes();
        }
        const double atDrop = rssAnonBytes();
        idleFor(2000);
        const double idle = rssAnonBytes();
        // Each parsed value is dropped before the next parse, so the reading after this loop shows
        // whether repeated parses pile memory up.
        for (int i = 0; i < 10; ++i)
            benchmark::DoNotOptimize(readRuns(*JSONValue::parse(bytes)));
        idleFor(2000);
        const double idleAfterTen = rssAnonBytes();
        // arena is the memory malloc took by growing its heap and hblkhd what it mapped separately
        // for large blocks; together they are the allocator's total.
        const struct mallinfo2 info = mallinfo2();
        std::printf("%.0f %.0f %.0f %.0f %.0f %.0f\n", before, held, atDrop, idle, idleAfterTen,
            double(info.arena + info.hblkhd));
        return 0;
    }
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the benchmark library sees the arguments: it doesn't know this flag, and
    // the check for unrecognised arguments below would end the child with 1.
    if (argc == 3 && std::strcmp(argv[1], ChildFlag) == 0)
        return childMain(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
