// The account export's download: 64 MiB through ProfileExport::download (progress hook and all)
// against a bare QNetworkAccessManager GET of the same fake-runner reply, in the same run, and the
// longest main-thread step (one event) while the export arrives.
//
//   bench_profile_export --benchmark_counters_tabular=true
#include "Account/ProfileModel.h"
#include "BenchMode.h"
#include "FakeServer.h"
#include "Runner/RunnerClient.h"
#include "RunnerOutputBench.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <benchmark/benchmark.h>

using namespace Pelorin;

namespace {

using StepTimingApp = Bench::StepTimingApp<QCoreApplication>;

const qint64 exportBytes = Bench::scale(64, 1) * 1024LL * 1024;

// The fake runner on a thread of its own, so its writing never counts as a step of ours.
struct ExportServer
{
    QThread thread;
    QObject anchor;
    Test::FakeServer *server = nullptr;
    quint16 port = 0;

    ExportServer()
    {
        thread.start();
        anchor.moveToThread(&thread);
        QMetaObject::invokeMethod(
            &anchor,
            [this] {
                server = new Test::FakeServer;
                if (!server->listen())
                    qFatal("cannot listen");
                server->route("GET", QStringLiteral("/api/auth/export"),
                    Test::FakeResponse::text(QByteArray(exportBytes, 'x'), 200, "application/json"));
                port = server->port();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ExportServer()
    {
        QMetaObject::invokeMethod(
            &anchor, [this] { delete server; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/auth/export").arg(port)); }
};

double exportRun(ExportServer &s, int &reports)
{
    QElapsedTimer timer;
    timer.start();
    const RunnerClient client(
        RunnerEndpoint(s.port), [] { return std::optional<QString>(QStringLiteral("t")); });
    reports = 0;
    // The bytes are only counted here: the file write is the disk's, not the download's.
    qint64 written = 0;
    const auto count = QCoro::waitFor(ProfileExport::download(
        client, [&reports](double) { ++reports; },
        [&written](QByteArrayView chunk) {
            written += chunk.size();
            return true;
        }));
    if (!count || *count != exportBytes || written != exportBytes)
        qFatal("export failed");
    return double(timer.nsecsElapsed());
}

double referenceRun(ExportServer &s, QNetworkAccessManager &network)
{
    QElapsedTimer timer;
    timer.start();
    QNetworkRequest request(s.url());
    QNetworkReply *reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    if (reply->readAll().size() != exportBytes)
        qFatal("reference failed");
    reply->deleteLater();
    return double(timer.nsecsElapsed());
}

void BM_ExportOverBareReadRatio(benchmark::State &state)
{
    ExportServer s;
    QNetworkAccessManager network;
    double ratio = 0;
    int reports = 0;
    for (auto _ : state) {
        auto &app = StepTimingApp::instance();
        app.maxStepMs = 0;
        app.recording = true;
        const double reference = referenceRun(s, network);
        app.recording = false;
        state.counters["reference_max_step_ms"] = app.maxStepMs;
        app.maxStepMs = 0;
        app.recording = true;
        const double ours = exportRun(s, reports);
        app.recording = false;
        ratio = ours / reference;
        state.counters["max_step_ms"] = app.maxStepMs;
    }
    state.counters["ours_over_reference"] = ratio;
    state.counters["progress_reports"] = reports;
}

} // namespace

BENCHMARK(BM_ExportOverBareReadRatio)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(1));

int main(int argc, char **argv)
{
    return Pelorin::Bench::runViewBenchmarks<StepTimingApp>(argc, argv);
}
