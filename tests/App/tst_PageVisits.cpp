#include "App/MainWindow.h"
#include "App/PelorinApp.h"
#include "App/RootView.h"
#include "AppModel/AppModel.h"
#include "Overview/OverviewModel.h"
#include "Overview/OverviewView.h"
#include "OverviewFixture.h"
#include "PelorinKit/CloudSession.h"
#include "Runs/RunsHistoryModel.h"
#include "Runs/RunsHistoryView.h"
#include "Settings/SettingsView.h"
#include "Shared/InMemoryKeychain.h"
#include "ShellHarness.h"
#include "TestRegistry.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QCoroTask>
#include <QListWidget>
#include <QPixmapCache>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <malloc.h>

using namespace Pelorin;

namespace {

// {"runs":[...],"pagination":{...}}: `count` finished runs of `total`.
QByteArray finishedRuns(int count, int total)
{
    QByteArray runs;
    for (int i = 0; i < count; ++i) {
        const QByteArray id = "r" + QByteArray::number(i);
        runs += (i ? "," : "") + QByteArray("{\"id\":\"") + id + "\",\"workflowId\":\"wf-" + id
            + "\",\"workflowName\":\"Flow " + id + "\",\"status\":\"" + (i % 3 ? "completed" : "failed")
            + "\",\"startedAt\":\"2025-12-31T22:00:00Z\",\"completedAt\":\"2025-12-31T22:01:00Z\","
              "\"totalSteps\":5,\"currentStepIndex\":5}";
    }
    return "{\"runs\":[" + runs + "],\"pagination\":{\"total\":" + QByteArray::number(total)
        + ",\"totalPages\":" + QByteArray::number((total + 49) / 50) + "}}";
}

QByteArray liveRun(const QString &id)
{
    return "{\"id\":\"" + id.toUtf8()
        + "\",\"workflowId\":\"wf\",\"workflowName\":\"Nightly\",\"status\":\"running\","
          "\"startedAt\":\"2025-12-31T23:00:00Z\",\"totalSteps\":9,\"currentStepIndex\":2}";
}

// The bytes the heap holds in use once every page left behind has been deleted.
size_t heapInUse()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return mallinfo2().uordblks;
}

// Every byte malloc has handed out and not had back: the heaps of all threads and the blocks it
// maps of its own. What the page visits keep shows here wherever it lands, and counting bytes in use
// (not pages resident) does not depend on what the kernel reclaimed or the load of the machine.
size_t mallocInUse()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The least-squares slope of `values` over their index from `first` on: what each step keeps, which
// what is only in flight at one step or another moves little.
double keptPerStep(const QList<size_t> &values, qsizetype first)
{
    double sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
    const double n = double(values.size() - first);
    for (qsizetype i = first; i < values.size(); ++i) {
        sumX += double(i);
        sumY += double(values[i]);
        sumXX += double(i) * double(i);
        sumXY += double(i) * double(values[i]);
    }
    return (n * sumXY - sumX * sumY) / (n * sumXX - sumX * sumX);
}

} // namespace

