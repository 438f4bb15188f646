/*
 * Opens the report view on a fake runner and checks what a user would see: label texts, table
 * cells, banners, buttons, routes and the AI tab. A test puts replies under their routes in a
 * ReportPage, opens the view, then waits with the QTRY_ macros, since loading runs through the
 * event loop. A reply must therefore be in place before the load that asks for it, and requests
 * are cleared just before a step whose requests are counted. The last tests take the AI tab's
 * errors and its model on their own, without the tab's widgets.
 */
#include "BetaTesting/BetaFindingInspector.h"
#include "BetaTesting/BetaReportAI.h"
#include "BetaTesting/BetaReportAIModel.h"
#include "BetaTesting/BetaReportView.h"
#include "BetaTesting/BetaRequests.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTesting/BetaTestingView.h"
#include "BetaTestingFixture.h"
#include "Charts/StatsCharts.h"
#include "JsonFixture.h"
#include "PageWidths.h"
#include "Shared/NavPath.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "TestingKit/TestingRoles.h"
#include "Widgets/ChatText.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Labels.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// Replies are keyed by method, a space and the path, matched as whole text. This base carries GET,
// so the POST routes are written out in full.
const QString viewBase = u"GET /api/beta-testing/"_s;

// One finding is confirmed, one a false positive and two unreviewed, and two share a category.
// f3's address has no path, f4's is no address and its severity is unknown. Tests below rely on
// these numbers: three rows with false positives hidden, four with them.
const QByteArray viewFindings = R"({"findings":[
  {"id":"f1","severity":"high","title":"Checkout button does nothing","category":"broken_link","url":"https:\/\/shop.example.com\/cart","confirmed":1,"upvotes":3},
  {"id":"f2","severity":"critical","title":"Payment page crashes","category":"js_error","url":"https:\/\/shop.example.com\/pay","workflowStatus":"in-progress"},
  {"id":"f3","severity":"low","title":"Typo in footer","category":"content","url":"https:\/\/shop.example.com","confirmed":-1},
  {"id":"f4","severity":"warning","title":"Odd severity","category":"js_error","url":"not a url","workflowStatus":"wont-fix"}
]})";

// A report of run r1 of the webapp w, with a good reply for each section the Summary, Pages and
// API tabs show. A test overwrites the replies it is about before it opens the view.
struct ReportPage : Test::BetaTestingFixture
{
    NavPath path;
    QStringList copied;
    // Declared after path and copied, so it is destroyed first: the view holds a reference to the
    // one, and its copy callback writes to the other.
    std::unique_ptr<BetaReportView> view;

    ReportPage()
    {
        // The run's own counts differ from the list below on purpose of the tests: 12 findings
        // against four loaded, so a shown number tells which source it came from.
        actions.insert(viewBase + u"runs/r1"_s,
            FakeResponse::json(
                R"({"run":{"id":"r1","projectId":"w","status":"failed","error":"Browser crashed",
              "findingsCount":12,"criticalCount":1,"highCount":4,"pagesVisited":30,"interactionsTested":210,
              "durationMs":754000}})"));
        actions.insert(viewBase + u"runs/r1/findings"_s, FakeResponse::json(viewFindings));
        actions.insert(viewBase + u"runs/r1/compare"_s,
            FakeResponse::json(R"({"hasPrevious":true,"previousRunId":"r0","diff":{"newFindings":[1,2],
              "resolvedFindings":[],"recurringFindings":[3],"regressions":[4]}})"));
        // Two points fall on the same day, so the date alone couldn't tell their labels apart. The
        // last leaves out medium, which counts as 0.
        actions.insert(viewBase + u"analytics/trend/w"_s,
            FakeResponse::json(R"([{"date":"2026-12-01T10:00:00Z","critical":2,"high":3,"medium":1,"low":4},
              {"date":"2026-12-01T18:00:00Z","critical":1,"high":2,"medium":2,"low":1},
              {"date":"2026-12-03T09:00:00Z","critical":1,"high":4,"low":2}])"));
        actions.insert(
            viewBase + u"analytics/reliability/w"_s, FakeResponse::json(R"({"grade":"B","score":87.6})"));
        actions.insert(viewBase + u"runs/r1/pages"_s,
            FakeResponse::json(
                R"({"pages":[{"url":"https:\/\/shop.example.com\/cart","pageTitle":"Cart","interactionCount":14},
              {"url":"https:\/\/shop.example.com","pageTitle":"Home","interactionCount":40}]})"));
        // Only the cart page has a coverage, which leaves the home page as the case without one.
        actions.insert(viewBase + u"analytics/coverage/r1"_s,
            FakeResponse::json(R"([{"pageUrl":"https:\/\/shop.example.com\/cart","score":0.42}])"));
        actions.insert(viewBase + u"projects/w/page-stability"_s,
            FakeResponse::json(
                R"({"scores":[{"url":"https:\/\/shop.example.com\/cart","isStable":true,"findingsTotal":2,"totalVisits":9}]})"));
        actions.insert(viewBase + u"runs/r1/api-endpoints"_s,
            FakeResponse::json(
                R"({"endpoints":[{"method":"POST","urlPattern":"\/api\/cart\/:id","authRequired":true,"responseStatus":503},
              {"urlPattern":"\/api\/products","responseStatus":200}]})"));
        actions.insert(viewBase + u"runs/r1/api-security-findings"_s,
            FakeResponse::json(
                R"({"findings":[{"severity":"high","title":"Missing CSRF token","probeType":"csrf_probe","description":"POST accepted without a token."}]})"));
        // The webapp's name is what the subtitle falls back to when the report is opened without a
        // title.
        projects = FakeResponse::json(R"({"projects":[{"id":"w","name":"Shop","githubRepo":"acme\/shop"}]})");
        // Comes last, once the replies above are in place.
        makeReady();
    }

    // Without a title the subtitle is the webapp's name. Nothing has loaded when this returns, so
    // a test can still see the loading page.
    void open(std::optional<Outside> title = std::nullopt)
    {
        BetaReportFiles files;
        // Saving answers at once that it worked and writes nothing, so an export opens no file
        // dialog.
        files.save = [](const QByteArray &, const QString &) { return std::expected<bool, QString>(true); };
        files.copyText = [this](const QString &text) { copied.append(text); };
        view = std::make_unique<BetaReportView>(*model, u"r1"_s, std::move(title), path, std::move(files));
        view->resize(1280, 820);
        view->show();
    }

    // Content index 0 is loading, 1 the failure page and 2 the tabs. The tabs alone don't tell
    // that the trend has arrived, so that is waited for as well.
    void loaded()
    {
        open();
        QTRY_COMPARE(view->contentIndex(), 2);
        QTRY_VERIFY(!view->model().trend().isEmpty());
    }

    // Emits the picker's signal in its place. The number is the tab's position in tabs(), so the
    // segments have to keep that order.
    void choose(BetaReportModel::ReportTab tab)
    {
        Q_EMIT view->picker()->activated(int(BetaReportModel::tabs().indexOf(tab)));
    }

    // isVisibleTo(root) leaves out labels that are hidden, or sit in something hidden, below root,
    // whatever the state of root's own parents. Texts come from the whole tree under root, not
    // just from its direct children.
    QStringList labelTexts(QWidget *root) const
    {
        QStringList texts;
        for (QLabel *label : root->findChildren<QLabel *>())
            if (label->isVisibleTo(root) && !label->text().isEmpty())
                texts.append(label->text());
        return texts;
    }
};

} // namespace

