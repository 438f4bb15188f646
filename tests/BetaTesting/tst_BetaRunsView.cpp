/*
 * Drives a webapp's page of runs and tests as a user would, through its tabs, tables, menus, keys
 * and sheets, over scripted runner replies. PageReady builds and shows the page, waits for its
 * first load and clears the request log. A test then changes a reply or the selection, acts, and
 * compares the visible text, the route on top of the navigation path or the requests sent. Replies
 * have to be in place before the action that fetches them, and results that arrive through the
 * event loop are awaited with the QTRY macros.
 */
#include "BetaTesting/BetaConcurrentFlowsView.h"
#include "BetaTesting/BetaFlowsModel.h"
#include "BetaTesting/BetaGeoRegionsModel.h"
#include "BetaTesting/BetaGeoRegionsView.h"
#include "BetaTesting/BetaRunsModel.h"
#include "BetaTesting/BetaRunsTables.h"
#include "BetaTesting/BetaRunsView.h"
#include "BetaTesting/BetaStartRunModel.h"
#include "BetaTesting/BetaStartRunSheet.h"
#include "BetaTesting/BetaTestEditor.h"
#include "BetaTesting/BetaTestEditorModel.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTesting/BetaWebappEditor.h"
#include "BetaTesting/BetaWebappEditorModel.h"
#include "BetaTestingFixture.h"
#include "JsonFixture.h"
#include "TestRegistry.h"
#include "TestingKit/TestingRoles.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

const QString pageRunsKey = u"GET /api/beta-testing/projects/w%2F1/runs"_s;
const QString pageTestsKey = u"GET /api/beta-testing/projects/w%2F1/tests"_s;

// The runner's order here is old, live, undated, while the page shows live, old, undated. The gaps
// are deliberate inputs: "undated" has no start, counts or duration and names a test that is not
// listed, and "live" has a parent run instead of a test.
const QByteArray someRuns = R"({"runs":[
  {"id":"old","status":"completed","startedAt":"2025-12-01T00:00:00Z","findingsCount":3,"criticalCount":0,"highCount":2,"pagesVisited":9,"durationMs":65000,"testId":"t1"},
  {"id":"live","status":"running","phaseDetail":"Exploring /cart","startedAt":"2025-12-31T23:58:30Z","findingsCount":5,"criticalCount":1,"pagesVisited":2,"parentRunId":"old"},
  {"id":"undated","status":"pending","testId":"gone"}]})";
// t1 has an empty objective beside a description, trailing spaces in its name and a cron stored
// while its schedule is off. Each test gives just one of the two budget limits, so the other has
// to show as unknown.
const QByteArray someTests = R"({"tests":[
  {"id":"t1","name":"Checkout  ","objective":"","description":"Pays by card","testScenarios":["a","b"],"maxPages":40,"scheduleEnabled":false,"scheduleCron":"0 9 * * *","totalRuns":7},
  {"id":"t2","name":"Search","objective":"Find things","maxInteractions":80,"scheduleEnabled":true,"scheduleCron":"0 9 * * 1"}]})";

// Flattens a menu for comparison: a separator becomes "-" and a disabled action gets " (off)"
// after its text. A null menu gives an empty list, the same as a menu without actions.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    if (!menu)
        return texts;
    for (QAction *action : menu->actions())
        texts.append(
            action->isSeparator() ? u"-"_s : action->text() + (action->isEnabled() ? u""_s : u" (off)"_s));
    return texts;
}

// Matches the whole text, including a closing "…". Returns null for a null menu or when nothing
// matches, so a caller that triggers the result needs the action to be there.
QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *a : menu ? menu->actions() : QList<QAction *>())
        if (a->text() == text)
            return a;
    return nullptr;
}

// The defaults give a scheduled webapp with three runs and two tests; a test passes its own JSON
// to vary one of them.
struct PageReady : Test::BetaTestingFixture
{
    // Declared before `view`, which is constructed with it, so the path is built first and
    // destroyed last.
    NavPath path;
    std::unique_ptr<BetaRunsView> view;
    explicit PageReady(const QByteArray &project
        = R"({"id":"w/1","name":"Shop","url":"https:\/\/shop.example.com\/app","scheduleEnabled":true})",
        const QByteArray &runs = someRuns, const QByteArray &tests = someTests)
    {
        // Both replies are set before the page exists, because the wait below needs its first load
        // to succeed.
        actions.insert(pageRunsKey, FakeResponse::json(runs));
        actions.insert(pageTestsKey, FakeResponse::json(tests));
        makeReady();
        view = std::make_unique<BetaRunsView>(*model, Test::decoded<BetaProject>(Test::json(project)), path);
        view->resize(1280, 820);
        view->show();
        QTRY_COMPARE(view->model().loadState(), LoadState::loaded());
        // From here on the counts cover just what the test itself causes.
        runner.clearRequests();
    }
    // Reads through the table's own model, so `row` is the displayed position under the current
    // sort, not the index in the runner's list.
    QString cell(int row, int column) const
    {
        return view->runsTable()->model()->index(row, column).data().toString();
    }
    // Empty while the top of the path holds no beta route, which lets a test wait for the page to
    // open one.
    std::optional<BetaRoute> top() const { return BetaRoute::fromVariant(path.top()); }
};

} // namespace

