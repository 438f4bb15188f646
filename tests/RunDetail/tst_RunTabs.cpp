/*
 * Checks the variables and network tabs of a run's detail page, from the parsing of a reply up to
 * the widgets. The parsing tests feed JSON straight to `RunVariables` and `RunNetwork`; the pane
 * tests start a fixture with a fake server, register routes, make and load the model, and then
 * build a pane on it. That order matters, because a pane asks the server by itself and the answer
 * is whatever route stands at that moment. Answers and live events arrive through the event loop,
 * so results are awaited with the `QTRY_` macros. The last test checks the layout of the
 * placeholder for an empty tab.
 */
#include "JsonFixture.h"
#include "RunDetailFixture.h"
#include "TestRegistry.h"

#include "RunDetail/RunDetailKit.h"
#include "RunDetail/RunNetworkPane.h"
#include "RunDetail/RunVariablesPane.h"
#include "Runner/RunnerEvent.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"
#include "Workflows/WorkflowJSON.h"

#include <QPushButton>

#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// The step given here goes on the event row itself, apart from any `afterStep` inside the payload,
// so a test can set the two to different values and see which one wins.
WorkflowEventRow tabsSnapshot(const QByteArray &payload, std::optional<qint64> step = std::nullopt)
{
    WorkflowEventRow row;
    row.type = Outside(QStringLiteral("variable_snapshot"));
    row.payload = Test::json(payload);
    row.stepIndex = step;
    return row;
}

// Flattens rows to `key@step=value/source`, so one list comparison covers content and order and a
// mismatch prints readably. Steps count from 0 in the data and from 1 in the text: step 2 with
// value x under key a reads `a@3=x/Snapshot`, and a row without a step shows a dash.
QStringList tabsRows(const QList<RunVariableRow> &rows)
{
    QStringList out;
    for (const RunVariableRow &row : rows)
        out.append(row.key.wire() + u'@' + RunVariables::stepText(row.step) + u'=' + wfInline(row.value)
            + u'/' + row.source);
    return out;
}

} // namespace

class tst_RunTabs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void variablesMerge_data();
    void variablesMerge();
    void variablesPaneStates();
    void networkRows();
    void repliesWithoutTheirListFailTheTab_data();
    void repliesWithoutTheirListFailTheTab();
    void unavailableDescriptionWrapsWhole();
    void networkPaneCountsFilterAndSort();
    void aLongMethodShowsItsStart();
};

void tst_RunTabs::variablesMerge_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<WorkflowEventRow>>("events");
    QTest::addColumn<QStringList>("rows");
    // Step 0 must stay apart from no step at all: the first row shows 1, the second a dash. A
    // missing value reads as null and doesn't drop the row.
    QTest::newRow("what may be left out")
        << QByteArray(R"({"variables":[{"key":"a","stepIndex":0},{"key":"b"}]})")
        << QList<WorkflowEventRow> {} << QStringList { "a@1=null/Extracted", "b@—=null/Extracted" };
    // The payload's `afterStep` of 2 beats the row's own 9, giving 2 + 1 = 3. The rows come out by
    // name, a before b, though the payload lists b first.
    QTest::newRow("snapshot after step")
        << QByteArray(R"({"variables":[]})")
        << QList<WorkflowEventRow> { tabsSnapshot(R"({"afterStep":2,"variables":{"b":1,"a":"x"}})", 9) }
        << QStringList { "a@3=x/Snapshot", "b@3=1/Snapshot" };
    // With no `afterStep` the row's step 4 is used, shown as 5.
    QTest::newRow("snapshot without after step takes the row's")
        << QByteArray(R"({"variables":[]})")
        << QList<WorkflowEventRow> { tabsSnapshot(R"({"variables":{"a":1}})", 4) }
        << QStringList { "a@5=1/Snapshot" };
    // Snapshots replace one another and are not merged: `old` is gone once a later event brings
    // `new`.
    QTest::newRow("only the latest snapshot")
        << QByteArray(R"({"variables":[]})")
        << QList<WorkflowEventRow> { tabsSnapshot(R"({"variables":{"old":1}})"),
               tabsSnapshot(R"({"variables":{"new":2}})") }
        << QStringList { "new@—=2/Snapshot" };
    // Two extracted rows may share a name and both stay, in reply order. The snapshot's a=9 is
    // dropped because that name was extracted; c has no such rival and follows the extracted rows.
    QTest::newRow("extracted hides the snapshot's name")
        << QByteArray(R"({"variables":[{"key":"a","value":{"k":1},"stepIndex":1},{"key":"a","value":2}]})")
        << QList<WorkflowEventRow> { tabsSnapshot(R"({"variables":{"a":9,"c":3}})") }
        << QStringList { R"(a@2={"k":1}/Extracted)", "a@—=2/Extracted", "c@—=3/Snapshot" };
    QTest::newRow("no key is ?, a step as text its number")
        << QByteArray(R"({"variables":[{"value":1},{"key":5,"stepIndex":"1"}]})")
        << QList<WorkflowEventRow> {} << QStringList { "?@—=1/Extracted", "5@2=null/Extracted" };
    // A snapshot event whose payload has no `variables` gives no rows and is no error.
    QTest::newRow("empty snapshot payload")
        << QByteArray(R"({"variables":[]})") << QList<WorkflowEventRow> { tabsSnapshot(R"({})") }
        << QStringList {};
}