class tst_BetaReportView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void summaryShowsTilesComparisonTrendAndCategories()
    {
        ReportPage f;
        f.loaded();
        // open() gave no title, so this is the name from the projects reply.
        QCOMPARE(f.view->subtitleLabel()->text(), u"Shop"_s);
        const QStringList texts = f.labelTexts(f.view->tabContent());
        // The 12 is the run's count, not the four loaded. 754,000 ms is 754 s, so 12m 34s. The
        // reviews and "JS Error" come from the loaded findings.
        for (const QString &expected :
            { u"B"_s, u"Score 87 · last 20 runs"_s, u"1 confirmed · 1 false"_s, u"12"_s,
                u"210 interactions"_s, u"12m 34s"_s, u"Browser crashed"_s, u"Regressions"_s, u"JS Error"_s })
            QVERIFY2(texts.contains(expected), qPrintable(expected + u" not in " + texts.join(u" | ")));
        auto *chart = f.view->tabContent()->findChild<StatsChart *>(u"trend"_s);
        QVERIFY(chart);
        // Three points of four severities each make 12 bars.
        QCOMPARE(chart->barCount(), 12);
        QCOMPARE(chart->categoryLabels().size(), 3);
        QVERIFY(chart->categoryLabels().value(1).startsWith(u"2. "_s));

        auto *open = f.view->tabContent()->findChild<QPushButton *>(u"openComparison"_s);
        QVERIFY(open);
        open->click();
        // The click pushes a route onto the path the view was given; it opens nothing by itself
        // here.
        const std::optional<BetaRoute> route = BetaRoute::fromVariant(f.path.routes().value(0));
        QVERIFY(route);
        // The webapp, then the earlier run, then this one.
        QCOMPARE(*route, BetaRoute::compare(u"w"_s, u"r0"_s, u"r1"_s));
        Test::saveShot(*f.view, u"beta-report-summary"_s);
    }

    // A run of 3,000 findings loads the first 1,000: the tiles give the run's counts, and what
    // only the loaded findings count (the reviews, the categories) says so.
    void summaryOfACutListSaysWhatItCounts()
    {
        ReportPage f;
        QByteArray list = "[";
        // Writes 1,000 findings: i % 10 spreads them over ten categories, and the first three are
        // confirmed. The comma goes before each one but the first, as JSON allows none at the end.
        for (int i = 0; i < BetaReportModel::findingsLimit; ++i)
            list += (i ? ",{\"id\":\"f" : "{\"id\":\"f") + QByteArray::number(i) + "\",\"category\":\"c"
                + QByteArray::number(i % 10) + "\",\"confirmed\":" + (i < 3 ? "1" : "0") + "}";
        f.actions.insert(
            viewBase + u"runs/r1/findings"_s, FakeResponse::json("{\"findings\":" + list + "]}"));
        // No finding in the list has a severity, so the 40 can only be the run's own count.
        f.actions.insert(viewBase + u"runs/r1"_s,
            FakeResponse::json(R"({"run":{"id":"r1","projectId":"w","status":"completed","findingsCount":3000,
              "criticalCount":40}})"));
        f.loaded();
        // The sentences use the locale's thousands mark, so the expected text is built with the
        // same locale, while a tile's 3000 is plain digits.
        const QLocale locale;
        const QStringList texts = f.labelTexts(f.view->tabContent());
        const QStringList expectedTexts { u"3000"_s, u"40"_s,
            u"3 confirmed · 0 false in the first "_s + locale.toString(1000),
            u"Showing the first "_s + locale.toString(1000) + u" of "_s + locale.toString(3000)
                + u" findings. The breakdown counts these only."_s };
        for (const QString &expected : expectedTexts)
            QVERIFY2(texts.contains(expected), qPrintable(expected + u" not in " + texts.join(u" | ")));

        // A run that holds no more than it loaded says nothing of the kind.
        ReportPage whole;
        whole.loaded();
        // This run says 12 and only four came, yet no cut is claimed: a list shorter than the
        // run's count isn't by itself taken as cut. The label is looked up by name, so its wording
        // can change.
        QVERIFY(!whole.view->tabContent()->findChild<QLabel *>(u"breakdownCut"_s));
        QVERIFY(whole.labelTexts(whole.view->tabContent()).contains(u"1 confirmed · 1 false"_s));
    }

    // Shots of the Summary and of the Findings tab with the inspector, light and dark, at the
    // window's full and smallest sizes (PELORIN_SHOTS). The trend follows the scheme.
    void summaryAndFindingsInBothSchemes()
    {
        ReportPage f;
        f.loaded();
        for (const bool dark : { false, true }) {
            Theme::apply(dark);
            f.choose(BetaReportModel::ReportTab::Summary);
            for (const QSize size : { QSize(1280, 820), QSize(960, 600) }) {
                f.view->resize(size);
                QCoreApplication::processEvents(); // the layout at the new size, for the shot
                const QString scheme = dark ? u"dark"_s : u"light"_s;
                Test::saveShot(
                    *f.view, u"beta-report-summary-"_s + scheme + u'-' + QString::number(size.width()));
                f.choose(BetaReportModel::ReportTab::Findings);
                // The inspector appears by a selection, so a row is chosen before the shot and its
                // showing is waited for.
                f.view->findingsTable()->selectRow(0);
                QTRY_VERIFY(f.view->inspector() && f.view->inspector()->isVisible());
                Test::saveShot(
                    *f.view, u"beta-report-findings-"_s + scheme + u'-' + QString::number(size.width()));
                f.choose(BetaReportModel::ReportTab::Summary);
            }
            // Looked up again in each scheme, so no pointer to the chart is held across a change
            // of tab.
            auto *chart = f.view->tabContent()->findChild<StatsChart *>(u"trend"_s);
            QVERIFY(chart);
        }
        // The theme isn't part of this view and would stay dark after the test.
        Theme::apply(false);
    }

    void theReportRouteOpensTheReport()
    {
        ReportPage f;
        BetaTestingView page(*f.model);
        page.resize(1280, 820);
        page.show();
        // The page is driven by its path alone, the way a link elsewhere in the app would: the
        // route travels as a variant and the page builds the report for it.
        page.model().path().push(BetaRoute::report(u"r1"_s, Outside(u"Nightly"_s)).toVariant());
        BetaReportView *report = nullptr;
        // The assignment is tried again until the report exists. The inner parentheses mark it as
        // meant, not as a comparison.
        QTRY_VERIFY((report = page.findChild<BetaReportView *>()));
        QTRY_COMPARE(report->contentIndex(), 2);
        // A title given in the route wins over the webapp's name.
        QCOMPARE(report->subtitleLabel()->text(), u"Nightly"_s);
    }

    // The run or its findings failing as the report opens: the other shows under the webapp's name,
    // findings never read are no "No findings", the banner names what failed and its Retry loads again.
    void onePartFailingKeepsTheOther_data()
    {
        // The route without its base, since it serves twice: as the key of the reply and as the
        // path whose requests are counted.
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("named");
        QTest::newRow("run") << u"runs/r1"_s << u"Run"_s;
        QTest::newRow("findings") << u"runs/r1/findings"_s << u"Findings"_s;
    }
    void onePartFailingKeepsTheOther()
    {
        QFETCH(QString, route);
        QFETCH(QString, named);
        ReportPage f;
        // The finding carries a projectId because, with the run failing, it is the loaded record
        // that still says which webapp this is. Without it the subtitle couldn't become "Shop".
        f.actions.insert(viewBase + u"runs/r1/findings"_s,
            FakeResponse::json(
                R"({"findings":[{"id":"f1","projectId":"w","severity":"high","title":"Cart"}]})"));
        // Read before the next line replaces it, so the Retry below can be given the good reply.
        const FakeResponse good = f.actions.value(viewBase + route);
        f.actions.insert(viewBase + route, FakeResponse::json(R"({"error":"gone"})", 500));
        f.open();
        QTRY_VERIFY(f.view->model().loadState().isFailed());
        QTRY_COMPARE(f.view->subtitleLabel()->text(), u"Shop"_s);
        const QString message = f.view->model().loadState().message;
        // The first line is the runner's own error, the second names the part that failed.
        QVERIFY2(message.startsWith(u"gone\nCouldn't load: "_s + named + u'.'), qPrintable(message));
        // Without the run there are no tabs: the failure page stays, though the model already
        // holds the finding. Without the findings the tabs show, with the failure in a banner
        // above them.
        if (named == u"Run") {
            QCOMPARE(f.view->contentIndex(), 1);
            QCOMPARE(f.view->model().findings().size(), 1);
        } else {
            QCOMPARE(f.view->contentIndex(), 2);
            QVERIFY(f.view->loadError()->isVisible());
            f.choose(BetaReportModel::ReportTab::Findings);
            for (EmptyState *empty : f.view->findChildren<EmptyState *>())
                QVERIFY(!(empty->isVisible() && empty->title() == u"No findings"));
        }
        f.actions.insert(viewBase + route, good);
        // From here only the requests of the retry are counted.
        f.runner.clearRequests();
        // Each case has its own way back: the failure page its button, the banner its Retry.
        if (named == u"Run")
            f.view->findChild<QPushButton *>(u"tryAgain"_s)->click();
        else
            f.view->loadError()->retryButton()->click();
        QTRY_COMPARE(f.view->model().loadState(), LoadState::loaded());
        // The failed route is asked for once, and the banner hides once the load is whole.
        QCOMPARE(f.count("GET", ("/api/beta-testing/" + route).toUtf8()), 1);
        QCOMPARE(f.view->contentIndex(), 2);
        QVERIFY(f.view->loadError()->isHidden());
    }

    void firstLoadFailsThenTryAgain()
    {
        ReportPage f;
        // The connection closes without a reply, so there is no error text from the runner and the
        // message is the app's own.
        f.actions.insert(viewBase + u"runs/r1"_s, FakeResponse::closeWithoutAnswer());
        f.open(Outside(u"Nightly"_s));
        // Checked without waiting: the event loop hasn't run since open(), so the loading page
        // must be there already, with the title it was given.
        QCOMPARE(f.view->contentIndex(), 0);
        QCOMPARE(f.view->subtitleLabel()->text(), u"Nightly"_s);
        QTRY_COMPARE(f.view->contentIndex(), 1);
        QCOMPARE(f.view->failureText()->text(),
            u"The runner isn't responding. It may be restarting; try again in a moment.\nCouldn't load: Run."_s);

        // The Export menu works before any run: a failure waits for the tabs to show its banner.
        f.actions.insert(
            viewBase + u"runs/r1/export/csv"_s, FakeResponse::json(R"({"error":"No CSV"})", 500));
        // The second entry of the menu is the CSV export.
        f.view->exportButton()->menu()->actions().value(1)->trigger();
        QTRY_COMPARE(f.view->model().error(), u"No CSV"_s);
        // The model already holds the error, but the banner belongs to the tabs, which aren't
        // shown yet.
        QVERIFY(!f.view->banner()->isVisibleTo(f.view.get()));

        f.actions.insert(viewBase + u"runs/r1"_s,
            FakeResponse::json(R"({"run":{"id":"r1","status":"completed","projectId":"w"}})"));
        f.view->findChild<QPushButton *>(u"tryAgain"_s)->click();
        QTRY_COMPARE(f.view->contentIndex(), 2);
        // The export's error has outlived the reload: a successful load doesn't clear what an
        // action reported.
        QVERIFY(f.view->banner()->isVisibleTo(f.view.get()));
        QCOMPARE(f.view->subtitleLabel()->text(), u"Nightly"_s);
        // Retry clears the banner and asks for the export again.
        f.runner.clearRequests();
        f.view->banner()->retryButton()->click();
        // These two are checked at once, not waited for. The export fails a second time, so the
        // error is gone only until the event loop runs again.
        QVERIFY(!f.view->model().error());
        QVERIFY(!f.view->banner()->isVisibleTo(f.view.get()));
        QTRY_COMPARE(f.view->model().error(), u"No CSV"_s);
        QCOMPARE(f.count("GET", "/api/beta-testing/runs/r1/export/csv"), 1);
    }

    void findingsTableKeepsItsSelectionAndSortAcrossTabs()
    {
        ReportPage f;
        f.loaded();
        f.choose(BetaReportModel::ReportTab::Findings);
        // The same pointer is used to the end of the test, across changes of tab, so the view has
        // to keep this table rather than build a new one.
        QTableView *table = f.view->findingsTable();
        // Watches the model's signals for the rest of the test, so the sorting, filtering and
        // reload below also check that rows are inserted and removed by the model's rules.
        QAbstractItemModelTester tester(
            table->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Every title whole beside its sort mark.
        for (const int width : { 1280, 960 }) {
            f.view->resize(width, 620);
            QHeaderView *header = table->horizontalHeader();
            // Sizes settle only after the layout has run, hence the waiting for each column. A
            // failure prints the title that was cut.
            for (int c = 0; c < header->count(); ++c)
                QTRY_VERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c),
                    qPrintable(table->model()->headerData(c, Qt::Horizontal).toString()));
        }
        // Reads a column from top to bottom in the order the table shows, after sorting and
        // filtering.
        const auto column = [table](int c) {
            QStringList texts;
            for (int row = 0; row < table->model()->rowCount(); ++row)
                texts.append(table->model()->index(row, c).data().toString());
            return texts;
        };
        // Most severe first, with the unknown severity last. f3 is a false positive and hidden at
        // first, so three rows show.
        QCOMPARE(column(0), (QStringList { u"Critical"_s, u"High"_s, u"Warning"_s }));
        // A finding without a workflow status reads as Open.
        QCOMPARE(column(2), (QStringList { u"In progress"_s, u"Open"_s, u"Won't fix"_s }));
        // Only the path is the runner's text, so only it goes through isolated(); the review's
        // word is joined on after it.
        QCOMPARE(table->model()->index(1, 1).data(TestingRoles::Detail).toString(),
            OutsideText::isolated(u"/cart") + u" · Confirmed"_s);
        // This is f4, whose address is no URL. The table gives "/" for it, where
        // BetaReport::pagePath returns such text unchanged.
        QCOMPARE(table->model()->index(2, 1).data(TestingRoles::Detail).toString(),
            OutsideText::isolated(u"/") + u" · Unreviewed"_s);
        QCOMPARE(f.labelTexts(f.view->inspectorPane()), QStringList { u"Select a finding"_s });

        // Row 1 is f1. The model keeps the selection as the finding's id, not as a row, which is
        // what lets it survive the sorting below.
        table->selectRow(1);
        QCOMPARE(f.view->model().selectedFinding(), u"f1"_s);
        QTRY_VERIFY(f.labelTexts(f.view->inspectorPane()).contains(u"Checkout button does nothing"_s));
        // Column 3 holds the upvotes. f1 has 3, so it moves from row 1 to row 0, and the selection
        // has to move with it.
        table->horizontalHeader()->setSortIndicator(3, Qt::DescendingOrder);
        QCOMPARE(column(3).first(), u"3"_s);
        f.choose(BetaReportModel::ReportTab::Pages);
        f.choose(BetaReportModel::ReportTab::Findings);
        QCOMPARE(table->selectionModel()->selectedRows().value(0).row(), 0);
        QCOMPARE(column(3).first(), u"3"_s);

        // Marked a false positive: its row goes, the inspector stays on it.
        f.view->model().updateFinding(u"f1"_s, [](BetaFinding &x) { x.confirmed = -1; });
        QCOMPARE(table->model()->rowCount(), 2);
        QTRY_VERIFY2(f.labelTexts(f.view->inspectorPane()).contains(u"Checkout button does nothing"_s),
            qPrintable(f.labelTexts(f.view->inspectorPane()).join(u"|") + u" sel="
                + f.view->model().selectedFinding().value_or(u"-"_s)));
        // Showing false positives brings back both f1 and f3.
        f.view->falsePositivesBox()->click();
        QCOMPARE(table->model()->rowCount(), 4);
        Test::saveShot(*f.view, u"beta-report-findings"_s);

        // A reload without it: "Select a finding".
        f.actions.insert(viewBase + u"runs/r1/findings"_s,
            FakeResponse::json(R"({"findings":[{"id":"f9","severity":"low","title":"Other"}]})"));
        // waitFor runs the event loop until the reload has ended, so the row count below is that
        // of the new reply. It holds the one finding f9, and f1 can't stay selected.
        QCoro::waitFor(f.view->model().reload());
        QTRY_COMPARE(f.labelTexts(f.view->inspectorPane()), QStringList { u"Select a finding"_s });
        QCOMPARE(table->model()->rowCount(), 1);
    }

    void pagesAndApiTabs()
    {
        ReportPage f;
        f.loaded();
        f.choose(BetaReportModel::ReportTab::Pages);
        // Tables are found by object name below the shown tab, so a table of another tab can't be
        // taken for it.
        auto *pages = f.view->tabContent()->findChild<QTableView *>(u"pages"_s);
        QVERIFY(pages);
        QAbstractItemModelTester tester(
            pages->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(pages->model()->rowCount(), 2);
        QCOMPARE(pages->model()->index(0, 1).data(Qt::UserRole + 100).toDouble(), 0.42);
        QVERIFY(!pages->model()->index(1, 1).data(Qt::UserRole + 100).isValid());
        // Findings are matched to pages by address: f1 to the cart, f3 to the home page.
        QCOMPARE(pages->model()->index(0, 3).data().toString(), u"1"_s);
        QCOMPARE(pages->model()->index(1, 3).data().toString(), u"1"_s); // the false positive counts
        QCOMPARE(pages->model()->index(1, 1 + 1).data().toString(), u"40 actions"_s);
        // Findings and visits come from the stability reply, 2 and 9, not from the findings
        // loaded.
        QVERIFY(f.labelTexts(f.view->tabContent()).contains(u"2 findings in 9 visits"_s));
        Test::saveShot(*f.view, u"beta-report-pages"_s);

        f.choose(BetaReportModel::ReportTab::Api);
        auto *endpoints = f.view->tabContent()->findChild<QTableView *>(u"endpoints"_s);
        QVERIFY(endpoints);
        // Column 3 is the response status: the 503 is coloured as a failure, the 200 stays
        // neutral.
        QCOMPARE(endpoints->model()->index(0, 3).data(TestingRoles::Tint).toInt(), int(NamedColor::Orange));
        QCOMPARE(
            endpoints->model()->index(1, 3).data(TestingRoles::Tint).toInt(), int(NamedColor::Secondary));
        // The second endpoint gives no method, so it reads as GET.
        QCOMPARE(endpoints->model()->index(1, 0).data().toString(), u"GET"_s);
        const QStringList texts = f.labelTexts(f.view->tabContent());
        QVERIFY(texts.contains(u"csrf probe"_s));
        QVERIFY(texts.contains(u"Discovered endpoints (2)"_s));
        Test::saveShot(*f.view, u"beta-report-api"_s);
    }

    // A section that failed at the first load says it couldn't load, in the section and the
    // banner, never that there is none.
    void aSectionNeverReadSaysSo()
    {
        ReportPage f;
        f.actions.insert(
            viewBase + u"runs/r1/pages"_s, FakeResponse::json(R"({"error":"pages broke"})", 500));
        // A reply with status 200 but without its endpoints list counts as failed, just like the
        // 500 above. Both then stand in one message, headed by the error text of the pages.
        f.actions.insert(viewBase + u"runs/r1/api-endpoints"_s, FakeResponse::json(R"({"items":[]})"));
        f.open();
        QTRY_VERIFY(f.view->loadError()->isVisible());
        QCOMPARE(f.view->loadError()->message(),
            u"pages broke\nCouldn't load: Pages visited and Discovered endpoints."_s);
        // The tab still opens although its section failed. Both texts are checked: the failure
        // must be there and the words for an empty section must not.
        f.choose(BetaReportModel::ReportTab::Pages);
        QStringList texts = f.labelTexts(f.view->tabContent());
        QVERIFY2(texts.contains(u"Couldn't load."_s), qPrintable(texts.join(u" | "_s)));
        QVERIFY(!texts.contains(u"No pages recorded."_s));
        f.choose(BetaReportModel::ReportTab::Api);
        texts = f.labelTexts(f.view->tabContent());
        QVERIFY(texts.contains(u"Couldn't load."_s));
        QVERIFY(!texts.contains(u"No API calls were captured during this run."_s));
    }

    // A comparison without its counts is said as not loaded, never as four counts of 0, and the
    // previous run it names is not offered.
    void aComparisonWithoutItsCountsSaysSo()
    {
        ReportPage f;
        // A good status with hasPrevious but no diff: the failure here comes from decoding, not
        // from the request.
        f.actions.insert(viewBase + u"runs/r1/compare"_s,
            FakeResponse::json(R"({"hasPrevious":true,"previousRunId":"r0"})"));
        f.open();
        QTRY_VERIFY(f.view->loadError()->isVisible());
        const QStringList texts = f.labelTexts(f.view->tabContent());
        // The section has to say it even though the rest of the Summary loaded well.
        QVERIFY2(texts.contains(u"Couldn't load."_s), qPrintable(texts.join(u" | "_s)));
        QVERIFY(!texts.contains(u"Regressions"_s));
        QVERIFY(!f.view->tabContent()->findChild<QPushButton *>(u"openComparison"_s));
    }

    // A 300-character word in every text the runner gives a tab (the grade, pages, stability, API
    // findings, endpoints, the AI's clusters and postmortem) keeps each tab inside its window.
    void aLongRunnerTextKeepsEveryTabInsideItsWindow()
    {
        // One word without a space, so a label can't wrap it and has to cut or break it to stay
        // inside.
        const QString word(300, u'w');
        // arg() fills every %1 in the text, so one call can plant the word in several fields of a
        // reply. The word needs no escaping in JSON.
        const auto planted = [&word](const char *json) {
            return FakeResponse::json(QString::fromUtf8(json).arg(word).toUtf8());
        };
        ReportPage f;
        f.actions.insert(viewBase + u"analytics/reliability/w"_s, planted(R"({"grade":"%1","score":87.6})"));
        f.actions.insert(viewBase + u"runs/r1/pages"_s,
            planted(
                R"({"pages":[{"url":"https:\/\/shop.example.com\/%1","pageTitle":"%1","interactionCount":14}]})"));
        f.actions.insert(viewBase + u"projects/w/page-stability"_s,
            planted(
                R"({"scores":[{"url":"https:\/\/shop.example.com\/%1","isStable":true,"findingsTotal":2,"totalVisits":9}]})"));
        f.actions.insert(viewBase + u"runs/r1/api-endpoints"_s,
            planted(R"({"endpoints":[{"method":"%1","urlPattern":"\/api\/%1","responseStatus":503}]})"));
        f.actions.insert(viewBase + u"runs/r1/api-security-findings"_s,
            planted(
                R"({"findings":[{"severity":"high","title":"%1","probeType":"%1","description":"%1"}]})"));
        f.actions.insert(viewBase + u"ai/clusters/r1"_s,
            planted(R"({"clusters":[{"label":"%1","findingIds":["f1"],"rootCauseSummary":"%1"}]})"));
        f.actions.insert(u"POST /api/beta-testing/ai/postmortem/r1"_s, planted(R"({"postmortem":"%1"})"));
        f.loaded();
        for (const BetaReportModel::ReportTab tab : BetaReportModel::tabs()) {
            f.choose(tab);
            if (tab == BetaReportModel::ReportTab::Ai) {
                // The AI tab's widget exists only while that tab is chosen, so it is asked for
                // after choose().
                BetaReportAI *ai = f.view->aiTab();
                QVERIFY(ai);
                // The saved clusters are read when the tab opens, so waiting is enough. A
                // postmortem is made only on request, so the test asks for one before it measures.
                QTRY_COMPARE(ai->model().clusters().size(), 1);
                QCoro::waitFor(ai->model().generatePostmortem());
                QVERIFY(ai->model().postmortem());
            }
            // The answer is a text naming what is too wide, and an empty one means that everything
            // fits.
            const QString wide = Test::tooWideAtEitherSize(*f.view);
            QVERIFY2(wide.isEmpty(), qPrintable(BetaReportModel::tabLabel(tab) + u": "_s + wide));
        }
    }

    // A page address of a megabyte: the pages table reads it once, not at every paint, and the
    // stability line holds its start.
    void aMegabyteAddressIsReadOnceAndShownByItsStart()
    {
        // 1 << 20 is 1,048,576 letters in a single path.
        const QString address = u"https://shop.example.com/"_s + QString(1 << 20, u'p');
        ReportPage f;
        f.actions.insert(viewBase + u"runs/r1/pages"_s,
            FakeResponse::json(
                QStringLiteral(R"({"pages":[{"url":"%1","interactionCount":1}]})").arg(address).toUtf8()));
        f.actions.insert(viewBase + u"projects/w/page-stability"_s,
            FakeResponse::json(
                QStringLiteral(R"({"scores":[{"url":"%1","isStable":true}]})").arg(address).toUtf8()));
        f.loaded();
        f.choose(BetaReportModel::ReportTab::Pages);
        auto *table = f.view->tabContent()->findChild<QTableView *>(u"pages"_s);
        QVERIFY(table);
        QAbstractItemModel *pages = table->model();
        QCOMPARE(pages->rowCount(), 1);
        // What a paint asks of each cell is made when the rows are set: an address parsed at each ask
        // took seconds over a few paints.
        for (int column = 0; column < pages->columnCount(); ++column)
            for (const int role : { int(Qt::DisplayRole), int(Qt::ToolTipRole), int(TestingRoles::Detail) }) {
                // Copies of a QString share their data, so two answers with the same pointer come
                // from one stored text. As the first is still held, a text made anew couldn't land
                // at its address.
                const QString first = pages->index(0, column).data(role).toString();
                // Short texts may be made at each ask, as they cost little.
                if (first.size() > 100)
                    QVERIFY2(pages->index(0, column).data(role).toString().constData() == first.constData(),
                        qPrintable(u"column %1, role %2 made anew"_s.arg(column).arg(role)));
            }
        // The cut text may be one character longer than the limit.
        QVERIFY(pages->index(0, 0).data().toString().size() <= OutsideText::rowLimit + 1);
        // Without this flag the test would also pass when no label showed the address at all.
        bool found = false;
        for (QLabel *label : f.view->tabContent()->findChildren<QLabel *>())
            if (label->text().startsWith(u"/ppp"_s)) {
                found = true;
                QVERIFY2(label->text().size() <= OutsideText::shownLimit + 1,
                    qPrintable(QString::number(label->text().size())));
            }
        QVERIFY(found);
    }

    // A megabyte postmortem, on one line or on many: the text shows its start, Copy takes the whole.
    void aLongPostmortemShowsItsStartAndCopiesTheWhole()
    {
        ReportPage f;
        f.loaded();
        f.choose(BetaReportModel::ReportTab::Ai);
        BetaReportAI *ai = f.view->aiTab();
        QVERIFY(ai);
        // The first is one line of 1,048,576 letters, the second 90,000 lines of 12 characters, so
        // 1,080,000. A limit on lines alone would miss the first.
        for (const QString &text : { QString(1 << 20, u'p'), QString(u"- a finding\n"_s).repeated(90'000) }) {
            // Built through JSONValue, which escapes the line breaks; put into a raw text they
            // would make the JSON invalid.
            f.actions.insert(u"POST /api/beta-testing/ai/postmortem/r1"_s,
                FakeResponse::json(*JSONValue::object({ { u"postmortem"_s, text } }).serialize()));
            QCoro::waitFor(ai->model().generatePostmortem());
            QVERIFY(ai->model().postmortem());
            // The plain text of the document is measured, so what Markdown adds or takes away is
            // already settled.
            const QString shown = ai->postmortemText()->document()->toPlainText();
            QVERIFY2(shown.size() <= OutsideText::detailLimit + 1, qPrintable(QString::number(shown.size())));
            QPushButton *copy = ai->postmortemText()->parentWidget()->findChild<QPushButton *>();
            QVERIFY(copy);
            copy->click();
            // Only the sizes are compared, so a failure prints two numbers instead of a megabyte.
            QCOMPARE(QGuiApplication::clipboard()->text().size(), text.size());
        }
    }

    void aiTabClustersPostmortemAndNotes()
    {
        ReportPage f;
        // The second cluster is empty and still makes a row, under the name "Cluster" with 0
        // findings and no percentage.
        f.actions.insert(viewBase + u"ai/clusters/r1"_s,
            FakeResponse::json(R"({"clusters":[{"label":"Cart state","findingIds":["f1"],"confidence":82,
              "rootCauseSummary":"The cart store resets."},{}]})"));
        // Markdown with one web link and one script link, so that both the rendering and the
        // opening of links can be checked.
        f.actions.insert(u"POST /api/beta-testing/ai/postmortem/r1"_s,
            FakeResponse::json(
                R"({"postmortem":"The **cart** broke; see [docs](https:\/\/docs.example.com) or [this](javascript:alert(1))."})"));
        // Notes come as an object here instead of text, with b before a.
        f.actions.insert(u"POST /api/beta-testing/ai/release-notes/w"_s,
            FakeResponse::json(R"({"notes":{"b":1,"a":[true]}})"));
        f.loaded();
        f.choose(BetaReportModel::ReportTab::Ai);
        BetaReportAI *ai = f.view->aiTab();
        QVERIFY(ai);
        QTRY_COMPARE(ai->model().clusters().size(), 2);
        // The button's word depends on there being clusters already.
        QCOMPARE(ai->clusterButton()->text(), u"Re-cluster"_s);
        // Rows added to the shown list show a turn after the reply that built them.
        for (const QString &text : { u"Cart state"_s, u"1 finding  82%"_s, u"Cluster"_s, u"0 findings"_s })
            QTRY_VERIFY2(f.labelTexts(ai->clusterList()).contains(text), qPrintable(text));
        // A label is painted whole where the row has room for it.
        const auto painted = [ai] {
            // labelTexts() reads the text a label was given. Here it is what the label shows after
            // cutting that counts, so only labels that can cut are asked.
            QStringList texts;
            for (QLabel *label : ai->clusterList()->findChildren<QLabel *>())
                if (auto *elided = dynamic_cast<ElidedLabel *>(label))
                    texts.append(elided->shownText());
            return texts;
        };
        QTRY_COMPARE(painted(), QStringList({ u"Cart state"_s, u"Cluster"_s }));
        QVERIFY(f.labelTexts(ai).contains(u"Explains why the run failed and what to change."_s));

        // The fake runner holds this reply until it is released, which keeps the tab busy for as
        // long as the checks below need.
        f.held.insert(u"POST /api/beta-testing/ai/postmortem/r1"_s);
        ai->postmortemButton()->click();
        // The word changes within the click itself, before the request has gone out. The other two
        // actions are disabled until this one ends.
        QCOMPARE(ai->postmortemButton()->text(), u"Working…"_s);
        QVERIFY(!ai->clusterButton()->isEnabled() && !ai->notesButton()->isEnabled());
        QTRY_COMPARE(f.runner.heldCount(), 1);
        // Held requests are numbered from 0. The reply is the one planted above, delivered now.
        f.runner.release(0, f.actions.value(u"POST /api/beta-testing/ai/postmortem/r1"_s));
        QTRY_VERIFY(ai->model().postmortem().has_value());
        // The Markdown marks are gone and both links show only their words. The script link still
        // reads as "this"; it is on a click that it does nothing.
        QCOMPARE(ai->postmortemText()->document()->toPlainText(), u"The cart broke; see docs or this."_s);
        QCOMPARE(ai->postmortemButton()->text(), u"Regenerate"_s);
        // Links open only when they are web addresses.
        Q_EMIT ai->postmortemText()->linkActivated(u"javascript:alert(1)"_s);
        Q_EMIT ai->postmortemText()->linkActivated(u"https://docs.example.com"_s);
        // One address opened out of two activations.
        QCOMPARE(f.opened, QList<QUrl> { QUrl(u"https://docs.example.com"_s) });
        QVERIFY(ai->clusterButton()->isEnabled());

        ai->versionField()->setText(u" 2.0"_s);
        // setText() doesn't emit textEdited, which Qt keeps for edits by the user, so it is
        // emitted by hand to pass the version on to the model.
        Q_EMIT ai->versionField()->textEdited(u" 2.0"_s);
        QCoro::waitFor(ai->model().draftReleaseNotes());
        // The version goes out as typed, with its leading space.
        QCOMPARE(f.runner.lastRequest().body, QByteArray(R"({"version":" 2.0"})"));
        // Notes that aren't text are shown as indented JSON with the keys in order, a before b.
        QCOMPARE(ai->model().releaseNotes(), Outside(u"{\n  \"a\": [\n    true\n  ],\n  \"b\": 1\n}"_s));
        QCoreApplication::processEvents(); // the layout takes the notes' height
        // The JSON above has six lines, so the widget has to be at least six lines high to show
        // them without being cut.
        QTRY_VERIFY(ai->notesText()->height() >= ai->notesText()->fontMetrics().lineSpacing() * 6);
        Test::saveShot(*f.view, u"beta-report-ai"_s);

        // Leaving the tab ends its state; coming back reads the clusters again.
        f.choose(BetaReportModel::ReportTab::Summary);
        // The widget is gone with its tab, so ai mustn't be used from here on.
        QVERIFY(!f.view->aiTab());
        f.runner.clearRequests();
        f.choose(BetaReportModel::ReportTab::Ai);
        // The postmortem isn't saved with the tab, so only the clusters come back, by a new
        // request.
        QVERIFY(!f.view->aiTab()->model().postmortem());
        QTRY_COMPARE(f.count("GET", "/api/beta-testing/ai/clusters/r1"), 1);
    }

    // The report read again (Refresh, Ctrl+R) reads the AI tab's clusters again: a failed read-back's
    // banner goes with a good one, an action's failure stays.
    void aiTabReadsBackAgainWithTheReport()
    {
        ReportPage f;
        const QString saved = viewBase + u"ai/clusters/r1"_s;
        // A good status without a clusters list, so the read-back fails on the reply's shape.
        f.actions.insert(saved, FakeResponse::json(R"({"oops":1})"));
        f.loaded();
        f.choose(BetaReportModel::ReportTab::Ai);
        BetaReportAI *ai = f.view->aiTab();
        QVERIFY(ai);
        QTRY_VERIFY(ai->model().error().has_value());

        f.actions.insert(saved, FakeResponse::json(R"({"clusters":[{"label":"Cart"}]})"));
        f.runner.clearRequests();
        // Refreshing the report is enough: nothing is done to the AI tab itself, yet its clusters
        // are asked for once.
        f.view->model().refresh();
        QTRY_COMPARE(ai->model().clusters().size(), 1);
        QCOMPARE(f.count("GET", "/api/beta-testing/ai/clusters/r1"), 1);
        QCOMPARE(ai->model().error(), std::nullopt);

        // Now the error comes from an action the user started, not from the read-back.
        f.actions.insert(
            u"POST /api/beta-testing/ai/postmortem/r1"_s, FakeResponse::json(R"({"error":"ai down"})", 500));
        QCoro::waitFor(ai->model().generatePostmortem());
        QCOMPARE(ai->model().error(), u"ai down"_s);
        f.runner.clearRequests();
        f.view->model().refresh();
        QTRY_COMPARE(f.count("GET", "/api/beta-testing/ai/clusters/r1"), 1);
        // Both loads have to be over before the next check. Checked earlier, the error could still
        // be there only because the read-back hadn't ended.
        QTRY_VERIFY(!ai->model().busy() && f.view->model().loadState().kind == LoadState::Kind::Loaded);
        QCOMPARE(ai->model().error(), u"ai down"_s);
    }

    void aiErrorText_data()
    {
        QTest::addColumn<int>("status"); // 0: no answer
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        // Three different failures share this text: a 503 whatever its message, and messages
        // holding "not configured" or "providers failed".
        const QString none = u"No AI provider is available. Add one in Settings → AI Models."_s;
        QTest::newRow("503") << 503 << u"Busy"_s << none;
        QTest::newRow("not configured") << 500 << u"Model not configured"_s << none;
        QTest::newRow("providers failed") << 502 << u"All providers failed"_s << none;
        // The words are matched with their case, so this one is passed on as the runner wrote it.
        QTest::newRow("case matters") << 500 << u"Not Configured"_s << u"Not Configured"_s;
        QTest::newRow("other server error") << 500 << u"Cluster store down"_s << u"Cluster store down"_s;
        // The message plays no part in a 401, so the row leaves it empty.
        QTest::newRow("unauthorized")
            << 401 << QString() << u"Your runner session has expired. Sign in again."_s;
        QTest::newRow("no answer")
            << 0 << QString()
            << u"The runner isn't responding. It may be restarting; try again in a moment."_s;
    }
    void aiErrorText()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        // The status picks the kind of error. The "refused" given for no answer isn't in the
        // expected text, so the detail of an unreachable runner doesn't show.
        const RunnerError error = status == 0 ? RunnerError::unreachable(u"refused"_s)
            : status == 401                   ? RunnerError::unauthorized()
                                              : RunnerError::server(status, message);
        QTEST(BetaRequests::aiError(error).text(), "text");
    }

    void aiFailuresAndLinks()
    {
        ReportPage f;
        f.actions.insert(u"POST /api/beta-testing/ai/cluster-findings/r1"_s,
            FakeResponse::json(R"({"error":"AI providers failed"})", 502));
        f.actions.insert(
            u"POST /api/beta-testing/ai/postmortem/r1"_s, FakeResponse::json(R"({"postmortem":"Fine"})"));
        f.loaded();
        // A model without its tab: nothing is read until start() is called, so each request below
        // is one the test made. run() holds a value only after loaded().
        BetaReportAIModel model(*f.model, *f.view->model().run());
        QCoro::waitFor(model.clusterFindings());
        // "AI providers failed" holds the words looked for, so the runner's message is replaced by
        // advice.
        QCOMPARE(model.error(), u"No AI provider is available. Add one in Settings → AI Models."_s);
        QVERIFY(!model.busy());
        QCoro::waitFor(model.generatePostmortem());
        QCOMPARE(model.postmortem(), Outside(u"Fine"_s));
        QVERIFY(model.error().has_value()); // a success leaves the banner

        // Retry asks for the clusters again, but not while another action is busy.
        f.held.insert(u"POST /api/beta-testing/ai/postmortem/r1"_s);
        // Started without waiting: the reply is held, so waiting here would never end.
        detach(model.generatePostmortem());
        QTRY_COMPARE(f.runner.heldCount(), 1);
        // A retry that went ahead would clear the error first, so the error still being there
        // shows that it did nothing.
        model.retry();
        QVERIFY(model.error().has_value());
        f.runner.release(0, FakeResponse::json(R"({"postmortem":"Fine"})"));
        // Otherwise the later postmortem requests would be held too and their waits wouldn't end.
        f.held.clear();
        QTRY_VERIFY(!model.busy());
        f.actions.insert(u"POST /api/beta-testing/ai/cluster-findings/r1"_s,
            FakeResponse::json(R"({"clusters":[{"label":"Cart"}]})"));
        model.retry();
        // The error goes at once, before the new reply, while the clusters have to be waited for.
        QVERIFY(!model.error());
        QTRY_COMPARE(model.clusters().size(), 1);
        // The first failure and this retry. The retry refused while busy sent nothing.
        QCOMPARE(f.count("POST", "/api/beta-testing/ai/cluster-findings/r1"), 2);

        // A postmortem reply without its text takes the earlier one away, and so do notes of null.
        f.actions.insert(u"POST /api/beta-testing/ai/postmortem/r1"_s, FakeResponse::json(R"({"other":1})"));
        QCoro::waitFor(model.generatePostmortem());
        QVERIFY(!model.postmortem());
        QVERIFY(!model.error());
        const QString notes = u"POST /api/beta-testing/ai/release-notes/w"_s;
        // Each round first gets real notes, so that there is something for the empty reply to take
        // away. Null and a missing field are treated alike.
        for (const char *none : { R"({"notes":null})", R"({})" }) {
            f.actions.insert(notes, FakeResponse::json(R"({"notes":"v1"})"));
            QCoro::waitFor(model.draftReleaseNotes());
            QCOMPARE(model.releaseNotes(), Outside(u"v1"_s));
            f.actions.insert(notes, FakeResponse::json(none));
            QCoro::waitFor(model.draftReleaseNotes());
            QVERIFY2(!model.releaseNotes(), none);
        }
        QVERIFY(!model.error());
        // A reply of the wrong shape still fails and says so.
        f.actions.insert(
            u"POST /api/beta-testing/ai/cluster-findings/r1"_s, FakeResponse::json(R"({"clusters":{}})"));
        QCoro::waitFor(model.clusterFindings());
        // The clusters from before stay when a new reply can't be read. That differs from a
        // postmortem without its text, which is a readable reply.
        QCOMPARE(model.clusters().size(), 1);
        QCOMPARE(model.error(), u"The runner's reply couldn't be read."_s);

        // The read-back of saved clusters says its failure, and Retry reads back again; a 404 is none.
        const QString saved = u"GET /api/beta-testing/ai/clusters/r1"_s;
        f.actions.insert(saved, FakeResponse::json(R"({"error":"clusters broke"})", 500));
        BetaReportAIModel fresh(*f.model, *f.view->model().run());
        // start() is what reads the saved clusters, and it does so by GET, unlike the POST that
        // makes new ones.
        fresh.start();
        QTRY_COMPARE(fresh.error(), u"clusters broke"_s);
        QVERIFY(fresh.clusters().isEmpty());
        f.actions.insert(saved, FakeResponse::json(R"({"clusters":[{"label":"Saved"}]})"));
        fresh.retry();
        QTRY_COMPARE(fresh.clusters().size(), 1);
        QVERIFY(!fresh.error());
        // A 404 means that no clusters were ever saved for this run, which is no failure to tell
        // the user about.
        f.actions.insert(saved, FakeResponse::json(R"({"error":"Not Found"})", 404));
        BetaReportAIModel never(*f.model, *f.view->model().run());
        never.start();
        // The first start, its retry and this start make three. Waiting for the request first
        // means the error isn't checked before anything was asked.
        QTRY_COMPARE(f.count("GET", "/api/beta-testing/ai/clusters/r1"), 3);
        QTRY_VERIFY(!never.error());

        const auto cluster = [](const char *json) { return Test::decoded<BetaReportAIModel::Cluster>(json); };
        // A confidence up to 1 is a fraction and one above it a percentage, as with a page's
        // coverage: 1 stays 1.0, 1.5 becomes 0.015 and 82 becomes 0.82.
        QCOMPARE(cluster(R"({"confidence":0.82})").confidence, 0.82);
        QCOMPARE(cluster(R"({"confidence":1})").confidence, 1.0);
        QCOMPARE(cluster(R"({"confidence":1.5})").confidence, 0.015);
        QCOMPARE(cluster(R"({"confidence":82})").confidence, 0.82);
        // Only the number of ids is kept, not the ids. The label left out stays empty here; the
        // word "Cluster" comes in only when the row is shown.
        QCOMPARE(
            cluster(R"({"findingIds":["a","b"]})"), (BetaReportAIModel::Cluster { std::nullopt, 2, {}, {} }));
        // A cluster reads as the runner writes it: a label of a number is its text, ids that are no
        // list count none, a confidence of text is its number.
        QCOMPARE(cluster(R"({"label":7})").label, Outside(u"7"_s));
        QCOMPARE(cluster(R"({"findingIds":{"a":1}})").findings, 0);
        QCOMPARE(cluster(R"({"findingIds":["a"]})").findings, 1);
        // Entries are counted without looking at their type, so the number, the null, the object
        // and the list make 4.
        QCOMPARE(cluster(R"({"findingIds":[7,null,{"id":"a"},["b"]]})").findings, 4);
        QCOMPARE(cluster(R"({"confidence":"82"})").confidence, 0.82);
    }
};

PELORIN_TEST(tst_BetaReportView)
#include "tst_BetaReportView.moc"