class tst_BetaRunsView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tilesTabsAndFreshTabContent()
    {
        PageReady f;
        const QList<StatTile *> &tiles = f.view->tiles();
        QCOMPARE(tiles[0]->valueLabel()->text(), u"3"_s);
        QCOMPARE(tiles[0]->detailLabel()->text(), u"Scheduled"_s); // no cron stored
        // "live" started on 31 December and "old" on 1 December, so this is the 5 of "live", not
        // the 3 of "old".
        QCOMPARE(tiles[1]->valueLabel()->text(), u"5"_s); // the run started last
        QCOMPARE(tiles[2]->valueLabel()->text(), u"1"_s);
        QCOMPARE(tiles[3]->valueLabel()->text(), u"2"_s);
        QCOMPARE(tiles[3]->detailLabel()->text(), u"Login: None"_s);
        QCOMPARE(f.view->tabPicker()->options(),
            QStringList({ u"Runs"_s, u"Tests"_s, u"Concurrent Flows"_s, u"Geo Regions"_s }));

        // A tab made afresh is a new widget each time it is chosen, and goes when another is.
        f.view->setTab(BetaRunsView::Tab::Flows);
        // A QPointer turns null when its widget is destroyed. The check after the switch polls, as
        // the deletion may happen later in the event loop.
        QPointer<QWidget> flows = f.view->tabContent();
        f.view->setTab(BetaRunsView::Tab::Tests);
        QTRY_VERIFY(!flows);
        f.view->setTab(BetaRunsView::Tab::Flows);
        QVERIFY(f.view->tabContent() && f.view->tabContent() != flows);
        int made = 0;
        // The page is given a function that makes the widget, not the widget itself. Adding the
        // tab leaves the current one selected, and choosing it once runs the function once.
        f.view->addTab(u"Extra"_s, [&made] {
            ++made;
            return new QLabel(u"extra"_s);
        });
        QCOMPARE(f.view->tabPicker()->options().size(), 5);
        QCOMPARE(f.view->tabPicker()->currentIndex(), int(BetaRunsView::Tab::Flows));
        // The four built-in tabs take indexes 0 to 3, so the added one is 4.
        f.view->setTab(4);
        QCOMPARE(made, 1);
        QCOMPARE(qobject_cast<QLabel *>(f.view->tabContent())->text(), u"extra"_s);
    }

    // The page's Refresh (Ctrl+R presses it) loads a tab of its own lists again: a failed one's
    // failure goes with a good load.
    void refreshReloadsTheFlowsAndRegionsTabs()
    {
        PageReady f;
        // Looks the content up again on each call, since it belongs to whichever tab is current.
        // `tab` must be that tab: for the other type the cast gives null.
        const auto stateOf = [&](BetaRunsView::Tab tab) {
            QWidget *content = f.view->tabContent();
            if (tab == BetaRunsView::Tab::Flows)
                return qobject_cast<BetaConcurrentFlowsView *>(content)->model().loadState();
            return qobject_cast<BetaGeoRegionsView *>(content)->model().loadState();
        };
        const struct
        {
            BetaRunsView::Tab tab;
            QString route;
            QByteArray good;
        } cases[] = {
            { BetaRunsView::Tab::Flows, u"GET /api/beta-testing/projects/w%2F1/concurrent-flows"_s,
                R"({"flows":[]})" },
            { BetaRunsView::Tab::Geo, u"GET /api/beta-testing/projects/w%2F1/geo-regions"_s,
                R"({"regions":[]})" },
        };
        for (const auto &c : cases) {
            // The failure has to be scripted before the tab is chosen, because choosing it makes
            // the content that loads.
            f.actions.insert(c.route, FakeResponse::json(R"({"error":"down"})", 500));
            f.view->setTab(c.tab);
            QTRY_VERIFY2(stateOf(c.tab).isFailed(), qPrintable(c.route));
            // Swapped in after the failure has been seen; any earlier and the first load might
            // succeed, leaving nothing for Refresh to clear.
            f.actions.insert(c.route, FakeResponse::json(c.good));
            // Finds the button the shortcut would press for this page, so the click takes the same
            // way as the key.
            RefreshButton *refresh = RefreshButton::keyTarget(f.view.get());
            QVERIFY(refresh);
            refresh->click();
            QTRY_COMPARE(stateOf(c.tab), LoadState::loaded());
        }
    }

    void tilesWithoutRunsAndWithoutSchedule()
    {
        PageReady f(R"({"id":"w/1","name":"Shop","url":"not a url"})", R"({"runs":[]})", R"({"tests":[]})");
        QCOMPARE(f.view->tiles()[0]->valueLabel()->text(), u"0"_s);
        QCOMPARE(f.view->tiles()[0]->detailLabel()->text().trimmed(), QString()); // a blank keeps the height
        QCOMPARE(f.view->tiles()[1]->valueLabel()->text(), u"0"_s);
        QCOMPARE(f.view->tiles()[2]->valueLabel()->text(), u"0"_s);
        QCOMPARE(f.view->runsOverlay()->showing(), LoadingOverlay::Showing::Empty);
        // U+2068 and U+2069 isolate the direction of the text between them, so an address from
        // outside cannot reorder the sentence around it.
        QCOMPARE(f.view->findChild<QLabel *>(u"runsEmptyText"_s)->text(),
            u"Start a beta test to have Pelorin explore \u2068not a url\u2069 and report what breaks."_s);
        // A right-to-left schedule keeps the word before it in its place.
        PageReady scheduled(
            R"({"id":"w/1","name":"Shop","url":"x","scheduleEnabled":true,"scheduleCron":"\u05d0 9 * * 1"})",
            R"({"runs":[]})", R"({"tests":[]})");
        QCOMPARE(
            scheduled.view->tiles()[0]->detailLabel()->text(), u"Scheduled \u2068\u05d0 9 * * 1\u2069"_s);
        // An address that is no URL leaves the menu ending with the divider.
        std::unique_ptr<QMenu> menu(f.view->webappMenu(nullptr));
        QCOMPARE(menuTexts(menu.get()),
            QStringList({ u"Edit Webapp…"_s, u"New Test…"_s, u"Compare Runs…"_s, u"-"_s }));
    }

    // A findings count the runner left out is unknown: "—" in the latest run's tile and in its
    // cell, never 0, and it sorts below a run that found none.
    void aFindingsCountLeftOutIsUnknown()
    {
        PageReady f(R"({"id":"w/1","name":"Shop","url":"https:\/\/shop.example.com"})", R"({"runs":[
            {"id":"zero","status":"completed","startedAt":"2025-12-01T00:00:00Z","findingsCount":0,
             "criticalCount":0,"highCount":1,"mediumCount":0,"lowCount":0},
            {"id":"new","status":"completed","startedAt":"2025-12-02T00:00:00Z"}]})");
        using C = BetaRunsTableModel::Column;
        QCOMPARE(f.view->tiles()[1]->valueLabel()->text(), u"—"_s);
        QCOMPARE(f.view->tiles()[2]->valueLabel()->text(), u"—"_s); // Critical (latest)
        // Rows are newest first: row 0 is "new", without counts, and row 1 is "zero".
        QCOMPARE(f.cell(0, C::Findings), u"—"_s);
        QCOMPARE(f.cell(1, C::Findings), u"0"_s);
        // The order is critical, high, medium, low, and each missing count gets its own dash.
        // "zero" has one high finding and so reads 0 / 1 / 0 / 0.
        QCOMPARE(f.cell(0, C::Severities), u"— / — / — / —"_s);
        QCOMPARE(f.cell(1, C::Severities), u"0 / 1 / 0 / 0"_s);
        // Sorting by the column already sorted turns the order round, whatever order is passed.
        // The second pass therefore covers the other direction, and the rows to expect follow from
        // sortOrder() rather than from the argument. Ascending puts "—" in row 0 and "0" in row 1;
        // descending swaps them.
        for (int click = 0; click < 2; ++click) {
            f.view->runsRows()->sort(C::Findings, Qt::AscendingOrder);
            QCOMPARE(f.view->runsRows()->sortColumn(), int(C::Findings));
            const bool ascending = f.view->runsRows()->sortOrder() == Qt::AscendingOrder;
            QCOMPARE(f.cell(ascending ? 0 : 1, C::Findings), u"—"_s);
            QCOMPARE(f.cell(ascending ? 1 : 0, C::Findings), u"0"_s);
        }
    }

    // Narrow (the page beside the agent panel in the smallest window), the Started column still
    // paints each run's date whole: the other columns give way, or the table scrolls sideways.
    void startedDatesReadWholeWhenNarrow()
    {
        PageReady f;
        QTableView *table = f.view->runsTable();
        using C = BetaRunsTableModel::Column;
        for (const int width : { 500, 1280 }) {
            f.view->resize(width, 820);
            // Gives the resize and the layout changes that follow from it several rounds of the
            // event loop to settle before widths are read.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            const QAbstractItemView *view = table; // sizeHintForColumn is public there
            const int wanted = view->sizeHintForColumn(C::Started); // the delegate's, over the rows
            // On failure the message gives the viewport's width, the width the dates need and the
            // width they got.
            QVERIFY2(table->columnWidth(C::Started) >= wanted,
                qPrintable(QString::number(table->viewport()->width()) + u" wide: the dates take "_s
                    + QString::number(wanted) + u" in "_s + QString::number(table->columnWidth(C::Started))));
        }
    }

    void runCellsFollowTheirRules()
    {
        PageReady f;
        // The testers watch both models until the test ends, so the ticking clock, the sorts and
        // the reload below are checked for consistent model signals as well.
        QAbstractItemModelTester runsTester(
            f.view->runsRows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester testsTester(
            f.view->testsRows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        using C = BetaRunsTableModel::Column;
        // Newest start first; an undated run counts as the oldest.
        QCOMPARE(f.cell(0, C::Status), u"Running"_s);
        QCOMPARE(f.cell(2, C::Status), u"Pending"_s);
        QCOMPARE(f.view->runsTable()->model()->index(0, C::Status).data(TestingRoles::Detail).toString(),
            u"Exploring /cart"_s);
        // "old" carries no phase detail, and the role then holds no value at all instead of an
        // empty string.
        QVERIFY(!f.view->runsTable()->model()->index(1, C::Status).data(TestingRoles::Detail).isValid());
        // "live" names a parent run, and that decides its label.
        QCOMPARE(f.cell(0, C::Test), u"Child run"_s);
        QCOMPARE(f.cell(1, C::Test), u"Checkout  "_s);
        QCOMPARE(f.cell(2, C::Test), u"Quick run"_s); // its test is gone
        // "old" has no critical findings and 2 high ones, so the detail names the worst severity
        // that was found.
        QCOMPARE(f.view->runsTable()->model()->index(1, C::Findings).data(TestingRoles::Detail).toString(),
            u"high"_s);
        QCOMPARE(f.cell(2, C::Started), u"—"_s);
        QCOMPARE(f.cell(2, C::Duration), u"—"_s);
        // 65000 ms is 65 seconds, so 1m 5s.
        QCOMPARE(f.cell(1, C::Duration), u"1m 5s"_s);
        // An active run counts from its start, once a second.
        QCOMPARE(f.cell(0, C::Duration), u"1m 30s"_s);
        f.clock.advance(2000);
        QTRY_COMPARE(f.cell(0, C::Duration), u"1m 32s"_s);
        Test::saveShot(*f.view, u"beta-webapp"_s);
        Theme::apply(true);
        f.view->resize(960, 600);
        QCoreApplication::processEvents();
        Test::saveShot(*f.view, u"beta-webapp-dark-narrow"_s);
        // The theme is set through a static call and not on this page, so the light one is put
        // back for what follows.
        Theme::apply(false);

        // Headers sort; Test and the counts do not.
        f.view->runsRows()->sort(C::Pages, Qt::AscendingOrder);
        QCOMPARE(f.cell(0, C::Pages), u"0"_s);
        QCOMPARE(f.cell(2, C::Pages), u"9"_s);
        f.view->runsRows()->sort(C::Pages, Qt::AscendingOrder);
        QCOMPARE(f.cell(0, C::Pages), u"9"_s);
        // Test is not sortable, so the request changes nothing and 9 stays on top.
        f.view->runsRows()->sort(C::Test, Qt::AscendingOrder);
        QCOMPARE(f.cell(0, C::Pages), u"9"_s);
        f.view->runsRows()->sort(C::Status, Qt::AscendingOrder);
        QCOMPARE(f.cell(0, C::Status), u"Completed"_s); // by the word, not by any rank
        // A reload under an active sort must neither lose nor repeat rows.
        QCoro::waitFor(f.view->model().reload());
        QCOMPARE(f.view->runsRows()->rowCount(), 3);
    }

    void runMenusDependOnTheRunAndTheSelection()
    {
        PageReady f;
        // Made with a null parent, so the menu belongs to the caller, here the unique_ptr.
        std::unique_ptr<QMenu> live(f.view->runMenuFor({ u"live"_s }, nullptr));
        // A running run can be stopped, while its report and deletion are present but disabled.
        // For the finished run below, Stop is left out altogether.
        QCOMPARE(menuTexts(live.get()),
            QStringList({ u"Open Findings"_s, u"Open Report (off)"_s, u"Stop Run"_s, u"-"_s, u"Copy Run ID"_s,
                u"Delete Run… (off)"_s }));
        std::unique_ptr<QMenu> done(f.view->runMenuFor({ u"old"_s }, nullptr));
        QCOMPARE(menuTexts(done.get()),
            QStringList(
                { u"Open Findings"_s, u"Open Report"_s, u"-"_s, u"Copy Run ID"_s, u"Delete Run…"_s }));
        menuAction(done.get(), u"Copy Run ID"_s)->trigger();
        QCOMPARE(QApplication::clipboard()->text(), u"old"_s);
        menuAction(done.get(), u"Open Report"_s)->trigger();
        QCOMPARE(f.top()->kind, BetaRoute::Kind::Report);
        QCOMPARE(f.top()->title, u"Shop"_s);
        // An empty selection or an id that is not listed gives no menu at all, not an empty one.
        QVERIFY(!f.view->runMenuFor({}, nullptr));
        QVERIFY(!f.view->runMenuFor({ u"nowhere"_s }, nullptr));

        // Two runs: only the comparison, the earlier start first, an undated run earliest.
        std::unique_ptr<QMenu> two(f.view->runMenuFor({ u"live"_s, u"undated"_s }, nullptr));
        QCOMPARE(menuTexts(two.get()), QStringList({ u"Compare Runs"_s }));
        two->actions().first()->trigger();
        // The arguments are the webapp, the earlier run and the later run. "undated" comes first
        // although it was passed as the second of the pair here.
        QCOMPARE(*f.top(), BetaRoute::compare(u"w/1"_s, u"undated"_s, u"live"_s));
        // One of them not listed: nothing to compare with.
        std::unique_ptr<QMenu> stale(f.view->runMenuFor({ u"live"_s, u"gone"_s }, nullptr));
        QCOMPARE(menuTexts(stale.get()), QStringList({ u"Compare Runs (off)"_s }));

        // The toolbar's comparison shows only for exactly two selected, listed runs.
        const auto menuHas = [&f](const QString &text) {
            std::unique_ptr<QMenu> menu(f.view->webappMenu(nullptr));
            return menuAction(menu.get(), text) != nullptr;
        };
        f.view->model().setSelection({ u"old"_s });
        QVERIFY(!menuHas(u"Compare Selected Runs"_s));
        f.view->model().setSelection({ u"old"_s, u"live"_s });
        QVERIFY(menuHas(u"Compare Selected Runs"_s));
        QVERIFY(menuHas(u"Open Webapp in Browser"_s));
        // The selection set on the model has reached the table, which now has both rows selected.
        QCOMPARE(f.view->runsTable()->selectionModel()->selectedRows().size(), 2);
        f.view->model().setSelection({ u"old"_s, u"live"_s, u"undated"_s });
        QVERIFY(!menuHas(u"Compare Selected Runs"_s));
    }

    void stopAndDeleteReloadAndReportFailures()
    {
        PageReady f;
        f.view->model().setSelection({ u"old"_s, u"live"_s });
        // The wait ends after the stop and the reload it brings, so both requests can be counted
        // at once.
        QCoro::waitFor(f.view->model().stop(u"live"_s));
        QCOMPARE(f.count("POST", "/api/beta-testing/runs/live/stop"), 1);
        QCOMPARE(f.runner.requests().first().body, QByteArray("{}"));
        QCOMPARE(f.count("GET", "/api/beta-testing/projects/w%2F1/runs"), 1);

        f.actions.insert(
            u"DELETE /api/beta-testing/runs/old"_s, FakeResponse::json(R"({"error":"locked"})", 409));
        QCoro::waitFor(f.view->model().deleteRun(u"old"_s));
        QCOMPARE(f.view->model().actionError().value()->message, u"locked"_s);
        QVERIFY(f.view->banner()->isVisibleTo(f.view.get()));
        QVERIFY(f.view->model().selection().contains(u"old"_s)); // kept after a failure
        // A failed delete reloads too: one GET from the stop and one from this.
        QCOMPARE(f.count("GET", "/api/beta-testing/projects/w%2F1/runs"), 2);

        // Without the scripted 409 the fixture's own answer applies, and the delete goes through.
        f.actions.remove(u"DELETE /api/beta-testing/runs/old"_s);
        QCoro::waitFor(f.view->model().deleteRun(u"old"_s));
        // The deleted run leaves the selection and the other selected run stays.
        QCOMPARE(f.view->model().selection(), QSet<QString>({ u"live"_s }));
        // Retry clears the banner and sends the failed delete again.
        f.view->banner()->retryButton()->click();
        QVERIFY(!f.view->model().actionError().value());
        // Three deletes: the refused one, the direct repeat and the retry. The four loads are
        // those three and the one after the stop.
        QTRY_COMPARE(f.count("DELETE", "/api/beta-testing/runs/old"), 3);
        QTRY_COMPARE(f.count("GET", "/api/beta-testing/projects/w%2F1/runs"), 4);

        // An id holding a slash stays one segment of the path.
        QCoro::waitFor(f.view->model().stop(u"a/../b"_s));
        // The slashes are encoded, so the ".." inside the id cannot act as a step up in the path.
        QCOMPARE(f.count("POST", "/api/beta-testing/runs/a%2F..%2Fb/stop"), 1);
    }

    // A run the runner listed without an id shows under an id of ours, which Stop and Delete never send.
    void aRunWithoutAnIdIsActedOnNowhere()
    {
        PageReady f(R"({"id":"w/1","name":"Shop"})", R"({"runs":[{"status":"running"}]})");
        QCOMPARE(f.view->model().runs().size(), 1);
        // The key stands in for the missing id and must not be empty, as the menu looks the run up
        // by it.
        const QString key = f.view->model().runs().first().id.key();
        QVERIFY(!key.isEmpty());
        std::unique_ptr<QMenu> menu(f.view->runMenuFor({ key }, nullptr));
        QVERIFY(menu);
        QAction *stop = menuAction(menu.get(), u"Stop Run"_s);
        QVERIFY(stop);
        stop->trigger();
        // Stop is refused inside the model and reported as an action error, the same way a failed
        // request would be.
        QTRY_VERIFY(f.view->model().actionError().value());
        QCOMPARE(f.view->model().actionError().value()->message,
            u"This item has no ID, so the request wasn't sent."_s);
        QCoro::waitFor(f.view->model().deleteRun(f.view->model().runs().first().id.wire()));
        // Neither Stop nor Delete may have reached the runner; loads are all that is allowed in
        // the log.
        for (const auto &request : f.runner.requests())
            QVERIFY2(request.method == "GET", qPrintable(request.path));
    }

    // A failed action on the runs stays with the runs and tests, not over the flows and regions,
    // which say their own failures.
    void theRunsBannerStaysOnTheRunsAndTestsTabs()
    {
        PageReady f;
        f.actions.insert(
            u"DELETE /api/beta-testing/runs/old"_s, FakeResponse::json(R"({"error":"locked"})", 409));
        QCoro::waitFor(f.view->model().deleteRun(u"old"_s));
        QVERIFY(f.view->banner()->isVisibleTo(f.view.get()));
        // Runs comes last, so the loop also checks that the banner returns after the tabs that
        // hide it.
        for (const auto tab : { BetaRunsView::Tab::Tests, BetaRunsView::Tab::Flows, BetaRunsView::Tab::Geo,
                 BetaRunsView::Tab::Runs }) {
            f.view->setTab(tab);
            const bool own = tab == BetaRunsView::Tab::Runs || tab == BetaRunsView::Tab::Tests;
            QCOMPARE(f.view->banner()->isVisibleTo(f.view.get()), own);
        }
    }

    void deleteKeyActsOnOneFinishedRunOnly()
    {
        PageReady f;
        // Selects the runs, presses delete and returns the question's text, or an empty string
        // when nothing was asked. The box is deleted each time; otherwise the next call's
        // findChild could return the old one.
        const auto asks = [&f](QSet<QString> ids) {
            f.view->model().setSelection(std::move(ids));
            f.view->deleteSelectedRun();
            QMessageBox *box = f.view->findChild<QMessageBox *>();
            const QString text = box ? box->text() + u" | "_s + box->informativeText() : QString();
            delete box;
            return text;
        };
        // No question for a run still under way, nor below for two runs at once.
        QCOMPARE(asks({ u"live"_s }), QString());
        QCOMPARE(asks({ u"old"_s, u"undated"_s }), QString());
        QVERIFY(asks({ u"old"_s }).startsWith(u"Delete this run? | Removes the run from "_s));
        QVERIFY(asks({ u"old"_s }).endsWith(u" and its 3 findings."_s));
        // A run with neither a start nor a findings count: the date becomes "—" and the number is
        // dropped instead of being shown as 0.
        f.view->askDeleteRun(BetaRun {});
        QMessageBox *box = f.view->findChild<QMessageBox *>();
        QCOMPARE(box->informativeText(), u"Removes the run from — and its findings."_s);
        delete box;
    }

    void startOpensTheRunPageBeforeTheReload()
    {
        PageReady f;
        f.view->findChild<QToolButton *>(u"startBetaTest"_s)->click();
        QCOMPARE(f.view->startItem()->id(), u"quick"_s);
        BetaStartRunSheet *sheet = f.view->startSheet();
        QVERIFY(sheet && sheet->isVisible());
        // A quick run belongs to no test, so the form's test id is empty.
        QCOMPARE(sheet->model().form().testId, QString());
        f.actions.insert(
            u"POST /api/beta-testing/projects/w%2F1/runs"_s, FakeResponse::json(R"({"runId":"r9"})"));
        // Holding the runs reply separates the two steps: the run's page has to open while the
        // list's reload is still unanswered.
        f.held.insert(pageRunsKey);
        sheet->startButton()->click();
        QTRY_VERIFY(f.top().has_value());
        // The route takes the run's id from the reply and its title from the webapp's name.
        QCOMPARE(*f.top(), BetaRoute::run(u"r9"_s, Outside(u"Shop"_s)));
        QTRY_COMPARE(f.runner.heldCount(), 1); // the reload comes after
        QTRY_VERIFY(!f.view->startItem());

        // A named test's item carries its id, and the sheet starts from it.
        std::unique_ptr<QMenu> menu(f.view->testMenuFor({ u"t2"_s, u"t1"_s }, nullptr));
        QCOMPARE(menuTexts(menu.get()),
            QStringList({ u"Run Test…"_s, u"Edit Test…"_s, u"Duplicate"_s, u"-"_s, u"Delete Test…"_s }));
        menu->actions().first()->trigger();
        QCOMPARE(f.view->startItem()->id(), u"t1"_s); // the first in the runner's order
        // The limit comes from the stored test t1, which shows that the sheet was filled from it.
        QCOMPARE(f.view->startSheet()->model().form().maxPages, 40);
        f.view->startSheet()->reject();
        QTRY_VERIFY(!f.view->startItem());
        QVERIFY(!f.view->testMenuFor({}, nullptr));
    }

    // A test's objective of a megabyte in many lines: its row's second line holds the first line's
    // bounded start, made once, not the whole text each paint lays out; so does a megabyte schedule.
    // A status of the runner's own is titled from its word: the cell holds its bounded start, and
    // the run still reads as that status.
    void anUnknownStatusShowsItsStart()
    {
        // 1 << 20 makes a status of 1,048,576 letters. The limit checked below allows one
        // character more than rowLimit, for the ellipsis.
        PageReady f(R"({"id":"w/1","name":"Shop"})",
            QStringLiteral(R"({"runs":[{"id":"r1","status":"%1"}]})").arg(QString(1 << 20, u's')).toUtf8(),
            R"({"tests":[]})");
        QTRY_COMPARE(f.view->runsRows()->rowCount(), 1);
        const QString shown = f.cell(0, BetaRunsTableModel::Column::Status);
        QVERIFY2(shown.startsWith(u"Sss") && shown.size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(shown.size())));
    }

    void aLongObjectiveIsShownByItsStart()
    {
        // The doubled backslash leaves a backslash and an n in the JSON text, which decoding turns
        // into a line break. The first line is therefore just "look".
        const QString objective = QString(u"look\\n"_s) + QString(1 << 20, u'o');
        PageReady f(R"({"id":"w/1","name":"Shop"})", R"({"runs":[]})",
            QStringLiteral(R"({"tests":[{"id":"t1","name":"Long","objective":"%1",
                "scheduleEnabled":true,"scheduleCron":"%2"}]})")
                .arg(objective, QString(1 << 20, u'c'))
                .toUtf8());
        QAbstractItemModel *rows = f.view->testsTable()->model();
        QTRY_COMPARE(rows->rowCount(), 1);
        const QString detail
            = rows->index(0, BetaTestsTableModel::Name).data(TestingRoles::Detail).toString();
        QVERIFY2(detail.size() <= OutsideText::rowLimit + 1, qPrintable(QString::number(detail.size())));
        // The ellipsis marks that more lines follow, though the first line is far below the limit.
        QCOMPARE(detail, u"look\u2026"_s);
        const QString schedule = rows->index(0, BetaTestsTableModel::Schedule).data().toString();
        QVERIFY2(schedule.startsWith(u"ccc") && schedule.size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(schedule.size())));
    }

    void testRowsAndDeletion()
    {
        PageReady f;
        QAbstractItemModel *rows = f.view->testsTable()->model();
        using C = BetaTestsTableModel::Column;
        const auto cell = [rows](int row, int column, int role = Qt::DisplayRole) {
            return rows->index(row, column).data(role).toString();
        };
        QCOMPARE(cell(0, C::Name, TestingRoles::Detail), u"Pays by card"_s); // no objective
        QCOMPARE(cell(1, C::Name, TestingRoles::Detail), u"Find things"_s);
        QCOMPARE(cell(0, C::Scenarios), u"2"_s);
        // The limit a test does not give shows as a dash, never as 0.
        QCOMPARE(cell(0, C::Budget), u"40 pages · — actions"_s);
        QCOMPARE(cell(1, C::Budget), u"— pages · 80 actions"_s);
        QCOMPARE(cell(0, C::Schedule), u"—"_s); // a stored cron while off
        QCOMPARE(cell(1, C::Schedule), u"0 9 * * 1"_s);
        QCOMPARE(cell(0, C::Runs), u"7"_s);
        QCOMPARE(cell(1, C::LastRun), u"—"_s);

        f.view->deleteSelectedTest(); // nothing selected
        QVERIFY(!f.view->findChild<QMessageBox *>());
        // Row 1 is t2, "Search"; its name is wrapped in direction isolates in the question.
        f.view->testsTable()->selectRow(1);
        f.view->deleteSelectedTest();
        QMessageBox *box = f.view->findChild<QMessageBox *>();
        QVERIFY(box);
        QCOMPARE(box->text(), u"Delete the test “\u2068Search\u2069”?"_s);
        QCOMPARE(box->informativeText(), u"Past runs of this test are kept."_s);
        delete box;

        f.actions.insert(
            u"DELETE /api/beta-testing/projects/w%2F1/tests/t2"_s, FakeResponse::closeWithoutAnswer());
        QCoro::waitFor(f.view->model().deleteTest(*f.view->model().test(u"t2"_s)));
        // The connection closes without a reply, so there is no error text from the runner to show
        // and the fixed message takes its place.
        QCOMPARE(f.view->model().actionError().value()->message, BetaTesting::unreachableText);
        // The list is loaded again even after this failure, and the test stays selected.
        QCOMPARE(f.count("GET", "/api/beta-testing/projects/w%2F1/tests"), 1);
        QCOMPARE(f.view->model().testSelection(), u"t2"_s);
    }

    void keysOpenTheSheetsAndASavedWebappReloadsItself()
    {
        PageReady f;
        // The shortcut is sent to the page as the active window. The same call is made again
        // below, after the sheet has closed.
        f.view->activateWindow();
        QTest::keyClick(f.view.get(), Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(f.view->startSheet());
        QCOMPARE(f.view->startItem()->id(), u"quick"_s);
        f.view->startSheet()->reject();
        QTRY_VERIFY(!f.view->startSheet());

        // The name here differs from the one in the form, so a title of "Shop 2" proves that the
        // page read the webapp again after saving instead of copying the form.
        f.projects = FakeResponse::json(
            R"({"projects":[{"id":"w/1","name":"Shop 2","url":"https:\/\/shop2.example.com"}]})");
        f.view->activateWindow();
        QTest::keyClick(f.view.get(), Qt::Key_E, Qt::ControlModifier);
        BetaWebappEditor *editor = nullptr;
        // The assignment sits inside the condition so that each poll looks for the editor again
        // until it exists.
        QTRY_VERIFY((editor = f.view->findChild<BetaWebappEditor *>()));
        QTRY_COMPARE(editor->model().form().name, u"Shop"_s); // filled from the page's webapp
        editor->saveButton()->click();
        QTRY_COMPARE(f.view->findChild<QLabel *>(u"pageTitle"_s)->text(), u"Shop 2"_s);
        QCOMPARE(f.view->model().toast().text(), u"Webapp saved"_s);
        QCOMPARE(f.count("PUT", "/api/beta-testing/projects/w%2F1"), 1);
    }

    void testEditorOpensOnNewCopiedOrStoredTests()
    {
        PageReady f;
        std::unique_ptr<QMenu> menu(f.view->testMenuFor({ u"t1"_s }, nullptr));
        // Index 2 follows Run Test and Edit Test.
        menu->actions().at(2)->trigger(); // Duplicate
        BetaTestEditor *editor = f.view->testEditor();
        QVERIFY(editor);
        const BetaTest &copy = editor->model().test();
        // The stored name is "Checkout" with two trailing spaces; trimming it before adding "
        // copy" avoids three spaces in the middle.
        QCOMPARE(copy.name, Outside(u"Checkout copy"_s)); // trimmed first
        // The empty id makes the copy a new test: the button reads "Create" and saving sends a
        // POST to the list. The scenarios come along, but the original's 7 runs do not.
        QVERIFY(copy.id.isEmpty());
        QCOMPARE(copy.webappId, u"w/1"_s);
        QCOMPARE(copy.totalRuns, 0);
        QCOMPARE(copy.testScenarios.size(), 2);
        QCOMPARE(editor->saveButton()->text(), u"Create"_s);
        editor->saveButton()->click();
        QTRY_VERIFY(!f.view->testEditor());
        QCOMPARE(f.count("POST", "/api/beta-testing/projects/w%2F1/tests"), 1);
        QCOMPARE(f.view->model().toast().text(), u"Test saved"_s);
        // A saved test brings one reload of the list, which may arrive after the editor has
        // closed.
        QTRY_COMPARE(f.count("GET", "/api/beta-testing/projects/w%2F1/tests"), 1);

        // The empty tests tab offers a new one.
        PageReady g(R"({"id":"w/1","name":"Shop"})", R"({"runs":[]})", R"({"tests":[]})");
        g.view->setTab(BetaRunsView::Tab::Tests);
        QCOMPARE(g.view->testsOverlay()->showing(), LoadingOverlay::Showing::Empty);
        g.view->findChild<QPushButton *>(u"emptyNewTest"_s)->click();
        QVERIFY(g.view->testEditor());
        QCOMPARE(g.view->testEditor()->windowTitle(), u"New Test"_s);
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
PELORIN_TEST(tst_BetaRunsView)
#include "tst_BetaRunsView.moc"
