// Loading a library folder of 1,000 workflow files with a fake runner that answers at once
// (its registry lists the same 1,000 workflows, with projects and schedules), against reading and
// parsing the same files with JSONValue alone, in one run. Target: the load within 1.5x of the bare
// read. The load also reports its longest main-thread step: the widest gap between two turns of
// a zero-interval timer while it runs (target: under 16 ms), in wall time and in the main
// thread's CPU time. The bare read drops each document
// once parsed, so it reuses one arena; readAndParseKept keeps them all, as the load must, and
// readFolder is the load's folder read alone. The load reads on the pool's threads, the bare read on
// one: allThreadsCpuMs gives the CPU time of every thread per run, so the two compare in work too.
#include "FakeServer.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/JSONValue.h"
#include "Workflows/WorkflowJSON.h"
#include "Workflows/WorkflowLibrary.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>

using namespace Pelorin;

namespace {

constexpr int WorkflowCount = 1000;

JSONValue workflow(int i)
{
    QList<JSONValue> steps;
    for (int s = 0; s < 20; ++s) {
        steps.append(JSONValue::object({ { "id", QStringLiteral("s%1").arg(s) }, { "type", "http" },
            { "url", QStringLiteral("https://example.test/api/items/%1?page=%2").arg(i).arg(s) },
            { "method", "GET" }, { "timeoutMs", 30000 } }));
    }
    return JSONValue::object({ { "id", QStringLiteral("wf_bench_%1").arg(i) },
        { "name", QStringLiteral("Nightly check %1").arg(i) }, { "version", 3 },
        { "description", "Checks the storefront and reports the slow pages." },
        { "tags", JSONValue::strings({ "nightly", QStringLiteral("team-%1").arg(i % 7) }) },
        { "inputs", JSONValue::array({ JSONValue::object({ { "name", "region" }, { "default", "eu" } }) }) },
        { "steps", JSONValue::array(steps) } });
}

struct Fixture
{
    QTemporaryDir home;
    Test::FakeServer server;
    std::unique_ptr<RunnerSupervisor> supervisor;
    RunnerAuth auth;
    QStringList files;

    Fixture()
    {
        qputenv("PELORIN_HOME", QFile::encodeName(home.path()));
        QDir().mkpath(WorkflowLibrary::folder());
        QList<JSONValue> definitions;
        for (int i = 0; i < WorkflowCount; ++i) {
            const QString path
                = QDir(WorkflowLibrary::folder()).filePath(QStringLiteral("wf_bench_%1.json").arg(i));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(wfPrettyText(workflow(i)).toUtf8()) <= 0)
                qFatal("cannot write %s", qPrintable(path));
            files.append(path);
            definitions.append(JSONValue::object({ { "workflowId", QStringLiteral("wf_bench_%1").arg(i) },
                { "name", QStringLiteral("Nightly check %1").arg(i) }, { "version", 3 } }));
        }
        if (!server.listen())
            qFatal("no fake runner");
        const QByteArray definitionsReply
            = JSONValue::object({ { "definitions", JSONValue::array(definitions) } }).serialize().value();
        server.route("GET", "/api/workflow-definitions", Test::FakeResponse::json(definitionsReply));
        server.route(
            "GET", "/api/projects", Test::FakeResponse::json(R"({"projects":[{"id":"p","name":"P"}]})"));
        server.route("GET", "/api/workflow-schedules",
            Test::FakeResponse::json(R"({"schedules":[{"workflowId":"wf_bench_1","enabled":true}]})"));
        RunnerSupervisor::Dependencies dependencies;
        dependencies.defaultPort = server.port();
        supervisor = std::make_unique<RunnerSupervisor>(dependencies);
        auth.tokenBox()->setValue(QStringLiteral("session-token"));
        auth.setState(RunnerAuth::State::signedIn(QStringLiteral("bench")));
    }
};

Fixture *fixture = nullptr;

