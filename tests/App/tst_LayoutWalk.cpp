// The layout of every runner page and the testing families' project, run and report pages, shown
// in the window's shell over the fake runner with data, at 1280 × 820 and at the smallest window,
// each with and without the agent panel: one check per fault of layout, walked over every page.
// PELORIN_SHOTS=<folder> also saves each page there as PNGs, light and dark.
#include "App/MainWindow.h"
#include "App/RootView.h"
#include "App/SidebarPanel.h"
#include "AppFixture.h"
#include "AppModel/AppModel.h"
#include "AppModel/DeepLinks.h"
#include "AppModel/SidebarItem.h"
#include "BetaTesting/BetaConcurrentFlowsView.h"
#include "BetaTesting/BetaRunsView.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTesting/BetaTestingView.h"
#include "FakeCloud.h"
#include "LayoutChecks.h"
#include "PelorinKit/CloudSession.h"
#include "Shared/InMemoryKeychain.h"
#include "TestRegistry.h"
#include "Widgets/Cards.h"
#include "Widgets/Labels.h"
#include "Widgets/TableColumns.h"
#include "Widgets/Theme.h"
#include "WorkflowEditor/WorkflowEditorModel.h"
#include "WorkflowEditor/WorkflowEditorView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoroTask>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

// Named, not anonymous: the App tests build in unity batches beside the other walks.
namespace LayoutWalkTest {

QByteArray list(int count, const std::function<QByteArray(int)> &item)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += (i ? "," : "") + item(i);
    return out;
}

QByteArray n(int i)
{
    return QByteArray::number(i);
}