class tst_PageVisits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Selecting a page in the sidebar builds it and deletes the one before: fifty round trips
    // between the Overview and the Runs page, each page loaded, painted and fed a burst of events,
    // keep nothing the early visits had not (neither widgets nor heap).
    void leftPagesKeepNothing()
    {
        Test::OverviewFixture f;
        f.replies[QStringLiteral("/api/runs")] = finishedRuns(10, 107);
        f.replies[QStringLiteral("/api/runs?status")] = finishedRuns(5, 30);
        f.replies[QStringLiteral("/api/stats/anomalies")]
            = "{\"anomalies\":[{\"workflowId\":\"wf\",\"workflowName\":\"Nightly\",\"metric\":\"duration\","
              "\"value\":9,\"mean\":2,\"stddev\":1}]}";
        for (int i = 0; i < 3; ++i) {
            const QString id = u"live" + QString::number(i);
            f.activeWorkflowRuns.append(id);
            f.runs[id] = liveRun(id);
        }
        f.runner.route("GET", QStringLiteral("/api/workflow-definitions"),
            Test::FakeResponse::json("{\"definitions\":[]}"));
        f.makeReady();
        RootView view(*f.model);
        view.resize(1280, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        int serial = 0;
        const auto burst = [&] {
            constexpr int size = 200;
            const qint64 until = f.model->events().eventCount() + size;
            for (int i = 0; i < size; ++i, ++serial) {
                const QByteArray run = "live" + QByteArray::number(serial % 3);
                f.pushEvent(i == 0 ? QByteArray(
                                "{\"type\":\"run_started\",\"runId\":\"" + run + "\",\"status\":\"running\"}")
                                   : QByteArray("{\"type\":\"step_completed\",\"runId\":\"" + run
                                       + "\",\"stepIndex\":" + QByteArray::number(serial % 8) + "}"));
            }
            QTRY_VERIFY(f.model->events().eventCount() >= until);
        };
        const auto visitOverview = [&] {
            f.model->setSelection(SidebarItem::Overview);
            OverviewView *page = nullptr;
            QTRY_VERIFY((page = view.detail()->findChild<OverviewView *>()));
            QTRY_VERIFY(!page->model().loading() && page->model().activeRuns().size() == 3);
            burst();
            QTRY_VERIFY(!page->model().loading());
            f.clock.advance(1500); // the elapsed times tick
            view.repaint();
        };
        const auto visitRuns = [&] {
            f.model->setSelection(SidebarItem::Runs);
            RunsHistoryView *page = nullptr;
            QTRY_VERIFY((page = view.detail()->findChild<RunsHistoryView *>()));
            QTRY_COMPARE(page->model().runs().size(), 10);
            burst();
            QTRY_VERIFY(page->model().state().kind != LoadState::Kind::Loading);
            f.clock.advance(1500);
            view.repaint();
        };

        QList<size_t> heap;
        QList<qsizetype> widgets;
        for (int round = 0; round < 50; ++round) {
            visitOverview();
            visitRuns();
            f.runner.clearRequests(); // the fake runner's own log
            heap.append(heapInUse());
            widgets.append(QApplication::allWidgets().size());
        }
        // The first ten round trips fill caches that stay (fonts, icons, date formats); every one
        // after them is measured: the least-squares slope of the heap over them is what a round
        // trip keeps, which what is only in flight (socket buffers, a reply being read) moves little.
        constexpr qsizetype settled = 10;
        double sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
        const double n = double(heap.size() - settled);
        for (qsizetype round = settled; round < heap.size(); ++round) {
            const double x = double(round);
            const double y = double(heap[round]);
            sumX += x;
            sumY += y;
            sumXX += x * x;
            sumXY += x * y;
        }
        const double kept = (n * sumXY - sumX * sumY) / (n * sumXX - sumX * sumX);
        qInfo("heap in use: %zu after the first round trip, %zu after %lld; %.1f KiB kept per round trip",
            heap.first(), heap[settled], qlonglong(settled), kept / 1024);
        QVERIFY2(
            kept < keptPerRound, qPrintable(QStringLiteral("%1 KiB kept per round trip").arg(kept / 1024)));
        QVERIFY(widgets.last() <= widgets[10]);
    }

    // A tour of every page and of every pane of the settings window, the runner and the cloud
    // answering the same each time: after the first tours fill the caches that stay (fonts, icons,
    // styles), a tour keeps nothing, neither widgets nor memory. A control drawn under a palette of
    // its own (a style sheet's, a tint) left the style's drawing of it in Qt's pixmap cache anew at
    // every visit, some 3 MiB a tour.
    void everyPageAndTheSettingsKeepNothing()
    {
        Test::ShellHarness h;
        const QHash<QString, QByteArray> replies {
            { u"GET /api/auth/status"_qs, "{\"hasUser\":true}" },
            { u"GET /api/runs"_qs, finishedRuns(40, 40) },
            { u"GET /api/recordings"_qs,
                "{\"sessions\":[{\"id\":\"s\",\"name\":\"Demo\",\"status\":\"completed\",\"startedAt\":"
                "\"2026-01-01T00:00:00Z\"}],\"total\":1}" },
            { u"GET /api/notifications"_qs,
                "{\"notifications\":[{\"id\":\"n1\",\"title\":\"Run done\",\"body\":\"Flow finished\","
                "\"createdAt\":\"2026-01-01T00:00:00Z\"}]}" },
            { u"GET /api/app-testing/projects"_qs,
                "{\"projects\":[{\"id\":\"p1\",\"name\":\"Shop\",\"totalRuns\":2}]}" },
            { u"GET /api/beta-testing/projects"_qs, "{\"projects\":[{\"id\":\"w1\",\"name\":\"Shop\"}]}" },
            { u"GET /api/load-testing/projects"_qs,
                "{\"projects\":[{\"id\":\"l1\",\"name\":\"Checkout load\",\"totalRuns\":3}]}" },
            { u"GET /api/agent/conversations"_qs,
                "{\"conversations\":[{\"id\":\"c1\",\"title\":\"Morning checks\"}]}" },
            { u"GET /api/stats"_qs, "{\"totalRuns\":40,\"successRate\":0.8}" },
        };
        h.runner.routePrefix("*", u"/api/"_qs, [replies](const Test::FakeRequest &request) {
            const QString key
                = QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.rawPath);
            return Test::FakeResponse::json(
                replies.value(key, "{\"error\":\"Not Found\"}"), replies.contains(key) ? 200 : 404);
        });
        // Signed in to the cloud too, whose pages the fake cloud answers with its samples.
        QVERIFY(h.runner.listen());
        h.port = h.runner.port();
        AppModel::Dependencies deps = h.dependencies();
        auto keychain = std::make_shared<InMemoryKeychain>(CloudSession::keychainService);
        deps.cloudKeychain = keychain;
        const CloudUser user = Test::FakeCloud::sampleMe().user;
        QCoro::waitFor(keychain->write(u"pl_pat_secret"_qs, CloudSession::tokenAccount));
        QCoro::waitFor(
            keychain->write(QString::fromUtf8(*user.encode().serialize()), CloudSession::userAccount));
        PelorinApp &app = h.make({}, std::move(deps));
        QCoro::waitFor(app.model().cloud().restore());
        app.model().auth().setState(RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        // The application's own look, as it starts with it.
        Theme::apply(false);
        app.launch();
        QVERIFY(h.runUntil([&] {
            return app.model().supervisor().phase().kind() == RunnerSupervisor::Phase::Kind::Running;
        }));
        // Room in Qt's pixmap cache for every tour's drawings: a cache filled to its limit would
        // hide what each tour adds to it behind what it evicts.
        const int cacheLimit = QPixmapCache::cacheLimit();
        const auto restoreLimit = qScopeGuard([cacheLimit] { QPixmapCache::setCacheLimit(cacheLimit); });
        QPixmapCache::setCacheLimit(256 * 1024);
        QWidget *window = app.mainWindowWidget();
        window->resize(1280, 820);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // Until the fakes have had no request for a few turns: the page has loaded what it asks for.
        const auto settle = [&] {
            for (int round = 0, quiet = 0; round < 400 && quiet < 5; ++round) {
                const qsizetype before = h.runner.requestCount() + h.cloud.requestCount();
                h.clock.advance(100);
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                quiet = h.runner.requestCount() + h.cloud.requestCount() == before ? quiet + 1 : 0;
            }
        };
        const auto tour = [&] {
            for (SidebarItem item : SidebarItems::all()) {
                app.model().setSelection(item);
                settle();
                window->repaint();
            }
            app.openSettings();
            QWidget *settings = app.settingsWindow();
            QVERIFY(QTest::qWaitForWindowExposed(settings));
            auto *view = settings->findChild<SettingsView *>();
            QVERIFY(view);
            for (int row = 0; row < view->paneList()->count(); ++row) {
                view->paneList()->setCurrentRow(row);
                settle();
                settings->repaint();
            }
            settings->close();
            settle();
            h.runner.clearRequests(); // the fakes' own logs
            h.cloud.server().clearRequests();
        };

        QList<size_t> memory;
        QList<qsizetype> widgets;
        for (int round = 0; round < 10; ++round) {
            tour();
            if (QTest::currentTestFailed())
                return;
            memory.append(mallocInUse());
            widgets.append(QApplication::allWidgets().size());
        }
        constexpr qsizetype settled = 3;
        const double kept = keptPerStep(memory, settled);
        qInfo("malloc in use: %.1f MiB after the first tour, %.1f MiB after %lld, %.1f MiB after %lld; "
              "%.1f KiB kept per tour",
            memory.first() / 1048576.0, memory[settled] / 1048576.0, qlonglong(settled),
            memory.last() / 1048576.0, qlonglong(memory.size()), kept / 1024);
        QVERIFY2(kept < keptPerTour, qPrintable(QStringLiteral("%1 KiB kept per tour").arg(kept / 1024)));
        QVERIFY(widgets.last() <= widgets[settled]);
    }

private:
    // What a round trip may keep: some 10 KiB here (Qt forgets the names of the pixmaps it dropped
    // only on its own half-minute timer; the allocator keeps per-thread caches), with room for a
    // loaded machine. Pixmaps cached for each visit anew came to 550 KiB.
    static constexpr double keptPerRound = 16 * 1024;
    // What a tour of some 50 pages and panes may keep: some 10 KiB here.
    static constexpr double keptPerTour = 48 * 1024;
};

PELORIN_TEST(tst_PageVisits)

#include "tst_PageVisits.moc"
