/*
 * Checks the JSON helpers, the ids, the run status filters and the text requests of WFRunner. The
 * helper tests are plain calls on literal values. The request tests start a RunnerFixture with a
 * fake server, register a reply for a path, run the coroutine to its end with QCoro::waitFor, and
 * then look at the result, the recorded request or the sign-in state. The route has to be
 * registered before the request is made.
 */
#include "JsonFixture.h"
#include "RunnerFixture.h"
#include "TestRegistry.h"
#include "Workflows/WFRunStatusFilter.h"
#include "Workflows/WFRunner.h"
#include "Workflows/WorkflowJSON.h"

#include <QCoroTask>
#include <QSet>
#include <QTest>

#include <cmath>

#ifndef Q_MOC_RUN // moc cannot lex some of the raw strings below
using namespace Pelorin;
using Test::FakeResponse;

namespace {

using Test::json;

} // namespace

#endif

// There are no data members: each test builds its own values and its own runner, so the tests do
// not depend on the order in which they run.
class tst_WorkflowJSON : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inlineText_data();
    void inlineText();
    void prettyText();
    void settingAMember();
    void removingKeysAtEveryDepth();
    void removingKeysRebuildsOnlyWhenAKeyOccurs_data();
    void removingKeysRebuildsOnlyWhenAKeyOccurs();
    void removingKeysFromALargeObjectKeepsItsLookups();
    void identifiers();
    void runStatusFilters();
    void cancellationAndMessages();
    void textSendsAnAuthorisedGetWithSortedQuery();
    void textFailures_data();
    void textFailures();
    void textUnauthorizedSignsOut();
    void cancelledTextIsACancellation();
};

#ifndef Q_MOC_RUN
void tst_WorkflowJSON::inlineText_data()
{
    QTest::addColumn<JSONValue>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole number") << JSONValue::number(2.0) << "2";
    // The sign of a negative zero is dropped, so both zeros read the same.
    QTest::newRow("negative zero") << JSONValue::number(-0.0) << "0";
    QTest::newRow("fraction") << JSONValue::number(2.5) << "2.5";
    QTest::newRow("large") << JSONValue::number(1e20) << "1e+20";
    // A string at the top level is given as it is, without quotes or escapes. Inside an object or
    // array the JSON rules apply, as the row with "a\/b" shows.
    QTest::newRow("string unquoted") << JSONValue(R"(say "hi" / bye)") << R"(say "hi" / bye)";
    QTest::newRow("null") << JSONValue() << "null";
    QTest::newRow("bool") << JSONValue(false) << "false";
    QTest::newRow("empty array") << JSONValue::array({}) << "[]";
    QTest::newRow("object: compact, sorted, slashes escaped") << json(
        R"({"b":"a/b","a":[1,{"d":null,"c":"\"q\""}]})") << R"({"a":[1,{"c":"\"q\"","d":null}],"b":"a\/b"})";
    // One number without a JSON form empties the whole text, not just its own element.
    QTest::newRow("not finite inside") << JSONValue::array({ JSONValue::number(INFINITY) }) << "";
}

void tst_WorkflowJSON::inlineText()
{
    QFETCH(JSONValue, value);
    QFETCH(QString, text);
    QCOMPARE(wfInline(value), text);
}

void tst_WorkflowJSON::prettyText()
{
    // Unlike wfInline, the pretty form quotes and escapes a string at the top level too.
    QCOMPARE(wfPrettyText(JSONValue("a/b")), R"("a\/b")");
    QCOMPARE(wfPrettyText(JSONValue::number(3)), "3");
    // Empty containers stay on one line, a space stands on both sides of the colon, and "e" sorts
    // before "é".
    QCOMPARE(wfPrettyText(json(R"({"b":1,"a":{"é":[],"e":{}}})")),
        "{\n  \"a\" : {\n    \"e\" : {},\n    \"é\" : []\n  },\n  \"b\" : 1\n}");
    QCOMPARE(wfPrettyText(JSONValue::number(NAN)), "");
}

