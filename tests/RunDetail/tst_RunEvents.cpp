/*
 * Checks the Events tab of a run: which rows the level and search filters let through, and how the
 * pane shows stored and live events. The filter is tested as a plain function on a handmade list.
 * The other tests load a model from the fixture's fake runner, put a pane on it, and feed live
 * events straight into the model with accept(). Live rows reach the table in a later turn of the
 * event loop, so those checks wait for them. Where a test replaces the events route, it has to do
 * so before the load that should see it.
 */
#include "JsonFixture.h"
#include "RunDetailFixture.h"
#include "TestRegistry.h"

#include "RunDetail/RunEventsPane.h"
#include "Runner/RunnerEvent.h"
#include "Workflows/WFJSONBlock.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// With no `message` given, the row's message stays unset, which is not the same as an empty text.
// The filter has to cope with such rows.
WorkflowEventRow eventsRow(const QString &id, const QString &type, const QString &level,
    std::optional<QString> message = std::nullopt)
{
    WorkflowEventRow row;
    row.id = Outside(id);
    row.type = Outside(type);
    row.level = Outside(level);
    if (message)
        row.message = Outside(std::move(*message));
    return row;
}

// Reduces rows to their ids, so one comparison covers which rows passed and in what order.
QStringList eventsIds(const QList<WorkflowEventRow> &rows)
{
    QStringList out;
    for (const WorkflowEventRow &row : rows)
        out.append(row.id.wire());
    return out;
}

} // namespace

class tst_RunEvents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void visible_data();
    void visible();
    void paneCountsPlaceholderAndPayload();
    void liveRowsArriveOncePerTurn();
    void aLoadAtTheLimitSaysOlderEventsAreLeftOut();
    void longMessagesShowTheirStart();
    void wordsOfTheRunnersOwnShowTheirStart();
    void liveRowDetailShowsItsPayload_data();
    void liveRowDetailShowsItsPayload();
};

void tst_RunEvents::visible_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("all") << "all"
                         << "" << QStringList { "a", "b", "c", "d", "e" };
    // Row c has the level "warning", so a filter that matched by prefix would let it in as well.
    QTest::newRow("warn is exact") << "warn"
                                   << "" << QStringList { "b" };
    QTest::newRow("error is exact, not Error") << "error"
                                               << "" << QStringList { "d" };
    QTest::newRow("type, any case") << "all"
                                    << "STEP" << QStringList { "a", "b" };
    QTest::newRow("message, any case") << "all"
                                       << "timeout" << QStringList { "d" };
    // Row e has no message, so it can only be found by its type, and the missing message must not
    // get in the way.
    QTest::newRow("no message: type only") << "all"
                                           << "log" << QStringList { "e" };
    // The search isn't trimmed: a space is looked for as it is, and "Timeout after 3s" in row d is
    // the only text with one. Trimmed to nothing, it would match all five rows.
    QTest::newRow("a single space") << "all"
                                    << " " << QStringList { "d" };
    // Both filters must agree: "step" alone finds a and b, and the level "info" then leaves a.
    QTest::newRow("level and search") << "info"
                                      << "step" << QStringList { "a" };
    QTest::newRow("nothing") << "debug"
                             << "" << QStringList {};
}

void tst_RunEvents::visible()
{
    QFETCH(QString, level);
    QFETCH(QString, search);
    QFETCH(QStringList, ids);
    const QList<WorkflowEventRow> events {
        eventsRow("a", "step_started", "info"),
        eventsRow("b", "step_failed", "warn", QStringLiteral("retrying")),
        eventsRow("c", "run_started", "warning", QStringLiteral("x")),
        eventsRow("d", "run_failed", "error", QStringLiteral("Timeout after 3s")),
        eventsRow("e", "log", "Error"),
    };
    QCOMPARE(eventsIds(RunEvents::visible(events, level, search)), ids);
}

