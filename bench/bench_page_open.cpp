// Every page of the main window and every pane of the settings window opened by its route, as a
// click would, in the real application over a fake runner and the fake cloud that serve from a
// thread of their own: 10,000 runs, 1,000 workflows, 2,000 notifications, a desktop agent
// conversation of 2,000 messages, 10,000 log entries, the run totals and a week of hourly dashboard
// buckets over five apps (the cloud's other pages get its canned records), 500 projects on each
// testing page, 1,000 commands, 2,000 recordings, the analytics statistics over 1,000 workflows
// (PageReplies.h) and a real shell behind the terminal. Each open is
// timed from the route to the end of the last paint before the window goes quiet (no paint for a
// while): the paint that shows the page's data. A page whose requests the fakes do not answer is
// timed the same way and listed with what went unanswered.
//
// Reference in the same run: a bare QMainWindow showing a QTableView over a QStandardItemModel of
// the same 10,000 runs, fetched from the same fake runner, read and filled, to its first paint.
// Targets: each page within 100 ms, no main-thread step over 16 ms (⚠ in the table). On a shared
// machine a step's wall time also counts waits for a core: its CPU time is listed beside it.
//
//   bench_page_open                  # the table of pages, slowest first, on stdout
//   bench_page_open --benchmark_filter='page/(runs|workflows)/'   # only those
//   BENCH_SLOW=1 bench_page_open     # names each main-thread step over 16 ms (BENCH_SLOW=8: over 8 ms)
//   BENCH_PAINTS=1 bench_page_open   # names every widget that paints
//   BENCH_SHOTS=<folder> bench_page_open   # saves each page as opened
#include "App/MainWindow.h"
#include "App/PelorinApp.h"
#include "AppModel/AppModel.h"
#include "BenchMode.h"
#include "FakeCloud.h"
#include "FakeServer.h"
#include "ManualClock.h"
#include "PageFakes.h"
#include "PageReplies.h"
#include "PelorinKit/CloudSession.h"
#include "PtyShell.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerSupervisor.h"
#include "RunsReply.h"
#include "Settings/SettingsPane.h"
#include "Settings/SettingsView.h"
#include "Settings/SettingsViewModel.h"
#include "Shared/InMemoryKeychain.h"
#include "Workflows/WorkflowLibrary.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