void tst_WorkflowJSON::settingAMember()
{
    const JSONValue object = json(R"({"a":1,"b":2})");
    QCOMPARE(wfInline(wfSetting(object, "a", JSONValue(5))), R"({"a":5,"b":2})");
    QCOMPARE(wfInline(wfSetting(object, "c", JSONValue("x"))), R"({"a":1,"b":2,"c":"x"})");
    // A JSON null removes the member just as std::nullopt does, so wfSetting cannot store a null.
    QCOMPARE(wfInline(wfSetting(object, "a", JSONValue())), R"({"b":2})");
    QCOMPARE(wfInline(wfSetting(object, "a", std::nullopt)), R"({"b":2})");
    QCOMPARE(wfInline(wfSetting(object, "zz", std::nullopt)), R"({"a":1,"b":2})");
    // A value that is not an object is dropped and a new object with the one member takes its
    // place.
    QCOMPARE(wfInline(wfSetting(json("[1,2]"), "k", JSONValue(true))), R"({"k":true})");
    QCOMPARE(wfInline(object), R"({"a":1,"b":2})"); // the input is untouched
}

void tst_WorkflowJSON::removingKeysAtEveryDepth()
{
    const JSONValue value
        = json(R"({"x":1,"keep":[{"x":2,"y":3},"x",["x",{"x":{"x":4}}]],"o":{"z":{"x":5}}})");
    // A matching key goes with everything below it, so {"x":{"x":4}} becomes {}. The emptied
    // object itself remains, as do the strings "x" in the arrays.
    QCOMPARE(wfInline(wfRemovingKeys(value, { "x" })), R"({"keep":[{"y":3},"x",["x",{}]],"o":{"z":{}}})");
    QCOMPARE(wfInline(wfRemovingKeys(value, { "x", "keep", "o" })), "{}");
    QCOMPARE(wfRemovingKeys(value, {}), value);
    QCOMPARE(wfRemovingKeys(JSONValue("x"), { "x" }), JSONValue("x"));
}

void tst_WorkflowJSON::removingKeysRebuildsOnlyWhenAKeyOccurs_data()
{
    QTest::addColumn<JSONValue>("value");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QByteArray>("expected"); // compact, members in their order; empty: the very same value

    // NaN differs from itself element by element, so a value holding one equals only itself.
    const JSONValue nan = JSONValue::number(std::nan(""));
    const QStringList review { "requiresReview" };
    QTest::newRow("mark at the root")
        << json(R"({"b":1,"requiresReview":true,"a":[2]})") << review << QByteArray(R"({"b":1,"a":[2]})");
    QTest::newRow("the root's only member")
        << json(R"({"requiresReview":{"requiresReview":1}})") << review << QByteArray("{}");
    // The objects sit several arrays deep, so the removal has to pass through arrays that hold no
    // keys of their own.
    QTest::newRow("in nested arrays")
        << json(R"([[[{"z":1,"requiresReview":false,"a":[{"requiresReview":null}]}]],[3],{}])") << review
        << QByteArray(R"([[[{"z":1,"a":[{}]}]],[3],{}])");
    QTest::newRow("beside untouched siblings")
        << json(R"({"steps":[{"type":"wait"},{"type":"click","requiresReview":true},{"type":"x","n":2.5}]})")
        << review << QByteArray(R"({"steps":[{"type":"wait"},{"type":"click"},{"type":"x","n":2.5}]})");
    // Removing "é" from the inner object takes its whole array along, which leaves "e" as an empty
    // object.
    QTest::newRow("several keys, non-ASCII")
        << json(R"({"é":1,"e":{"é":[{"é":2,"k":"é"}]},"requiresReview":3})")
        << QStringList { "é", "requiresReview" } << QByteArray(R"({"e":{}})");
    // Neither a string equal to the key nor a longer key that begins with it is a match. The NaN
    // in the array reveals a needless rebuild.
    QTest::newRow("none at all") << JSONValue::object(
        { { "a", JSONValue::array({ json(R"({"b":"requiresReview"})"), nan }) }, { "requiresReviewed", 1 } })
                                 << review << QByteArray();
    QTest::newRow("only as text and elements")
        << JSONValue::array({ "requiresReview", JSONValue::strings({ "requiresReview" }), nan }) << review
        << QByteArray();
    // The key occurs, but the set of keys is empty, so there is still nothing to remove.
    QTest::newRow("no keys") << JSONValue::object({ { "requiresReview", nan } }) << QStringList()
                             << QByteArray();
    QTest::newRow("a scalar") << nan << review << QByteArray();
    QTest::newRow("null") << JSONValue() << review << QByteArray();
}

void tst_WorkflowJSON::removingKeysRebuildsOnlyWhenAKeyOccurs()
{
    QFETCH(JSONValue, value);
    QFETCH(QStringList, keys);
    QFETCH(QByteArray, expected);
    const JSONValue result = wfRemovingKeys(value, QSet<QString>(keys.begin(), keys.end()));
    // An empty expectation asks for the same value back. QVERIFY with == is enough here, as a
    // rebuilt array or object around the NaN would not be equal.
    if (expected.isEmpty())
        QVERIFY(result == value);
    else
        QCOMPARE(result.serialize().value_or("not written"), expected);
}

