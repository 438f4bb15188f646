// Cold start of the application to its first painted main window, against a bare QApplication +
// QMainWindow executable in the same run, launched in turn (25 each). Both start offscreen in a fresh private
// home and are timed by the same preloaded probe (startup_probe.cpp) from just before the process starts to
// the end of the window's first paint. The application attaches to a fake runner that this bench starts.
// Targets: the application within 2.5x of the bare executable and at most 40 ms.
//
// Afterwards the application's idle memory (/proc/<pid>/smaps_rollup) is read once it has connected
// to the fake runner and sat idle for a few seconds: PSS, which splits Qt's shared pages with whatever
// else runs, beside the private and resident memory, which don't.
#include "BenchMode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A private home (settings, data, runtime folder, runner home) and the fake runner listening in it.
struct Environment
{
    QTemporaryDir dir;
    QProcess runner;
    int runnerPort = 0;

    Environment()
    {
        runner.setProcessEnvironment(base());
        runner.start(QStringLiteral(PELORIN_FAKE_RUNNER), {});
        runner.waitForStarted();
        const QString portFile = dir.filePath(u"pelorin/runner.port"_s);
        for (int i = 0; i < 500 && !QFile::exists(portFile); ++i)
            QThread::msleep(10);
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly))
            runnerPort = file.readAll().trimmed().toInt();
        if (!runnerPort)
            qFatal("the fake runner did not start");
    }
    ~Environment()
    {
        runner.kill();
        runner.waitForFinished();
    }

    QProcessEnvironment base() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QDir().mkpath(dir.filePath(u"pelorin"_s));
        QDir().mkpath(dir.filePath(u"runtime"_s));
        QFile::setPermissions(
            dir.filePath(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(u"HOME"_s, dir.path());
        env.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"config"_s));
        env.insert(u"XDG_DATA_HOME"_s, dir.filePath(u"data"_s));
        env.insert(u"XDG_CACHE_HOME"_s, dir.filePath(u"cache"_s));
        env.insert(u"XDG_RUNTIME_DIR"_s, dir.filePath(u"runtime"_s));
        env.insert(u"PELORIN_HOME"_s, dir.filePath(u"pelorin"_s));
        env.insert(u"PELORIN_RUNNER_PATH"_s, u"/nonexistent"_s); // attach only: never spawn one
        env.insert(u"FAKE_RUNNER_PORT_FILE"_s, u"1"_s);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + dir.filePath(u"no-bus"_s));
        return env;
    }

    // Starts `program` with the probe; it prints its first paint and, unless `stay`, ends.
    std::unique_ptr<QProcess> start(const QString &program, bool stay)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = base();
        env.insert(u"LD_PRELOAD"_s, QStringLiteral(PELORIN_STARTUP_PROBE));
        if (stay)
            env.insert(u"PELORIN_PROBE_STAY"_s, u"1"_s);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        env.insert(u"PELORIN_PROBE_START_NS"_s, QString::number(monotonicNs()));
        process->setProcessEnvironment(env);
        process->start(program, {});
        return process;
    }
};

Environment *environment = nullptr;
QMap<QString, QList<double>> samplesMs;

double firstPaintMs(QProcess &process)
{
    for (int i = 0; i < 3000; ++i) {
        if (process.canReadLine() || process.waitForReadyRead(10)) {
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith("first-paint-ns "))
                return line.mid(15).toLongLong() / 1e6;
        }
        if (process.state() == QProcess::NotRunning && !process.canReadLine())
            break;
    }
    return -1;
}

// One launch of each per iteration, the bare window first: both see the same state of the machine.
void BM_ColdStartToFirstPaint(benchmark::State &state)
{
    for (auto _ : state) {
        double app = -1;
        for (const auto &[name, program] :
            { std::pair { "bare", PELORIN_BARE_WINDOW }, std::pair { "pelorin", PELORIN_APP } }) {
            auto process = environment->start(QString::fromUtf8(program), false);
            const double ms = firstPaintMs(*process);
            process->waitForFinished();
            if (ms < 0) {
                state.SkipWithError("no first paint");
                return;
            }
            samplesMs[QString::fromUtf8(name)].append(ms);
            app = ms;
        }
        state.SetIterationTime(app / 1000);
    }
}

BENCHMARK(BM_ColdStartToFirstPaint)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Pelorin::Bench::iterations(25));

double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

bool connectedTo(int port)
{
    for (const char *table : { "/proc/net/tcp", "/proc/net/tcp6" }) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // local, remote "ADDR:PORT" in hex; state 01 is ESTABLISHED
            const QByteArray remotePort = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
            if (fields.size() > 3 && fields.at(3) == "01" && fields.at(2).endsWith(remotePort))
                return true;
        }
    }
    return false;
}

// The idle memory in KiB of the application connected to the fake runner after it has settled.
struct IdleMemory
{
    long pss = -1;
    long privateKiB = -1; // Private_Clean + Private_Dirty
    long resident = -1;
};

IdleMemory idleMemory()
{
    IdleMemory memory;
    auto app = environment->start(QStringLiteral(PELORIN_APP), true);
    if (firstPaintMs(*app) < 0)
        return memory;
    for (int i = 0; i < 1000 && !connectedTo(environment->runnerPort); ++i)
        QThread::msleep(10);
    if (!connectedTo(environment->runnerPort))
        std::printf("warning: no connection to the fake runner seen\n");
    QThread::sleep(5);
    QFile rollup(u"/proc/"_s + QString::number(app->processId()) + u"/smaps_rollup"_s);
    if (rollup.open(QIODevice::ReadOnly)) {
        const auto kib = [](const QByteArray &line) {
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toLong();
        };
        long privateClean = -1;
        long privateDirty = -1;
        for (const QByteArray &line : rollup.readAll().split('\n')) {
            if (line.startsWith("Pss:"))
                memory.pss = kib(line);
            else if (line.startsWith("Rss:"))
                memory.resident = kib(line);
            else if (line.startsWith("Private_Clean:"))
                privateClean = kib(line);
            else if (line.startsWith("Private_Dirty:"))
                privateDirty = kib(line);
        }
        if (privateClean >= 0 && privateDirty >= 0)
            memory.privateKiB = privateClean + privateDirty;
    }
    app->terminate();
    app->waitForFinished(10000);
    return memory;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Environment env;
    environment = &env;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double bare = median(samplesMs.value(u"bare"_s));
    const double pelorin = median(samplesMs.value(u"pelorin"_s));
    if (bare > 0 && pelorin > 0) {
        const double ratio = pelorin / bare;
        std::printf("first paint, median: pelorin %.1f ms, bare %.1f ms, ratio %.2fx (target <= 2.5x, <= 40 "
                    "ms): %s\n",
            pelorin, bare, ratio, ratio <= 2.5 && pelorin <= 40 ? "met" : "NOT met");
        std::printf("first launch: pelorin %.1f ms, bare %.1f ms\n", samplesMs.value(u"pelorin"_s).first(),
            samplesMs.value(u"bare"_s).first());
    }
    const IdleMemory memory = idleMemory();
    std::printf("idle memory of pelorin connected to the fake runner: PSS %.1f MiB, private %.1f MiB, "
                "resident %.1f MiB\n",
        memory.pss / 1024.0, memory.privateKiB / 1024.0, memory.resident / 1024.0);
    return 0;
}