const int RunCount = Bench::scale(10'000, 500);
const int WorkflowCount = Bench::scale(1'000, 100);
const int NotificationCount = Bench::scale(2'000, 100);
const int MessageCount = Bench::scale(2'000, 100);
constexpr int Rounds = 3; // opens of each page; the median counts
const qint64 QuietMs = Bench::scale(250, 60); // no paint this long: the page has settled
constexpr qint64 GiveUpMs = 4000;

qint64 nowNs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

qint64 threadCpuNs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Times every outermost main-thread step and notes the end of each step that painted the watched
// window.
class PageOpenApp : public QApplication
{
public:
    using QApplication::QApplication;
    static PageOpenApp &instance() { return *static_cast<PageOpenApp *>(QCoreApplication::instance()); }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!recording || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        if (event->type() == QEvent::Paint && receiver->isWidgetType()
            && static_cast<QWidget *>(receiver)->window() == watched)
            paintedInStep = true;
        if (event->type() == QEvent::Paint && qEnvironmentVariableIsSet("BENCH_PAINTS")
            && receiver->isWidgetType() && static_cast<QWidget *>(receiver)->window() == watched)
            fprintf(stderr, "paint %s %s\n", receiver->metaObject()->className(),
                qPrintable(receiver->objectName()));
        if (depth > 0)
            return QApplication::notify(receiver, event);
        ++depth;
        const int type = event->type();
        const char *className = traceSlowSteps ? receiver->metaObject()->className() : nullptr;
        const qint64 start = nowNs();
        const qint64 cpu = threadCpuNs();
        const bool result = QApplication::notify(receiver, event);
        --depth;
        endStep(start, cpu, className, type);
        return result;
    }

    // A call made outside any event (the route, the deferred deletes) counts as one step.
    void callAsStep(const std::function<void()> &call, const char *what)
    {
        ++depth;
        const qint64 start = nowNs();
        const qint64 cpu = threadCpuNs();
        call();
        --depth;
        endStep(start, cpu, what, 0);
    }

    void begin(QWidget *window)
    {
        watched = window;
        maxStepMs = maxStepCpuMs = 0;
        firstPaintNs = lastPaintNs = 0;
        paintedInStep = false;
        recording = true;
    }

    bool recording = false;
    int depth = 0;
    QWidget *watched = nullptr;
    bool paintedInStep = false;
    qint64 firstPaintNs = 0;
    qint64 lastPaintNs = 0;
    qint64 lastPaintCpuNs = 0;
    double maxStepMs = 0;
    double maxStepCpuMs = 0;
    const bool traceSlowSteps = qEnvironmentVariableIsSet("BENCH_SLOW");
    // BENCH_SLOW=<ms> above 1 lowers the bar, to find what a step near 16 ms spends its time on.
    const int slowStepMs = std::max(qEnvironmentVariableIntValue("BENCH_SLOW"), 1) > 1
        ? qEnvironmentVariableIntValue("BENCH_SLOW")
        : 16;

private:
    void endStep(qint64 start, qint64 cpu, const char *className, int type)
    {
        const qint64 end = nowNs();
        const double ms = double(end - start) / 1e6;
        maxStepMs = std::max(maxStepMs, ms);
        maxStepCpuMs = std::max(maxStepCpuMs, double(threadCpuNs() - cpu) / 1e6);
        if (traceSlowSteps && ms > slowStepMs)
            fprintf(stderr, "  slow step %.1f ms (CPU %.1f ms): %s, event %d\n", ms,
                double(threadCpuNs() - cpu) / 1e6, className, type);
        if (paintedInStep) {
            if (!firstPaintNs)
                firstPaintNs = end;
            lastPaintNs = end;
            lastPaintCpuNs = threadCpuNs();
            paintedInStep = false;
        }
    }
};

JSONValue workflowDocument(int i)
{
    QList<JSONValue> steps;
    for (int s = 0; s < 6; ++s)
        steps.append(JSONValue::object({ { "id", QStringLiteral("s%1").arg(s) }, { "type", "http" },
            { "url", QStringLiteral("https://shop.example.test/api/items/%1?page=%2").arg(i).arg(s) },
            { "method", "GET" }, { "timeoutMs", 30000 } }));
    return JSONValue::object(
        { { "id", QStringLiteral("wf_%1").arg(i) }, { "name", QStringLiteral("Nightly check %1").arg(i) },
            { "version", 3 }, { "description", "Checks the storefront and reports the slow pages." },
            { "tags", JSONValue::strings({ "nightly", QStringLiteral("team-%1").arg(i % 7) }) },
            { "steps", JSONValue::array(steps) } });
}

QByteArray notificationsReply()
{
    static const char *types[]
        = { "workflow_completed", "workflow_failed", "beta_test_completed", "performance_budget_breach" };
    const QDateTime start = QDateTime::currentDateTimeUtc();
    QByteArray json = "{\"notifications\":[";
    for (int i = 0; i < NotificationCount; ++i) {
        json += (i ? "," : "") + "{\"id\":\"n"_ba + QByteArray::number(i) + "\",\"type\":\"" + types[i % 4]
            + "\",\"title\":\"Nightly invoice sync " + QByteArray::number(i)
            + " finished\",\"body\":\"Step 4 (Upload CSV) took " + QByteArray::number(i % 97)
            + " s; 12 rows were skipped.\",\"read\":" + (i % 3 == 0 ? "false" : "true") + ",\"createdAt\":\""
            + start.addSecs(-qint64(i) * 1037).toString(Qt::ISODateWithMs).toUtf8()
            + "\",\"metadata\":{\"runId\":\"run-" + QByteArray::number(i) + "\"}}";
    }
    return json + "]}";
}

// A conversation of user questions, tool calls, tool results and markdown replies with code.
QByteArray messagesReply()
{
    QByteArray json = "{\"messages\":[";
    for (int i = 0; i < MessageCount; ++i) {
        const QByteArray head = (i ? "," : "") + "{\"id\":\"m"_ba + QByteArray::number(i)
            + "\",\"createdAt\":\""
            + QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC).addSecs(i).toString(Qt::ISODate).toUtf8()
            + "\",";
        switch (i % 4) {
        case 0:
            json += head + "\"role\":\"user\",\"content\":\"How did run " + QByteArray::number(i) + " go?\"}";
            break;
        case 1:
            json += head
                + "\"role\":\"assistant\",\"content\":\"\",\"toolCall\":{\"tool\":\"list_runs\","
                  "\"args\":{\"limit\":5}}}";
            break;
        case 2:
            json += head
                + "\"role\":\"tool_result\",\"content\":\"3 runs\",\"toolResult\":{\"tool\":"
                  "\"list_runs\",\"result\":{\"count\":3}}}";
            break;
        default:
            json += head + "\"role\":\"assistant\",\"content\":\"## Run " + QByteArray::number(i)
                + "\\n- **Checkout** passed in 12 s\\n- *Search* failed at step 4\\n\\n```\\nnpx pelorin "
                  "run "
                + QByteArray::number(i) + " --retry\\n```\\nAll other steps were green.\"}";
        }
    }
    return json + "]}";
}

// A week of hourly buckets over five apps: the cloud dashboard's charts.
MetricsOverview dashboard()
{
    MetricsOverview overview = Test::FakeCloud::sampleOverview();
    overview.range = MetricRange::Week;
    overview.from = Test::FakeCloud::sampleDate().addDays(-7);
    overview.to = Test::FakeCloud::sampleDate();
    overview.timeseries.clear();
    overview.apps.clear();
    static const char *names[] = { "Shop", "Checkout", "Search", "Admin", "Docs" };
    static const char *colors[] = { "#3366ff", "#e4572e", "#17bebb", "#ffc914", "#76b041" };
    for (int a = 0; a < 5; ++a) {
        AppSummary summary = Test::FakeCloud::sampleOverview().apps.first();
        summary.id = Outside(QStringLiteral("app_%1").arg(a + 1));
        summary.name = Outside(QString::fromLatin1(names[a]));
        summary.color = QString::fromLatin1(colors[a]);
        summary.sparkline.clear();
        for (int h = 0; h < 24; ++h)
            summary.sparkline.append(double((h * 7 + a * 3) % 23));
        overview.apps.append(summary);
    }
    for (int h = 0; h < 7 * 24; ++h) {
        TimeseriesBucket bucket;
        bucket.t = overview.from.addSecs(qint64(h) * 3600);
        for (int a = 0; a < 5; ++a)
            bucket.byApp.insert(QStringLiteral("app_%1").arg(a + 1),
                AppBucketValues {
                    double(40 + (h * 13 + a * 7) % 90), double((h + a) % 4), 90.0 + (h * 11 + a) % 140 });
        overview.timeseries.append(bucket);
    }
    overview.totals.apps = 5;
    return overview;
}

// The fake runner and the fake cloud, built and served on a thread of their own so their work is
// not the page's. Every request is counted; the runner's unrouted ones are kept by path.
struct Servers : Bench::PageFakes
{
    QMutex unfedLock;
    QStringList unfed;

    Servers()
        : PageFakes(
            { Bench::runsReply(RunCount), Bench::definitionsReply(WorkflowCount), notificationsReply(),
                Test::ManualClock().now() }, // where the application's clock starts
            [this, messages = messagesReply(), overview = dashboard().encode().serialize().value()](
                Test::FakeServer &runner, Test::FakeCloud &cloud) {
                const auto fed = [](QByteArray body) {
                    return [body](const Test::FakeRequest &) { return Test::FakeResponse::json(body); };
                };
                // A page of the runner's 10,000 log entries, as many as asked for.
                runner.route("GET", u"/api/agent-logs"_s, [](const Test::FakeRequest &request) {
                    static const char *levels[] = { "info", "info", "warn", "error", "debug" };
                    const int limit = std::clamp(request.queryValue(u"limit"_s).toInt(), 1, 1000);
                    QByteArray json = "{\"logs\":[";
                    for (int i = 0; i < limit; ++i)
                        json += (i ? "," : "") + "{\"id\":\"log-"_ba + QByteArray::number(i)
                            + "\",\"level\":\"" + levels[i % 5] + "\",\"source\":\""
                            + (i % 3 ? "agent" : "Cmd") + "\",\"message\":\"Step "
                            + QByteArray::number(i % 12)
                            + " of Nightly check finished in 412 ms\",\"createdAt\":\""
                            + QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC)
                                  .addSecs(-7 * i)
                                  .toString(Qt::ISODate)
                                  .toUtf8()
                            + "\"}";
                    return Test::FakeResponse::json(json + "],\"total\":10000}");
                });
                runner.route("GET", u"/api/agent/conversations"_s,
                    fed("{\"conversations\":[{\"id\":\"c\",\"title\":\"Nightly runs\","
                        "\"createdAt\":\"2026-01-01T08:00:00Z\",\"updatedAt\":\"2026-01-01T08:40:00Z\"}]}"));
                runner.route("GET", u"/api/agent/conversations/c"_s, fed(messages));
                runner.setFallback([this](const Test::FakeRequest &request) {
                    QMutexLocker lock(&unfedLock);
                    unfed.append(
                        QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.rawPath));
                    return Test::FakeResponse::json("{\"error\":\"Not Found\"}", 404);
                });
                cloud.answer("GET", u"/api/metrics/overview"_s, Test::FakeResponse::json(overview));
            })
    { }

    int cloudRequests()
    {
        int count = 0;
        onThread([&] {
            count = int(cloud->requestCount());
            cloud->server().clearRequests();
        });
        return count;
    }
    QStringList takeUnfed()
    {
        QMutexLocker lock(&unfedLock);
        QStringList out = unfed;
        out.removeDuplicates();
        unfed.clear();
        return out;
    }
};