// The runner's replies for the pages walked below: "METHOD rawPath" to a body.
QHash<QString, QByteArray> runnerReplies()
{
    QHash<QString, QByteArray> r;
    const auto at = [](int minutes) -> QByteArray {
        return QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC)
            .addSecs(-60 * minutes)
            .toString(Qt::ISODate)
            .toUtf8();
    };
    r[u"GET /api/auth/status"_s] = "{\"hasUser\":true}";
    r[u"GET /api/active"_s] = "{\"activeRuns\":[]}";
    r[u"GET /api/app-testing/active"_s] = "{\"activeRuns\":[]}";
    r[u"GET /api/beta-testing/active"_s] = "{\"activeRuns\":[]}";
    r[u"GET /api/browser-testing/active"_s] = "{\"activeRunIds\":[]}";
    r[u"GET /api/notifications"_s] = "{\"notifications\":[]}";
    // Runner pages.
    const QByteArray runs = "{\"runs\":[" + list(30, [&](int i) -> QByteArray {
        return "{\"id\":\"r" + n(i) + "\",\"workflowId\":\"wf" + n(i % 4)
            + "\",\"workflowName\":\"Nightly checkout regression " + n(i % 4) + "\",\"status\":\""
            + (i % 3 ? "completed" : "failed") + "\",\"startedAt\":\"" + at(i * 50) + "\",\"completedAt\":\""
            + at(i * 50 - 3) + "\",\"totalSteps\":12,\"currentStepIndex\":12"
            + (i % 3 ? QByteArray()
                     : QByteArray(",\"error\":\"Step 7 timed out waiting for the payment frame\""))
            + "}";
    }) + "],\"pagination\":{\"total\":30,\"totalPages\":1}}";
    r[u"GET /api/runs"_s] = runs;
    r[u"GET /api/workflow-definitions"_s] = "{\"definitions\":[" + list(4, [](int i) -> QByteArray {
        return "{\"workflowId\":\"wf" + n(i) + "\",\"workflowName\":\"Nightly checkout regression " + n(i)
            + "\"}";
    }) + "]}";
    const QByteArray document = "{\"id\":\"wf0\",\"name\":\"Nightly checkout regression "
                                "0\",\"steps\":[{\"type\":\"wait\",\"ms\":1}]}";
    r[u"GET /api/workflows/wf0"_s] = document;
    r[u"GET /api/workflows/wf0/history"_s] = "{\"history\":[" + list(3, [&](int i) -> QByteArray {
        return "{\"version\":" + n(3 - i) + ",\"savedAt\":\"" + at(i * 900) + "\",\"label\":\""
            + (i == 2 ? "Initial version" : "Retry the payment step twice")
            + "\",\"workflowJson\":" + document + "}";
    }) + "]}";
    r[u"GET /api/workflow-schedules"_s] = "{\"schedules\":[]}";
    r[u"GET /api/projects"_s] = "{\"projects\":[]}";
    r[u"GET /api/stats"_s]
        = "{\"totalRuns\":1234,\"successRate\":87.5,\"failedRuns\":154,\"avgDurationMs\":65432}";
    r[u"GET /api/stats/anomalies"_s]
        = "{\"anomalies\":[{\"workflowId\":\"wf1\",\"workflowName\":\"Nightly checkout regression 1\","
          "\"metric\":\"duration\",\"value\":9,\"mean\":2,\"stddev\":1}]}";
    r[u"GET /api/stats/timeseries"_s] = "{\"points\":[" + list(14, [](int i) -> QByteArray {
        return "{\"date\":\"2025-12-" + QByteArray::number(18 + i) + "\",\"runs\":" + n(3 + i % 5)
            + ",\"failed\":" + n(i % 3) + "}";
    }) + "]}";
    r[u"GET /api/stats/weekly-heatmap"_s]
        = "{\"cells\":[{\"day\":1,\"hour\":9,\"count\":3},{\"day\":3,\"hour\":14,\"count\":7}]}";
    r[u"GET /api/stats/flakiness"_s] = "{\"scores\":[]}";
    r[u"GET /api/stats/percentiles"_s] = "{\"p50\":1200,\"p95\":5000,\"p99\":9000}";
    r[u"GET /api/stats/histogram"_s]
        = "{\"buckets\":[{\"bucket\":\"<1s\",\"count\":4},{\"bucket\":\"1-5s\",\"count\":9}]}";
    r[u"GET /api/stats/dormant"_s] = "{\"workflows\":[]}";
    r[u"GET /api/stats/top-failed"_s] = "{\"workflows\":[]}";
    r[u"GET /api/stats/correlated-failures"_s] = "{\"correlations\":[]}";
    r[u"GET /api/recordings"_s] = "{\"sessions\":[" + list(6, [&](int i) -> QByteArray {
        return "{\"id\":\"rec" + n(i) + "\",\"name\":\"Checkout walkthrough with a long descriptive name "
            + n(i) + "\",\"status\":\"stopped\",\"startedAt\":\"" + at(i * 300)
            + "\",\"tags\":[\"checkout\",\"demo\"],"
              "\"metadata\":{\"totalEvents\":120,\"totalFrames\":45}}";
    }) + "],\"total\":6}";
    r[u"GET /api/recordings/storage-usage"_s] = "{\"totalBytes\":123456789,\"sessionCount\":6}";
    r[u"GET /api/commands"_s] = "{\"commands\":[" + list(6, [](int i) -> QByteArray {
        return "{\"id\":\"c" + n(i) + "\",\"name\":\"Audit dependencies and licences " + n(i)
            + "\",\"slug\":\"audit" + n(i)
            + "\",\"category\":\"security\",\"description\":\"Checks every dependency against the advisory "
              "database and "
              "the licence policy\",\"tags\":[\"ci\",\"nightly\"]}";
    }) + "]}";
    r[u"GET /api/commands/executions"_s]
        = "{\"executions\":[{\"id\":\"e1\",\"commandId\":\"c1\",\"status\":\"completed\"}]}";
    r[u"GET /api/terminal/env"_s]
        = R"({"shell":"/bin/zsh","claude":{"installed":true},"npm":{"installed":true}})";
    r[u"GET /api/agent/conversations"_s]
        = "{\"conversations\":[{\"id\":\"c1\",\"title\":\"Morning checks\"}]}";
    r[u"GET /api/agent-logs"_s] = "{\"logs\":[" + list(20, [&](int i) -> QByteArray {
        return "{\"id\":\"l" + n(i) + "\",\"level\":\"" + (i % 4 ? "info" : "error")
            + "\",\"source\":\"beta-runner\","
              "\"message\":\"Visited https://shop.example.com/checkout and found the payment frame slow to "
              "load "
            + n(i) + "\",\"createdAt\":\"" + at(i * 7) + "\""
            + (i % 2 ? ",\"meta\":{\"url\":\"https://shop.example.com\",\"ms\":812}" : "") + "}";
    }) + "],\"total\":20}";
    r[u"GET /api/agent-logs/sources"_s] = "{\"sources\":[\"beta-runner\",\"agent\"]}";
    // App Testing.
    r[u"GET /api/app-testing/projects"_s]
        = "{\"projects\":[{\"id\":\"p1\",\"name\":\"Storefront "
          "checkout\",\"githubRepo\":\"acme/storefront\",\"description\":"
          "\"The shop's web front end\",\"totalRuns\":10,\"environments\":[{\"name\":\"production\",\"url\":"
          "\"https://shop.example.com\"}],\"lastTestedAt\":\""
        + at(30)
        + "\"},{\"id\":\"p2\",\"name\":\"Docs\",\"githubRepo\":"
          "\"acme/docs\",\"totalRuns\":2}]}";
    const QByteArray appRun
        = "{\"id\":\"r1\",\"projectId\":\"p1\",\"status\":\"failed\",\"branch\":\"feature/"
          "checkout-redesign\","
          "\"commitSha\":\"0123456789abcdef\",\"prNumber\":1289,\"prTitle\":\"Redesign the checkout flow\","
          "\"environment\":\"production\",\"environmentUrl\":\"https://shop.example.com/storefront/"
          "checkout\","
          "\"notes\":\"Nightly run after the payment provider switch\",\"startedAt\":\""
        + at(40) + "\",\"completedAt\":\"" + at(30)
        + "\",\"durationMs\":612000,\"scenariosTotal\":10,\"scenariosPassed\":8,"
          "\"scenariosFailed\":2,\"repoAnalysis\":\"Routes live under app/. The checkout uses a third-party "
          "frame.\"}";
    r[u"GET /api/app-testing/projects/p1/runs"_s] = "{\"runs\":[" + list(10, [&](int i) -> QByteArray {
        return "{\"id\":\"r" + n(i + 1) + "\",\"projectId\":\"p1\",\"status\":\""
            + (i % 4 ? "passed" : "failed")
            + "\",\"branch\":\"feature/checkout-redesign\",\"prTitle\":\"Redesign the checkout "
              "flow\",\"startedAt\":\""
            + at(40 + i * 600) + "\",\"completedAt\":\"" + at(30 + i * 600)
            + "\",\"scenariosTotal\":10,\"scenariosPassed\":8,\"scenariosFailed\":2}";
    }) + "]}";
    r[u"GET /api/app-testing/runs/r1"_s] = "{\"run\":" + appRun + "}";
    r[u"GET /api/app-testing/runs/r1/results"_s] = "{\"results\":[" + list(10, [](int i) -> QByteArray {
        return "{\"id\":\"x" + n(i) + "\",\"status\":\"" + (i < 2 ? "failed" : "passed")
            + "\",\"scenarioName\":\"Checkout with a saved card " + n(i)
            + "\",\"viewport\":\"desktop\",\"durationMs\":" + n(4000 + i * 300)
            + (i < 2 ? QByteArray(
                   ",\"errorMessage\":\"Timed out waiting for the payment frame to load after 30 seconds\","
                   "\"aiExplanation\":\"The payment provider's frame loads from a new domain that the test's "
                   "allow list does not include.\"")
                     : QByteArray())
            + "}";
    }) + "]}";
    r[u"GET /api/app-testing/analytics/sparklines/p1"_s]
        = "{\"sparkline\":[{\"passRate\":0.6},{\"passRate\":0.9},{\"passRate\":0.8}]}";
    r[u"GET /api/app-testing/analytics/coverage/p1"_s]
        = "{\"coverage\":{\"coveragePercent\":50,\"framework\":\"next\",\"totalRoutes\":2,\"routes\":[{"
          "\"path\":\"/checkout\","
          "\"sourceFile\":\"app/checkout/page.tsx\",\"pelorinCovered\":false},{\"path\":\"/"
          "cart\",\"sourceFile\":"
          "\"app/cart/page.tsx\",\"pelorinCovered\":true,\"pelorinScenarios\":[\"Add to cart\"]}]}}";
    // Beta Testing: 200 findings, confirmed and false positives.
    r[u"GET /api/beta-testing/projects"_s]
        = "{\"projects\":[{\"id\":\"w\",\"name\":\"Storefront\",\"url\":\"https://shop.example.com\","
          "\"githubRepo\":\"acme/storefront\"}]}";
    const QByteArray betaRun
        = "{\"id\":\"r1\",\"projectId\":\"w\",\"status\":\"completed\",\"findingsCount\":400,"
          "\"criticalCount\":12,\"highCount\":40,\"pagesVisited\":30,\"interactionsTested\":210,"
          "\"durationMs\":754000,\"startedAt\":\""
        + at(60) + "\",\"completedAt\":\"" + at(48) + "\",\"config\":{\"liveViewMode\":\"headed\"}}";
    r[u"GET /api/beta-testing/runs"_s] = "{\"runs\":[" + betaRun + "]}";
    // An earlier run without findings: its comparison with r1 holds 400 new ones and none fixed.
    r[u"GET /api/beta-testing/projects/w/runs"_s] = "{\"runs\":[" + betaRun
        + ",{\"id\":\"r0\",\"projectId\":\"w\",\"status\":\"completed\",\"startedAt\":\"" + at(2000)
        + "\"}]}";
    r[u"GET /api/beta-testing/runs/r0/findings"_s] = "{\"findings\":[]}";
    r[u"GET /api/beta-testing/runs/r1"_s] = "{\"run\":" + betaRun + "}";
    r[u"GET /api/beta-testing/runs/r1/findings"_s] = "{\"findings\":[" + list(400, [](int i) -> QByteArray {
        static const char *severities[] = { "critical", "high", "medium", "low" };
        return "{\"id\":\"f" + n(i) + "\",\"severity\":\"" + severities[i % 4]
            + "\",\"title\":\"Checkout button does nothing "
              "when the cart holds a discounted item "
            + n(i)
            + "\",\"category\":\"broken_link\",\"url\":"
              "\"https://shop.example.com/cart\",\"confirmed\":"
            + (i % 2 ? "1" : "-1") + "}";
    }) + "]}";
    r[u"GET /api/beta-testing/runs/r2"_s]
        = "{\"run\":{\"id\":\"r2\",\"projectId\":\"w\",\"status\":\"running\",\"findingsCount\":40,"
          "\"criticalCount\":2,\"highCount\":4,\"pagesVisited\":3,\"startedAt\":\""
        + at(5) + "\",\"config\":{\"liveViewMode\":\"headed\"}}}";
    r[u"GET /api/beta-testing/runs/r2/findings"_s] = r[u"GET /api/beta-testing/runs/r1/findings"_s];
    r[u"GET /api/beta-testing/runs/r2/live-view"_s]
        = "{\"mode\":\"screenshot_stream\",\"targetUrl\":\"https://shop.example.com\"}";
    r[u"GET /api/beta-testing/runs/r1/live-view"_s]
        = "{\"mode\":\"screenshot_stream\",\"targetUrl\":\"https://shop.example.com\"}";
    r[u"GET /api/beta-testing/runs/r1/compare"_s]
        = "{\"hasPrevious\":true,\"previousRunId\":\"r0\",\"diff\":{\"newFindings\":[1,2],"
          "\"resolvedFindings\":[],\"recurringFindings\":[3],\"regressions\":[4]}}";
    r[u"GET /api/beta-testing/analytics/trend/w"_s]
        = "[{\"date\":\"2025-12-01T10:00:00Z\",\"critical\":2,\"high\":3,\"medium\":1,"
          "\"low\":4},{\"date\":\"2025-12-02T10:00:00Z\",\"critical\":1,\"high\":2}]";
    r[u"GET /api/beta-testing/analytics/reliability/w"_s] = "{\"grade\":\"B\",\"score\":87.6}";
    r[u"GET /api/beta-testing/projects/w/concurrent-flows"_s] = "{\"flows\":[]}";
    r[u"GET /api/beta-testing/projects/w/tests"_s]
        = "{\"tests\":[{\"id\":\"t1\",\"projectId\":\"w\",\"name\":\"Checkout\"}]}";
    r[u"GET /api/beta-testing/runs/r1/pages"_s]
        = "{\"pages\":[{\"url\":\"https://shop.example.com/cart\",\"pageTitle\":\"Cart\","
          "\"interactionCount\":14}]}";
    r[u"GET /api/beta-testing/analytics/coverage/r1"_s]
        = "[{\"pageUrl\":\"https://shop.example.com/cart\",\"score\":0.42}]";
    r[u"GET /api/beta-testing/projects/w/page-stability"_s] = "{\"scores\":[]}";
    r[u"GET /api/beta-testing/runs/r1/api-endpoints"_s] = "{\"endpoints\":[]}";
    r[u"GET /api/beta-testing/runs/r1/api-security-findings"_s] = "{\"findings\":[]}";
    // Browser Testing.
    r[u"GET /api/browser-testing/projects"_s]
        = "{\"projects\":[{\"id\":\"p1\",\"name\":\"Storefront smoke\",\"description\":\"Checkout and "
          "cart\",\"appUrl\":"
          "\"https://shop.example.com\",\"mode\":\"scaffold\",\"projectDir\":\"/srv/"
          "shop\",\"isPinned\":false,"
          "\"archived\":false,\"updatedAt\":\""
        + at(20) + "\"}]}";
    r[u"GET /api/browser-testing/projects/p1/runs"_s] = "{\"runs\":[" + list(8, [&](int i) -> QByteArray {
        return "{\"id\":\"r" + n(i + 1) + "\",\"status\":\"" + (i % 3 ? "completed" : "failed")
            + "\",\"totalTests\":10,\"passedTests\":7,"
              "\"failedTests\":3,\"startedAt\":\""
            + at(30 + i * 400) + "\",\"durationMs\":64000,\"suiteId\":\"s1\"}";
    }) + "]}";
    r[u"GET /api/browser-testing/projects/p1/suites"_s]
        = "{\"suites\":[{\"id\":\"s1\",\"name\":\"Checkout\",\"suiteType\":\"regression\",\"version\":2,"
          "\"isActive\":true,"
          "\"scenarios\":[{\"id\":\"a\","
          "\"name\":\"Pay by card\",\"route\":\"/checkout\",\"priority\":\"high\"}]}]}";
    r[u"GET /api/browser-testing/runs/r1"_s] = "{\"run\":{\"id\":\"r1\",\"status\":\"failed\",\"exitCode\":1,"
                                               "\"totalTests\":12,\"passedTests\":9,\"failedTests\":3,"
                                               "\"durationMs\":8200,\"output\":\""
        + list(60, [](int i) -> QByteArray { return "  ok " + n(i) + " checkout step passes\\n"; })
        + "\",\"cliCommand\":\"npx playwright test --project=chromium\",\"startedAt\":\"" + at(30) + "\"}}";
    r[u"GET /api/browser-testing/runs/r1/results"_s] = "{\"results\":[" + list(12, [](int i) -> QByteArray {
        return "{\"id\":\"t" + n(i) + "\",\"testName\":\"checkout keeps the cart total after a coupon " + n(i)
            + "\",\"status\":\"" + (i < 3 ? "failed" : "passed") + "\",\"durationMs\":" + n(1200 + i * 100)
            + (i < 3 ? QByteArray(",\"errorMessage\":\"Expected 3 items, got 2\"") : QByteArray()) + "}";
    }) + "]}";
    // Load Testing.
    r[u"GET /api/load-testing/projects"_s]
        = "{\"projects\":[{\"id\":\"api\",\"name\":\"Checkout API\",\"description\":\"The payment "
          "path\",\"testMode\":\"builtin\","
          "\"targetUrl\":\"https://shop.example.com\",\"totalRuns\":12,\"lastRunAt\":\""
        + at(90)
        + "\",\"workingDir\":\"shop\"},"
          "{\"id\":\"both\",\"name\":\"Storefront\",\"testMode\":\"both\",\"totalRuns\":3,\"workingDir\":\"/"
          "home/ada/storefront/load\"},"
          "{\"id\":\"docs\",\"name\":\"Docs\",\"testMode\":\"pytest\",\"workingDir\":\"/home/ada/docs\"}]}";
    r[u"GET /api/load-testing/projects/api/runs"_s] = "{\"runs\":[" + list(8, [&](int i) -> QByteArray {
        return "{\"id\":\"s" + n(i + 1)
            + "\",\"status\":\"completed\",\"testMode\":\"builtin\",\"configId\":\"c1\",\"maxRps\":812.6,"
              "\"p95LatencyMs\":420,\"requestsTotal\":12345,\"requestsFailed\":2,\"durationMs\":60000,"
              "\"startedAt\":\""
            + at(90 + i * 1000) + "\"}";
    }) + "]}";
    r[u"GET /api/load-testing/projects/api/configs"_s]
        = "{\"configs\":[{\"id\":\"c1\",\"name\":\"Browse and "
          "buy\",\"source\":\"ai\",\"endpoints\":[{\"path\":\"/a\"},{\"method\":"
          "\"POST\",\"path\":\"/cart\",\"weight\":3}],\"concurrency\":50,\"durationSeconds\":60}]}";
    r[u"GET /api/load-testing/runs/s1"_s] = "{\"run\":{\"id\":\"s1\",\"status\":\"completed\",\"testMode\":"
                                            "\"builtin\",\"configId\":\"c1\",\"maxRps\":812.6,"
                                            "\"p95LatencyMs\":420,\"requestsTotal\":12345,\"requestsFailed\":"
                                            "2,\"durationMs\":60000,\"startedAt\":\""
        + at(90) + "\"}}";
    r[u"GET /api/load-testing/runs/s1/metrics"_s] = "{\"metrics\":[" + list(60, [](int i) -> QByteArray {
        return "{\"timestamp\":" + QByteArray::number(1'767'225'000 + i)
            + ",\"requestsPerSecond\":" + n(300 + (i * 37) % 120) + ",\"latencyP50\":" + n(20 + i % 7)
            + ",\"latencyP95\":" + n(60 + (i * 3) % 25) + ",\"latencyP99\":" + n(110 + (i * 11) % 60)
            + ",\"errorRate\":0,\"activeConnections\":" + n(std::min(50, i * 2)) + "}";
    }) + "]}";
    // Auto Testing.
    r[u"GET /api/auto-testing/sessions"_s]
        = "{\"sessions\":[{\"id\":\"s1\",\"inputUrl\":\"https://github.com/acme/"
          "storefront\",\"inputType\":\"github\",\"githubRepo\":"
          "\"acme/"
          "storefront\",\"status\":\"completed\",\"createdProjects\":[{\"system\":\"app-testing\","
          "\"projectId\":\"a1\"},{\"system\":\"beta-testing\",\"projectId\":\"b1\"}],\"totalFindings\":4,"
          "\"criticalFindings\":1,"
          "\"createdAt\":\""
        + at(120) + "\"}]}";
    r[u"GET /api/auto-testing/sessions/s1"_s]
        = "{\"session\":{\"id\":\"s1\",\"inputUrl\":\"https://github.com/acme/"
          "storefront\",\"status\":\"completed\",\"detectedUrl\":"
          "\"https://shop.example.com\",\"totalFindings\":2,\"createdAt\":\""
        + at(120)
        + "\",\"phases\":[{\"phase\":\"analyzing\","
          "\"status\":\"done\",\"message\":\"Next.js app with 14 "
          "routes\"},{\"phase\":\"detecting\",\"status\":\"done\",\"message\":"
          "\"Found the deployment\"},{\"phase\":\"scanning\",\"status\":\"done\",\"message\":\"30 "
          "pages\"}],\"createdProjects\":[{"
          "\"system\":\"browser-testing\",\"projectId\":\"p1\",\"projectName\":\"Storefront "
          "smoke\",\"runStatus\":\"completed\","
          "\"findingCount\":1}]}}";
    return r;
}

