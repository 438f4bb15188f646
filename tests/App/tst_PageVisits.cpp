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
        // The first visits fill caches that stay (fonts, icons, date formats); the least of five
        // samples leaves out what is only in flight (socket buffers, a reply being read).
        const size_t early = *std::min_element(heap.begin() + 10, heap.begin() + 15);
        const size_t late = *std::min_element(heap.end() - 5, heap.end());
        qInfo("heap in use: %zu after the first round trip, %zu after 10-15, %zu after 45-50", heap.first(),
            early, late);
        QVERIFY2(late < early + margin,
            qPrintable(
                QStringLiteral("%1 KiB kept by 35 round trips").arg((qint64(late) - qint64(early)) / 1024)));
        QVERIFY(widgets.last() <= widgets[10]);
    }

private:
    // Room for what Qt forgets only on its own half-minute timer (the names of the pixmaps it
    // dropped, more of them the slower the machine) and for the allocator's per-thread caches.
    // The pixmaps cached for the pages, kept with every visit, came to twice this.
    static constexpr size_t margin = 256 * 1024;
};

PELORIN_TEST(tst_PageVisits)

#include "tst_PageVisits.moc"
