// Notification history throughput: 5,000 notifications from a fake runner through the page's
// refresh() into its day-sectioned list (the reply read into records, the day sections sorted, the
// tree rebuilt, laid out and painted), against a QTreeView over a QStandardItemModel that gets the
// same reply over the same client and holds the same rows in the same day sections, in the same
// run. Also: the longest single main-thread step (one call or one event) while the filters switch,
// in wall time and in the main thread's CPU time.
//
//   bench_notifications --benchmark_counters_tabular=true
#include "AppModel/AppModel.h"
#include "BenchMode.h"
#include "FakeServer.h"
#include "Notifications/NotificationHistoryModel.h"
#include "Notifications/NotificationHistoryView.h"
#include "Notifications/NotificationListModel.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"
#include "Runner/RunnerTransport.h"
#include "RunnerOutputBench.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QMap>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <ctime>

using namespace Pelorin;

namespace {

constexpr int Notifications = 5000;

// Also the thread's CPU time of the longest step: on a busy machine a step's wall time can hold long
// waits for a core, which the CPU time leaves out.
class StepTimingApp : public Bench::StepTimingApp<QApplication>
{
public:
    using Bench::StepTimingApp<QApplication>::StepTimingApp;

    static double threadCpuMs()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!recording || QThread::currentThread() != thread())
            return Bench::StepTimingApp<QApplication>::notify(receiver, event);
        const double start = threadCpuMs();
        const bool result = Bench::StepTimingApp<QApplication>::notify(receiver, event);
        maxStepCpuMs = std::max(maxStepCpuMs, threadCpuMs() - start);
        return result;
    }

    double maxStepCpuMs = 0;
};

StepTimingApp &app()
{
    return static_cast<StepTimingApp &>(StepTimingApp::instance());
}

// 5,000 notifications over 60 days, newest first, a third unread, four types. The two rounds differ
// in every title, so each refresh replaces the whole list.
QByteArray notificationsReply(int round)
{
    static const char *types[]
        = { "workflow_completed", "workflow_failed", "beta_test_completed", "performance_budget_breach" };
    const QDateTime start = QDateTime::currentDateTimeUtc();
    QByteArray json = R"({"notifications":[)";
    for (int i = 0; i < Notifications; ++i) {
        if (i)
            json += ',';
        const QDateTime at = start.addSecs(-qint64(i) * 1037);
        json += R"({"id":"n)" + QByteArray::number(i) + R"(","type":")" + types[i % 4]
            + R"(","title":"Nightly invoice sync )" + QByteArray::number(i)
            + (round ? R"( done",)" : R"( finished",)") + R"("body":"Step 4 (Upload CSV) took )"
            + QByteArray::number(i % 97) + R"( s; 12 rows were skipped.","read":)"
            + (i % 3 == 0 ? "false" : "true") + R"(,"createdAt":")" + at.toString(Qt::ISODateWithMs).toUtf8()
            + R"(","metadata":{"runId":"r)" + QByteArray::number(i) + R"("}})";
    }
    return json + "]}";
}

struct Runner
{
    QTemporaryDir dir;
    Test::FakeServer server;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<AppModel> model;
    QByteArray replies[2] = { notificationsReply(0), notificationsReply(1) };
    int served = 0;

    Runner()
    {
        server.listen();
        server.route("GET", QStringLiteral("/api/notifications"),
            [this](const Test::FakeRequest &) { return Test::FakeResponse::json(replies[++served % 2]); });
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")));
        AppModel::Dependencies deps;
        deps.defaults = defaults.get();
        deps.supervisor.defaultPort = server.port();
        deps.supervisor.storedConnectionMode = [] { return QStringLiteral("attachOnly"); };
        deps.cloudBaseURL = QUrl(QStringLiteral("https://cloud.invalid"));
        model = std::make_unique<AppModel>(std::move(deps));
        model->auth().tokenBox()->setValue(QStringLiteral("session-token"));
    }
};

// The page as users meet it, shown and laid out.
struct Page
{
    NotificationHistoryView view;
    explicit Page(AppModel &model)
        : view(model)
    {
        view.resize(900, 700);
        view.show();
        (void)QTest::qWaitForWindowExposed(&view);
        QCoro::waitFor(view.model().refresh());
        QCoreApplication::processEvents();
    }
    void run()
    {
        QCoro::waitFor(view.model().refresh());
        QCoreApplication::processEvents();
    }
};

// The reference: the same reply over the same client into day sections of standard items.
struct Reference
{
    AppModel &app;
    QStandardItemModel model;
    QTreeView view;

    explicit Reference(AppModel &app)
        : app(app)
    {
        view.setModel(&model);
        view.setHeaderHidden(true);
        view.setRootIsDecorated(false);
        view.resize(900, 700);
        view.show();
        (void)QTest::qWaitForWindowExposed(&view);
    }
    void run()
    {
        HttpRequest request;
        request.path = UrlPath(QStringLiteral("/notifications"));
        const RunnerClient client = app.auth().client(app.supervisor().endpoint());
        const auto reply = QCoro::waitFor(RunnerTransport::send(client, std::move(request)));
        QMap<QDate, QList<std::pair<QDateTime, QStandardItem *>>> days;
        for (const JSONValue &n : (*reply)["notifications"].elements()) {
            const QDateTime at = n["createdAt"].date().value_or(QDateTime());
            auto *item = new QStandardItem(n["title"].string().value_or(QString()));
            item->setData(n["id"].string().value_or(QString()), Qt::UserRole + 1);
            item->setData(n["body"].string().value_or(QString()), Qt::UserRole + 2);
            item->setData(n["read"].boolValue().value_or(false), Qt::UserRole + 3);
            days[at.toLocalTime().date()].append({ at, item });
        }
        model.clear();
        for (auto it = days.end(); it != days.begin();) {
            --it;
            std::stable_sort(
                it->begin(), it->end(), [](const auto &a, const auto &b) { return a.first > b.first; });
            auto *section = new QStandardItem(QLocale().toString(it.key(), QLocale::LongFormat));
            for (const auto &[at, item] : *it)
                section->appendRow(item);
            model.appendRow(section);
        }
        view.expandAll();
        QCoreApplication::processEvents();
    }
};