// A page of the walk: how it is reached, and a text it shows once its data is in.
struct Visit
{
    QString name;
    std::function<void(AppModel &, QWidget *)> open; // the app, and the page column
    QString loaded;
    bool railPage = false; // one of the rail's, which shows its title
};

// Whether a label, a button, a tooltip or a row of a view under `root` holds `needle`.
bool holds(QWidget *root, const QString &needle)
{
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        auto *label = qobject_cast<QLabel *>(widget);
        auto *button = qobject_cast<QAbstractButton *>(widget);
        if ((label && label->text().contains(needle)) || (button && button->text().contains(needle))
            || widget->toolTip().contains(needle))
            return true;
        auto *view = qobject_cast<QAbstractItemView *>(widget);
        if (!view || !view->model() || qobject_cast<QHeaderView *>(view))
            continue;
        QAbstractItemModel *model = view->model();
        for (int row = 0; row < std::min(model->rowCount(), 5); ++row)
            for (int column = 0; column < std::min(model->columnCount(), 12); ++column)
                if (model->index(row, column).data().toString().contains(needle))
                    return true;
    }
    return false;
}

// The first row of the page's first table with rows, opened as a double-click or Return opens it.
void openFirstRow(QWidget *root)
{
    for (QAbstractItemView *table : root->findChildren<QAbstractItemView *>()) {
        if (!table->isVisible() || qobject_cast<QHeaderView *>(table) || !table->model()
            || table->model()->rowCount() == 0)
            continue;
        Q_EMIT table->doubleClicked(table->model()->index(0, 0));
        Q_EMIT table->activated(table->model()->index(0, 0));
        return;
    }
}

