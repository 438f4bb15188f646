/*
 * Runs DesktopConfirmationCenter against a fake runner, an event stream and a clock moved by hand,
 * and checks how its queue of requests fills, empties and gets answered. A test sets the runner's
 * list reply first, starts a center on the fixture and waits for the first sync; only then does it
 * push events, move time or answer a request. Results are read back from the queue's tokens, the
 * notice, the last error, the alerts and the requests the runner recorded. The helpers at the end
 * build the runner's JSON, with ages measured back from the clock's start.
 */
#include "Approvals/DesktopConfirmationCenter.h"
#include "ApprovalsFixture.h"
#include "RunOrder.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using Test::FakeResponse;

namespace {
// Declared ahead because the class uses these helpers before their bodies. The default action
// "type" is what the alerts and notices below word as "type text".
QByteArray record(const QString &token, double age, const QString &action = u"type"_qs);
QByteArray list(const QList<QByteArray> &records);
QStringList tokens(const DesktopConfirmationCenter &center);
} // namespace

// Qt Test runs each private slot as a test and pairs a slot with its _data slot by name, so the
// two must be renamed together. In every test the fixture is declared before the center, so the
// center is destroyed first, while the fixture it was started on still exists.
class tst_DesktopConfirmationCenter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void syncKeepsYoungRequestsOldestFirstAndFollowsReadiness()
    {
        Test::ApprovalsFixture f;
        // With a limit of 120 seconds, 121 is left out while 10 and 119 stay. The runner names
        // "young" before "older", so the expected order shows that the center sorts by age rather
        // than keeping the order of the list.
        f.runner.route("GET", u"/api/desktop/pending-confirmations"_qs,
            FakeResponse::json(
                list({ record(u"young"_qs, 10), record(u"old"_qs, 121), record(u"older"_qs, 119) })));
        DesktopConfirmationCenter center;
        center.start(f);
        center.start(f); // once only
        QTRY_COMPARE(tokens(center), QStringList({ u"older"_qs, u"young"_qs }));
        QCOMPARE(f.count("GET", "/api/desktop/pending-confirmations"), 1);

        // Not ready: emptied without asking the runner.
        f.setReady(false);
        QTRY_VERIFY(center.pending().isEmpty());
        // A count that must not rise can't be waited for with QTRY_COMPARE, which would pass at
        // once. Settling first gives a stray request the chance to show up before the plain
        // compare.
        f.settle();
        QCOMPARE(f.count("GET", "/api/desktop/pending-confirmations"), 1);
        // Ready again, then the socket connecting: one sync each.
        f.setReady(true);
        QTRY_COMPARE(center.pending().size(), 2);
        QVERIFY(f.connectEvents());
        // One GET came from the start, one from becoming ready again and one from the connect,
        // which makes 3.
        QTRY_COMPARE(f.count("GET", "/api/desktop/pending-confirmations"), 3);

        // A failed list keeps the queue and says so.
        f.runner.route("GET", u"/api/desktop/pending-confirmations"_qs, FakeResponse::json("{}", 500));
        // Losing the socket leads to a list request too. It is the fourth, and the first to meet
        // the 500.
        f.stream.disconnect();
        QTRY_COMPARE(f.count("GET", "/api/desktop/pending-confirmations"), 4);
        f.settle();
        QCOMPARE(center.pending().size(), 2);
        QVERIFY(center.lastError());
        // A list that reads again clears what the failed one said.
        f.runner.route("GET", u"/api/desktop/pending-confirmations"_qs, FakeResponse::json(list({})));
        QVERIFY(f.connectEvents());
        QTRY_VERIFY(center.pending().isEmpty());
        QVERIFY(!center.lastError());
    }

    // A list of the wrong shape is a failed list: every request in the queue still waits on the
    // runner, so none is dropped, and the failure is said.
    void aListOfTheWrongShapeDropsNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("bare array") << QByteArray("[]");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("list as an object") << QByteArray(R"({"confirmations":{}})");
        QTest::newRow("wrong items") << QByteArray(R"({"confirmations":[1,"two",null]})");
        // The first item reads well, yet the list must fail as a whole. Taking just the readable
        // part would drop "older" from the queue although the runner never said it was settled.
        QTest::newRow("one without a token")
            << QByteArray(R"({"confirmations":[{"token":"young","createdAt":1},{"action":"type"}]})");
    }
    void aListOfTheWrongShapeDropsNothing()
    {
        QFETCH(QByteArray, body);
        Test::ApprovalsFixture f;
        f.runner.route("GET", u"/api/desktop/pending-confirmations"_qs,
            FakeResponse::json(list({ record(u"young"_qs, 10), record(u"older"_qs, 119) })));
        DesktopConfirmationCenter center;
        center.start(f);
        QTRY_COMPARE(tokens(center), QStringList({ u"older"_qs, u"young"_qs }));
        f.runner.route("GET", u"/api/desktop/pending-confirmations"_qs, FakeResponse::json(body));
        f.stream.disconnect();
        QVERIFY(f.connectEvents());
        // Waiting on the error rather than the queue proves that the bad reply was handled; the
        // queue looks the same before and after.
        QTRY_COMPARE(center.lastError(),
            std::optional(
                u"Couldn't check the waiting requests: \u2068The runner's reply couldn't be read.\u2069"_qs));
        QCOMPARE(tokens(center), QStringList({ u"older"_qs, u"young"_qs }));
    }

    // The runner's list reads as the runner writes it: a token of true is its text, and a request
    // without a date in its time is dated when listed.
    void aListedRequestReadsInTheRunnersForms()
    {
        Test::ApprovalsFixture f;
        f.runner.route("GET", u"/api/desktop/pending-confirmations"_qs,
            FakeResponse::json(R"({"confirmations":[{"token":true,"createdAt":"soon"}]})"));
        DesktopConfirmationCenter center;
        center.start(f);
        QTRY_COMPARE(tokens(center), QStringList({ u"true"_qs }));
        // "soon" doesn't read as a date, so the request counts as created now and gets its full
        // time. Nothing advances the clock in this test, so the compare can be exact.
        QCOMPARE(center.pending().constFirst().createdAt, f.clock().now());
        QVERIFY(!center.lastError());
    }

    void eventsQueueOnceAndAlertOnce()
    {
        Test::ApprovalsFixture f;
        f.runner.route("GET", u"/api/desktop/pending-confirmations"_qs, FakeResponse::json(list({})));
        // Connected before the center starts, so the connect doesn't add a sync of its own and the
        // count below stays at 1.
        QVERIFY(f.connectEvents());
        DesktopConfirmationCenter center;
        center.start(f);
        QTRY_COMPARE(f.count("GET", "/api/desktop/pending-confirmations"), 1);
        f.settle(); // the sync's empty list answered before the events

        const QByteArray typed
            = R"({"type":"desktop_confirmation_required","token":"t1","action":"type","params":{"text":"hello"}})";
        f.push(typed);
        f.push(typed);
        f.push(R"({"type":"desktop_confirmation_required","action":"type"})"); // no token
        f.push(R"({"type":"desktop_confirmation_resolved","token":"other"})");
        f.push(R"({"type":"desktop_confirmation_required","token":"t2","action":"click"})");
        // Waits for all five events, the ignored ones included. Otherwise the queue could match
        // before a later event had its chance to spoil it.
        QTRY_COMPARE(f.stream.eventCount(), 5);
        QTRY_COMPARE(tokens(center), QStringList({ u"t1"_qs, u"t2"_qs }));
        // One alert each for t1 and t2: the repeated t1 and the event without a token raise none.
        QCOMPARE(f.alerts.size(), 2);
        // The text it quotes is held in run order.
        Test::Alert first = f.alerts.first();
        first.body = TestSupport::withoutRunOrder(first.body);
        // The event carries no ruleName, so the body opens with "Agent rule" in its place,
        // followed by the text to be typed.
        QCOMPARE(first,
            (Test::Alert { u"Allow the agent to \u2068type text\u2069?"_qs,
                u"\u2068Agent rule\u2069 · “\u2068hello\u2069”"_qs, std::nullopt }));

        f.push(R"({"type":"desktop_confirmation_resolved","token":"t1"})");
        QTRY_COMPARE(tokens(center), QStringList({ u"t2"_qs }));
        QVERIFY(!center.notice() && !center.lastError());
    }

    // The runner names the rule: in the alert's body it cannot close our isolate or turn the
    // words after it around.
    void alertBodyIsolatesTheRuleName_data()
    {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<QString>("body");
        // U+2069 closes an isolate and U+202E starts a right-to-left override. Here the compiler
        // turns the escapes into characters; in the raw strings below they stay as written and are
        // decoded by the JSON parser.
        const QString hostile = u"Iso\u2069\u202Eenodnu"_qs;
        QTest::newRow("with a detail")
            << QByteArray(R"({"action":"type","params":{"text":"hi"},"ruleName":"Iso\u2069\u202Eenodnu"})")
            << OutsideText::isolated(hostile) + u" · “\u2068hi\u2069”"_qs;
        QTest::newRow("an override left open")
            << QByteArray(R"({"action":"click","params":{"x":"1","y":"2"},"ruleName":"\u202Eelur"})")
            << u"\u2068elur\u2069 · at (\u20681\u2069, \u20682\u2069)"_qs;
    }
    void alertBodyIsolatesTheRuleName()
    {
        QFETCH(QByteArray, event);
        Test::ApprovalsFixture f;
        f.runner.route("GET", u"/api/desktop/pending-confirmations"_qs, FakeResponse::json(list({})));
        QVERIFY(f.connectEvents());
        DesktopConfirmationCenter center;
        center.start(f);
        QTRY_COMPARE(f.count("GET", "/api/desktop/pending-confirmations"), 1);
        f.settle();
        // mid(1) cuts the row's opening brace so its fields can follow the type and token.
        // {"action":"click"} becomes
        // {"type":"desktop_confirmation_required","token":"t1","action":"click"}, so a row must be
        // a JSON object with at least one field.
        f.push(QByteArray(
            QByteArray(R"({"type":"desktop_confirmation_required","token":"t1",)") + event.mid(1)));
        QTRY_COMPARE(f.alerts.size(), 1);
        QTEST(TestSupport::withoutOwnRunOrder(f.alerts.first().body), "body");
    }

    void expiryDropsOldRequestsWithOneNotice()
    {
        Test::ApprovalsFixture f;
        f.runner.route("GET", u"/api/desktop/pending-confirmations"_qs,
            FakeResponse::json(list({ record(u"a"_qs, 100), record(u"b"_qs, 100), record(u"c"_qs, 50) })));
        DesktopConfirmationCenter center;
        center.start(f);
        QTRY_COMPARE(center.pending().size(), 3);
        // a and b are now 100 + 19 = 119 seconds old, just inside the limit.
        f.time.advance(19000);
        QCOMPARE(center.pending().size(), 3);
        // At exactly 120 seconds a and b go, so the limit itself already counts as expired. c is
        // at 70 and stays.
        f.time.advance(1000);
        QCOMPARE(tokens(center), QStringList({ u"c"_qs }));
        // Two requests expired in the same pass, but there is a single notice.
        QCOMPARE(center.notice(),
            std::optional(u"The request to \u2068type text\u2069 expired, so the runner denied it."_qs));
    }

    void requestBeingAnsweredOutlivesItsTime()
    {
        Test::ApprovalsFixture f;
        f.runner.route("GET", u"/api/desktop/pending-confirmations"_qs,
            FakeResponse::json(list({ record(u"a"_qs, 119) })));
        // Without an answer the deny stays in flight, which keeps resolving() at "a" for the rest
        // of the test.
        f.runner.route("POST", u"/api/desktop/deny/a"_qs, FakeResponse::neverAnswer());
        DesktopConfirmationCenter center;
        center.start(f);
        QTRY_COMPARE(center.pending().size(), 1);
        // A QCoro task starts running when it is called, so the deny goes out without being
        // awaited.
        QCoro::Task<> answer = center.resolve(center.pending().first(), false);
        QTRY_COMPARE(f.posts().size(), 1);
        QCOMPARE(center.resolving(), std::optional(u"a"_qs));
        // The request is now 119 + 5 = 124 seconds old and would have been dropped, with a notice,
        // if no answer were under way.
        f.time.advance(5000);
        QCOMPARE(center.pending().size(), 1);
        QVERIFY(!center.notice());
        // A second answer while the first is in flight sends nothing. A deny: an allow of an expired
        // request would stop at the expiry and send nothing either way.
        QCoro::Task<> second = center.resolve(center.pending().first(), false);
        f.settle();
        QCOMPARE(f.posts().size(), 1);
    }

    void answerOutcomes_data()
    {
        QTest::addColumn<bool>("approve");
        QTest::addColumn<int>("status"); // 0: the connection closes without an answer
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("error");
        QTest::newRow("allow accepted") << true << 200 << true << QString() << false;
        QTest::newRow("deny accepted") << false << 204 << true << QString() << false;
        // A 404 takes the request off the queue for both answers, but only the allow leaves a
        // notice, because what was asked for didn't happen.
        QTest::newRow("allow gone")
            << true << 404 << true
            << u"This request expired or was already answered, so it wasn't allowed."_qs << false;
        QTest::newRow("deny gone is silent") << false << 404 << true << QString() << false;
        // After a 500 or a lost connection the request stays in the queue with an error shown, so
        // it can be answered again.
        QTest::newRow("server error keeps it") << true << 500 << false << QString() << true;
        QTest::newRow("unreachable keeps it") << false << 0 << false << QString() << true;
    }
    void answerOutcomes()
    {
        QFETCH(bool, approve);
        QFETCH(int, status);
        Test::ApprovalsFixture f;
        f.runner.route("GET", u"/api/desktop/pending-confirmations"_qs,
            FakeResponse::json(list({ record(u"a"_qs, 5) })));
        const QString path = approve ? u"/api/desktop/confirm/a"_qs : u"/api/desktop/deny/a"_qs;
        f.runner.route("POST", path, FakeResponse::json(R"({"error":"x"})", status));
        DesktopConfirmationCenter center;
        center.start(f);
        QTRY_COMPARE(center.pending().size(), 1);
        // Closed only after the first sync, since the queue needs a request to answer. The POST
        // then never reaches the runner, so none is recorded below.
        if (status == 0)
            f.runner.close(); // the runner is gone
        QCoro::Task<> answer = center.resolve(center.pending().first(), approve);
        QTRY_VERIFY(!center.resolving());
        QCOMPARE(f.posts(), status ? QStringList { u"POST "_qs + path } : QStringList());
        QTEST(center.pending().isEmpty(), "removed");
        // No notice turns into an empty text here, which equals the QString() of the rows that
        // expect none.
        QTEST(center.notice().value_or(ShownText()).text(), "notice");
        QTEST(center.lastError().has_value(), "error");
        if (status)
            QCOMPARE(f.runner.lastRequest().body, QByteArray("{}"));
    }

    void expiredAllowSendsNothingButDenyIsSent()
    {
        Test::ApprovalsFixture f;
        f.runner.route("GET", u"/api/desktop/pending-confirmations"_qs,
            FakeResponse::json(list({ record(u"a"_qs, 119.5), record(u"b"_qs, 119.5) })));
        f.runner.route("POST", u"/api/desktop/deny/b"_qs, FakeResponse::json("{}"));
        DesktopConfirmationCenter center;
        center.start(f);
        QTRY_COMPARE(center.pending().size(), 2);
        // Copied out, so that b is still the same request whatever the answer to a does to the
        // queue.
        const auto a = center.pending().at(0), b = center.pending().at(1);
        // Past 120 s, but the expiry loop has not run yet.
        f.time.advance(600);
        QCOMPARE(center.pending().size(), 2);
        QCoro::Task<> allow = center.resolve(a, true);
        f.settle();
        QVERIFY(f.posts().isEmpty());
        QCOMPARE(center.notice(),
            std::optional(
                u"This request expired. The runner denied it automatically; ask the agent to try again."_qs));
        // b is just as old as a, yet its deny is sent: the expiry check stops allows only.
        QCoro::Task<> deny = center.resolve(b, false);
        QTRY_COMPARE(f.posts(), QStringList { u"POST /api/desktop/deny/b"_qs });
    }

    void listSentBeforeAnAnswerDoesNotBringItBack()
    {
        Test::ApprovalsFixture f;
        int lists = 0;
        // The first list is answered at once and later ones are held, so the test decides when the
        // second arrives. The counter is captured by reference and must live as long as the route
        // is used.
        f.runner.route("GET", u"/api/desktop/pending-confirmations"_qs, [&](const Test::FakeRequest &) {
            return ++lists == 1 ? FakeResponse::json(list({ record(u"a"_qs, 5), record(u"b"_qs, 5) }))
                                : FakeResponse::held();
        });
        f.runner.route("POST", u"/api/desktop/confirm/a"_qs, FakeResponse::json("{}"));
        DesktopConfirmationCenter center;
        center.start(f);
        QTRY_COMPARE(center.pending().size(), 2);

        // A second list leaves, then "a" is allowed, then the list arrives still naming it.
        QCoro::Task<> sync = center.sync();
        // The second list request must have reached the runner before the answer is given;
        // otherwise the test wouldn't cover a list older than the answer.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        QCoro::Task<> answer = center.resolve(center.pending().first(), true);
        QTRY_COMPARE(tokens(center), QStringList({ u"b"_qs }));
        QVERIFY(f.runner.release(
            0, FakeResponse::json(list({ record(u"a"_qs, 5), record(u"b"_qs, 5), record(u"c"_qs, 5) }))));
        // c appears only through the late list, so seeing it proves the list was applied, while
        // the answered a was left out of it.
        QTRY_COMPARE(tokens(center), QStringList({ u"b"_qs, u"c"_qs }));
        f.settle();
        QCOMPARE(tokens(center), QStringList({ u"b"_qs, u"c"_qs }));
        QVERIFY(!center.notice());
    }

    void tokenGoesIntoThePathAsOneSegment()
    {
        Test::ApprovalsFixture f;
        f.runner.route("GET", u"/api/desktop/pending-confirmations"_qs,
            FakeResponse::json(list({ record(u"../x/y"_qs, 5) })));
        DesktopConfirmationCenter center;
        center.start(f);
        QTRY_COMPARE(center.pending().size(), 1);
        QCoro::Task<> answer = center.resolve(center.pending().first(), false);
        // Each slash becomes %2F. Left as they are, the slashes in "../x/y" would split the token
        // into segments, and ".." could lead out of the deny path.
        QTRY_COMPARE(f.posts(), QStringList { u"POST /api/desktop/deny/..%2Fx%2Fy"_qs });
    }
};