// The application over the servers: the runner attached and signed in, the cloud signed in.
struct Shell
{
    QTemporaryDir dir;
    Test::ManualClock clock;
    Test::FixedRandom random;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<PelorinApp> app;

    explicit Shell(Servers &servers)
    {
        qputenv("PELORIN_HOME", dir.filePath(u"home"_s).toUtf8());
        writeWorkflows();
        defaults = std::make_unique<UserDefaults>(dir.filePath(u"defaults.json"_s), clock);
        auto keychain = std::make_shared<InMemoryKeychain>(CloudSession::keychainService);
        QCoro::waitFor(keychain->write(u"pl_pat_secret"_s, CloudSession::tokenAccount));
        QCoro::waitFor(keychain->write(QString::fromUtf8(*Test::FakeCloud::sampleUser().encode().serialize()),
            CloudSession::userAccount));
        AppModel::Dependencies deps;
        deps.defaults = defaults.get();
        deps.clock = &clock;
        deps.random = &random;
        deps.supervisor.defaultPort = servers.runnerPort;
        deps.supervisor.storedConnectionMode = [] { return u"attachOnly"_s; };
        deps.cloudBaseURL = servers.cloudUrl;
        deps.cloudKeychain = keychain;
        PelorinApp::Options options;
        options.clock = &clock;
        options.trayAvailable = false;
        options.desktopNotifications = false;
        options.collectCrashes = false;
        options.exitApplication = [] {};
        app = std::make_unique<PelorinApp>(std::make_unique<AppModel>(std::move(deps)), std::move(options));
        app->model().auth().tokenBox()->setValue(u"session-token"_s);
        app->model().auth().setState(RunnerAuth::State::signedIn(u"Ada"_s));
        app->launch();
        if (!clock.runUntil([this] {
                return app->model().supervisor().phase().kind() == RunnerSupervisor::Phase::Kind::Running
                    && app->model().cloud().state().kind() == CloudSession::State::Kind::SignedIn
                    && app->mainWindowWidget();
            }))
            qFatal("the application did not attach to the fake runner and the fake cloud");
        app->mainWindowWidget()->resize(MainWindow::defaultSize);
    }
    ~Shell()
    {
        app.reset();
        qunsetenv("PELORIN_HOME");
    }