QList<Visit> visits()
{
    const auto rail = [](SidebarItem item, const QString &loaded) {
        return Visit { SidebarItems::rawValue(item),
            [item](AppModel &app, QWidget *) { app.setSelection(item); }, loaded, true };
    };
    // A page the list `item` opens for its first row.
    const auto project = [](SidebarItem item, const QString &list, const QString &loaded) {
        return Visit { SidebarItems::rawValue(item) + u" project",
            [item, list](AppModel &app, QWidget *page) {
                app.setSelection(item);
                QTRY_VERIFY(holds(page, list));
                openFirstRow(page);
            },
            loaded };
    };
    const auto linked = [](SidebarItem item, DeepLinks::Target target, const QString &id,
                            const QString &loaded) {
        return Visit { SidebarItems::rawValue(item) + u" link " + QString::number(int(target)) + u' ' + id,
            [item, target, id](AppModel &app, QWidget *) {
                app.setSelection(item);
                app.deepLinks().setId(target, id);
            },
            loaded };
    };
    using S = SidebarItem;
    using T = DeepLinks::Target;
    return {
        rail(S::Overview, QLocale().toString(1234) + u" runs"_s),
        rail(S::Workflows, u"4 workflows"_s),
        Visit { u"workflow editor history"_s,
            [](AppModel &app, QWidget *page) {
                app.setSelection(SidebarItem::Workflows);
                QTRY_VERIFY(holds(page, u"Nightly checkout regression 0"_s));
                openFirstRow(page);
                WorkflowEditorView *editor = nullptr;
                QTRY_VERIFY((editor = page->findChild<WorkflowEditorView *>()));
                editor->model().setTab(WFEditorTab::History);
            },
            u"Initial version"_s },
        rail(S::Runs, u"Nightly checkout regression 0"_s),
        rail(S::Analytics, u"1.2s / 5.0s"_s),
        rail(S::Recordings, u"Checkout walkthrough"_s),
        rail(S::Commands, u"Checks every dependency"_s),
        rail(S::Terminal, u"Claude"_s),
        rail(S::RunnerAgent, u"Morning checks"_s),
        rail(S::Logs, u"20 entries"_s),
        rail(S::AppTesting, u"acme/storefront"_s),
        project(S::AppTesting, u"acme/storefront"_s, u"Pass rate (last 10)"_s),
        linked(S::AppTesting, T::AppTestRun, u"r1"_s, u"Checkout with a saved card 0"_s),
        linked(S::AppTesting, T::AppTestReport, u"r1"_s, u"Failures (2)"_s),
        rail(S::BetaTesting, u"Storefront"_s),
        project(S::BetaTesting, u"Storefront"_s, u"Login: None"_s),
        linked(S::BetaTesting, T::BetaTestRun, u"r1"_s, u"Checkout button does nothing"_s),
        linked(S::BetaTesting, T::BetaTestRun, u"r2"_s, u"Checkout button does nothing"_s),
        linked(S::BetaTesting, T::BetaTestReport, u"r1"_s, u"200 confirmed"_s),
        Visit { u"Beta comparison"_s,
            [](AppModel &app, QWidget *page) {
                app.setSelection(SidebarItem::BetaTesting);
                BetaTestingView *beta = nullptr;
                QTRY_VERIFY((beta = page->findChild<BetaTestingView *>()));
                beta->model().path().push(BetaRoute::compare(u"w"_s, u"r0"_s, u"r1"_s).toVariant());
            },
            u"New in the later run (400)"_s },
        rail(S::LoadTesting, u"Checkout API"_s),
        project(S::LoadTesting, u"Checkout API"_s, u"Browse and buy"_s),
        linked(S::LoadTesting, T::LoadTestRun, u"s1"_s, u"Throughput"_s),
        rail(S::BrowserTesting, u"Storefront smoke"_s),
        project(S::BrowserTesting, u"Storefront smoke"_s, u"56 of 80 tests"_s),
        linked(S::BrowserTesting, T::BrowserTestRun, u"r1"_s, u"checkout keeps the cart total"_s),
        rail(S::AutoTesting, u"acme/storefront"_s),
        linked(S::AutoTesting, T::AutoTestSession, u"s1"_s, u"Next.js app with 14 routes"_s),
    };
}

