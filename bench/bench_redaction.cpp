// Redacting texts of repeated private key BEGIN lines without an END (PEM, PGP, and lines behind a
// log prefix), at 256 KiB, 512 KiB and 1 MiB, against a plain linear scan of the same text (a search
// for a string it does not hold), in the same run. Linear time shows as a ratio and a time per
// character that stay level as the text grows; a search that rescans to the end for each BEGIN
// grows with the square. A 1 MiB log of ordinary lines is measured the same way.
//
//   bench_redaction --benchmark_counters_tabular=true
#include "Shared/Redaction.h"

#include <QElapsedTimer>
#include <QString>

#include <benchmark/benchmark.h>

using namespace Pelorin;

namespace {

QString repeated(const QString &line, qsizetype size)
{
    QString text;
    text.reserve(size + line.size());
    while (text.size() < size)
        text += line;
    text.truncate(size);
    return text;
}

const QString shapes[] = {
    QStringLiteral("-----BEGIN RSA PRIVATE KEY-----\n"),
    QStringLiteral("-----BEGIN PGP PRIVATE KEY BLOCK-----\n"),
    QStringLiteral("[runner] -----BEGIN OPENSSH PRIVATE KEY-----\\n"),
    QStringLiteral("12:00:01.250 INFO  [runner] step 3 of workflow \"checkout\" passed in 412 ms\n"),
};
const char *const shapeNames[] = { "pem", "pgp", "prefixed_escaped", "ordinary_log" };

void BM_RedactAgainstScan(benchmark::State &state)
{
    const int shape = int(state.range(0));
    const QString text = repeated(shapes[shape], state.range(1));
    state.SetLabel(shapeNames[shape]);
    qint64 redactNs = 0;
    qint64 scanNs = 0;
    qint64 found = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        const QString redacted = Diagnostics::redact(text);
        redactNs += timer.nsecsElapsed();
        benchmark::DoNotOptimize(redacted.size());
        timer.start();
        found += text.indexOf(QStringLiteral("-----END RSA"));
        scanNs += timer.nsecsElapsed();
    }
    benchmark::DoNotOptimize(found);
    const double runs = double(state.iterations());
    state.counters["redact_ms"] = double(redactNs) / runs / 1e6;
    state.counters["scan_ms"] = double(scanNs) / runs / 1e6;
    state.counters["redact_over_scan"] = double(redactNs) / double(std::max<qint64>(scanNs, 1));
    state.counters["redact_ns_per_char"] = double(redactNs) / runs / double(text.size());
}

void shapesAndSizes(benchmark::internal::Benchmark *bench)
{
    for (int shape = 0; shape < int(std::size(shapes)); ++shape)
        for (const qint64 size : { qint64(256) << 10, qint64(512) << 10, qint64(1) << 20 })
            bench->Args({ shape, size });
}

BENCHMARK(BM_RedactAgainstScan)->Apply(shapesAndSizes)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