// Goes from an empty run to two loaded events, then selects one and hides it by search and by
// level to follow the payload box.
void tst_RunEvents::paneCountsPlaceholderAndPayload()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start(QStringLiteral("completed")));
    f.runner.server.route("GET", "/api/runs/r1/events", Test::FakeResponse::json(R"({"events":[]})"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunEventsPane pane(model);
    // The tester listens to the filter model and fails the test if its signals and row counts ever
    // disagree during the changes below.
    QAbstractItemModelTester tester(&pane.filter());
    pane.resize(900, 600);
    pane.show();
    QCOMPARE(pane.countLabel()->text(), QStringLiteral("0 of 0"));
    QVERIFY(pane.placeholder()->isVisible());
    QCOMPARE(pane.placeholder()->findChild<QLabel *>(QStringLiteral("unavailableTitle"))->text(),
        QStringLiteral("No Events"));

    f.runner.server.route("GET", "/api/runs/r1/events",
        Test::FakeResponse::json(
            R"({"events":[{"id":"a","type":"step_started","stepIndex":0,"payload":{"x":1}},)"
            R"({"id":"b","type":"log","level":"warn","payload":{"y":2}}]})"));
    QVERIFY(f.load());
    QCOMPARE(pane.countLabel()->text(), QStringLiteral("2 of 2"));
    QVERIFY(!pane.placeholder()->isVisible());
    // Steps count from 0 on the wire and from 1 in the table, so stepIndex 0 shows as "1". The
    // second event has no step, and its cell stays empty.
    QCOMPARE(
        pane.table()->model()->index(0, RunEventsTableModel::Step).data().toString(), QStringLiteral("1"));
    QCOMPARE(pane.table()->model()->index(1, RunEventsTableModel::Step).data().toString(), QString());
    QVERIFY(!pane.payloadBox()->isVisible());
    pane.table()->selectRow(1);
    QCOMPARE(pane.selection(), QStringLiteral("b"));
    QVERIFY(pane.payloadBox()->isVisible());
    // Hidden by the filter: the payload closes, and the same event comes back with the filter.
    pane.searchField()->setText(QStringLiteral("step"));
    QCOMPARE(pane.countLabel()->text(), QStringLiteral("1 of 2"));
    QVERIFY(!pane.payloadBox()->isVisible());
    pane.searchField()->setText(QStringLiteral("zzz"));
    QCOMPARE(pane.countLabel()->text(), QStringLiteral("0 of 2"));
    QVERIFY(!pane.placeholder()->isVisible()); // filters leave the table simply empty
    pane.searchField()->clear();
    QVERIFY(pane.payloadBox()->isVisible());
    QCOMPARE(pane.payload()->text().contains(u"\"y\""), true);
    // Event b has the level "warn", so the Errors filter hides it and the payload closes again.
    pane.levelPicker()->setCurrentIndex(3); // Errors
    QVERIFY(!pane.payloadBox()->isVisible());
}

// A listed and a live event with a megabyte message: each Detail cell holds its first line's start,
// and a search still finds the text past it.
void tst_RunEvents::longMessagesShowTheirStart()
{
    const QByteArray tail(1'000'000, 'w');
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    // The message has a short first line, then a million letters, with the searched word at the
    // very end. The cell must stop at the line break while the search must reach the end.
    f.runner.server.route("GET", "/api/runs/r1/events",
        Test::FakeResponse::json(
            R"({"events":[{"id":"a","type":"log","payload":{"message":"first\n)" + tail + R"(needle"}}]})"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunEventsPane pane(model);
    QAbstractItemModelTester tester(&pane.source());
    model.accept(RunnerEvent::fromPayload(
        Test::json(R"({"type":"log","runId":"r1","id":"b","payload":{"message":")" + tail + R"("}})"), {}));
    QTRY_COMPARE(pane.source().rowCount(), 2);
    QCOMPARE(pane.source().index(0, RunEventsTableModel::Detail).data().toString(), QStringLiteral("first…"));
    const QString live = pane.source().index(1, RunEventsTableModel::Detail).data().toString();
    // This message has no line break, so the length limit cuts it. The one extra character allowed
    // is the ellipsis.
    QVERIFY2(live.size() <= OutsideText::rowLimit + 1 && live.endsWith(u'…'), qPrintable(live.left(20)));
    pane.searchField()->setText(QStringLiteral("needle"));
    QCOMPARE(pane.countLabel()->text(), QStringLiteral("1 of 2"));
}

// A level and an event type of the runner's own are their cells' bounded start, where a megabyte
// one went whole into the table at each paint; the search still reads the whole type.
void tst_RunEvents::wordsOfTheRunnersOwnShowTheirStart()
{
    const QByteArray word(1'000'000, 'v');
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    // Event b has an ordinary type, so the count of "1 of 2" below shows that the search really
    // told the two apart.
    f.runner.server.route("GET", "/api/runs/r1/events",
        Test::FakeResponse::json("{\"events\":[{\"id\":\"a\",\"level\":\"" + word + "\",\"type\":\"" + word
            + "needle\"},{\"id\":\"b\",\"type\":\"log\"}]}"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunEventsPane pane(model);
    QCOMPARE(pane.source().rowCount(), 2);
    for (const int column : { int(RunEventsTableModel::Level), int(RunEventsTableModel::Event) }) {
        const QString cell = pane.source().index(0, column).data().toString();
        QVERIFY2(cell.size() <= OutsideText::rowLimit + 1, qPrintable(QString::number(cell.size())));
        QVERIFY(cell.startsWith(u"vvv"_s));
    }
    pane.searchField()->setText(QStringLiteral("needle"));
    QCOMPARE(pane.countLabel()->text(), QStringLiteral("1 of 2"));
}

// Fifty live events accepted in one go must reach the table as a single insertion, not as fifty.
void tst_RunEvents::liveRowsArriveOncePerTurn()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunEventsPane pane(model);
    QAbstractItemModelTester tester(&pane.source());
    QSignalSpy inserted(&pane.source(), &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 50; ++i)
        model.accept(RunnerEvent::fromPayload(
            Test::json(QStringLiteral(R"({"type":"log","runId":"r1","id":"x%1"})").arg(i).toUtf8()), {}));
    // The loop never went back to the event loop, so the table still has only the two loaded rows.
    // Once it does, 2 + 50 makes 52.
    QCOMPARE(pane.source().rowCount(), 2);
    QTRY_COMPARE(pane.source().rowCount(), 52);
    QCOMPARE(inserted.count(), 1);
    QTRY_COMPARE(pane.countLabel()->text(), QStringLiteral("52 of 52"));
}

// The page asks for the newest 2,000 stored events: an answer that holds that many says the older
// ones are left out, live rows on top or not; one that holds fewer says nothing.
void tst_RunEvents::aLoadAtTheLimitSaysOlderEventsAreLeftOut()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    // Answers the events route with `n` small events, ids e0 to e(n-1), so the test can sit
    // exactly on the limit or one below it.
    const auto answer = [&f](qsizetype n) {
        QByteArray events = "[";
        for (qsizetype i = 0; i < n; ++i)
            events += (i ? ",{\"id\":\"e" : "{\"id\":\"e") + QByteArray::number(i) + "\",\"type\":\"log\"}";
        f.runner.server.route(
            "GET", "/api/runs/r1/events", Test::FakeResponse::json("{\"events\":" + events + "]}"));
    };
    answer(RunDetailModel::eventsLimit);
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunEventsPane pane(model);
    pane.resize(900, 600);
    pane.show();
    // The number is formatted by the default locale, as its separators differ between systems. A
    // fixed "2,000" would fail on some of them.
    const QString cut = u"Older events are left out: the page loads the newest "_s
        + QLocale().toString(RunDetailModel::eventsLimit) + u" stored events."_s;
    QCOMPARE(model.eventsCutText(), cut);
    QCOMPARE(pane.cutLabel()->text(), cut);
    QVERIFY(pane.cutLabel()->isVisible());
    model.accept(RunnerEvent::fromPayload(Test::json(R"({"type":"log","runId":"r1","id":"live"})"), {}));
    QTRY_COMPARE(pane.countLabel()->text(), u"2001 of 2001"_s);
    QVERIFY(pane.cutLabel()->isVisible());

    // One event fewer than the limit means nothing was left out, so the next load must take the
    // notice away again.
    answer(RunDetailModel::eventsLimit - 1);
    QVERIFY(f.load());
    QVERIFY(model.eventsCutText().isEmpty());
    QTRY_VERIFY(!pane.cutLabel()->isVisible());
}

// Payloads that are easy to change on the way through storing and parsing again: nested values,
// extreme numbers, escapes, and JSON that isn't an object at all.
void tst_RunEvents::liveRowDetailShowsItsPayload_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("nested, escapes, numbers")
        << QByteArray(R"({"z":1,"a":{"list":[1.5,-0,1e300,0.1,12345678901234567890,true,null]},)"
                      R"("text":"line\nbreak \"quoted\" \\ / \u0001 é ✓ 😀","empty":{},"none":[]})");
    QTest::newRow("repeated key, the later wins") << QByteArray(R"({"k":1,"k":{"deep":"x"}})");
    QTest::newRow("array") << QByteArray(R"([{"a":1},"b",2])");
    QTest::newRow("string") << QByteArray(R"("just text")");
    QTest::newRow("number") << QByteArray("-2.5e-7");
    QTest::newRow("empty object") << QByteArray("{}");
    QTest::newRow("null") << QByteArray("null");
}

// Sends one live event with the row's payload and checks that the detail shows the same text as
// the payload formatted directly.
void tst_RunEvents::liveRowDetailShowsItsPayload()
{
    QFETCH(QByteArray, payload);
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunEventsPane pane(model);
    pane.resize(900, 600);
    pane.show();
    // The payload goes in as raw JSON text, so a repeated key or an unusual number reaches the
    // parser as the table wrote it.
    const JSONValue event
        = Test::json(QByteArray(R"({"type":"log","runId":"r1","id":"live","payload":)") + payload + '}');
    model.accept(RunnerEvent::fromPayload(event, {}));
    // Two loaded rows come first, so the live one is the third and has index 2.
    QTRY_COMPARE(pane.source().rowCount(), 3);
    pane.table()->selectRow(2);
    QCOMPARE(pane.selection(), QStringLiteral("live"));
    QVERIFY(pane.payloadBox()->isVisible());
    // What the detail showed while rows held the parsed event.
    QCOMPARE(pane.payload()->text(), WFJSONBlock(event["payload"]).text());
    // The text alone could hide a difference that formatting evens out, so the value the model
    // gives back is compared as well.
    QCOMPARE(model.events().last().payload.value(), event["payload"]);
}

PELORIN_TEST(tst_RunEvents)
#include "tst_RunEvents.moc"