namespace {

// A confirmation created `age` seconds before the fixture's start time.
QByteArray record(const QString &token, double age, const QString &action)
{
    // Counts from a new clock's start time, not from a fixture's current one: after an advance of
    // 5 seconds, a record of age 10 is already 15 seconds old. An age of 119.5 becomes -119500 ms,
    // and ISODateWithMs keeps the half second in the text.
    const QDateTime created = Test::ManualClock().now().addMSecs(qint64(-age * 1000));
    // The values go into the JSON unescaped, so a token or action must not contain quotes or
    // backslashes. Passing all three to one arg() call fills the places in a single pass, so a
    // "%2" inside a token isn't replaced.
    return QStringLiteral(R"({"token":"%1","action":"%2","params":{"text":"hello"},"createdAt":"%3"})")
        .arg(token, action, created.toString(Qt::ISODateWithMs))
        .toUtf8();
}

QByteArray list(const QList<QByteArray> &records)
{
    // No records give {"confirmations":[]}, a valid list that empties the queue, unlike a bare {},
    // which counts as a failed one.
    return "{\"confirmations\":[" + records.join(',') + "]}";
}

// Keeps the queue's order, so comparing the result checks the sorting as well as the content.
QStringList tokens(const DesktopConfirmationCenter &center)
{
    QStringList out;
    for (const auto &c : center.pending())
        out.append(c.token);
    return out;
}

} // namespace

// The Q_OBJECT class is defined in a .cpp file, so moc's output has to be included here, after the
// class.
PELORIN_TEST(tst_DesktopConfirmationCenter)
#include "tst_DesktopConfirmationCenter.moc"
