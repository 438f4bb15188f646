// A 5,000-step workflow file (every step kind, nested control flow) through what loading, checking
// and saving it costs: parse, normalise, validate, strip review members and write the canonical
// form; against a bare parse and a pretty, sorted write of the same bytes. Also one pass over every
// step path and one structural edit.
#include "BenchMode.h"
#include "WorkflowBenchBuilder.h"
#include "Workflows/WFStepCatalog.h"
#include "Workflows/WFStepTree.h"
#include "Workflows/WFValidator.h"
#include "Workflows/WorkflowJSON.h"
#include "Workflows/WorkflowLibrary.h"

#include <benchmark/benchmark.h>

#include <QHash>

#include <chrono>
#include <ctime>

using namespace Pelorin;

namespace {

constexpr int StepCount = 5000;

QByteArray makeFile(int reviewEvery)
{
    return WorkflowBenchBuilder(StepCount, reviewEvery)
        .document()
        .serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted, JSONValue::Style::Document)
        .value();
}

// One file per density of review marks (steps an assistant added that the user has not reviewed).
const QByteArray &fileOf(int reviewEvery)
{
    static QHash<int, QByteArray> files;
    if (!files.contains(reviewEvery))
        files.insert(reviewEvery, makeFile(reviewEvery));
    return files[reviewEvery];
}

// The main file: one step in 50 marked.
const QByteArray &file()
{
    return fileOf(50);
}

const JSONValue &parsedOf(int reviewEvery)
{
    static QHash<int, JSONValue> documents;
    if (!documents.contains(reviewEvery))
        documents.insert(reviewEvery, JSONValue::parse(fileOf(reviewEvery)).value());
    return documents[reviewEvery];
}

const JSONValue &parsed()
{
    return parsedOf(50);
}

const QSet<QString> &reviewKeys()
{
    static const QSet<QString> keys { QStringLiteral("requiresReview") };
    return keys;
}

// Load, check and save as the editor does: the measured path.
qsizetype loadCheckSave(const QByteArray &bytes)
{
    const JSONValue document = WorkflowLibrary::normalized(JSONValue::parse(bytes).value());
    const QList<WFIssue> issues = WFValidator::validate(document);
    const QByteArray saved
        = wfRemovingKeys(document, reviewKeys())
              .serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted, JSONValue::Style::Document)
              .value();
    return issues.size() + saved.size();
}

// The reference: parse and a pretty, sorted write of the same bytes.
qsizetype parseAndWrite(const QByteArray &bytes)
{
    return JSONValue::parse(bytes)
        .value()
        .serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted)
        .value()
        .size();
}

void BM_LoadCheckSave(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(loadCheckSave(file()));
    state.SetBytesProcessed(state.iterations() * file().size());
}
BENCHMARK(BM_LoadCheckSave)->Unit(benchmark::kMillisecond);

void BM_ParseAndPrettyWrite(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(parseAndWrite(file()));
    state.SetBytesProcessed(state.iterations() * file().size());
}
BENCHMARK(BM_ParseAndPrettyWrite)->Unit(benchmark::kMillisecond);

// Both paths alternately in each iteration, each timed by this thread's CPU clock, so the other
// work of a busy machine counts for neither; the ratio is the figure to meet (within 3x). The
// argument: one step in N carries a review mark.
std::chrono::nanoseconds threadTime()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void BM_LoadCheckSaveRatio(benchmark::State &state)
{
    const QByteArray &bytes = fileOf(int(state.range(0)));
    std::chrono::nanoseconds workflow {}, reference {};
    for (auto _ : state) {
        const auto t0 = threadTime();
        benchmark::DoNotOptimize(loadCheckSave(bytes));
        const auto t1 = threadTime();
        benchmark::DoNotOptimize(parseAndWrite(bytes));
        const auto t2 = threadTime();
        workflow += t1 - t0;
        reference += t2 - t1;
    }
    state.counters["ratio"] = double(workflow.count()) / double(reference.count());
}
BENCHMARK(BM_LoadCheckSaveRatio)
    ->Arg(50)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Bench::repetitions(5));

// The parts of the measured path on a parsed document.
void BM_Normalized(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(WorkflowLibrary::normalized(parsed()));
}
BENCHMARK(BM_Normalized)->Unit(benchmark::kMicrosecond);

// These three with the argument of the ratio: one step in N marked for review.
void BM_Validate(benchmark::State &state)
{
    const JSONValue &document = parsedOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(WFValidator::validate(document));
    state.counters["issues"] = double(WFValidator::validate(document).size());
}
BENCHMARK(BM_Validate)->Arg(50)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_RemovingReviewKeys(benchmark::State &state)
{
    const JSONValue &document = parsedOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(wfRemovingKeys(document, reviewKeys()));
}
BENCHMARK(BM_RemovingReviewKeys)->Arg(50)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_CanonicalWrite(benchmark::State &state)
{
    const JSONValue &document = parsedOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(document.serialize(
            JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted, JSONValue::Style::Document));
}
BENCHMARK(BM_CanonicalWrite)->Arg(50)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_AllPaths(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(WFTree::allPaths(parsed()));
    state.counters["steps"] = double(WFTree::allPaths(parsed()).size());
    state.counters["bytes"] = double(file().size());
}
BENCHMARK(BM_AllPaths)->Unit(benchmark::kMillisecond);

// One edit of a step deep in the middle of the tree: the containers along its path are rebuilt.
void BM_SetStep(benchmark::State &state)
{
    const QList<WFStepPath> paths = WFTree::allPaths(parsed());
    WFStepPath target = paths.at(paths.size() / 2);
    for (const WFStepPath &path : paths) {
        if (path.hops.size() > target.hops.size() && path.hops.first().index >= target.hops.first().index)
            target = path;
    }
    const JSONValue replacement = WFStepCatalog::newStep(QStringLiteral("wait"));
    for (auto _ : state) {
        JSONValue document = parsed();
        WFTree::setStep(document, target, replacement);
        benchmark::DoNotOptimize(document);
    }
    state.counters["depth"] = double(target.hops.size());
}
BENCHMARK(BM_SetStep)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