void tst_RunTabs::variablesMerge()
{
    QFETCH(QByteArray, reply);
    QFETCH(QList<WorkflowEventRow>, events);
    QFETCH(QStringList, rows);
    const auto extracted = RunVariables::extracted(Test::json(reply));
    // The result is empty when the reply can't be read, so it must be checked before the
    // dereference below.
    QVERIFY(extracted);
    QCOMPARE(tabsRows(RunVariables::rows(*extracted, RunVariables::snapshot(events))), rows);
}

// One long walk through the pane's states: empty, live rows, a failure over rows, recovery, then a
// failure without rows. Later parts lean on earlier ones, as the request count and the snapshot's
// rows carry over.
void tst_RunTabs::variablesPaneStates()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    f.runner.server.route("GET", "/api/runs/r1/variables", FakeResponse::json(R"({"variables":[]})"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    // Held by pointer so that the pane can be destroyed midway. The copy callback refers to `f`,
    // which is declared earlier and so outlives the pane.
    auto pane = std::make_unique<RunVariablesPane>(model, [&f](const QString &t) { f.copied.append(t); });
    pane->resize(800, 500);
    pane->show();
    QTRY_COMPARE(pane->overlay()->showing(), LoadingOverlay::Showing::Empty);
    // A snapshot event that arrives while the tab is open shows without a request.
    model.accept(RunnerEvent::fromPayload(
        Test::json(R"({"type":"variable_snapshot","runId":"r1","payload":{"variables":{"name":{"a":1}}}})"),
        {}));
    QTRY_COMPARE(pane->rows().size(), 1);
    QCOMPARE(pane->overlay()->showing(), LoadingOverlay::Showing::Nothing);
    // An object is copied as compact JSON and a name as plain text; the expected list also fixes
    // the order of the two calls.
    pane->copyValue(0);
    pane->copyName(0);
    QCOMPARE(f.copied, (QStringList { R"({"a":1})", "name" }));
    // Still the one request from opening the pane: the live snapshot was shown from the model's
    // events.
    QCOMPARE(f.requestsTo(QStringLiteral("/api/runs/r1/variables")), 1);
    // A burst: the pane settles on the newest snapshot, however many rows came after it.
    for (int i = 0; i < 500; ++i)
        model.accept(RunnerEvent::fromPayload(Test::json(R"({"type":"log","runId":"r1"})"), {}));
    // The newest snapshot sits between two runs of 500 log events, so looking at the last event
    // alone would not find it.
    model.accept(RunnerEvent::fromPayload(
        Test::json(
            R"({"type":"variable_snapshot","runId":"r1","payload":{"variables":{"b":2,"a":{"x":[1]}}}})"),
        {}));
    for (int i = 0; i < 500; ++i)
        model.accept(RunnerEvent::fromPayload(Test::json(R"({"type":"log","runId":"r1"})"), {}));
    // The earlier snapshot had one variable and this one has two, so the old state can't satisfy
    // the wait.
    QTRY_COMPARE(pane->rows().size(), 2);
    // The reply held no extracted variables, so the pane's rows must equal those of the snapshot
    // alone.
    QCOMPARE(tabsRows(pane->rows()), tabsRows(RunVariables::snapshot(model.events())));
    QCOMPARE(pane->rows().first().key.wire(), QStringLiteral("a"));
    QCOMPARE(pane->rows().first().value, Test::json(R"({"x":[1]})"));

    QVERIFY(pane->banner()->isHidden());

    // A failure under the snapshot's rows keeps them and says so over them; its Retry asks again.
    f.runner.server.route("GET", "/api/runs/r1/variables", FakeResponse::json(R"({"error":"boom"})", 500));
    pane->loader().load();
    QTRY_VERIFY(pane->loader().state().isFailed());
    QCOMPARE(pane->overlay()->showing(), LoadingOverlay::Showing::Nothing);
    QCOMPARE(pane->rows().size(), 2);
    QVERIFY(!pane->banner()->isHidden());
    // The runner's text stands between U+2068 and U+2069, the Unicode isolate marks, which keep
    // its writing direction from reordering the sentence around it.
    QCOMPARE(pane->banner()->message(), u"Couldn't load the extracted variables: \u2068boom\u2069"_s);
    // The good route must be in place before the click, since Retry sends a new request.
    f.runner.server.route(
        "GET", "/api/runs/r1/variables", FakeResponse::json(R"({"variables":[{"key":"k","value":1}]})"));
    pane->banner()->retryButton()->click();
    // One extracted row, k, plus the snapshot's a and b, which k doesn't hide.
    QTRY_COMPARE(pane->rows().size(), 3);
    // Opening the pane, the failed load and the retry make three.
    QCOMPARE(f.requestsTo(QStringLiteral("/api/runs/r1/variables")), 3);
    QVERIFY(pane->banner()->isHidden());

    // Without rows a failure offers Try Again in place of the table.
    f.runner.server.route("GET", "/api/runs/r1/variables", FakeResponse::json(R"({"error":"boom"})", 500));
    // The first pane goes before the events are emptied and loaded again. With no snapshot left in
    // the model the next pane has no rows, and so the failure takes the overlay and not the
    // banner.
    pane.reset();
    f.runner.server.route("GET", "/api/runs/r1/events", FakeResponse::json(R"({"events":[]})"));
    QVERIFY(f.load());
    // Never shown, yet it reaches the failure state: the request doesn't wait for the widget to be
    // visible.
    RunVariablesPane second(model, {});
    QTRY_COMPARE(second.overlay()->showing(), LoadingOverlay::Showing::Failure);
    QCOMPARE(second.overlay()->failureMessage(), QStringLiteral("boom"));
    f.runner.server.route(
        "GET", "/api/runs/r1/variables", FakeResponse::json(R"({"variables":[{"key":"k"}]})"));
    second.overlay()->tryAgainButton()->click();
    QTRY_COMPARE(second.rows().size(), 1);
}

void tst_RunTabs::networkRows()
{
    // The two raw literals join into one JSON text. Six requests cover a missing status and values
    // on both sides of 400.
    const auto read = RunNetwork::requests(Test::json(
        R"({"requests":[{"url":"https://a"},{"url":"b","status":302,"latencyMs":1500,"method":"POST","stepIndex":2},)"
        R"({"url":"c","status":404},{"url":"d","status":399},{"url":"e","status":400},{"url":"f","status":0}]})"));
    QVERIFY(read);
    // An alias into `read`, which must stay alive and unchanged while `rows` is used.
    const QList<RunNetworkRequest> &rows = *read;
    QCOMPARE(rows.size(), 6);
    // What the runner left out takes its default: step 1, GET, no status, 0 ms.
    QCOMPARE(rows.at(0).method, QStringLiteral("GET"));
    // An empty optional would not equal one holding 0, so this proves the default was filled in.
    // The value counts from 0; 1 is its shown form.
    QCOMPARE(rows.at(0).step, std::optional<qint64>(0));
    QCOMPARE(rows.at(0).latency, std::optional<double>(0));
    QCOMPARE(rows.at(1).step, std::optional<qint64>(2));
    QCOMPARE(RunNetwork::statusText(rows.at(0).status), QStringLiteral("—"));
    // Status 0 counts as a failure like 400 and above. The pair 399 and 400 pins the border
    // between orange and red.
    QCOMPARE(RunNetwork::statusColor(0), NamedColor::Red);
    QCOMPARE(RunNetwork::statusColor(200), NamedColor::Green);
    QCOMPARE(RunNetwork::statusColor(302), NamedColor::Orange);
    QCOMPARE(RunNetwork::statusColor(399), NamedColor::Orange);
    QCOMPARE(RunNetwork::statusColor(400), NamedColor::Red);
    QCOMPARE(RunNetwork::failedCount(rows), 4); // none, 404, 400 and 0
    // The id is the request's place in the reply, counted from 0.
    QCOMPARE(rows.at(5).id, 5);
    // Numbers from text, texts from numbers, and no url an empty one.
    const auto lenient = RunNetwork::requests(
        Test::json(R"({"requests":[{"status":"200","stepIndex":"1","latencyMs":"1500","method":5}]})"));
    QVERIFY(lenient);
    QCOMPARE(lenient->first().status, 200);
    QCOMPARE(lenient->first().step, std::optional<qint64>(1));
    QCOMPARE(lenient->first().latency, std::optional<double>(1500));
    QCOMPARE(lenient->first().method, QStringLiteral("5"));
    QVERIFY(lenient->first().url.wire().isEmpty());
}

// A reply without its list is no empty tab: it fails with Try Again, and no count is shown.
void tst_RunTabs::repliesWithoutTheirListFailTheTab_data()
{
    // Picks both the route that gets the reply and the kind of pane that reads it.
    QTest::addColumn<bool>("network");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("network: list an object") << true << QByteArray(R"({"requests":{}})");
    QTest::newRow("network: a bare list") << true << QByteArray("[1]");
    QTest::newRow("network: nothing") << true << QByteArray("{}");
    QTest::newRow("variables: list a string") << false << QByteArray(R"({"variables":"no"})");
    // Compare `{"variables":[]}`, which is a readable reply and shows the tab as empty; with the
    // key missing the tab must fail.
    QTest::newRow("variables: nothing") << false << QByteArray("{}");
    // A list of the wrong items is no list of rows.
    QTest::newRow("network: wrong items") << true << QByteArray(R"({"requests":[1,"two",null]})");
    QTest::newRow("variables: wrong items") << false << QByteArray(R"({"variables":[1,"two",null]})");
}

void tst_RunTabs::repliesWithoutTheirListFailTheTab()
{
    QFETCH(bool, network);
    QFETCH(QByteArray, reply);
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    f.runner.server.route(
        "GET", network ? "/api/runs/r1/network" : "/api/runs/r1/variables", FakeResponse::json(reply));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    // One base pointer owns either kind of pane. The overlay is fetched while the concrete type is
    // still known, because `QWidget` has no such method.
    std::unique_ptr<QWidget> pane;
    LoadingOverlay *overlay = nullptr;
    if (network) {
        auto *view = new RunNetworkPane(model, {});
        overlay = view->overlay();
        pane.reset(view);
    } else {
        auto *view = new RunVariablesPane(model, {});
        overlay = view->overlay();
        pane.reset(view);
    }
    pane->resize(800, 500);
    pane->show();
    QTRY_COMPARE(overlay->showing(), LoadingOverlay::Showing::Failure);
    QCOMPARE(overlay->failureMessage(), u"The runner's reply couldn't be read."_s);
    // The cast is valid because `network` being true means that a `RunNetworkPane` was made above.
    if (network)
        QVERIFY(static_cast<RunNetworkPane *>(pane.get())->countLabel()->isHidden());
}

// The labels count the requests of the reply, while search and sort act on the proxy, so filtering
// must leave the counts alone.
void tst_RunTabs::networkPaneCountsFilterAndSort()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    f.runner.server.route("GET", "/api/runs/r1/network",
        FakeResponse::json(
            R"({"requests":[{"url":"https://Example.com/a","status":200},)"
            R"({"url":"https://other.org/b","status":500},{"url":"https://example.com/c","status":302}]})"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunNetworkPane pane(model, [&f](const QString &t) { f.copied.append(t); });
    pane.resize(900, 500);
    pane.show();
    QTRY_COMPARE(pane.rows().size(), 3);
    QCOMPARE(pane.countLabel()->text(), QStringLiteral("3 requests"));
    // Of 200, 500 and 302 just the 500 is a failure; a redirect is not.
    QCOMPARE(pane.failedLabel()->text(), QStringLiteral("1 failed"));
    // Matching ignores case: `Example.com` and `example.com` both stay, `other.org` goes.
    pane.searchField()->setText(QStringLiteral("EXAMPLE"));
    QCOMPARE(pane.proxy()->rowCount(), 2);
    pane.searchField()->setText(QStringLiteral("500")); // the URL only, never the status
    QCOMPARE(pane.proxy()->rowCount(), 0);
    // No match is not the same as no requests: the table stays, without the empty overlay.
    QCOMPARE(pane.overlay()->showing(), LoadingOverlay::Showing::Nothing);
    QCOMPARE(pane.countLabel()->text(), QStringLiteral("3 requests"));
    // The sort checks below need all three rows back.
    pane.searchField()->clear();
    pane.table()->sortByColumn(RunNetworkPane::Status, Qt::DescendingOrder);
    QCOMPARE(pane.proxy()->index(0, RunNetworkPane::Status).data().toString(), QStringLiteral("500"));
    pane.table()->sortByColumn(RunNetworkPane::Index, Qt::AscendingOrder);
    QCOMPARE(pane.proxy()->index(0, RunNetworkPane::Url).data().toString(),
        QStringLiteral("https://Example.com/a"));
    // With Index ascending, row 1 is the second request both in the reply and on screen.
    pane.copyUrl(1);
    QCOMPARE(f.copied, QStringList { "https://other.org/b" });
}

// A request's method is the runner's word: a megabyte one shows its bounded start in its cell,
// where the table drew the whole method at every paint; known methods show as they came.
void tst_RunTabs::aLongMethodShowsItsStart()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    // The method is 1 << 20 = 1,048,576 letters long, and the final literal closes its string and
    // the JSON.
    f.runner.server.route("GET", "/api/runs/r1/network",
        FakeResponse::json(R"({"requests":[{"url":"a","method":"GET"},{"url":"b","method":")"
            + QByteArray(1 << 20, 'M') + R"("}]})"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunNetworkPane pane(model, {});
    pane.resize(900, 500);
    pane.show();
    QTRY_COMPARE(pane.rows().size(), 2);
    // Puts the proxy's rows in reply order, so row 0 is GET and row 1 the long one.
    pane.table()->sortByColumn(RunNetworkPane::Index, Qt::AscendingOrder);
    QCOMPARE(pane.proxy()->index(0, RunNetworkPane::Method).data().toString(), u"GET"_s);
    const QString long_ = pane.proxy()->index(1, RunNetworkPane::Method).data().toString();
    // One character past the limit is allowed. A failure prints the length and not the text.
    QVERIFY2(long_.startsWith(u"MMM") && long_.size() <= OutsideText::rowLimit + 1,
        qPrintable(QString::number(long_.size())));
}