void tst_WorkflowJSON::removingKeysFromALargeObjectKeepsItsLookups()
{
    // Objects past a few dozen members carry a key index; the rebuilt one must find every member.
    QList<JSONValue::Member> members;
    // Every third member, k0 to k78, holds an object with the key, so 27 members change inside
    // while the root loses one of its own.
    for (int i = 0; i < 80; ++i)
        members.append(
            { QStringLiteral("k%1").arg(i), i % 3 ? JSONValue(i) : json(R"({"requiresReview":1})") });
    // Placed in the middle, so removing it moves k40 to k79 one position down. An index that kept
    // the old positions would find the wrong member for them.
    members.insert(40, { "requiresReview", true });
    const JSONValue result = wfRemovingKeys(JSONValue::object(members), { "requiresReview" });
    QCOMPARE(result.count(), 80);
    QVERIFY(!result.contains(u"requiresReview"));
    for (int i = 0; i < 80; ++i) {
        const JSONValue member = result[QStringLiteral("k%1").arg(i)];
        // For example, k3 is now an empty object and k4 is still 4.
        QCOMPARE(member, i % 3 ? JSONValue(i) : JSONValue::object({}));
    }
}

void tst_WorkflowJSON::identifiers()
{
    QVERIFY(wfIsValidID(QString(100, u'a')));
    QVERIFY(!wfIsValidID(QString(101, u'a')));
    QVERIFY(wfIsValidID(u"wf_A-9"));
    QVERIFY(!wfIsValidID(u""));
    QVERIFY(!wfIsValidID(u"a b"));
    QVERIFY(!wfIsValidID(u"caf\u00e9"));
    // A pattern that ends in $ can match before a final line break, so this case needs its own
    // check.
    QVERIFY(!wfIsValidID(u"abc\n"));
    QVERIFY(!wfIsValidID(u"../x"));
    QSet<QString> seen;
    QSet<QChar> characters;
    for (int i = 0; i < 200; ++i) {
        const QString id = wfNewID(QStringLiteral("wf"));
        // Two characters of prefix, the underscore and 12 generated characters.
        QCOMPARE(id.size(), 15);
        QCOMPARE(id.at(2), u'_');
        QVERIFY(id.startsWith(u"wf_"));
        QVERIFY(wfIsValidID(id));
        for (QChar c : QStringView(id).mid(3)) {
            // The limit of 0x80 is needed because isLetterOrNumber also accepts letters such as é.
            // The generated part holds no "-" or "_", although wfIsValidID allows both.
            QVERIFY(c.isLetterOrNumber() && c.unicode() < 0x80);
            characters.insert(c);
        }
        seen.insert(id);
    }
    QCOMPARE(seen.size(), 200);
    QVERIFY(characters.size() > 50); // all three groups of the alphabet appear
}

void tst_WorkflowJSON::runStatusFilters()
{
    QStringList raw, labels;
    for (WFRunStatusFilter filter : WFRunStatusFilters::all()) {
        raw.append(WFRunStatusFilters::rawValue(filter));
        labels.append(WFRunStatusFilters::label(filter));
        // Each raw value must lead back to its own filter, so no two filters can share one.
        QCOMPARE(WFRunStatusFilters::fromRawValue(raw.last()), std::optional(filter));
    }
    QCOMPARE(raw, QStringList({ "all", "running", "completed", "failed", "stopped", "pending" }));
    QCOMPARE(labels, QStringList({ "All statuses", "Running", "Completed", "Failed", "Stopped", "Pending" }));
    // The lookup is case-sensitive: "Running" is a label here, not a raw value.
    QCOMPARE(WFRunStatusFilters::fromRawValue(u"Running"), std::nullopt);
}

void tst_WorkflowJSON::cancellationAndMessages()
{
    QVERIFY(WFRunner::isCancellation(RunnerError::cancelled("Operation aborted")));
    // An unreachable error counts as a cancellation when its text says so, even in capitals. A
    // server error with similar words does not, because there the runner did answer.
    QVERIFY(WFRunner::isCancellation(RunnerError::unreachable("Request CANCELLED by the user")));
    QVERIFY(!WFRunner::isCancellation(RunnerError::unreachable("Connection refused")));
    QVERIFY(!WFRunner::isCancellation(RunnerError::server(500, "cancelled by the runner")));
    QVERIFY(!WFRunner::isCancellation(RunnerError::unauthorized()));
    QCOMPARE(WFRunner::message(RunnerError::unreachable("Connection refused")),
        "The runner is not reachable (Connection refused).");
    QCOMPARE(WFRunner::message(RunnerError::server(404, "Not Found")), "Not Found");
}

