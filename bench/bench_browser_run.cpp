// A running browser test run's page under a flood of output: offscreen at 1,280 px, it takes 20,000
// "browser_test_output" chunks of 50 to 400 characters (escape sequences and non-ASCII text among
// them) through the real EventStream, one a turn, past the console's 600,000-character cap several
// times. The reference in the same run appends the same chunks to a plain QPlainTextEdit kept at its
// last 400,000 characters, one a turn. Reported: each side's total and longest main-thread step, in
// wall time and in the main thread's own CPU time (on a loaded machine the wall time of a step is
// mostly waiting for a core).
//
//   bench_browser_run --benchmark_counters_tabular=true
#include "BenchMode.h"
#include "BrowserFixture.h"
#include "BrowserTesting/BrowserRunDetailView.h"
#include "RunnerOutputBench.h"
#include "Widgets/ConsoleTextView.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <benchmark/benchmark.h>

using namespace Pelorin;

namespace {

const int benchChunks = Bench::scale(20'000, 400);

using StepTimingApp = Bench::StepTimingApp<QApplication>;
using Bench::settle;

// Chunk `i`: 50 to 400 characters of test output, every seventh coloured, every fifth with accents.
QString benchChunk(int i)
{
    const int size = 50 + (i * 7919) % 351;
    QString text;
    if (i % 7 == 0)
        text += QStringLiteral("\x1b[31mFAIL\x1b[0m ");
    const QString word = i % 5 == 0 ? QStringLiteral("vérifié ✓ ") : QStringLiteral("checked ");
    while (text.size() < size)
        text += word + QString::number(i) + u' ';
    text.truncate(size - 1);
    return text + u'\n';
}

QByteArray benchEvent(const QString &chunk)
{
    const JSONValue event
        = JSONValue::object({ { QStringLiteral("type"), QStringLiteral("browser_test_output") },
            { QStringLiteral("runId"), QStringLiteral("r1") }, { QStringLiteral("chunk"), chunk } });
    return *event.serialize();
}

void BM_BrowserRunPage(benchmark::State &state)
{
    Test::BrowserFixture runner;
    runner.reply(QStringLiteral("GET /api/browser-testing/runs/r1"),
        R"({"run":{"id":"r1","status":"running","startedAt":"2026-01-01T00:00:00Z"}})");
    runner.reply(QStringLiteral("GET /api/browser-testing/runs/r1/results"), R"({"results":[]})");
    runner.makeReady();
    QList<QByteArray> events;
    for (int i = 0; i < benchChunks; ++i)
        events.append(benchEvent(benchChunk(i)));
    double stepMs = 0;
    double stepCpuMs = 0;
    qint64 chars = 0;
    for (auto _ : state) {
        BrowserRunDetailView page(*runner.model, QStringLiteral("r1"));
        page.resize(1280, 820);
        page.show();
        Bench::waitFor("the run to load", [&] { return page.model().run(); });
        settle();
        int received = 0;
        QObject::connect(&page.model(), &BrowserRunDetailModel::outputChanged, [&received] { ++received; });
        StepTimingApp::instance().maxStepMs = 0;
        StepTimingApp::instance().maxStepCpuMs = 0;
        StepTimingApp::instance().recording = true;
        for (const QByteArray &event : events) {
            runner.pushEvent(event);
            QCoreApplication::processEvents();
        }
        Bench::waitFor("every output chunk", [&] { return received >= benchChunks; });
        settle();
        StepTimingApp::instance().recording = false;
        stepMs = std::max(stepMs, StepTimingApp::instance().maxStepMs);
        stepCpuMs = std::max(stepCpuMs, StepTimingApp::instance().maxStepCpuMs);
        chars = page.model().output().size();
    }
    state.counters["maxStepMs"] = stepMs;
    state.counters["maxStepCpuMs"] = stepCpuMs;
    state.counters["keptChars"] = double(chars);
}

// The same chunks appended to a bare QPlainTextEdit that keeps its last 400,000 characters.
void BM_PlainTextEdit(benchmark::State &state)
{
    QStringList chunks;
    for (int i = 0; i < benchChunks; ++i)
        chunks.append(benchChunk(i));
    double stepMs = 0;
    double stepCpuMs = 0;
    for (auto _ : state) {
        QPlainTextEdit edit;
        edit.setReadOnly(true);
        edit.resize(1280, 500);
        edit.show();
        settle();
        StepTimingApp::instance().maxStepMs = 0;
        StepTimingApp::instance().maxStepCpuMs = 0;
        StepTimingApp::instance().recording = true;
        qsizetype length = 0;
        for (const QString &chunk : chunks) {
            QTextCursor end(edit.document());
            end.movePosition(QTextCursor::End);
            end.insertText(chunk);
            length += chunk.size();
            if (length > 400'000) {
                QTextCursor front(edit.document());
                front.setPosition(int(length - 400'000), QTextCursor::KeepAnchor);
                front.removeSelectedText();
                length = 400'000;
            }
            QCoreApplication::processEvents();
        }
        settle();
        StepTimingApp::instance().recording = false;
        stepMs = std::max(stepMs, StepTimingApp::instance().maxStepMs);
        stepCpuMs = std::max(stepCpuMs, StepTimingApp::instance().maxStepCpuMs);
    }
    state.counters["maxStepMs"] = stepMs;
    state.counters["maxStepCpuMs"] = stepCpuMs;
}

BENCHMARK(BM_PlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(1));
BENCHMARK(BM_BrowserRunPage)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(1));

} // namespace

int main(int argc, char **argv)
{
    return Pelorin::Bench::runViewBenchmarks<StepTimingApp>(argc, argv);
}
