// A beta run report at scale: 1,000 findings, 5,000 pages with coverage and 512 endpoints served by
// the fake runner, offscreen at 1,280 x 820. Timed in turn: the load until the Summary is painted,
// the Pages tab until painted, and a status edit that moves a finding in the Findings table sorted
// by status. The reference in the same run is a QTableView over a QStandardItemModel of the same
// 5,000 page rows (title over path, coverage, actions, findings), made and painted. Reported: each
// phase's time and longest main-thread step, in wall and CPU time, and the Pages tab's ratio to the
// reference.
//
//   bench_beta_report --benchmark_counters_tabular=true
#include "BenchMode.h"
#include "BetaTesting/BetaReportModel.h"
#include "BetaTesting/BetaReportView.h"
#include "BetaTestingFixture.h"
#include "RunnerOutputBench.h"
#include "Shared/NavPath.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Serves a made-up beta report from canned replies and times three phases of using it, next to a
// plain Qt table of the same page rows. ReportRunner builds the replies once, with index
// arithmetic that ties findings, pages and coverage together by URL; referenceModel repeats that
// arithmetic so that both sides hold the same values. Each iteration of BM_Report takes the
// reference, then leads a new view through load, Pages tab and edit, where each phase needs the
// state the one before it left. record turns every phase into three counters.
constexpr int benchFindings = 1'000;
// Finding i is on page i * 5, so the last one, 999, is on page 4,995. With more findings than a
// fifth of the pages, some would carry a URL that no page has.
constexpr int benchPages = 5'000;
constexpr int benchEndpoints = 512;

using StepTimingApp = Bench::StepTimingApp<QApplication>;

// The page number ends the path, so URLs stay unique although the sections repeat every 97 pages:
// page 250 is /section/56/page-250. Findings, pages and coverage all take their URLs from here and
// so match exactly.
QString pageUrl(int i)
{
    return u"https://shop.example.com/section/" + QString::number(i % 97) + u"/page-" + QString::number(i);
}

QByteArray serialized(const JSONValue &value)
{
    // A value that cannot be serialized becomes an empty body.
    return value.serialize().value_or(QByteArray());
}

struct ReportRunner : Test::BetaTestingFixture
{
    ReportRunner()
    {
        static const QStringList severities { u"critical"_s, u"high"_s, u"medium"_s, u"low"_s, u"info"_s };
        static const QStringList statuses { u"open"_s, u"in-progress"_s, u"fixed"_s, u"verified"_s };
        QList<JSONValue> findings;
        // The remainders give a mix that is the same on every run. Finding 500 comes out as
        // "critical" and "open", and the edit in BM_Report relies on that id and status.
        for (int i = 0; i < benchFindings; ++i)
            findings.append(JSONValue::object(
                { { u"id"_s, QString(u"f" + QString::number(i)) }, { u"severity"_s, severities[i % 5] },
                    { u"title"_s, QString(u"Finding number " + QString::number(i)) },
                    { u"category"_s, i % 3 ? u"js_error"_s : u"broken_link"_s }, { u"url"_s, pageUrl(i * 5) },
                    { u"workflowStatus"_s, statuses[i % 4] }, { u"confirmed"_s, i % 7 == 0 ? 1 : 0 },
                    { u"upvotes"_s, i % 11 } }));
        QList<JSONValue> pages;
        QList<JSONValue> coverage;
        for (int i = 0; i < benchPages; ++i) {
            pages.append(JSONValue::object(
                { { u"url"_s, pageUrl(i) }, { u"pageTitle"_s, QString(u"Page " + QString::number(i)) },
                    { u"interactionCount"_s, i % 50 } }));
            coverage.append(JSONValue::object(
                { { u"pageUrl"_s, pageUrl(i) }, { u"score"_s, JSONValue::number((i % 100) / 100.0) } }));
        }
        QList<JSONValue> endpoints;
        for (int i = 0; i < benchEndpoints; ++i)
            endpoints.append(JSONValue::object({ { u"method"_s, i % 2 ? u"GET"_s : u"POST"_s },
                { u"urlPattern"_s, QString(u"/api/items/" + QString::number(i) + u"/:id") },
                { u"authRequired"_s, i % 3 == 0 }, { u"responseStatus"_s, i % 5 ? 200 : 503 } }));
        QList<JSONValue> trend;
        // Ten points 86,400 seconds apart, so one a day, oldest first.
        for (int i = 0; i < 10; ++i)
            trend.append(JSONValue::object({ { u"date"_s, qint64(1'780'000'000 + i * 86'400) },
                { u"critical"_s, i % 3 }, { u"high"_s, i % 5 }, { u"medium"_s, 4 }, { u"low"_s, 7 } }));
        const QString run = u"GET /api/beta-testing/runs/r1"_s;
        actions.insert(run,
            Test::FakeResponse::json(
                R"({"run":{"id":"r1","projectId":"w","status":"completed","findingsCount":1000,
              "pagesVisited":5000,"interactionsTested":90000,"durationMs":3600000}})"));
        actions.insert(run + u"/findings",
            Test::FakeResponse::json(
                serialized(JSONValue::object({ { u"findings"_s, JSONValue::array(findings) } }))));
        actions.insert(run + u"/pages",
            Test::FakeResponse::json(
                serialized(JSONValue::object({ { u"pages"_s, JSONValue::array(pages) } }))));
        // Coverage and trend are answered as bare arrays, while findings, pages and endpoints are
        // wrapped in an object under their own name.
        actions.insert(u"GET /api/beta-testing/analytics/coverage/r1"_s,
            Test::FakeResponse::json(serialized(JSONValue::array(coverage))));
        actions.insert(run + u"/api-endpoints",
            Test::FakeResponse::json(
                serialized(JSONValue::object({ { u"endpoints"_s, JSONValue::array(endpoints) } }))));
        actions.insert(u"GET /api/beta-testing/analytics/trend/w"_s,
            Test::FakeResponse::json(serialized(JSONValue::array(trend))));
        actions.insert(run + u"/compare", Test::FakeResponse::json(R"({"hasPrevious":true,"diff":{}})"));
        actions.insert(u"GET /api/beta-testing/analytics/reliability/w"_s,
            Test::FakeResponse::json(R"({"grade":"A","score":93})"));
        projects = Test::FakeResponse::json(R"({"projects":[{"id":"w","name":"Shop"}]})");
        makeReady();
    }
};

