// A live beta run's page at scale: offscreen at 1,280 x 820 with 1,000 findings loaded from the fake
// runner, it takes 5,000 new findings and 600 browser frames (1,280 x 800 JPEG) through the real
// EventStream, one event sent a turn, while a search is typed into its filter a letter every 250
// events. The stream hands findings over as they come off the socket, often several in one turn.
// The reference in the same run is a QTableView over a QSortFilterProxyModel (sorted by severity,
// filtered by the same typed text) over a QStandardItemModel of the same 1,000 findings, taking the
// same 5,000 rows in the turns the page received them, so each side repaints as often as the other.
// Reported: each side's total and longest main-thread step, in wall and CPU time, the page's ratio
// to the reference, how many turns brought the page findings, and of the frames sent how many the
// page decoded and showed (a frame fitted again to a new room counts again) and how many a newer
// one made moot before it showed.
//
//   bench_beta_run --benchmark_counters_tabular=true
#include "BenchMode.h"
#include "BetaTesting/BetaRunDetailModel.h"
#include "BetaTesting/BetaRunDetailView.h"
#include "BetaTestingFixture.h"
#include "RunnerOutputBench.h"

#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

constexpr int loadedFindings = 1'000;
constexpr int liveFindings = 5'000;
constexpr int liveFrames = 600;
constexpr int typeEvery = 250; // events between two typed letters
const QString typed = u"finding 4"_s;

using StepTimingApp = Bench::StepTimingApp<QApplication>;
using Bench::settle;

const QStringList &severities()
{
    static const QStringList list { u"critical"_s, u"high"_s, u"medium"_s, u"low"_s, u"info"_s };
    return list;
}

JSONValue findingJSON(int i)
{
    return JSONValue::object({ { u"id"_s, QString(u"f" + QString::number(i)) },
        { u"severity"_s, severities()[i % 5] }, { u"title"_s, QString(u"Finding " + QString::number(i)) },
        { u"category"_s, i % 3 ? u"js_error"_s : u"broken_link"_s },
        { u"url"_s, QString(u"https://shop.example.com/page-" + QString::number(i % 400)) } });
}

QString frameBase64()
{
    QImage image(1280, 800, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1280, 800);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, Qt::darkBlue);
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 40; ++i)
        painter.fillRect(30 * i, 20 * i, 200, 40, QColor::fromHsv(i * 9, 200, 220));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return QString::fromLatin1(bytes.toBase64());
}

// The live events in order: a frame after every ninth finding until all 600 have gone.
QList<QByteArray> liveEvents()
{
    const QString frame = frameBase64();
    QList<QByteArray> events;
    int frames = 0;
    for (int i = 0; i < liveFindings; ++i) {
        events.append(*JSONValue::object({ { u"type"_s, u"beta_test_finding"_s }, { u"runId"_s, u"r1"_s },
                                             { u"finding"_s, findingJSON(loadedFindings + i) } })
                           .serialize());
        if (i % 8 == 7 && frames < liveFrames) {
            ++frames;
            events.append(*JSONValue::object(
                { { u"type"_s, u"beta_test_screenshot"_s }, { u"runId"_s, u"r1"_s }, { u"data"_s, frame } })
                               .serialize());
        }
    }
    return events;
}

struct LiveRunner : Test::BetaTestingFixture
{
    LiveRunner()
    {
        QList<JSONValue> findings;
        for (int i = 0; i < loadedFindings; ++i)
            findings.append(findingJSON(i));
        actions.insert(u"GET /api/beta-testing/runs/r1"_s,
            Test::FakeResponse::json(
                R"({"run":{"id":"r1","projectId":"w","status":"running","config":{"liveViewMode":"screenshot_stream"}}})"));
        actions.insert(u"GET /api/beta-testing/runs/r1/findings"_s,
            Test::FakeResponse::json(
                *JSONValue::object({ { u"findings"_s, JSONValue::array(findings) } }).serialize()));
        projects = Test::FakeResponse::json(R"({"projects":[{"id":"w","name":"Shop"}]})");
        makeReady();
    }
};

using Timing = Bench::PaintedStep;

