/*
 * Drives the beta testing view's triage, knowledge base, finding age, overview and run comparison
 * pages as a user would, against canned runner replies. A test builds an InsightsPage, puts
 * replies into `actions` under keys such as "GET /path", and then picks a pane or pushes a route.
 * Replies are set first because opening a page starts its loads. Clicks and keys go to the real
 * widgets, and the checks read back widget texts, model state, the navigation path and the
 * requests the runner received. Replies arrive through the event loop, so the first check after a
 * request polls with QTRY, and plain checks follow once that state is reached.
 */
#include "AppFixture.h"
#include "BetaInsightsFixture.h"
#include "BetaTesting/BetaAggregateModel.h"
#include "BetaTesting/BetaAggregateView.h"
#include "BetaTesting/BetaFindingAgeModel.h"
#include "BetaTesting/BetaFindingBrowser.h"
#include "BetaTesting/BetaFindingBrowserModel.h"
#include "BetaTesting/BetaFindingInspector.h"
#include "BetaTesting/BetaInsightsViews.h"
#include "BetaTesting/BetaKnowledgeBaseModel.h"
#include "BetaTesting/BetaRunCompareModel.h"
#include "BetaTesting/BetaRunCompareView.h"
#include "BetaTesting/BetaTestingView.h"
#include "BetaTesting/BetaTriageQueueModel.h"
#include "BetaTestingFixture.h"
#include "Charts/StatsCharts.h"
#include "PageWidths.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "TestingKit/TestingRoles.h"
#include "TextContrast.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NavStack.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// Two entries share the id "shop", so tests can tell which one names it and that both are counted:
// the overview tile reads 3, and the knowledge picker holds 4 with "All webapps". "docs" lacks the
// optional keys.
const QByteArray insightWebapps = R"({"projects":[
  {"id":"shop","name":"Shop","githubRepo":"acme/shop","lastTestedAt":"2025-12-30T00:00:00Z"},
  {"id":"docs","name":"Docs"},
  {"id":"shop","name":"Shop twin"}]})";

// The findings are deliberately not in severity order, and each one lacks or strains something: c1
// has no page address and no discovery time, w1 has a severity outside the usual ranks, a webapp
// that isn't listed and no workflow status, and h1 and h2 tie on severity. Changing a row shifts
// the expected orders in several tests.
const QByteArray triageQueue = R"({"findings":[
  {"id":"h1","severity":"high","title":"Checkout hangs","projectId":"shop","runId":"run1","url":"https:\/\/shop.test\/cart?x=1","discoveredAt":"2025-12-20T00:00:00Z","workflowStatus":"in-progress"},
  {"id":"c1","severity":"critical","title":"Login broken","projectId":"docs","runId":"run2","workflowStatus":"wont-fix"},
  {"id":"w1","severity":"warning","title":"Odd","projectId":"gone","runId":"run3","discoveredAt":"2025-12-01T00:00:00Z"},
  {"id":"h2","severity":"high","title":"Slow page","projectId":"shop","runId":"run4","discoveredAt":"2025-12-25T00:00:00Z","workflowStatus":"verified"}]})";

// A null menu gives an empty list, so a comparison with the expected entries fails with a readable
// difference instead of crashing.
QStringList insightMenuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu ? menu->actions() : QList<QAction *>())
        texts.append(action->text());
    return texts;
}

// Reads through the model the table itself shows, so the order is the one on screen after sorting
// or filtering. With TestingRoles::Id, column 0 gives the ids, a compact way to state a row order.
QStringList cellTexts(QTableView *table, int column, int role = Qt::DisplayRole)
{
    QStringList cells;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        cells.append(table->model()->index(row, column).data(role).toString());
    return cells;
}