using Test::Layout::cut;
using Test::Layout::describe;
using Test::Layout::Frame;
using Test::Layout::frames;
using Test::Layout::unscrolled;

// The page shown, with the window's shell around it, at one frame after another.
class Walk
{
public:
    Walk()
        : m_fixture([this](AppModel::Dependencies &deps) {
            deps.cloudBaseURL = m_cloud.baseUrl();
            deps.cloudKeychain = m_keychain;
            deps.openExternal = [](const QUrl &) {};
            deps.openBrowser = [](const QUrl &) { return true; };
        })
    { }

    bool start()
    {
        if (!m_cloud.listen())
            return false;
        m_fixture.runner.routePrefix(
            "*", u"/api/"_s, [replies = runnerReplies()](const Test::FakeRequest &request) {
                const QString key
                    = QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.rawPath);
                const auto reply = replies.constFind(key);
                return reply == replies.cend() ? Test::FakeResponse::json("{\"error\":\"Not Found\"}", 404)
                                               : Test::FakeResponse::json(*reply);
            });
        const CloudUser user = Test::FakeCloud::sampleMe().user;
        QCoro::waitFor(m_keychain->write(u"pl_pat_secret"_s, CloudSession::tokenAccount));
        QCoro::waitFor(
            m_keychain->write(QString::fromUtf8(*user.encode().serialize()), CloudSession::userAccount));
        QCoro::waitFor(m_fixture.model->cloud().restore());
        m_fixture.signInConnected();
        m_view = std::make_unique<RootView>(*m_fixture.model);
        // As the main window holds it: never narrower than the smallest window, whatever a page asks.
        m_view->setMinimumSize(MainWindow::minimumContentSize);
        m_view->resize(1280, 820);
        m_view->show();
        return QTest::qWaitForWindowExposed(m_view.get());
    }

    AppModel &app() { return *m_fixture.model; }
    RootView &view() { return *m_view; }
    QWidget *page() const { return m_view->splitter()->widget(1); }

    // Opens `visit` and waits for its data; false, naming it, when it never came.
    bool open(const Visit &visit)
    {
        m_view->resize(1280, 820);
        app().setAgentOpen(false);
        visit.open(app(), page());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool loaded = QTest::qWaitFor([&] { return holds(page(), visit.loaded); });
        if (!loaded)
            qWarning().noquote() << visit.name << "never showed" << visit.loaded;
        return loaded;
    }

    // Lays the window out at `frame`; PELORIN_SHOTS=<folder> saves it there, light and dark.
    void show(const Frame &frame, const QString &name)
    {
        app().setAgentOpen(frame.agent);
        m_view->resize(frame.size);
        settle();
        const QString folder = qEnvironmentVariable("PELORIN_SHOTS");
        if (folder.isEmpty())
            return;
        const QString base = QDir(folder).filePath(QString(name + u' ' + frame.name()).replace(u' ', u'-'));
        m_view->grab().save(base + u".png");
        Theme::apply(true);
        settle();
        m_view->grab().save(base + u"-dark.png");
        Theme::apply(false);
        settle();
    }