// `arrived` gets the page's count of findings after each turn, `framesShown` how many frames it
// showed. Each side stays out of line, so a profile (valgrind --tool=callgrind) gives each its own
// total.
[[gnu::noinline]] Timing pageRun(
    LiveRunner &runner, const QList<QByteArray> &events, QList<int> &arrived, int &framesShown)
{
    BetaRunDetailView page(*runner.model, u"r1"_s, std::nullopt);
    QObject::connect(&page.model(), &BetaRunDetailModel::frameChanged, [&framesShown] { ++framesShown; });
    page.resize(1280, 820);
    page.show();
    Bench::waitFor(
        "the run's loaded findings", [&] { return page.model().findings().size() >= loadedFindings; });
    settle();
    auto *search = page.findChild<QLineEdit *>(u"search"_s);
    return Bench::timed<StepTimingApp>([&] {
        int letters = 0;
        for (qsizetype i = 0; i < events.size(); ++i) {
            runner.pushEvent(events[i]);
            if (i % typeEvery == typeEvery - 1 && letters < typed.size())
                search->setText(typed.left(++letters));
            QCoreApplication::processEvents();
            arrived.append(int(page.model().findings().size()));
        }
        Bench::waitFor("the live findings and a live frame", [&] {
            return page.model().findings().size() >= loadedFindings + liveFindings
                && page.model().liveFrameSize();
        });
        settle();
    });
}

[[gnu::noinline]] Timing referenceRun(const QList<int> &arrived)
{
    QStandardItemModel source(0, 4);
    source.setHorizontalHeaderLabels({ u"Severity"_s, u"Finding"_s, u"Category"_s, u"Page"_s });
    const auto row = [](int i) {
        const JSONValue f = findingJSON(i);
        QList<QStandardItem *> items;
        auto *severity = new QStandardItem(f["severity"].string().value_or(QString()));
        severity->setData(i % 5, Qt::UserRole);
        items << severity << new QStandardItem(f["title"].string().value_or(QString()))
              << new QStandardItem(f["category"].string().value_or(QString()))
              << new QStandardItem(QUrl(f["url"].string().value_or(QString())).path());
        return items;
    };
    for (int i = 0; i < loadedFindings; ++i)
        source.appendRow(row(i));
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.setSortRole(Qt::UserRole);
    proxy.setFilterKeyColumn(-1);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setDynamicSortFilter(true);
    proxy.sort(0);
    QTableView table;
    table.setModel(&proxy);
    table.verticalHeader()->hide();
    table.resize(1280, 820);
    table.show();
    settle();
    return Bench::timed<StepTimingApp>([&] {
        int letters = 0;
        for (qsizetype turn = 0; turn < arrived.size(); ++turn) {
            while (source.rowCount() < arrived[turn])
                source.appendRow(row(source.rowCount()));
            if (turn % typeEvery == typeEvery - 1 && letters < typed.size())
                proxy.setFilterFixedString(typed.left(++letters));
            QCoreApplication::processEvents();
        }
        while (source.rowCount() < loadedFindings + liveFindings)
            source.appendRow(row(source.rowCount()));
        settle();
    });
}

void record(benchmark::State &state, const char *name, const Timing &t)
{
    state.counters[std::string(name) + "Ms"] = t.ms;
    state.counters[std::string(name) + "MaxStepMs"] = t.maxStepMs;
    state.counters[std::string(name) + "MaxStepCpuMs"] = t.maxStepCpuMs;
}

void BM_BetaRunPage(benchmark::State &state)
{
    LiveRunner runner;
    const QList<QByteArray> events = liveEvents();
    for (auto _ : state) {
        QList<int> arrived;
        int framesShown = 0;
        const Timing page = pageRun(runner, events, arrived, framesShown);
        const Timing reference = referenceRun(arrived);
        record(state, "reference", reference);
        record(state, "page", page);
        state.counters["pageToReference"] = page.ms / std::max(reference.ms, 0.001);
        int turnsWithFindings = 0;
        for (qsizetype turn = 0; turn < arrived.size(); ++turn)
            turnsWithFindings += arrived[turn] > (turn ? arrived[turn - 1] : loadedFindings);
        state.counters["turnsWithFindings"] = turnsWithFindings;
        state.counters["framesSent"] = liveFrames;
        state.counters["framesShown"] = framesShown;
        state.counters["framesDropped"] = std::max(0, liveFrames - framesShown);
    }
}

BENCHMARK(BM_BetaRunPage)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(1));

} // namespace

int main(int argc, char **argv)
{
    return Pelorin::Bench::runViewBenchmarks<StepTimingApp>(argc, argv);
}