    static void writeWorkflows()
    {
        QDir().mkpath(WorkflowLibrary::folder());
        for (int i = 0; i < WorkflowCount; ++i) {
            QFile file(QDir(WorkflowLibrary::folder()).filePath(QStringLiteral("wf_%1.json").arg(i)));
            if (!file.open(QIODevice::WriteOnly) || file.write(*workflowDocument(i).serialize()) <= 0)
                qFatal("cannot write a workflow");
        }
    }
};

struct Open
{
    double settledMs = -1; // route to the end of the last paint before quiet
    double firstPaintMs = -1;
    double cpuMs = -1; // the main thread's CPU time over settledMs: the work, without the waits for a core
    double maxStepMs = 0;
    double maxStepCpuMs = 0;
    bool quiet = true; // false: still painting when given up
};

// Routes, then turns the event loop (waiting, not spinning) until nothing has painted for QuietMs.
// Meanwhile the manual clock follows real time, so the page's own waits run out as they would;
// between opens it stands still.
Open timeOpen(Test::ManualClock &clock, QWidget *window, const std::function<void()> &route)
{
    auto &app = PageOpenApp::instance();
    app.begin(window);
    const qint64 start = nowNs();
    const qint64 startCpu = threadCpuNs();
    app.callAsStep(route, "the route");
    QTimer wake;
    wake.start(20);
    qint64 lastActivity = nowNs();
    Open out;
    qint64 clockNs = start; // how far the manual clock has followed
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Outside exec() nothing deletes what deleteLater() left, such as the page just replaced.
        app.callAsStep(
            [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }, "deletes");
        const qint64 now = nowNs();
        clock.advanceWithoutEvents((now - clockNs) / 1'000'000);
        clockNs += (now - clockNs) / 1'000'000 * 1'000'000;
        if (app.lastPaintNs > lastActivity)
            lastActivity = app.lastPaintNs;
        if (now - lastActivity > QuietMs * 1'000'000)
            break;
        if (now - start > GiveUpMs * 1'000'000) {
            out.quiet = false;
            break;
        }
    }
    app.recording = false;
    if (app.firstPaintNs)
        out.firstPaintMs = double(app.firstPaintNs - start) / 1e6;
    if (app.lastPaintNs) {
        out.settledMs = double(app.lastPaintNs - start) / 1e6;
        out.cpuMs = double(app.lastPaintCpuNs - startCpu) / 1e6;
    }
    out.maxStepMs = app.maxStepMs;
    out.maxStepCpuMs = app.maxStepCpuMs;
    return out;
}