private:
    // The layouts the resize asked for, and the rows a lazy list builds in view.
    static void settle()
    {
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
    }

    Test::FakeCloud m_cloud;
    std::shared_ptr<InMemoryKeychain> m_keychain
        = std::make_shared<InMemoryKeychain>(CloudSession::keychainService);
    Test::AppFixture m_fixture;
    std::unique_ptr<RootView> m_view;
};

// Every visit at every frame: `check` returns what it finds wrong there, each fault one line.
QStringList walk(const std::function<QStringList(Walk &, const Visit &, const Frame &)> &check)
{
    Walk walk;
    if (!walk.start())
        return { u"the window did not show"_s };
    QStringList faults;
    for (const Visit &visit : visits()) {
        if (!walk.open(visit)) {
            faults.append(visit.name + u": never loaded");
            continue;
        }
        for (const Frame &frame : frames()) {
            walk.show(frame, visit.name);
            for (const QString &fault : check(walk, visit, frame))
                faults.append(visit.name + u" at " + frame.name() + u": " + fault);
        }
    }
    faults.removeDuplicates();
    return faults;
}

} // namespace LayoutWalkTest

class tst_LayoutWalk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Theme::apply(false); }

    // The sidebar keeps one width from page to page at each window size, with and without the
    // agent: no page asks for more than the room beside it, so the layout never jumps.
    void theSidebarKeepsItsWidthOnEveryPage()
    {
        using namespace LayoutWalkTest;
        QHash<QString, int> first;
        const QStringList faults = walk([&](Walk &walk, const Visit &, const Frame &frame) -> QStringList {
            const int width = walk.view().sidebar()->isVisible() ? walk.view().sidebar()->width() : 0;
            const auto known = first.constFind(frame.name());
            if (known == first.cend()) {
                first.insert(frame.name(), width);
                return {};
            }
            if (width == *known)
                return {};
            return { u"the sidebar is "_s + QString::number(width) + u" wide, not "
                + QString::number(*known) };
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Nothing of a page lies past its column, so no pane is cut at the window's edge or at the
    // agent's; panes side by side each keep their minimum width (narrower, they stack); a page's
    // scrolling column never scrolls sideways; and the agent panel, with its key hints, lies whole
    // in the window.
    void everyPageFitsItsColumn()
    {
        using namespace LayoutWalkTest;
        const QStringList faults = walk([](Walk &walk, const Visit &, const Frame &) {
            QStringList found;
            QWidget *page = walk.page();
            const QRect column
                = QRect(page->mapTo(&walk.view(), QPoint()), page->size()).intersected(walk.view().rect());
            QList<QWidget *> widgets = unscrolled(page);
            widgets.prepend(page);
            for (QWidget *widget : std::as_const(widgets)) {
                const QRect at(widget->mapTo(&walk.view(), QPoint()), widget->size());
                if (at.left() < column.left() || at.right() > column.right())
                    found.append(describe(widget) + u" spans " + QString::number(at.left()) + u".."
                        + QString::number(at.right()) + u" in " + QString::number(column.left()) + u".."
                        + QString::number(column.right()));
            }
            for (QSplitter *split : page->findChildren<QSplitter *>()) {
                if (!split->isVisible() || split->orientation() != Qt::Horizontal)
                    continue;
                for (int i = 0; i < split->count(); ++i) {
                    QWidget *pane = split->widget(i);
                    const int least = pane->minimumSizeHint().expandedTo(pane->minimumSize()).width();
                    if (pane->isVisible() && pane->width() < least)
                        found.append(describe(pane) + u" is " + QString::number(pane->width())
                            + u" wide, under its " + QString::number(least));
                }
            }
            for (QScrollArea *area : page->findChildren<QScrollArea *>())
                if (area->isVisible() && area->widgetResizable()
                    && area->horizontalScrollBar()->maximum() > 0)
                    found.append(describe(area) + u" scrolls sideways");
            found += Test::Layout::agentFaults(&walk.view(), walk.view().agentColumn());
            return found;
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Every label of every page shows its whole text, wrapped or on one line, or ends it in an
    // ellipsis: none is cut to the room its row left it.
    void everyTextReadsWholeOrEndsInAnEllipsis()
    {
        using namespace LayoutWalkTest;
        const QStringList faults = walk([](Walk &walk, const Visit &, const Frame &) {
            QStringList found;
            for (QLabel *label : walk.page()->findChildren<QLabel *>())
                if (cut(label))
                    found.append(describe(label) + u" cuts \"" + label->text().left(60) + u'"');
            return found;
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // A card stretched past its content (beside a taller neighbour) keeps its header at its top,
    // no taller than the header asks: the room left goes below, not around the title.
    void everyCardsHeaderSitsAtItsTop()
    {
        using namespace LayoutWalkTest;
        const QStringList faults = walk([](Walk &walk, const Visit &, const Frame &) {
            QStringList found;
            for (SectionCard *card : walk.page()->findChildren<SectionCard *>()) {
                if (!card->isVisible())
                    continue;
                QLayout *header = card->layout()->itemAt(0)->layout();
                const QRect at = header->geometry();
                const int wanted = header->hasHeightForWidth() ? header->heightForWidth(at.width())
                                                               : header->sizeHint().height();
                if (at.top() > card->layout()->contentsMargins().top() || at.height() > wanted)
                    found.append(describe(card) + u" puts its header at " + QString::number(at.top()) + u", "
                        + QString::number(at.height()) + u" tall for " + QString::number(wanted));
            }
            return found;
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Every column of every table is at least as wide as its title, so no header reads as a
    // sliver; and a table that wraps its cells' text keeps every row as tall as its lines at their
    // columns' widths, so a cell short of room is never wrapped into lines its row cuts.
    void everyColumnHoldsItsTitleAndCells()
    {
        using namespace LayoutWalkTest;
        const QStringList faults = walk([](Walk &walk, const Visit &, const Frame &) {
            QStringList found;
            for (QTableView *table : walk.page()->findChildren<QTableView *>()) {
                if (!table->isVisible() || !table->model())
                    continue;
                QHeaderView *header = table->horizontalHeader();
                for (int column = 0; column < header->count(); ++column) {
                    const int title = columnTitleWidth(table, column);
                    if (!header->isSectionHidden(column) && header->sectionSize(column) < title)
                        found.append(describe(table) + u" cuts the title of column " + QString::number(column)
                            + u", \"" + table->model()->headerData(column, Qt::Horizontal).toString() + u'"');
                }
                const QAbstractItemView *view = table; // sizeHintForRow is public there
                // A table that wraps its cells' text: each row as tall as its wrapped lines.
                for (int row = 0; table->wordWrap() && row < std::min(table->model()->rowCount(), 10);
                     ++row) {
                    if (!table->isRowHidden(row) && table->rowHeight(row) < view->sizeHintForRow(row)) {
                        found.append(
                            describe(table) + u" cuts the wrapped lines of row " + QString::number(row));
                        break;
                    }
                }
            }
            return found;
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Every page of the rail opens with its title over its subtitle, as its header shows it.
    void everyRailPageShowsItsTitle()
    {
        using namespace LayoutWalkTest;
        const QStringList faults = walk([](Walk &walk, const Visit &visit, const Frame &) -> QStringList {
            if (!visit.railPage)
                return {};
            for (QLabel *label : walk.page()->findChildren<QLabel *>(u"pageTitle"_s))
                if (label->isVisible() && !label->text().isEmpty())
                    return {};
            return { u"no title"_s };
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The Concurrent Flows tab of a webapp's page with no flows yet, in the window at each of its
    // frames: its New Flow and Run under the split lie whole inside the window, and the split's panes
    // (the empty list's invitation, "Select a flow") keep their height, scrolling when short of it.
    void theConcurrentFlowsButtonsLieInsideTheWindow()
    {
        using namespace LayoutWalkTest;
        Walk walk;
        QVERIFY(walk.start());
        const QList<Visit> all = visits();
        const auto beta = std::find_if(all.cbegin(), all.cend(),
            [](const Visit &visit) { return visit.name == u"betaTesting project"; });
        QVERIFY(beta != all.cend());
        QVERIFY(walk.open(*beta));
        BetaRunsView *webapp = walk.page()->findChild<BetaRunsView *>();
        QVERIFY(webapp);
        webapp->setTab(BetaRunsView::Tab::Flows);
        QTRY_VERIFY(holds(walk.page(), u"No Concurrent Flows"_s));
        auto *flows = qobject_cast<BetaConcurrentFlowsView *>(webapp->tabContent());
        QVERIFY(flows);
        QStringList faults;
        const auto *split = flows->findChild<QSplitter *>();
        for (const Frame &frame : frames()) {
            walk.show(frame, u"Beta concurrent flows"_s);
            if (split->height() < split->minimumSizeHint().height())
                faults.append(frame.name() + u": the split is " + QString::number(split->height())
                    + u" high, under its " + QString::number(split->minimumSizeHint().height()));
            for (QPushButton *button :
                { flows->findChild<QPushButton *>(u"newFlow"_s), flows->runButton() }) {
                const QRect at(button->mapTo(&walk.view(), QPoint()), button->size());
                if (!button->isVisible() || !walk.view().rect().contains(at)
                    || at.height() < button->minimumSizeHint().height())
                    faults.append(frame.name() + u": " + button->text() + u" at " + Test::Layout::span(at)
                        + u" in " + Test::Layout::span(walk.view().rect()));
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Switched from light to dark and back with the page shown, beside the agent and without it,
    // no text under a style sheet keeps the other scheme's text colours: a style sheet copies the
    // whole palette when it is polished, and a colour it names is read when the widget is built.
    void everyTextFollowsASchemeChange()
    {
        using namespace LayoutWalkTest;
        const auto underStyleSheet = [](const QWidget *widget) {
            for (; widget; widget = widget->parentWidget())
                if (!widget->styleSheet().isEmpty())
                    return true;
            return false;
        };
        const auto textColours = [] {
            return QList<QRgb> { Theme::primaryLabel().rgba(), Theme::secondaryLabel().rgba() };
        };
        Theme::apply(true);
        const QList<QRgb> dark = textColours();
        Theme::apply(false);
        const QList<QRgb> light = textColours();
        const QStringList faults = walk([&](Walk &walk, const Visit &, const Frame &frame) -> QStringList {
            if (frame.size != QSize(1280, 820))
                return {};
            QStringList found;
            for (const bool toDark : { true, false }) {
                Theme::apply(toDark);
                for (int i = 0; i < 6; ++i)
                    QCoreApplication::processEvents();
                const QList<QRgb> &old = toDark ? light : dark;
                for (QWidget *widget : walk.view().findChildren<QWidget *>()) {
                    if (!widget->isVisible() || !underStyleSheet(widget))
                        continue;
                    const QColor text = widget->palette().color(widget->foregroundRole());
                    if (old.contains(text.rgba()))
                        found.append(
                            describe(widget) + (toDark ? u" in dark: "_s : u" in light: "_s) + text.name());
                }
            }
            return found;
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

PELORIN_TEST(tst_LayoutWalk)

#include "tst_LayoutWalk.moc"