// The reference: the same page rows in a plain item model and table.
QStandardItemModel *referenceModel(QObject *parent)
{
    // `parent` owns the model, and the model owns the items set on it, so deleting the parent
    // frees all 20,000 cells.
    auto *model = new QStandardItemModel(benchPages, 4, parent);
    model->setHorizontalHeaderLabels({ u"Page"_s, u"Coverage"_s, u"Actions"_s, u"Findings"_s });
    for (int i = 0; i < benchPages; ++i) {
        const QUrl url(pageUrl(i));
        // Row 250 reads "Page 250" over "/section/56/page-250", with 50% coverage, 0 actions and 1
        // finding, as in the replies. A change to the arithmetic in ReportRunner has to be made
        // here too, or the two sides no longer hold the same rows.
        model->setItem(i, 0, new QStandardItem(u"Page " + QString::number(i) + u'\n' + url.path()));
        model->setItem(i, 1, new QStandardItem(QString::number(i % 100) + u'%'));
        model->setItem(i, 2, new QStandardItem(QString::number(i % 50) + u" actions"));
        model->setItem(i, 3, new QStandardItem(QString::number(i % 5 == 0 ? 1 : 0)));
    }
    return model;
}

// `name` is the prefix: "edit" gives editMs, editMaxStepMs and editMaxStepCpuMs. Each iteration
// overwrites them, so the last one is reported.
void record(benchmark::State &state, const char *name, const Bench::PaintedStep &step)
{
    state.counters[std::string(name) + "Ms"] = step.ms;
    state.counters[std::string(name) + "MaxStepMs"] = step.maxStepMs;
    state.counters[std::string(name) + "MaxStepCpuMs"] = step.maxStepCpuMs;
}

void BM_Report(benchmark::State &state)
{
    // Shared by all iterations. The edit below goes to the view's model and not to these replies,
    // so each new view starts with f500 "open" again.
    ReportRunner runner;
    for (auto _ : state) {
        // The reference first, in the same run.
        const Bench::PaintedStep reference = Bench::timeUntilPainted<StepTimingApp>(
            [] {
                auto *table = new QTableView;
                // Nothing else holds this table, so close() is what gets it deleted, together with
                // the model parented to it.
                table->setAttribute(Qt::WA_DeleteOnClose);
                table->setModel(referenceModel(table));
                table->verticalHeader()->hide();
                table->resize(1280, 820);
                table->show();
                table->close();
            },
            true);

        // Declared ahead of `view`, so it is destroyed after the view that is given it.
        NavPath path;
        std::unique_ptr<BetaReportView> view;
        const Bench::PaintedStep summary = Bench::timeUntilPainted<StepTimingApp>([&] {
            view = std::make_unique<BetaReportView>(*runner.model, u"r1"_s, std::nullopt, path);
            view->resize(1280, 820);
            view->show();
            // Inside the timed call, so fetching and applying the replies counts towards the
            // summary. The condition looks at the pages alone.
            Bench::waitFor(
                "every page of the report", [&] { return view->model().pages().size() >= benchPages; });
        });
        // The pages are already in the model by now, so this phase leaves their loading out.
        const Bench::PaintedStep pages = Bench::timeUntilPainted<StepTimingApp>(
            [&] { view->model().setSection(BetaReportModel::ReportTab::Pages); }, true);
        // Untimed preparation: without the Findings table open and sorted by status, a new status
        // would move no row. The four turns of the event loop let work from the switch and the
        // sort run before the edit is timed.
        view->model().setSection(BetaReportModel::ReportTab::Findings);
        view->model().sortFindingsBy(BetaReportModel::FindingKey::Status, Qt::AscendingOrder);
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        const Bench::PaintedStep edit = Bench::timeUntilPainted<StepTimingApp>(
            [&] {
                // None of the served findings has this status, so f500 has to leave the 250 "open"
                // ones it was sorted among.
                view->model().updateFinding(
                    u"f500"_s, [](BetaFinding &f) { f.workflowStatus = Outside(u"wont-fix"_s); });
            },
            true);

        record(state, "summary", summary);
        record(state, "pages", pages);
        record(state, "edit", edit);
        record(state, "reference", reference);
        // Compares the whole times, not the longest steps. The floor of 0.001 ms prevents a
        // division by zero.
        state.counters["pagesToReference"] = pages.ms / std::max(reference.ms, 0.001);
    }
}

BENCHMARK(BM_Report)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(3));

} // namespace

int main(int argc, char **argv)
{
    return Pelorin::Bench::runViewBenchmarks<StepTimingApp>(argc, argv);
}
