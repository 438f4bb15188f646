#include "App/RootView.h"
#include "AppModel/AppModel.h"
#include "Overview/OverviewModel.h"
#include "Overview/OverviewView.h"
#include "OverviewFixture.h"
#include "Runs/RunsHistoryModel.h"
#include "Runs/RunsHistoryView.h"
#include "TestRegistry.h"

#include <QApplication>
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

private:
    // What a round trip may keep: some 10 KiB here (Qt forgets the names of the pixmaps it dropped
    // only on its own half-minute timer; the allocator keeps per-thread caches), with room for a
    // loaded machine. Pixmaps cached for each visit anew came to 550 KiB.
    static constexpr double keptPerRound = 16 * 1024;
};

PELORIN_TEST(tst_PageVisits)

#include "tst_PageVisits.moc"