// An empty tab's description wraps over as many lines as it needs, none cut at top or bottom.
void tst_RunTabs::unavailableDescriptionWrapsWhole()
{
    const ShownText text = ShownText::ours(
        QStringLiteral("No network requests were recorded for this run. Requests show here "
                       "when the workflow drives a browser with network capture turned on."));
    // The test takes ownership of the widget it gets back.
    std::unique_ptr<QWidget> view(RunDetailKit::unavailable(
        QStringLiteral("network"), ShownText::ours(QStringLiteral("No Requests")), text));
    view->resize(420, 400);
    view->show();
    // Heights are read after the window is exposed, once the layout has been applied at the width
    // of 420.
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    auto *description = view->findChild<QLabel *>(QStringLiteral("unavailableDescription"));
    QVERIFY(description);
    // One and a half line heights tell one line from two: with 16-pixel lines the bound is 24,
    // which one line misses and two, at 32, pass.
    QVERIFY(description->height() > description->fontMetrics().height() * 3 / 2); // more than one line
    // `heightForWidth` is what the wrapped text needs at the label's actual width; less than that
    // would cut lines.
    QVERIFY2(description->height() >= description->heightForWidth(description->width()),
        qPrintable(QStringLiteral("%1 < %2")
                       .arg(description->height())
                       .arg(description->heightForWidth(description->width()))));
}

// The moc include that follows must stay, because the `Q_OBJECT` class is declared in this source
// file and not in a header.
PELORIN_TEST(tst_RunTabs)
#include "tst_RunTabs.moc"