// Sends a true mouse click, so whether a section can be sorted at all is decided by the header and
// not bypassed. sectionViewportPosition already allows for scrolling; the section's middle has to
// lie inside the viewport for the click to land.
void clickHeaderOf(QTableView *table, int section)
{
    QHeaderView *header = table->horizontalHeader();
    const QPoint at(
        header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// A ready fixture with the whole beta testing view shown at 1280 by 820. The view refers to the
// base's `model`; as a member of the derived struct it is destroyed before the base's members are,
// so the view goes first.
struct InsightsPage : Test::BetaTestingFixture
{
    std::unique_ptr<BetaTestingView> view;
    explicit InsightsPage(const QByteArray &webapps = insightWebapps)
    {
        // Both replies are in place before makeReady() and before the view exists, so whichever
        // step asks first finds them. A test that wants another queue replaces the entry
        // afterwards, before it picks Triage.
        projects = FakeResponse::json(webapps);
        actions.insert(u"GET /api/beta-testing/findings/queue"_s, FakeResponse::json(triageQueue));
        makeReady();
        view = std::make_unique<BetaTestingView>(*model);
        view->resize(1280, 820);
        view->show();
        // The webapp list has to be in before a pane is picked: panes take their pickers and
        // webapp names from it.
        QTRY_COMPARE(view->model().loadState(), LoadState::loaded());
    }
    // Switches the pane through the model and returns the widget now shown as `Pane`; QWidget as
    // `Pane` fits when only the switch matters. Pointers from an earlier pick shouldn't be used
    // after another pane is picked, since the view builds a new one. A wrong type ends the program
    // through qFatal, because QVERIFY returns without a value and can't stand in a function that
    // returns one.
    template<class Pane> Pane *pick(BetaPane pane)
    {
        view->model().setPane(pane);
        auto *shown = qobject_cast<Pane *>(view->paneRoot());
        if (!shown)
            qFatal("the picked pane is not shown");
        return shown;
    }
    // Picks Triage and waits for its queue, so callers can check rows, selection and counts at
    // once. Tests of a failing first load must use pick() instead, as this one ends the program
    // when the queue doesn't load.
    BetaTriageQueueView *triage()
    {
        auto *pane = pick<BetaTriageQueueView>(BetaPane::Triage);
        if (!QTest::qWaitFor([pane] { return pane->model().loadState() == LoadState::loaded(); }))
            qFatal("the queue did not load");
        return pane;
    }
    // The pages pushed over the pane, in order and as variants, to be compared with
    // BetaRoute::toVariant(). It is empty while the pane itself shows.
    QVariantList routes() const { return view->model().path().routes(); }
    // Light at the usual size, then dark at the smallest window.
    void shots(const QString &name)
    {
        // Takes two pictures and then puts theme and size back. Points computed before a call
        // therefore still hold after it, which the age chart test relies on for its second click.
        Test::saveShot(*view, name + u"-light"_s);
        Theme::apply(true);
        view->resize(960, 600);
        // Lets the posted layout and palette events run, so the picture shows the new size and
        // scheme and not a mix of both.
        QCoreApplication::processEvents();
        Test::saveShot(*view, name + u"-dark-narrow"_s);
        // Theme::apply takes no view: the scheme belongs to the whole application, and one left
        // dark would carry over into the tests that run next.
        Theme::apply(false);
        view->resize(1280, 820);
    }
};

} // namespace

// Every test slot makes its own InsightsPage, so replies, requests and navigation don't leak
// between tests; only the scheme and the clipboard are shared by the process. A slot ending in
// _data supplies the rows for the slot of the same name without that ending, which runs once per
// row.
class tst_BetaInsightsViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Walks the queue with keys alone. The order is c1, h1, h2, w1: J goes from c1 to h1,
    // confirming h1 moves the selection on to h2, and confirming h2 fails once and then succeeds
    // through Retry, which brings the counter to 2.
    void triageKeysReviewFromTheTableAndThePaneStartsAfresh()
    {
        InsightsPage f;
        BetaTriageQueueView *pane = f.triage();
        BetaFindingBrowser *browser = pane->browser();
        QCOMPARE(pane->countLabel()->text(), u"4 to review"_s);
        QVERIFY(!pane->cutLabel()->isVisible()); // the whole queue
        QVERIFY(!pane->reviewedLabel()->isVisible());
        // Nothing was clicked: the pane itself selects the first row, the critical finding,
        // although h1 comes first in the reply.
        QCOMPARE(pane->model().selection(), std::optional(u"c1"_s));
        QTRY_VERIFY(browser->showsInspector());
        f.shots(u"beta-triage"_s);

        QTableView *table = browser->table();
        // With the focus in the table, the keys reach it first. This proves that the pane's
        // letters win over the table's own key handling, such as its search by typed letters.
        table->setFocus();
        QTest::keyClick(table, Qt::Key_J);
        QCOMPARE(pane->model().selection(), std::optional(u"h1"_s));
        // The selection lives in the pane's model and again in the table's selection model; the
        // two have to agree after a move by key.
        QCOMPARE(table->selectionModel()->selectedRows().value(0).data(TestingRoles::Id).toString(), u"h1"_s);
        QTest::keyClick(table, Qt::Key_C, Qt::ShiftModifier);
        // The counter rises when the runner has answered the PATCH, so it is polled; the request
        // count, new selection and label are settled by then and are checked once.
        QTRY_COMPARE(pane->model().reviewed(), 1);
        QCOMPARE(f.count("PATCH", "/api/beta-testing/findings/h1/confirm"), 1);
        QCOMPARE(pane->model().selection(), std::optional(u"h2"_s));
        QCOMPARE(pane->reviewedLabel()->text(), u"1 reviewed this session"_s);
        QVERIFY(pane->reviewedLabel()->isVisible());

        // A letter the pane does not take reaches the table; Down still moves the table's row.
        QTest::keyClick(table, Qt::Key_X);
        // The confirm of h1 is still the latest kind of request: had X set off a reload, a GET
        // would stand here.
        QCOMPARE(f.runner.requests().last().method, QByteArray("PATCH"));

        // Makes the runner refuse just h2's confirm with a 500, whose "error" text is expected
        // word for word in the banner.
        f.actions.insert(
            u"PATCH /api/beta-testing/findings/h2/confirm"_s, FakeResponse::json(R"({"error":"nope"})", 500));
        QTest::keyClick(table, Qt::Key_F);
        QTRY_VERIFY(pane->banner()->isVisible());
        QCOMPARE(pane->banner()->message(), u"nope"_s);
        // Retry sends the failed review of that finding again.
        f.actions.remove(u"PATCH /api/beta-testing/findings/h2/confirm"_s);
        pane->banner()->retryButton()->click();
        // Checked without polling: the banner has to go as soon as Retry is pressed, before the
        // answer is in.
        QVERIFY(!pane->banner()->isVisible());
        QTRY_COMPARE(pane->model().reviewed(), 2);
        // One request was refused and one came from Retry, both for h2, though the reply in
        // between was changed.
        QCOMPARE(f.count("PATCH", "/api/beta-testing/findings/h2/confirm"), 2);

        // Picked again, the pane is a new one: counter gone, loaded afresh.
        f.pick<QWidget>(BetaPane::Webapps);
        // A new pane starts with no reviews counted, so its label is hidden again; the number
        // belongs to the pane and isn't kept by the view.
        BetaTriageQueueView *again = f.triage();
        QVERIFY(!again->reviewedLabel()->isVisible());
        QCOMPARE(again->model().reviewed(), 0);
    }

    // Tells apart two states that both have no rows: a queue that couldn't be read, shown by the
    // failure view, and one that was read and is empty, shown as "Inbox zero". Try Again leads
    // from the first to the second.
    void triageShowsInboxZeroAndItsFailure()
    {
        InsightsPage f;
        // Replaces the good queue that the fixture put in, before the pick starts the first load.
        f.actions.insert(
            u"GET /api/beta-testing/findings/queue"_s, FakeResponse::json(R"({"error":"queue down"})", 503));
        auto *pane = f.pick<BetaTriageQueueView>(BetaPane::Triage);
        QTRY_VERIFY(pane->model().loadState().isFailed());
        QVERIFY(pane->failureView()->isVisible());
        QVERIFY(!pane->countLabel()->isVisible()); // no "0 to review" of a queue never read
        QVERIFY(!pane->loadError()->isVisible()); // the failure view says it
        // The browser keeps its loading title under the failure view; "Inbox zero" here would
        // claim an answer the runner never gave.
        QCOMPARE(pane->browser()->emptyTitle()->text(), u"Loading…"_s);
        // Nothing under it reads as an empty queue.
        for (EmptyState *empty : pane->findChildren<EmptyState *>())
            QVERIFY2(empty == pane->failureView() || !empty->isVisible(), qPrintable(empty->title()));
        f.actions.insert(u"GET /api/beta-testing/findings/queue"_s, FakeResponse::json(R"({"findings":[]})"));
        // The button is found by its object name, so renaming that object breaks this test while a
        // new caption doesn't.
        pane->failureView()->findChild<QPushButton *>(u"tryAgain"_s)->click();
        QTRY_COMPARE(pane->model().loadState(), LoadState::loaded());
        QVERIFY(!pane->failureView()->isVisible());
        QCOMPARE(pane->browser()->emptyTitle()->text(), u"Inbox zero"_s);
        QCOMPARE(pane->countLabel()->text(), u"0 to review"_s);
        QVERIFY(pane->countLabel()->isVisible());
        QVERIFY(pane->browser()->emptyView()->isVisible());
        QVERIFY(!pane->browser()->showsInspector());
    }

    // A failed refresh over rows on screen keeps them and says so; its Retry loads again, and any
    // load that works takes the banner away.
    void triageAndAgeSayAFailedRefreshOverTheirRows()
    {
        // The first load succeeds here, and only the later ones fail. That is what separates the
        // banner over the rows from the failure view, which replaces them when there is nothing to
        // show.
        InsightsPage f;
        const QString queueKey = u"GET /api/beta-testing/findings/queue"_s;
        BetaTriageQueueView *triage = f.triage();
        // The status is 200 but "findings" is an object and not a list. It has to count as a
        // failed load; read as an empty list, it would wipe the four rows.
        f.actions.insert(queueKey, FakeResponse::json(R"({"findings":{}})"));
        triage->model().refresh();
        QTRY_VERIFY(triage->loadError()->isVisible());
        QCOMPARE(triage->loadError()->message(), u"The runner's reply couldn't be read."_s);
        QCOMPARE(triage->countLabel()->text(), u"4 to review"_s);
        f.actions.insert(queueKey, FakeResponse::json(triageQueue));
        // Counted just before the click, so the check asks for exactly one more request, however
        // many loads came before.
        const int loads = f.count("GET", "/api/beta-testing/findings/queue");
        triage->loadError()->retryButton()->click();
        QTRY_COMPARE(f.count("GET", "/api/beta-testing/findings/queue"), loads + 1);
        QTRY_VERIFY(!triage->loadError()->isVisible());

        const QString ageKey = u"GET /api/beta-testing/findings/age-report"_s;
        // An id and a severity are enough for a row; one row is all the test needs to see that a
        // failed refresh keeps it.
        f.actions.insert(ageKey, FakeResponse::json(R"({"findings":[{"id":"a","severity":"high"}]})"));
        auto *age = f.pick<BetaFindingAgeView>(BetaPane::Age);
        QTRY_COMPARE(age->model().loadState(), LoadState::loaded());
        f.actions.insert(ageKey, FakeResponse::json(R"({"error":"age broke"})", 500));
        age->model().refresh();
        QTRY_VERIFY(age->loadError()->isVisible());
        QCOMPARE(age->loadError()->message(), u"age broke"_s);
        QCOMPARE(age->table()->model()->rowCount(), 1);
        // The reply is an empty list on purpose: even a load that brings no rows is a success and
        // removes the banner, this time without its Retry.
        f.actions.insert(ageKey, FakeResponse::json(R"({"findings":[]})"));
        age->model().refresh();
        QTRY_COMPARE(age->model().loadState(), LoadState::loaded());
        QVERIFY(!age->loadError()->isVisible());
    }

    // Covers the order before any click, the text shown for missing or unknown values, and the
    // header clicks. A webapp that isn't listed becomes a dash, and a finding without a workflow
    // status reads "Open".
    void browserSortsByItsHeadersAndKeepsTheWebappColumnUnsorted()
    {
        InsightsPage f;
        QTableView *table = f.triage()->browser()->table();
        // Most severe first, an unknown severity last, equal ranks in the owner's order.
        QCOMPARE(cellTexts(table, 0, TestingRoles::Id), QStringList({ u"c1"_s, u"h1"_s, u"h2"_s, u"w1"_s }));
        QCOMPARE(cellTexts(table, BetaFindingBrowserModel::Webapp),
            QStringList({ u"Docs"_s, u"Shop"_s, u"Shop"_s, u"—"_s }));
        QCOMPARE(cellTexts(table, BetaFindingBrowserModel::Status),
            QStringList({ u"Won't fix"_s, u"In progress"_s, u"Verified"_s, u"Open"_s }));
        // Row 1 is h1. Its detail line keeps only the path of the page's address: the host and the
        // query "?x=1" are dropped, leaving "/cart".
        QCOMPARE(
            cellTexts(table, BetaFindingBrowserModel::Finding, TestingRoles::Detail).value(1), u"/cart"_s);
        // The first click sorts oldest first, with c1, which has no discovery time, ahead of the
        // dated ones. The second click reverses the whole order, so c1 ends up last.
        clickHeaderOf(table, BetaFindingBrowserModel::Found);
        QCOMPARE(cellTexts(table, 0, TestingRoles::Id), QStringList({ u"c1"_s, u"w1"_s, u"h1"_s, u"h2"_s }));
        clickHeaderOf(table, BetaFindingBrowserModel::Found);
        QCOMPARE(cellTexts(table, 0, TestingRoles::Id), QStringList({ u"h2"_s, u"h1"_s, u"w1"_s, u"c1"_s }));
        // The click must change neither the rows nor the indicator: an arrow over Webapp would
        // claim a sort that didn't happen.
        clickHeaderOf(table, BetaFindingBrowserModel::Webapp);
        QCOMPARE(cellTexts(table, 0, TestingRoles::Id), QStringList({ u"h2"_s, u"h1"_s, u"w1"_s, u"c1"_s }));
        QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), int(BetaFindingBrowserModel::Found));
    }

    // Opens runs in three ways, from the context menu, by double click and by Return, and checks
    // which title each route carries. Routes from the menu carry the webapp's name when it is
    // known; those from the row carry none.
    void browserMenuAndDoubleClickOpenRuns()
    {
        InsightsPage f;
        BetaFindingBrowser *browser = f.triage()->browser();
        // No ids give no menu at all, not an empty one. The unique_ptr deletes the menus that the
        // later calls return.
        std::unique_ptr<QMenu> none(browser->menuFor({}, nullptr));
        QVERIFY(!none);
        std::unique_ptr<QMenu> shop(browser->menuFor({ u"h1"_s }, nullptr));
        QCOMPARE(insightMenuTexts(shop.get()),
            QStringList({ u"Open Run"_s, u"Open Page in Browser"_s, u"Copy Title"_s }));
        std::unique_ptr<QMenu> docs(browser->menuFor({ u"c1"_s }, nullptr));
        QCOMPARE(insightMenuTexts(docs.get()), QStringList({ u"Open Run"_s, u"Copy Title"_s })); // no URL
        // Other text goes in first, so the title found afterwards can only come from Copy Title.
        QApplication::clipboard()->setText(u"earlier"_s);
        docs->actions().last()->trigger();
        QCOMPARE(QApplication::clipboard()->text(), u"Login broken"_s);

        shop->actions().first()->trigger(); // the first webapp of that id names it
        QCOMPARE(f.routes().last(), BetaRoute::run(u"run1"_s, Outside(u"Shop"_s)).toVariant());
        const int loads = f.count("GET", "/api/beta-testing/findings/queue");
        f.view->model().path().popToRoot();
        // Coming back to the pane loads the queue once more. Waiting for that request keeps it
        // from mixing with the steps below.
        QTRY_COMPARE(f.count("GET", "/api/beta-testing/findings/queue"), loads + 1); // back on screen
        // w1 belongs to the webapp id "gone", which isn't in the list, so its route has no title
        // to carry.
        std::unique_ptr<QMenu> gone(browser->menuFor({ u"w1"_s }, nullptr));
        gone->actions().first()->trigger();
        QCOMPARE(f.routes().last(), BetaRoute::run(u"run3"_s).toVariant());
        f.view->model().path().popToRoot();

        QTableView *table = browser->table();
        const QModelIndex row = table->model()->index(1, 1); // h1
        // The single click selects h1, and the double click then opens it. The selection is needed
        // again further down, where Return opens the selected row.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(row).center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(row).center());
        // value(0) gives an invalid variant while the path is still empty, so it can be polled;
        // last() on an empty list would assert.
        QTRY_COMPARE(f.routes().value(0), BetaRoute::run(u"run1"_s).toVariant()); // never titled
        f.view->model().path().popToRoot();
        // The table has to be on screen again before it can take the focus and the key.
        QTRY_VERIFY(table->isVisible());
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Return); // the selected row's run, as a double click
        QTRY_COMPARE(f.routes().value(0), BetaRoute::run(u"run1"_s).toVariant());
    }

    // An edit that changes the sorted column moves the row, and the selection has to follow the
    // finding and not the row number. With Status sorted, h1 goes from row 0 to row 3 when it
    // becomes "Won't fix".
    void inspectorEditsMoveTheRowAndKeepTheSelection()
    {
        InsightsPage f;
        BetaTriageQueueView *pane = f.triage();
        BetaFindingBrowser *browser = pane->browser();
        // Watches the model's signals during the sorts, the edit and the removal below. A wrong
        // begin or end of a row change is reported as a failure of this test.
        QAbstractItemModelTester tester(
            &pane->model().browser().table(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The order matches the labels by alphabet: "In progress", "Open", "Verified", "Won't
        // fix".
        clickHeaderOf(browser->table(), BetaFindingBrowserModel::Status);
        QCOMPARE(cellTexts(browser->table(), 0, TestingRoles::Id),
            QStringList({ u"h1"_s, u"w1"_s, u"h2"_s, u"c1"_s }));
        pane->model().setSelection(u"h1"_s);
        // The callback changes the finding in place, and update() returns true when it has done
        // so. The lambda's `f` hides the page of the same name. Afterwards h1 ties with c1 and
        // lands behind it.
        QVERIFY(pane->model().browser().table().update(
            u"h1"_s, [](BetaFinding &f) { f.workflowStatus = Outside(u"wont-fix"_s); }));
        QCOMPARE(cellTexts(browser->table(), 0, TestingRoles::Id),
            QStringList({ u"w1"_s, u"h2"_s, u"c1"_s, u"h1"_s }));
        QCOMPARE(
            browser->table()->selectionModel()->selectedRows().value(0).data(TestingRoles::Id).toString(),
            u"h1"_s);
        QCOMPARE(pane->model().findings().first().workflowStatus, u"wont-fix"_s);
        // The selected finding leaving the list shows "Select a finding".
        QCoro::waitFor(pane->model().review(1));
        pane->model().setSelection(u"h1"_s);
        QVERIFY(!browser->showsInspector());
    }

    // Moves from the invitation to search, through a search without results, to a narrowed search.
    // The button stays disabled until something is typed, and "  cart " is sent and shown without
    // its outer spaces.
    void knowledgeSearchesFromTheFieldAndShowsItsEmptyStates()
    {
        InsightsPage f;
        f.actions.insert(
            u"GET /api/beta-testing/findings/search"_s, FakeResponse::json(R"({"findings":[]})"));
        auto *pane = f.pick<BetaKnowledgeBaseView>(BetaPane::Knowledge);
        QCOMPARE(pane->browser()->emptyTitle()->text(), u"Search past findings"_s);
        QVERIFY(!pane->searchButton()->isEnabled());
        // "All webapps" plus the three entries of the list: the second "shop" isn't merged with
        // the first.
        QCOMPARE(pane->webappPicker()->count(), 4);
        QCOMPARE(pane->webappPicker()->itemText(0), u"All webapps"_s);
        QTest::keyClicks(pane->searchField(), u"  cart "_s);
        QVERIFY(pane->searchButton()->isEnabled());
        QTest::keyClick(pane->searchField(), Qt::Key_Return);
        // U+2068 and U+2069 isolate the typed words, so right-to-left text in them can't reorder
        // the sentence or its quotes.
        QTRY_COMPARE(pane->browser()->emptyTitle()->text(), u"No results for “\u2068cart\u2069”"_s);
        f.shots(u"beta-knowledge"_s);
        QCOMPARE(f.runner.requests().last().queryValue(u"q"_s), u"cart"_s);
        // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so the test
        // emits it itself. Index 0 is "All webapps" and 1 is Shop, which makes 2 Docs, and the
        // last search is asked again with that webapp's id.
        Q_EMIT pane->webappPicker()->activated(2);
        QTRY_COMPARE(f.runner.requests().last().queryValue(u"projectId"_s), u"docs"_s);
    }

    // The three findings fall into different buckets: 0 days into the first, 12 into the third and
    // 92 into the last. Clicking a bar narrows the table to its bucket, and clicking the same bar
    // again clears the choice.
    void ageChartSelectsABucketThatNarrowsTheTable()
    {
        InsightsPage f;
        f.actions.insert(u"GET /api/beta-testing/findings/age-report"_s, FakeResponse::json(R"({"findings":[
          {"id":"new","severity":"critical","title":"New one","discoveredAt":"2025-12-31T12:00:00Z","runId":"r9"},
          {"id":"old","severity":"low","title":"Old one","discoveredAt":"2025-10-01T00:00:00Z","slaBreached":true,"assigneeId":"ada"},
          {"id":"mid","severity":"high","title":"Mid one","discoveredAt":"2025-12-20T00:00:00Z"}]})"));
        auto *pane = f.pick<BetaFindingAgeView>(BetaPane::Age);
        QCOMPARE(pane->webappPicker()->currentText(), u"Shop"_s);
        QTRY_COMPARE(pane->model().loadState(), LoadState::loaded());
        QCOMPARE(pane->chart()->categoryLabels(),
            QStringList({ u"< 1 day"_s, u"1–7 days"_s, u"8–30 days"_s, u"31–90 days"_s, u"> 90 days"_s }));
        // Oldest first, though the reply isn't in that order. The ages are whole days up to the
        // start of January: October, November and December give 31 + 30 + 31 = 92, and half a day
        // rounds down to 0. They hold only while the tests' clock stands there.
        QCOMPARE(
            cellTexts(pane->table(), BetaFindingAgeModel::Age), QStringList({ u"92d"_s, u"12d"_s, u"0d"_s }));
        QVERIFY(pane->slaLabel()->isVisibleTo(pane));
        QCOMPARE(pane->slaLabel()->text(), u"1 past SLA"_s);
        QCOMPARE(cellTexts(pane->table(), BetaFindingAgeModel::Assignee),
            QStringList({ u"ada"_s, u"—"_s, u"—"_s }));

        StatsChart *chart = pane->chart();
        // Category 2 is the third one, "8–30 days", as categories count from 0.
        const QPoint middle = chart->categoryCenter(2);
        // QTest hands the event to the very widget it is given and doesn't look for a child under
        // the point. The click therefore goes to the child that lies there, with the point in that
        // child's coordinates.
        QTest::mouseClick(
            chart->childAt(middle), Qt::LeftButton, {}, chart->childAt(middle)->mapFrom(chart, middle));
        QTRY_COMPARE(pane->model().bucket(), std::optional(u"8–30 days"_s));
        QCOMPARE(pane->chart()->selectedCategory(), 2);
        QCOMPARE(cellTexts(pane->table(), BetaFindingAgeModel::Finding), QStringList({ u"Mid one"_s }));
        f.shots(u"beta-age-bucket"_s);

        QTest::mouseClick(
            chart->childAt(middle), Qt::LeftButton, {}, chart->childAt(middle)->mapFrom(chart, middle));
        QCOMPARE(pane->model().bucket(), std::nullopt); // the selected bucket again: none
        // Without a bucket all three rows are back, and row 2 is the newest finding, the only one
        // here with a run to open.
        const QPoint newest = pane->table()->visualRect(pane->table()->model()->index(2, 2)).center();
        QTest::mouseClick(pane->table()->viewport(), Qt::LeftButton, {}, newest);
        QTest::mouseDClick(pane->table()->viewport(), Qt::LeftButton, {}, newest);
        QTRY_COMPARE(f.routes().value(0), BetaRoute::run(u"r9"_s).toVariant());
    }

    // A severity or an assignee id of a megabyte: each cell holds its bounded start, never the whole
    // text that a row elides at each paint.
    void ageCellsHoldAMegabyteWordsBoundedStart()
    {
        InsightsPage f;
        // 1 << 20 is 1,048,576 letters, used for both the severity and the assignee id.
        const QByteArray huge(1 << 20, 'w');
        f.actions.insert(u"GET /api/beta-testing/findings/age-report"_s,
            FakeResponse::json(R"({"findings":[{"id":"x","title":"T","severity":")" + huge
                + R"(","assigneeId":")" + huge + R"("}]})"));
        auto *pane = f.pick<BetaFindingAgeView>(BetaPane::Age);
        QTRY_COMPARE(pane->model().loadState(), LoadState::loaded());
        for (const int column : { int(BetaFindingAgeModel::Severity), int(BetaFindingAgeModel::Assignee) }) {
            const QStringList texts = cellTexts(pane->table(), column);
            QCOMPARE(texts.size(), 1);
            // The severity may be shown with a capital first letter, hence both spellings. Only
            // eight letters go into the message, or a failure would print the whole megabyte.
            QVERIFY2(texts[0].startsWith(u"W") || texts[0].startsWith(u"www"), qPrintable(texts[0].left(8)));
            // The limit plus one character: the bounded start may be followed by a single mark
            // that it was cut.
            QVERIFY2(
                texts[0].size() <= OutsideText::rowLimit + 1, qPrintable(QString::number(texts[0].size())));
        }
    }

    // An age report is asked for one webapp, so with none there must be a notice and no request at
    // all.
    void ageWithoutWebappsSaysSo()
    {
        InsightsPage f(R"({"projects":[]})");
        auto *pane = f.pick<BetaFindingAgeView>(BetaPane::Age);
        QVERIFY(pane->noWebapps()->isVisible());
        QCOMPARE(f.count("GET", "/api/beta-testing/findings/age-report"), 0);
    }

    // Checks the tiles, the order of the webapp rows, the grade and the way from a row to its
    // webapp. Only Docs gets runs and a grade here; its 4 critical findings put it before both
    // "shop" entries.
    void overviewTilesAndRowsOpenWebapps()
    {
        InsightsPage f;
        f.actions.insert(u"GET /api/beta-testing/analytics/aggregate"_s,
            FakeResponse::json(R"({"totalRuns":12,"avgReliabilityScore":87.9})"));
        f.actions.insert(u"GET /api/beta-testing/projects/docs/runs"_s,
            FakeResponse::json(
                R"({"runs":[{"id":"d1","status":"failed","criticalCount":4,"findingsCount":9}]})"));
        f.actions.insert(u"GET /api/beta-testing/analytics/reliability/docs"_s,
            FakeResponse::json(R"({"grade":"B","details":"<b>Mostly</b> fine"})"));
        auto *pane = f.pick<BetaAggregateView>(BetaPane::Overview);
        QTRY_VERIFY(!pane->model().isLoading());
        // The average of 87.9 is shown as 87: the fraction is cut off and not rounded up to 88.
        QTRY_COMPARE(pane->tiles().value(4)->valueLabel()->text(), u"87"_s);
        QCOMPARE(pane->tiles().value(0)->valueLabel()->text(), u"3"_s);
        QList<QPushButton *> names = pane->webappGrid()->findChildren<QPushButton *>();
        QCOMPARE(names.value(0)->text(), u"Docs"_s); // the most critical latest run first
        // Found by its full text. An ElidedLabel keeps that in text() even when it paints less, so
        // what the user sees is checked apart through shownText().
        QLabel *grade = nullptr;
        for (QLabel *label : pane->webappGrid()->findChildren<QLabel *>())
            if (label->text() == u"B")
                grade = label;
        QVERIFY(grade);
        // Qt shows a tooltip that looks like markup as rich text. Escaped, the runner's tags
        // appear as letters and can't format the tooltip.
        QVERIFY(grade->toolTip().contains(u"&lt;b&gt;Mostly"_s)); // shown as the runner wrote it
        auto *elided = dynamic_cast<ElidedLabel *>(grade);
        QVERIFY(elided);
        // How much of the grade is painted depends on the width the layout gives the label, so
        // this waits for the layout.
        QTRY_COMPARE(elided->shownText(), u"B"_s); // whole where there is room
        f.shots(u"beta-overview"_s);
        names.value(0)->click();
        // projects() keeps the order of the reply, where Docs is entry 1, although it is the first
        // row on screen.
        QCOMPARE(f.routes().value(0), BetaRoute::forProject(f.view->model().projects()[1]).toVariant());
    }

    // A 300-character grade keeps the overview inside its window: it ends in "…", the whole
    // grade and its details in the tooltip.
    void aLongGradeKeepsTheOverviewInsideItsWindow()
    {
        // One unbroken word, so wrapping can't rescue the layout; only eliding keeps the page
        // narrow. The single arg() call fills both %1 places with it.
        const QString word(300, u'g');
        InsightsPage f;
        f.actions.insert(u"GET /api/beta-testing/analytics/reliability/docs"_s,
            FakeResponse::json(QStringLiteral(R"({"grade":"%1","details":"%1"})").arg(word).toUtf8()));
        auto *pane = f.pick<BetaAggregateView>(BetaPane::Overview);
        QTRY_VERIFY(!pane->model().isLoading());
        QTRY_VERIFY(pane->webappGrid());
        // Returns a description of what is too wide, empty when everything fits, and this text
        // becomes the failure message.
        const QString wide = Test::tooWideAtEitherSize(*f.view);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // A failed reload of the pair shown keeps its findings under a banner whose Retry asks again;
    // runs that couldn't be read are said, never an empty picker alone.
    void compareSaysWhatItCouldNotRead()
    {
        // Two separate failures on one page: first the findings of a pair already shown, then the
        // list of runs. Each has its own banner, loadError and runsError.
        InsightsPage f;
        const QString runs = u"GET /api/beta-testing/projects/shop/runs"_s;
        f.actions.insert(runs, FakeResponse::json(R"({"runs":[
          {"id":"a","status":"completed","startedAt":"2025-12-01T00:00:00Z"},
          {"id":"b","status":"completed","startedAt":"2025-12-02T00:00:00Z"}]})"));
        const QString findingsA = u"GET /api/beta-testing/runs/a/findings"_s;
        f.actions.insert(findingsA, FakeResponse::json(R"({"findings":[{"id":"fa","title":"Gone"}]})"));
        f.actions.insert(
            u"GET /api/beta-testing/runs/b/findings"_s, FakeResponse::json(R"({"findings":[]})"));
        // Only the webapp is named, so the page picks the pair itself: a, which started first, as
        // the earlier run, and b as the later one.
        f.view->model().path().push(BetaRoute::compare(u"shop"_s).toVariant());
        auto *page = f.view->findChild<BetaRunCompareView *>();
        QTRY_COMPARE(page->model().loadState(), LoadState::loaded());
        f.actions.insert(findingsA, FakeResponse::json(R"({"error":"a broke"})", 500));
        QCoro::waitFor(page->model().reloadFindings());
        // Still the results and not the failure view, since the pair was read before.
        QCOMPARE(page->content(), page->resultsView());
        QVERIFY(page->loadError()->isVisible());
        QCOMPARE(
            page->loadError()->message(), u"Couldn't load the earlier run's findings: \u2068a broke\u2069"_s);
        f.actions.insert(findingsA, FakeResponse::json(R"({"findings":[{"id":"fa","title":"Gone"}]})"));
        const int asked = f.count("GET", "/api/beta-testing/runs/a/findings");
        page->loadError()->retryButton()->click();
        QTRY_COMPARE(f.count("GET", "/api/beta-testing/runs/a/findings"), asked + 1);
        QTRY_VERIFY(!page->loadError()->isVisible());

        // "runs" is a word and not a list, so the reply counts as unreadable despite its status of
        // 200.
        f.actions.insert(runs, FakeResponse::json(R"({"runs":"none"})"));
        QCoro::waitFor(page->model().reloadRuns());
        QVERIFY(page->runsError()->isVisible());
        QCOMPARE(page->runsError()->message(), u"The runner's reply couldn't be read."_s);
    }

    // Each run picker shows its run's whole label, date and findings, also in the page beside the
    // agent in the smallest window, where the After picker goes under the Before one; neither
    // lies past the page.
    void comparePickersShowTheirLabelsWhole_data()
    {
        // The number is the width given to the view; the height is 600 in both rows. The narrower
        // one is the page's share of a 960 window.
        QTest::addColumn<int>("width");
        QTest::newRow("1280") << 1280;
        QTest::newRow("beside the agent at 960") << 548;
    }
    void comparePickersShowTheirLabelsWhole()
    {
        QFETCH(int, width);
        InsightsPage f;
        // Finding counts of two and three digits, with times of day, make the labels about as long
        // as they need to be to strain the narrow page.
        f.actions.insert(u"GET /api/beta-testing/projects/shop/runs"_s, FakeResponse::json(R"({"runs":[
          {"id":"a","status":"completed","startedAt":"2025-12-01T10:40:00Z","findingsCount":28},
          {"id":"b","status":"completed","startedAt":"2025-12-22T23:00:00Z","findingsCount":400}]})"));
        f.actions.insert(
            u"GET /api/beta-testing/runs/a/findings"_s, FakeResponse::json(R"({"findings":[]})"));
        f.actions.insert(
            u"GET /api/beta-testing/runs/b/findings"_s, FakeResponse::json(R"({"findings":[]})"));
        f.view->model().path().push(BetaRoute::compare(u"shop"_s, u"a"_s, u"b"_s).toVariant());
        auto *page = f.view->findChild<BetaRunCompareView *>();
        QVERIFY(page);
        QTRY_COMPARE(page->model().loadState(), LoadState::loaded());
        // Resized only after loading, when the pickers already hold their labels, so the layout
        // has to adapt to long contents.
        f.view->resize(width, 600);
        QTRY_VERIFY(page->pickerA()->isVisible());
        // One layout pass can post the next, for instance when the After picker moves below the
        // other. Several rounds let the geometry settle before it is measured.
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
        Test::saveShot(*page, u"beta-compare-pickers-"_s + QString::number(width));
        for (QComboBox *box : { page->pickerA(), page->pickerB() }) {
            QVERIFY(box->currentText().contains(u"findings"_s));
            // The widget's own option can't be fetched from outside, so an equal one is built. The
            // style then tells which part of the box is left for text, without arrow and frame;
            // the label fits when that width is at least its advance in the box's font.
            QStyleOptionComboBox option;
            option.initFrom(box);
            option.editable = false;
            option.currentText = box->currentText();
            const QRect field = box->style()->subControlRect(
                QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
            QVERIFY2(field.width() >= box->fontMetrics().horizontalAdvance(box->currentText()),
                qPrintable(box->currentText() + u" in "_s + QString::number(field.width())));
            // The box's place in the view's coordinates has to lie wholly inside a rectangle of
            // the page's size, so a picker pushed past the right or lower edge is caught.
            const QRect at(box->mapTo(f.view.get(), QPoint()), box->size());
            QVERIFY2(QRect(QPoint(), QSize(width, 600)).contains(at),
                qPrintable(box->objectName() + u" lies past the page"_s));
        }
    }

    // A comparison opened with one run's findings failing names that run, with Try Again: the split
    // needs both lists, so the other run's findings aren't shown as new, fixed or still present.
    void compareNamesTheRunWhoseFindingsFailed_data()
    {
        // Both sides fail in two ways: with an error status, and with status 200 but no usable
        // list. The second kind must not pass for a run without findings.
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        const QString earlier = u"Couldn't load the earlier run's findings"_s;
        const QString later = u"Couldn't load the later run's findings"_s;
        QTest::newRow("later: 500") << u"b"_s << QByteArray(R"({"error":"b broke"})") << 500 << later;
        QTest::newRow("later: no list") << u"b"_s << QByteArray("{}") << 200 << later;
        QTest::newRow("earlier: 500") << u"a"_s << QByteArray(R"({"error":"a broke"})") << 500 << earlier;
        QTest::newRow("earlier: list as an object")
            << u"a"_s << QByteArray(R"({"findings":{"id":"x"}})") << 200 << earlier;
    }
    void compareNamesTheRunWhoseFindingsFailed()
    {
        QFETCH(QString, failing);
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, title);
        InsightsPage f;
        f.actions.insert(u"GET /api/beta-testing/projects/shop/runs"_s, FakeResponse::json(R"({"runs":[
          {"id":"a","status":"completed","startedAt":"2025-12-01T00:00:00Z"},
          {"id":"b","status":"completed","startedAt":"2025-12-02T00:00:00Z"}]})"));
        const QByteArray good = R"({"findings":[{"id":"f","title":"Gone"}]})";
        const QString route = u"/api/beta-testing/runs/"_s + failing + u"/findings"_s;
        // Both runs get a good reply first; the insert under the failing run's key then replaces
        // that one alone. The shared finding would be listed as still present if the comparison
        // went ahead.
        f.actions.insert(u"GET /api/beta-testing/runs/a/findings"_s, FakeResponse::json(good));
        f.actions.insert(u"GET /api/beta-testing/runs/b/findings"_s, FakeResponse::json(good));
        f.actions.insert(u"GET "_s + route, FakeResponse::json(reply, status));
        f.view->model().path().push(BetaRoute::compare(u"shop"_s).toVariant());
        auto *page = f.view->findChild<BetaRunCompareView *>();
        QVERIFY(page);
        QTRY_VERIFY(page->model().loadState().isFailed());
        QCOMPARE(page->content(), page->failureView());
        QCOMPARE(page->failureView()->title(), title);
        // The title says which run is missing, and the message carries the reason kept in the load
        // state.
        QCOMPARE(page->failureView()->message(), page->model().loadState().message);

        f.actions.insert(u"GET "_s + route, FakeResponse::json(good));
        // The answer is good again before the button is pressed, so one request for that run is
        // enough to show the results.
        const int asked = f.count("GET", route.toUtf8());
        page->failureView()->actionButton()->click();
        QTRY_COMPARE(page->model().loadState(), LoadState::loaded());
        QCOMPARE(f.count("GET", route.toUtf8()), asked + 1);
        QCOMPARE(page->content(), page->resultsView());
    }

    // Opened from a run, the earlier run comes from the runs list: that list failing is said in
    // place of "Choose two runs", and Try Again asks for it again.
    void compareWhoseRunsFailSaysSoInPlaceOfAChoice_data()
    {
        // A refused request, a reply that isn't an object, and a list of the wrong kind must all
        // end in the same failure view.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::newRow("500") << QByteArray(R"({"error":"runs broke"})") << 500;
        QTest::newRow("a bare string") << QByteArray(R"("runs")") << 200;
        QTest::newRow("the list as an object") << QByteArray(R"({"runs":{"id":"a"}})") << 200;
    }
    void compareWhoseRunsFailSaysSoInPlaceOfAChoice()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        InsightsPage f;
        const QString runs = u"GET /api/beta-testing/projects/shop/runs"_s;
        f.actions.insert(runs, FakeResponse::json(reply, status));
        f.actions.insert(u"GET /api/beta-testing/runs/a/findings"_s,
            FakeResponse::json(R"({"findings":[{"id":"fa","title":"Gone"}]})"));
        f.actions.insert(
            u"GET /api/beta-testing/runs/b/findings"_s, FakeResponse::json(R"({"findings":[]})"));
        // Names the later run only. With nullopt for the earlier one the page depends on the runs
        // list to find it, and without the list there is no pair to load.
        f.view->model().path().push(BetaRoute::compare(u"shop"_s, std::nullopt, u"b"_s).toVariant());
        auto *page = f.view->findChild<BetaRunCompareView *>();
        QVERIFY(page);
        // The runs have a state of their own, apart from loadState(), which tells about the pair's
        // findings.
        QTRY_VERIFY(page->model().runsState().isFailed());
        QCOMPARE(page->content(), page->failureView());
        QCOMPARE(page->failureView()->title(), u"Couldn't load runs"_s);
        QCOMPARE(page->failureView()->message(), page->model().runsState().message);
        QVERIFY(!page->chooseView()->isVisible());

        f.actions.insert(runs, FakeResponse::json(R"({"runs":[
          {"id":"a","status":"completed","startedAt":"2025-12-01T00:00:00Z"},
          {"id":"b","status":"completed","startedAt":"2025-12-02T00:00:00Z"}]})"));
        const int asked = f.count("GET", "/api/beta-testing/projects/shop/runs");
        page->failureView()->actionButton()->click();
        // One press goes the whole way: the list is read, a becomes the earlier run, and the
        // findings of both are loaded.
        QTRY_COMPARE(page->model().loadState(), LoadState::loaded());
        QCOMPARE(f.count("GET", "/api/beta-testing/projects/shop/runs"), asked + 1);
        QCOMPARE(page->content(), page->resultsView());
        QVERIFY(!page->runsError()->isVisible());
    }

    // Follows a comparison from the route to the runs it opens. "Stays…" is in both runs under
    // different ids, pa and pb, so it counts as persisting; fa is only in the earlier run and
    // counts as fixed; nothing is new. That gives 0 new, 1 fixed and 1 persisting.
    void compareRouteChoosesRunsAndListsTheSplit()
    {
        InsightsPage f;
        f.actions.insert(u"GET /api/beta-testing/projects/shop/runs"_s, FakeResponse::json(R"({"runs":[
          {"id":"a","status":"completed","startedAt":"2025-12-01T00:00:00Z","findingsCount":2},
          {"id":"b","status":"completed","startedAt":"2025-12-02T00:00:00Z","findingsCount":1}]})"));
        f.actions.insert(u"GET /api/beta-testing/runs/a/findings"_s, FakeResponse::json(R"({"findings":[
          {"id":"fa","title":"Gone bug of the basket that empties itself","runId":"a"},
          {"id":"pa","title":"Stays on the checkout page after paying","runId":"a"}]})"));
        f.actions.insert(u"GET /api/beta-testing/runs/b/findings"_s, FakeResponse::json(R"({"findings":[
          {"id":"pb","title":"Stays on the checkout page after paying","runId":"b","severity":"high"}]})"));
        f.view->model().path().push(BetaRoute::compare(u"shop"_s).toVariant());
        auto *page = f.view->findChild<BetaRunCompareView *>();
        QVERIFY(page);
        QTRY_COMPARE(page->model().loadState(), LoadState::loaded());
        QCOMPARE(page->pickerA()->currentData().toString(), u"a"_s);
        QCOMPARE(page->pickerB()->currentData().toString(), u"b"_s);
        QCOMPARE(page->pickerA()->itemText(0), u"Choose…"_s);
        QCOMPARE(page->content(), page->resultsView());
        QTRY_VERIFY(page->resultsView()->findChild<QLabel *>(u"Fixed"_s));
        QCOMPARE(page->resultsView()->findChild<QLabel *>(u"Fixed"_s)->text(), u"1"_s);
        QCOMPARE(page->resultsView()->findChild<QLabel *>(u"New"_s)->text(), u"0"_s);
        QCOMPARE(page->resultsView()->findChild<QLabel *>(u"Persisting"_s)->text(), u"1"_s);
        f.shots(u"beta-compare"_s);
        // The lists come in the order new, fixed, persisting, and the indexes below depend on it.
        const QList<QListView *> lists = page->findingLists();
        QCOMPARE(lists.size(), 3);
        QVERIFY(!lists[0]->isVisibleTo(page)); // no new finding: "None" instead
        QCOMPARE(lists[1]->model()->rowCount(), 1);
        QCOMPARE(
            lists[2]->model()->index(0, 0).data().toString(), u"Stays on the checkout page after paying"_s);
        // The rows follow a scheme chosen after they were made: every text stays readable, the
        // findings' titles (painted, not labels) as main text.
        const auto titleContrast = [&](QListView *list) {
            // Measures how far the title's text stands out from its background in a picture of the
            // window, as painted text has no label whose colours could be asked.
            const QImage window = f.view->grab().toImage();
            const QRect row = list->visualRect(list->model()->index(0, 0));
            // A strip inside the row: it starts at a fifth of the width and is a quarter wide, so
            // 200 to 450 in a row of 1000. It is meant to cover title text and leave out the row's
            // edges.
            const QRect title(
                list->viewport()->mapTo(f.view.get(), row.topLeft() + QPoint(row.width() / 5, 0)),
                QSize(row.width() / 4, row.height()));
            // Widget coordinates are logical while the image counts device pixels: at a ratio of
            // 2, the strip from 200 to 450 lies at 400 to 900.
            const QImage part = window.copy(
                QRect(title.topLeft() * window.devicePixelRatio(), title.size() * window.devicePixelRatio()));
            // Most pixels of the strip are background, so the commonest colour stands for it. The
            // pixel farthest from it belongs to the strokes of the letters; softened edges lie
            // between the two.
            const QColor background = Test::commonestColor(part);
            int strongest = 0;
            for (int y = 0; y < part.height(); ++y)
                for (int x = 0; x < part.width(); ++x)
                    strongest = std::max(strongest, Test::greyDistance(part.pixelColor(x, y), background));
            return strongest;
        };
        Theme::apply(true);
        QCoreApplication::processEvents();
        // All values are taken while the dark scheme is on and judged after the light one is back.
        // A failing QVERIFY2 leaves the function at once and would otherwise leave the application
        // dark.
        const QStringList low = Test::lowContrastTexts(*f.view);
        const int fixedTitle = titleContrast(lists[1]);
        const int stillTitle = titleContrast(lists[2]);
        Theme::apply(false);
        QVERIFY2(low.isEmpty(), qPrintable(low.join(u", "_s)));
        QVERIFY2(
            fixedTitle >= 100 && stillTitle >= 100, qPrintable(u"%1 %2"_s.arg(fixedTitle).arg(stillTitle)));
        // A click on a fixed row opens run A; Return on the current still-present row opens run B.
        QTest::mouseClick(lists[1]->viewport(), Qt::LeftButton, {},
            lists[1]->visualRect(lists[1]->model()->index(0, 0)).center());
        QTRY_COMPARE(f.routes().last(), BetaRoute::run(u"a"_s).toVariant());
        // The comparison stays alive under the run's page, so `page` and `lists` remain usable
        // after the pop.
        f.view->model().path().pop();
        // Focus as if by Tab, without a click: row 0 has to be current already, or Return would
        // have nothing to open.
        lists[2]->setFocus(Qt::TabFocusReason);
        QCOMPARE(lists[2]->currentIndex().row(), 0);
        QTest::keyClick(lists[2], Qt::Key_Return);
        QTRY_COMPARE(f.routes().last(), BetaRoute::run(u"b"_s).toVariant());
        f.view->model().path().pop();
        // A new scheme repaints the rows where they are: the keyboard's place in them stays.
        lists[2]->setFocus(Qt::TabFocusReason);
        Theme::apply(true);
        QCoreApplication::processEvents();
        // The same list widget, still focused and still on its row. Rows rebuilt for the new
        // scheme would lose at least one of these. The result is stored so the light scheme is
        // back before the check.
        const bool kept = page->findingLists().value(2) == lists[2] && lists[2]->hasFocus()
            && lists[2]->currentIndex().row() == 0;
        Theme::apply(false);
        QVERIFY(kept);

        // Taking one run away leaves no pair, so the page returns to the request to choose and
        // doesn't keep the old results.
        Q_EMIT page->pickerA()->activated(0); // "Choose…"
        QCOMPARE(page->content(), page->chooseView());
    }
};

// Registers the class with the test program. As a Q_OBJECT class defined in a .cpp, it also needs
// its moc output included below, after the class is complete.
PELORIN_TEST(tst_BetaInsightsViews)
#include "tst_BetaInsightsViews.moc"