struct Row
{
    QString name;
    QList<Open> opens;
    QStringList unfed;
    int cloudRequests = 0;
    bool settingsPane = false;

    Open median() const
    {
        QList<Open> sorted = opens;
        std::sort(sorted.begin(), sorted.end(),
            [](const Open &a, const Open &b) { return a.settledMs < b.settledMs; });
        Open out = sorted.at(sorted.size() / 2);
        for (const Open &open : opens) {
            out.maxStepMs = std::max(out.maxStepMs, open.maxStepMs);
            out.maxStepCpuMs = std::max(out.maxStepCpuMs, open.maxStepCpuMs);
            out.quiet = out.quiet && open.quiet;
        }
        return out;
    }
};

// The reference: the same runs from the same runner into a QStandardItemModel under a QTableView in
// a bare QMainWindow, to its first paint.
Open referenceOpen(Servers &servers, Test::ManualClock &clock)
{
    QNetworkAccessManager network;
    QMainWindow window;
    window.resize(MainWindow::defaultSize);
    window.show();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    auto *table = new QTableView;
    window.setCentralWidget(table);
    std::unique_ptr<QStandardItemModel> model;
    const auto route = [&] {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/api/runs").arg(servers.runnerPort)));
        QNetworkReply *reply = network.get(request);
        QObject::connect(reply, &QNetworkReply::finished, &window, [&, reply] {
            reply->deleteLater();
            const QJsonArray runs = QJsonDocument::fromJson(reply->readAll()).object()["runs"_L1].toArray();
            auto next = std::make_unique<QStandardItemModel>(int(runs.size()), 5);
            next->setHorizontalHeaderLabels(
                { u"Workflow"_s, u"Status"_s, u"Started"_s, u"Steps"_s, u"Error"_s });
            int row = 0;
            for (const QJsonValue &value : runs) {
                const QJsonObject run = value.toObject();
                next->setItem(row, 0, new QStandardItem(run["workflowName"_L1].toString()));
                next->setItem(row, 1, new QStandardItem(run["status"_L1].toString()));
                next->setItem(row, 2, new QStandardItem(run["startedAt"_L1].toString()));
                next->setItem(row, 3, new QStandardItem(QString::number(run["totalSteps"_L1].toInt())));
                next->setItem(row, 4, new QStandardItem(run["error"_L1].toString()));
                ++row;
            }
            table->setModel(next.get());
            model = std::move(next);
        });
    };
    return timeOpen(clock, &window, route);
}