double timed(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed());
}

void BM_ReferenceStandardItemTree(benchmark::State &state)
{
    Runner runner;
    Reference reference(*runner.model);
    for (auto _ : state)
        reference.run();
    state.SetItemsProcessed(int64_t(state.iterations()) * Notifications);
}

void BM_PageRefreshIntoDaySections(benchmark::State &state)
{
    Runner runner;
    Page page(*runner.model);
    for (auto _ : state)
        page.run();
    state.SetItemsProcessed(int64_t(state.iterations()) * Notifications);
    state.counters["days"] = page.view.list().rowCount();
}

// Both paths back to back in each iteration: the page's time over the reference's.
void BM_PageOverReferenceRatio(benchmark::State &state)
{
    Runner runner;
    Runner other; // its own alternation of replies
    Page page(*runner.model);
    Reference reference(*other.model);
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        theirs += timed([&] { reference.run(); });
        ours += timed([&] { page.run(); });
    }
    state.counters["ratio"] = ours / theirs;
}

// All → Unread → a type → all types → All over the 5,000: the longest call or event.
void BM_LongestStepWhileSwitchingFilters(benchmark::State &state)
{
    Runner runner;
    Page page(*runner.model);
    NotificationHistoryModel &model = page.view.model();
    double longest = 0, longestCpu = 0;
    for (auto _ : state) {
        const std::function<void()> switches[] = {
            [&] { model.setFilter(NotificationHistoryModel::Filter::Unread); },
            [&] { model.setTypeFilter(Outside(QStringLiteral("workflow_failed"))); },
            [&] { model.setTypeFilter(std::nullopt); },
            [&] { model.setFilter(NotificationHistoryModel::Filter::All); },
        };
        for (const auto &change : switches) {
            app().maxStepMs = app().maxStepCpuMs = 0;
            app().recording = true;
            const double cpu = StepTimingApp::threadCpuMs();
            const double call = timed(change) / 1e6;
            const double callCpu = StepTimingApp::threadCpuMs() - cpu;
            QCoreApplication::processEvents();
            app().recording = false;
            longest = std::max({ longest, call, app().maxStepMs });
            longestCpu = std::max({ longestCpu, callCpu, app().maxStepCpuMs });
        }
    }
    state.counters["max_step_ms"] = longest;
    state.counters["max_step_cpu_ms"] = longestCpu;
}

// The same switches on the reference: its sections rebuilt from the rows already read, keeping the
// unread third, then all of them again. What one step of a plain QTreeView costs at this size.
void BM_ReferenceLongestStepWhileSwitchingFilters(benchmark::State &state)
{
    Runner runner;
    Reference reference(*runner.model);
    reference.run();
    QList<std::pair<QDate, QStringList>> rows; // day, then "title|read" per row
    for (int s = 0; s < reference.model.rowCount(); ++s) {
        QStandardItem *section = reference.model.item(s);
        QStringList items;
        for (int r = 0; r < section->rowCount(); ++r)
            items.append(section->child(r)->text()
                + (section->child(r)->data(Qt::UserRole + 3).toBool() ? u"|r" : u"|u"));
        rows.append({ QDate::fromJulianDay(s), items });
    }
    const auto rebuild = [&](bool unreadOnly) {
        reference.model.clear();
        for (const auto &[day, items] : rows) {
            auto *section = new QStandardItem(day.toString());
            for (const QString &item : items)
                if (!unreadOnly || item.endsWith(u"|u"))
                    section->appendRow(new QStandardItem(item.chopped(2)));
            reference.model.appendRow(section);
        }
        reference.view.expandAll();
    };
    double longest = 0, longestCpu = 0;
    for (auto _ : state) {
        for (const bool unreadOnly : { true, false }) {
            app().maxStepMs = app().maxStepCpuMs = 0;
            app().recording = true;
            const double cpu = StepTimingApp::threadCpuMs();
            const double call = timed([&] { rebuild(unreadOnly); }) / 1e6;
            const double callCpu = StepTimingApp::threadCpuMs() - cpu;
            QCoreApplication::processEvents();
            app().recording = false;
            longest = std::max({ longest, call, app().maxStepMs });
            longestCpu = std::max({ longestCpu, callCpu, app().maxStepCpuMs });
        }
    }
    state.counters["max_step_ms"] = longest;
    state.counters["max_step_cpu_ms"] = longestCpu;
}

} // namespace

BENCHMARK(BM_ReferenceLongestStepWhileSwitchingFilters)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Bench::iterations(5));
BENCHMARK(BM_ReferenceStandardItemTree)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(5));
BENCHMARK(BM_PageRefreshIntoDaySections)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(5));
BENCHMARK(BM_PageOverReferenceRatio)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(5));
BENCHMARK(BM_LongestStepWhileSwitchingFilters)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Bench::iterations(5));

int main(int argc, char **argv)
{
    return Pelorin::Bench::runViewBenchmarks<StepTimingApp>(argc, argv);
}