void tst_WorkflowJSON::textSendsAnAuthorisedGetWithSortedQuery()
{
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    // The route carries the /api prefix, while the path given to WFRunner::text does not.
    runner.server.route(
        "GET", "/api/runs/export", FakeResponse::text("id,status\nr1,done\n", 200, "text/csv"));
    const auto text = QCoro::waitFor(
        WFRunner::text(runner.link(), "/runs/export", { { "b", "2" }, { "a", "x y&z" }, { "B", "3" } }));
    QVERIFY(text);
    QCOMPARE(*text, "id,status\nr1,done\n");
    const Test::FakeRequest request = runner.server.lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    // Keys are sorted by character code, so "B" comes before "a" and "b". The space becomes %20
    // and the & inside the value %26, which keeps it from starting a new parameter.
    QCOMPARE(request.rawQuery, QByteArray("B=3&a=x%20y%26z&b=2"));
    QCOMPARE(request.header("authorization"), QByteArray("Bearer session-token"));
    QVERIFY(request.body.isEmpty());

    // Without parameters the address must have no query at all, not an empty one.
    QVERIFY(QCoro::waitFor(WFRunner::text(runner.link(), "/runs/export")));
    QVERIFY(!runner.server.lastRequest().hasQuery);
}

void tst_WorkflowJSON::textFailures_data()
{
    QTest::addColumn<FakeResponse>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("500 with an error member")
        << FakeResponse::json(R"({"error":"boom"})", 500) << 500 << "boom";
    // A body without a readable error member gives the standard phrase for the status code.
    QTest::newRow("404 with HTML") << FakeResponse::text("<html>nope</html>", 404, "text/html") << 404
                                   << "Not Found";
    QTest::newRow("message member is not read")
        << FakeResponse::json(R"({"message":"hidden"})", 500) << 500 << "Internal Server Error";
    // An error member counts only when it is text; an object there leads to the same fallback.
    QTest::newRow("error member without text")
        << FakeResponse::json(R"({"error":{"a":1}})", 502) << 502 << "Bad Gateway";
    QTest::newRow("429 without the wait text")
        << FakeResponse::json(R"({"error":"slow down","retryAfter":5})", 429) << 429 << "slow down";
}

void tst_WorkflowJSON::textFailures()
{
    QFETCH(FakeResponse, reply);
    QFETCH(int, status);
    QFETCH(QString, message);
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    runner.server.route("GET", "/api/report", reply);
    const auto text = QCoro::waitFor(WFRunner::text(runner.link(), "/report"));
    QVERIFY(!text);
    QCOMPARE(text.error(), RunnerError::server(status, message));
    // An ordinary failure leaves the user signed in. Only the 401 case below is expected to end
    // the session.
    QVERIFY(runner.auth.state().isSignedIn());
}

void tst_WorkflowJSON::textUnauthorizedSignsOut()
{
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    runner.server.route("GET", "/api/report", FakeResponse::json(R"({"error":"expired"})", 401));
    const auto text = QCoro::waitFor(WFRunner::text(runner.link(), "/report"));
    QVERIFY(!text);
    QVERIFY(text.error().isUnauthorized());
    // Both parts of the session must change: the token is gone and the state asks for a new login.
    QCOMPARE(runner.auth.tokenBox()->value(), std::nullopt);
    QCOMPARE(runner.auth.state().kind, RunnerAuth::State::Kind::NeedsLogin);
}

void tst_WorkflowJSON::cancelledTextIsACancellation()
{
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    runner.server.route("GET", "/api/slow", FakeResponse::neverAnswer());
    CancellationSource source;
    auto task = WFRunner::text(runner.link(), "/slow", {}, source.token());
    // Waits until the server has seen the request, so the cancellation hits one that is under way.
    // The route never answers, so no reply can end the task first.
    QTRY_COMPARE(runner.server.requestCount(), 1);
    source.cancel();
    // The task is moved because a QCoro task cannot be copied.
    const auto text = QCoro::waitFor(std::move(task));
    QVERIFY(!text);
    QVERIFY(WFRunner::isCancellation(text.error()));
    QVERIFY(runner.auth.state().isSignedIn());
}
#endif

PELORIN_TEST(tst_WorkflowJSON)
#include "tst_WorkflowJSON.moc"
