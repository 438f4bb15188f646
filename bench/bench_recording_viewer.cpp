// The recording viewer under load, against the fake runner on the main thread:
// - 300 uncached 1920 × 1080 PNG frames shown one after the other on the stage through the viewer's
//   frame cache (the 40 ms wait of an uncached frame passes on the manual clock at once), against
//   fetching the same frames with RunnerFetch::data and decoding them with QImage::fromData alone;
// - the longest main-thread step while playing at 10 fps × 8, while dragging the scrubber, and
//   while typing five letters into the Events filter over 10,000 loaded events;
// - stepping frame by frame while paused (Right on the stage, the next frames already cached): the
//   time until the new frame is painted, the main thread's processor time for it, and the longest
//   main-thread step until the stage settles.
//
//   bench_recording_viewer --benchmark_counters_tabular=true
//   BENCH_SLOW=1 also names the receiver and event type of every step over 16 ms.
#include "AppFixture.h"
#include "BenchMode.h"
#include "Recordings/FrameScrubber.h"
#include "Recordings/RecordingEventsList.h"
#include "Recordings/RecordingViewerView.h"
#include "Runner/RunnerFetch.h"
#include "RunnerOutputBench.h"
#include "Shared/UrlPath.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <ctime>

using namespace Pelorin;

namespace {

const int benchFrames = Bench::scale(300, 30);
constexpr int benchDistinctImages = 6;
const int benchEvents = Bench::scale(10'000, 500);

using StepTimingApp = Bench::StepTimingApp<QApplication>;

QByteArray benchFrame(int seed)
{
    // Gradients and text, so the PNG is of a screen's size and weight, not a flat fill.
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1920, 1080);
    gradient.setColorAt(0, QColor::fromHsv((seed * 50) % 360, 120, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 50 + 120) % 360, 200, 120));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::black);
    for (int y = 0; y < 1080; y += 24)
        painter.drawText(10, y,
            QStringLiteral("frame %1 line %2 — the quick brown fox jumps over the lazy dog")
                .arg(seed)
                .arg(y));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The application model over the fake runner (tests' AppFixture), with one stopped recording of
// 300 frames (a few distinct PNGs, each index its own download) and 10,000 events.
struct BenchViewer : Test::AppFixture
{
    QList<QByteArray> images;

    BenchViewer()
    {
        runner.route(
            "GET", QStringLiteral("/api/auth/status"), Test::FakeResponse::json("{\"hasUser\":true}"));
        for (int i = 0; i < benchDistinctImages; ++i)
            images.append(benchFrame(i));
        QByteArray frames = "{\"frames\":[";
        for (int i = 0; i < benchFrames; ++i)
            frames += (i ? "," : "") + QByteArray("{\"index\":") + QByteArray::number(i) + "}";
        runner.route(
            "GET", QStringLiteral("/api/recordings/r1/frames/list"), Test::FakeResponse::json(frames + "]}"));
        runner.route("GET", QStringLiteral("/api/recordings/r1"),
            Test::FakeResponse::json(
                R"({"session":{"id":"r1","name":"Bench","status":"stopped","settings":{"frameRate":10}}})"));
        QByteArray events = "{\"events\":[";
        static const char *types[] = { "mouse_click", "keyboard", "mouse_move", "window_change" };
        for (int i = 0; i < benchEvents; ++i)
            events += (i ? "," : "")
                + QStringLiteral(
                    R"({"type":"%1","frameIndex":%2,"data":{"button":"left","x":%3,"y":4,"key":"k%3","app":"Finder"}})")
                      .arg(QLatin1StringView(types[i % 4]))
                      .arg(i % benchFrames)
                      .arg(i)
                      .toUtf8();
        events += "]}";
        // One page of 10,000; the next page is empty.
        runner.route(
            "GET", QStringLiteral("/api/recordings/r1/events"), [events](const Test::FakeRequest &request) {
                const bool first = request.queryValue(QStringLiteral("offset")) == u"0";
                return Test::FakeResponse::json(first ? events : QByteArray("{\"events\":[]}"));
            });
        runner.routePrefix(
            "GET", QStringLiteral("/api/recordings/r1/frames/"), [this](const Test::FakeRequest &request) {
                const int index = request.rawPath.split('/').last().toInt();
                return Test::FakeResponse::text(images[index % benchDistinctImages], 200, "image/png");
            });
        signInConnected();
    }

    void waitFor(const std::function<bool()> &done)
    {
        Bench::waitFor(
            "what the bench asked of the viewer", [&] { return done(); },
            [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
    }

    std::unique_ptr<RecordingViewerView> open()
    {
        auto view = std::make_unique<RecordingViewerView>(*model, QStringLiteral("r1"), std::nullopt);
        view->resize(1400, 900);
        view->show();
        waitFor([&] {
            return view->model().frames().size() == benchFrames
                && view->model().events().size() == benchEvents;
        });
        return view;
    }

    // Each frame in turn until the stage holds its image.
    void showEach(RecordingViewerView &view)
    {
        RecordingViewerModel &viewer = view.model();
        for (int i = 0; i < benchFrames; ++i) {
            viewer.seek(i);
            clock.advance(RecordingViewerModel::fetchDebounce.count());
            waitFor([&] {
                return !viewer.image().isNull() && viewer.currentFrame() && viewer.currentFrame()->index == i;
            });
        }
    }
};

BenchViewer &benchViewer()
{
    static BenchViewer viewer;
    return viewer;
}

void BM_StageThroughCache(benchmark::State &state)
{
    BenchViewer &b = benchViewer();
    for (auto _ : state) {
        state.PauseTiming();
        auto view = b.open();
        StepTimingApp::instance().maxStepMs = 0;
        StepTimingApp::instance().recording = true;
        state.ResumeTiming();
        b.showEach(*view);
        state.PauseTiming();
        StepTimingApp::instance().recording = false;
        state.counters["maxStepMs"] = StepTimingApp::instance().maxStepMs;
        view.reset();
        state.ResumeTiming();
    }
}

void BM_FetchAndDecodeAlone(benchmark::State &state)
{
    BenchViewer &b = benchViewer();
    for (auto _ : state) {
        for (int i = 0; i < benchFrames; ++i) {
            const UrlPath path = UrlPath::segments({ QStringLiteral("recordings"), QStringLiteral("r1"),
                QStringLiteral("frames"), QString::number(i) });
            const auto reply = QCoro::waitFor(
                RunnerFetch::data(b.model->supervisor(), b.model->auth(), path, std::chrono::seconds(30)));
            const QImage image = QImage::fromData(reply->body);
            benchmark::DoNotOptimize(image.width());
        }
    }
}

void BM_PlayScrubAndFilter(benchmark::State &state)
{
    BenchViewer &b = benchViewer();
    for (auto _ : state) {
        state.PauseTiming();
        auto view = b.open();
        RecordingViewerModel &viewer = view->model();
        viewer.setSpeed(8);
        StepTimingApp &app = StepTimingApp::instance();

        // Playing: 300 frames at 12.5 ms on the manual clock, replies and decodes in real time.
        app.maxStepMs = 0;
        app.recording = true;
        viewer.togglePlay();
        while (viewer.playing()) {
            b.clock.advance(13);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
        app.recording = false;
        state.counters["playMaxStepMs"] = app.maxStepMs;

        // Scrubbing: a drag across the whole track.
        FrameScrubber *scrubber = view->scrubber();
        app.maxStepMs = 0;
        app.recording = true;
        const QPointF start(1, scrubber->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, start, scrubber->mapToGlobal(start), Qt::LeftButton,
            Qt::LeftButton, {});
        QCoreApplication::sendEvent(scrubber, &press);
        for (int x = 1; x < scrubber->width(); x += 3) {
            const QPointF at(x, scrubber->height() / 2.0);
            QMouseEvent move(
                QEvent::MouseMove, at, scrubber->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(scrubber, &move);
            b.clock.advance(5);
            QCoreApplication::processEvents();
        }
        app.recording = false;
        state.counters["scrubMaxStepMs"] = app.maxStepMs;

        // Typing into the Events filter.
        QLineEdit *filter = view->eventsList()->searchField();
        app.maxStepMs = 0;
        app.recording = true;
        for (const char c : { 'f', 'i', 'n', 'd', 'e' }) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QChar(c)));
            QCoreApplication::sendEvent(filter, &key);
            QCoreApplication::processEvents();
        }
        app.recording = false;
        state.counters["filterMaxStepMs"] = app.maxStepMs;
        state.counters["filteredRows"] = view->eventsList()->filtered()->rowCount();
        view.reset();
        state.ResumeTiming();
    }
}

// The main thread's processor time: what a step costs whatever the load.
double benchThreadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

void BM_StepFrames(benchmark::State &state)
{
    constexpr int steps = 20;
    BenchViewer &b = benchViewer();
    StepTimingApp &app = StepTimingApp::instance();
    // Events for a while: work a step leaves behind (a smooth repaint) lands within it.
    const auto pump = [](int ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    };
    for (auto _ : state) {
        state.PauseTiming();
        auto view = b.open();
        RecordingViewerModel &viewer = view->model();
        viewer.seek(0);
        b.clock.advance(RecordingViewerModel::fetchDebounce.count());
        b.waitFor([&] { return !viewer.image().isNull(); });
        double worstStep = 0;
        double worstPainted = 0;
        double worstCpu = 0;
        double totalCpu = 0;
        for (int i = 1; i <= steps; ++i) {
            b.waitFor([&] { return viewer.cache().contains(i); });
            pump(60);
            const double cpuBefore = benchThreadCpuMs();
            const Bench::PaintedStep painted = Bench::timeUntilPainted<StepTimingApp>([&] {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
                QCoreApplication::sendEvent(view->stage(), &key);
            });
            const double cpu = benchThreadCpuMs() - cpuBefore;
            worstCpu = std::max(worstCpu, cpu);
            totalCpu += cpu;
            app.recording = true;
            pump(60);
            app.recording = false;
            worstPainted = std::max(worstPainted, painted.ms);
            worstStep = std::max({ worstStep, painted.maxStepMs, app.maxStepMs });
            if (viewer.currentFrame()->index != i || viewer.image().isNull())
                state.SkipWithError("the step did not show its frame");
        }
        state.counters["stepPaintedMs"] = worstPainted;
        state.counters["stepMaxStepMs"] = worstStep;
        state.counters["stepCpuMs"] = worstCpu;
        state.counters["stepMeanCpuMs"] = totalCpu / steps;
        view.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_StageThroughCache)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(1));
BENCHMARK(BM_FetchAndDecodeAlone)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(1));
BENCHMARK(BM_PlayScrubAndFilter)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(1));
BENCHMARK(BM_StepFrames)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(1));

} // namespace

int main(int argc, char **argv)
{
    return Bench::runViewBenchmarks<StepTimingApp>(argc, argv);
}