QString figure(double ms)
{
    return ms < 0 ? u"–"_s : QString::number(ms, 'f', 1);
}

void printTable(QList<Row> rows, const Open &reference)
{
    std::sort(rows.begin(), rows.end(),
        [](const Row &a, const Row &b) { return a.median().settledMs > b.median().settledMs; });
    printf(
        "\nReference, a QTableView over a QStandardItemModel of the %d runs in a bare QMainWindow: %.1f ms "
        "to its first paint of the rows (main-thread CPU %.1f ms), longest step %.1f ms (CPU %.1f ms).\n\n",
        RunCount, reference.settledMs, reference.cpuMs, reference.maxStepMs, reference.maxStepCpuMs);
    printf(
        "| page | shows data at (ms) | main-thread CPU (ms) | first paint (ms) | × reference | longest step "
        "(ms) | its CPU (ms) | fed by the fakes |\n|---|---:|---:|---:|---:|---:|---:|---|\n");
    for (const Row &row : rows) {
        const Open m = row.median();
        QString fed = row.unfed.isEmpty() ? u"yes"_s : u"no answer for "_s + row.unfed.join(u", "_s);
        if (row.cloudRequests)
            fed += QStringLiteral("; %1 cloud requests").arg(row.cloudRequests);
        if (!m.quiet)
            fed += u"; still painting after 4 s"_s;
        const bool over = m.settledMs > 100 || m.maxStepMs > 16;
        printf("| %s%s | %s | %s | %s | %.1f | %s | %s | %s |\n", qPrintable(row.name), over ? " ⚠" : "",
            qPrintable(figure(m.settledMs)), qPrintable(figure(m.cpuMs)), qPrintable(figure(m.firstPaintMs)),
            reference.settledMs > 0 ? m.settledMs / reference.settledMs : 0.0,
            qPrintable(figure(m.maxStepMs)), qPrintable(figure(m.maxStepCpuMs)), qPrintable(fed));
    }
    printf("\nSlowest five:");
    for (int i = 0; i < std::min<qsizetype>(5, rows.size()); ++i)
        printf("%s %s (%.1f ms)", i ? "," : "", qPrintable(rows.at(i).name), rows.at(i).median().settledMs);
    printf("\n");
}

Servers *servers = nullptr;
Shell *shell = nullptr;
QList<Row> rows;
Open reference;