qint64 cpuNs(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

qint64 threadCpuNs()
{
    return cpuNs(CLOCK_THREAD_CPUTIME_ID);
}

// The CPU time of all threads from construction to destruction, per iteration, as a counter.
struct ProcessCpu
{
    benchmark::State &state;
    const qint64 start = cpuNs(CLOCK_PROCESS_CPUTIME_ID);
    ~ProcessCpu()
    {
        const double ms = double(cpuNs(CLOCK_PROCESS_CPUTIME_ID) - start) / 1e6;
        state.counters["allThreadsCpuMs"]
            = ms / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    }
};

void load(benchmark::State &state)
{
    ProcessCpu cpu { state };
    for (auto _ : state) {
        WorkflowLibrary library;
        QCoro::waitFor(library.load({ *fixture->supervisor, fixture->auth }));
        if (library.items().size() != WorkflowCount)
            state.SkipWithError("the load did not list every workflow");
    }
}
BENCHMARK(load)->Unit(benchmark::kMillisecond);

// The probe's own turns cost main-thread time, so steps are measured in a run of their own.
void loadSteps(benchmark::State &state)
{
    qint64 longestStepNs = 0;
    qint64 longestCpuStepNs = 0;
    for (auto _ : state) {
        WorkflowLibrary library;
        QElapsedTimer sinceTick;
        qint64 cpuAtTick = 0;
        const auto tick = [&] {
            longestStepNs = std::max(longestStepNs, sinceTick.nsecsElapsed());
            longestCpuStepNs = std::max(longestCpuStepNs, threadCpuNs() - cpuAtTick);
            sinceTick.restart();
            cpuAtTick = threadCpuNs();
        };
        QTimer probe;
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, tick);
        sinceTick.start();
        cpuAtTick = threadCpuNs();
        probe.start();
        QCoro::waitFor(library.load({ *fixture->supervisor, fixture->auth }));
        tick();
        probe.stop();
        if (library.items().size() != WorkflowCount)
            state.SkipWithError("the load did not list every workflow");
    }
    // Wall time includes the scheduler's delays on a busy machine; CPU time is the main thread's
    // own work in one step.
    state.counters["longestMainStepMs"] = double(longestStepNs) / 1e6;
    state.counters["longestMainStepCpuMs"] = double(longestCpuStepNs) / 1e6;
}
BENCHMARK(loadSteps)->Unit(benchmark::kMillisecond);

void readAndParse(benchmark::State &state)
{
    ProcessCpu cpu { state };
    for (auto _ : state) {
        int parsed = 0;
        for (const QString &path : std::as_const(fixture->files)) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && JSONValue::parse(file.readAll()))
                ++parsed;
        }
        if (parsed != WorkflowCount)
            state.SkipWithError("a file did not parse");
    }
}
BENCHMARK(readAndParse)->Unit(benchmark::kMillisecond);

void readAndParseKept(benchmark::State &state)
{
    ProcessCpu cpu { state };
    for (auto _ : state) {
        QList<JSONValue> kept;
        for (const QString &path : std::as_const(fixture->files)) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                if (auto v = JSONValue::parse(file.readAll()))
                    kept.append(*v);
        }
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(readAndParseKept)->Unit(benchmark::kMillisecond);

void readFolder(benchmark::State &state)
{
    ProcessCpu cpu { state };
    for (auto _ : state)
        benchmark::DoNotOptimize(WorkflowLibrary::readFolder(WorkflowLibrary::folder()));
}
BENCHMARK(readFolder)->Unit(benchmark::kMillisecond);

// The editor's save of one workflow of the loaded library, with its origin checked: the file it
// listed is read and written, the folder is not read again (compare with readFolder).
void saveOne(benchmark::State &state)
{
    WorkflowLibrary library;
    const WFRunnerLink runner { *fixture->supervisor, fixture->auth };
    QCoro::waitFor(library.load(runner));
    const QString id = QStringLiteral("wf_bench_7");
    const JSONValue document = workflow(7);
    fixture->server.route("PUT", "/api/workflows/" + id, Test::FakeResponse::json(R"({"version":4})"));
    for (auto _ : state) {
        const WorkflowLibrary::SaveOrigin origin { id, library.stampOf(id) };
        const auto saved = QCoro::waitFor(library.save(document, std::nullopt, origin, false, runner));
        if (!saved)
            state.SkipWithError("the save failed");
    }
}
BENCHMARK(saveOne)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Fixture shared;
    fixture = &shared;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
