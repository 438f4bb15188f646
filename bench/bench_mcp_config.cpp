// Registering the MCP server in a 5 MB client configuration (a Claude Code file with many
// projects): detecting the three clients and writing our entry with its backup, against a plain
// JSONValue parse and serialize (pretty, sorted, document style) of the same bytes. The
// registration also writes the backup and the file and reads the file again before replacing it;
// run each benchmark in a process of its own (the first large parse of a process pays its page
// faults).
//
//   bench_mcp_config --benchmark_filter=ParseSerialize
//   bench_mcp_config --benchmark_filter=DetectRegister
#include "BenchMode.h"
#include "Settings/System/MCPClientConfig.h"
#include "Shared/JSONValue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Pelorin;

namespace {

QByteArray bigConfig()
{
    QByteArray out = R"({"numStartups":412,"theme":"dark","projects":{)";
    for (int i = 0; i < 24000; ++i) {
        if (i > 0)
            out += ',';
        out += "\"/home/ada/src/project-" + QByteArray::number(i) + R"(":{"allowedTools":["Bash","Edit"],)"
            + R"("history":[{"display":"fix the flaky test in module )" + QByteArray::number(i)
            + R"(","pastedContents":{}}],"lastCost":)" + QByteArray::number(i % 97) + ".25"
            + R"(,"lastDuration":)" + QByteArray::number(i * 13) + R"(,"hasTrustDialogAccepted":true})";
    }
    out += R"(},"mcpServers":{"other":{"command":"npx","args":["-y","other-server"]}}})";
    return out;
}

const QByteArray &config()
{
    static const QByteArray bytes = bigConfig();
    return bytes;
}

void BM_ParseSerialize(benchmark::State &state)
{
    const QByteArray &bytes = config();
    for (auto _ : state) {
        const auto value = JSONValue::parse(bytes);
        const auto written = value->serialize(
            JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted, JSONValue::Style::Document);
        benchmark::DoNotOptimize(written);
    }
    state.counters["MB"] = double(config().size()) / 1e6;
}

void BM_DetectRegister(benchmark::State &state)
{
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral(".claude.json"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(config());
        file.close();
        state.ResumeTiming();
        const auto clients = MCPClientConfig::detect(home.path(), home.filePath(QStringLiteral("config")));
        const auto written = clients.at(1).registerServer(QStringLiteral("/srv/mcp/index.js"));
        if (!written)
            state.SkipWithError(written.error().toUtf8().constData());
    }
    state.counters["MB"] = double(config().size()) / 1e6;
}

} // namespace

BENCHMARK(BM_ParseSerialize)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(1));
BENCHMARK(BM_DetectRegister)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(1));

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