// One page or pane: each iteration routes to `neutral` untimed, then to the page, timed.
void BM_Open(benchmark::State &state, qsizetype rowIndex, std::function<QWidget *()> window,
    std::function<void()> neutral, std::function<void()> route)
{
    Row &row = rows[rowIndex];
    for (auto _ : state) {
        timeOpen(shell->clock, window(), neutral);
        servers->takeUnfed();
        servers->cloudRequests();
        const Open open = timeOpen(shell->clock, window(), route);
        if (const QString shots = qEnvironmentVariable("BENCH_SHOTS"); !shots.isEmpty())
            window()->grab().save(
                QDir(shots).filePath(QString(row.name).replace(u" › "_s, u"-"_s) + u".png"_s));
        row.opens.append(open);
        row.unfed += servers->takeUnfed();
        row.unfed.removeDuplicates();
        row.cloudRequests = std::max(row.cloudRequests, servers->cloudRequests());
        state.SetIterationTime(std::max(open.settledMs, 0.0) / 1000);
    }
    const Open m = row.median();
    state.counters["first_paint_ms"] = m.firstPaintMs;
    state.counters["cpu_ms"] = m.cpuMs;
    state.counters["max_step_ms"] = m.maxStepMs;
    state.counters["max_step_cpu_ms"] = m.maxStepCpuMs;
    if (!row.unfed.isEmpty())
        state.SetLabel("not fed by the fakes");
}

void BM_Reference(benchmark::State &state)
{
    QList<Open> opens;
    for (auto _ : state) {
        opens.append(referenceOpen(*servers, shell->clock));
        state.SetIterationTime(std::max(opens.last().settledMs, 0.0) / 1000);
    }
    std::sort(
        opens.begin(), opens.end(), [](const Open &a, const Open &b) { return a.settledMs < b.settledMs; });
    reference = opens.at(opens.size() / 2);
    state.counters["max_step_ms"] = reference.maxStepMs;
    state.counters["max_step_cpu_ms"] = reference.maxStepCpuMs;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    Bench::isolate(home);
    PageOpenApp qapp(argc, argv);
    QApplication::setCursorFlashTime(0); // a blinking caret would never let a page go quiet

    Servers theServers;
    Shell theShell(theServers);
    servers = &theServers;
    shell = &theShell;
    AppModel &model = theShell.app->model();
    QWidget *main = theShell.app->mainWindowWidget();
    const auto openPage = [&model](SidebarItem item) {
        return [&model, item] { model.open(QUrl(u"pelorin://open/"_s + SidebarItems::rawValue(item))); };
    };

    benchmark::RegisterBenchmark("reference_table", BM_Reference)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(Bench::iterations(Rounds));
    for (SidebarItem item : SidebarItems::all()) {
        // A page that neither polls nor leaves much to delete.
        const SidebarItem neutral
            = item == SidebarItem::Settings ? SidebarItem::CloudBilling : SidebarItem::Settings;
        rows.append(Row { u"Main window › "_s + SidebarItems::title(item) });
        benchmark::RegisterBenchmark(
            QString(u"page/"_s + SidebarItems::rawValue(item)).toStdString().c_str(), BM_Open,
            rows.size() - 1, [main] { return main; }, openPage(neutral), openPage(item))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(Bench::iterations(Rounds));
    }

    // The settings window, open beside the main window; a pane is picked as its list row would.
    const auto settingsView = [&theShell]() -> SettingsView * {
        if (!theShell.app->settingsWindow()) {
            theShell.app->openSettings();
            theShell.app->settingsWindow()->resize(SettingsWindow::idealSize);
        }
        return theShell.app->settingsWindow()->findChild<SettingsView *>();
    };
    for (SettingsPane pane : SettingsCatalog::allPanes()) {
        const SettingsPane neutral
            = pane == SettingsPane::About ? SettingsPane::General : SettingsPane::About;
        rows.append(Row { u"Settings › "_s + SettingsCatalog::title(pane), {}, {}, 0, true });
        benchmark::RegisterBenchmark(
            QString(u"settings/"_s + SettingsCatalog::rawValue(pane)).toStdString().c_str(), BM_Open,
            rows.size() - 1,
            [&theShell, settingsView]() -> QWidget * {
                settingsView();
                return theShell.app->settingsWindow();
            },
            [settingsView, neutral] { settingsView()->viewModel().select(neutral); },
            [settingsView, pane] { settingsView()->viewModel().select(pane); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(Bench::iterations(Rounds));
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rows.removeIf([](const Row &row) { return row.opens.isEmpty(); });
    if (!rows.isEmpty())
        printTable(rows, reference);
    return 0;
}
