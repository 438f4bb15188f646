/*
 * Checks how RunnerClient and RunnerTransport build requests, and how answers, dropped
 * connections, time-outs and cancellations become values or a RunnerError. A typical test gives
 * the shared fake server a route, sends a Call through run(), then compares the result or the
 * request the server recorded. The server starts listening once for the whole class, while its
 * routes and records are cleared before each row, so request counts start from zero. Functions
 * ending in _data fill the table that the function of the same name fetches by column name. A few
 * tests skip the network and hand bytes straight to the static read and decode functions.
 */
#include "FakeServer.h"
#include "ReservedPort.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerTransport.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "TestRegistry.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>

using namespace Pelorin;
using Test::FakeRequest;
using Test::FakeResponse;
using Test::FakeServer;

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Query = QList<HttpQueryItem>;
using Result = std::expected<JSONValue, RunnerError>;

namespace {

// The defaults let a test name just the fields it is about, as in { .method = "PUT", .body = body
// }. Designated initialisers must follow declaration order, so moving a field here breaks the
// callers that set several.
struct Call
{
    QByteArray method = "GET";
    UrlPath path = "/runs";
    Query query;
    // Unset means no body at all, which differs from a body holding JSON null; without a body the
    // request carries no content type.
    std::optional<JSONValue> body;
    bool authenticated = true;
    // Tests that wait for a failure set a shorter limit, such as 300ms, so that the suite doesn't
    // sit out the full 30 seconds.
    std::chrono::milliseconds timeout = 30s;
};

// Blocks on the task while the event loop runs (the fake server lives on this thread too).
Result run(const RunnerClient &client, const Call &call, CancellationToken cancel = {})
{
    // The request is filled by position, so this order has to match the field order of the request
    // type that send() takes.
    return QCoro::waitFor(RunnerTransport::send(
        client, { call.method, call.path, call.query, call.body, call.authenticated, call.timeout, cancel }));
}

// Passing std::nullopt as the token gives a client whose provider has nothing to offer, as when
// signed out.
RunnerClient clientFor(
    const FakeServer &server, std::optional<QString> token = QStringLiteral("secret-token"))
{
    // The provider captures its own copy of the token, because the client calls it after this
    // function has returned.
    return RunnerClient(RunnerEndpoint(server.port()), [token] { return token; });
}

// Meant for literals known to be valid JSON: the parse result is unwrapped without first asking
// whether parsing worked.
JSONValue parsed(const char *json)
{
    return JSONValue::parse(json).value();
}

// Stands in for a real record in the typed-read tests. Its id and status must be present and
// readable or the whole record is refused, while name and startedAt may be missing.
struct TypedRun
{
    QString id;
    QString status;
    std::optional<QString> name;
    // A value that can't be read as a date leaves this unset and doesn't fail the record: true and
    // "soon" both do so in the rows below.
    std::optional<QDateTime> startedAt;

    PELORIN_JSON_READ_RECORD(TypedRun)
    static constexpr FieldTable fields {
        // Wire::Id makes a field strict. A status of 5 reads as the text "5", but a status of
        // false refuses the record, and so does an empty id.
        field("id", &TypedRun::id, Wire::Id {}),
        field("status", &TypedRun::status, Wire::Id {}),
        field("name", &TypedRun::name),
        field("startedAt", &TypedRun::startedAt),
    };
};

using TypedRuns = ListUnder<"runs", TypedRun>;
using TypedRunReply = RecordUnder<"run", TypedRun>;

// A record without an identity gives a reply read only without an id.
struct TypedTotals
{
    qint64 count = 0;

    PELORIN_JSON_READ_RECORD(TypedTotals)
    static constexpr FieldTable fields { field("count", &TypedTotals::count) };
};
// Checked while compiling, so a change that lets a record without an id be asked for by id stops
// the build before any test runs.
static_assert(NamedReply<TypedRunReply>);
static_assert(!NamedReply<RecordUnder<"totals", TypedTotals>>);

} // namespace

// The types below are used as test columns, and addColumn() and QFETCH store cells by metatype.
// The macro has to stand outside every namespace, hence its place after the anonymous one and
// ahead of the first use.
Q_DECLARE_METATYPE(Pelorin::UrlPath)
Q_DECLARE_METATYPE(Query)
Q_DECLARE_METATYPE(std::optional<Pelorin::JSONValue>)
Q_DECLARE_METATYPE(std::optional<Pelorin::RunnerError>)
Q_DECLARE_METATYPE(std::optional<Pelorin::RunnerHealth>)

class tst_RunnerClient : public QObject
{
    Q_OBJECT

    FakeServer m_server;

private Q_SLOTS:
    // Qt Test calls this once before the first test. If listening fails here, none of the tests
    // run, since each would otherwise fail for the same reason.
    void initTestCase() { QVERIFY(m_server.listen()); }
    // Qt Test calls this before each row of each test, not once per function. The checks that
    // requestCount() is 0 or 1 depend on it.
    void init()
    {
        m_server.clearRoutes();
        m_server.clearRequests();
        // A request without a route gets an empty object as a success, so tests that look just at
        // the request need not set up an answer.
        m_server.setFallback([](const FakeRequest &) { return FakeResponse::json("{}"); });
    }

    // Paths are written without the "/api" that the client puts in front: "/runs" is expected on
    // the wire as "/api/runs".
    void requestLineCarriesEncodedPathAndSortedQuery_data()
    {
        QTest::addColumn<UrlPath>("path");
        QTest::addColumn<Query>("query");
        QTest::addColumn<QByteArray>("rawPath");
        QTest::addColumn<QByteArray>("rawQuery");
        // Kept apart from rawQuery because an empty query text looks the same for "/api/runs" and
        // "/api/runs?", and just the first is right.
        QTest::addColumn<bool>("hasQuery");

        QTest::newRow("plain, no query: no question mark")
            << UrlPath("/runs") << Query {} << QByteArray("/api/runs") << QByteArray() << false;
        // Inserted as status, limit, after; expected as after, limit, status. Sorting makes equal
        // queries give equal request lines.
        QTest::newRow("keys sorted whatever the insertion")
            << UrlPath("/runs") << Query { { "status", "done" }, { "limit", "5" }, { "after", "x" } }
            << QByteArray("/api/runs") << QByteArray("after=x&limit=5&status=done") << true;
        // In a path given as one string the slashes separate segments, but a question mark is
        // data: it becomes %3F and does not start a query.
        QTest::newRow("space and question mark stay in the path")
            << UrlPath("/my runs?x") << Query {} << QByteArray("/api/my%20runs%3Fx") << QByteArray() << false;
        // With segments() each string is exactly one segment, so a slash inside it is encoded too:
        // "a/b#c" becomes a%2Fb%23c and can't add a level to the path.
        QTest::newRow("segment holding slash and hash")
            << UrlPath::segments({ "runs", "a/b#c", "logs" }) << Query {}
            << QByteArray("/api/runs/a%2Fb%23c/logs") << QByteArray() << false;
        // The percent sign becomes %25 and the space %20. A second pass would encode those percent
        // signs again and give 50%2525%2520off.
        QTest::newRow("segment is not encoded twice")
            << UrlPath::segments({ "runs", "50% off" }) << Query {} << QByteArray("/api/runs/50%25%20off")
            << QByteArray() << false;
    }
    void requestLineCarriesEncodedPathAndSortedQuery()
    {
        QFETCH(UrlPath, path);
        QFETCH(Query, query);
        QFETCH(QByteArray, rawPath);
        QFETCH(QByteArray, rawQuery);
        QFETCH(bool, hasQuery);
        // The fallback answers this, so success says little by itself; what matters is the request
        // the server recorded.
        QVERIFY(run(clientFor(m_server), { .path = path, .query = query }));
        const FakeRequest request = m_server.lastRequest();
        QCOMPARE(request.rawPath, rawPath);
        QCOMPARE(request.rawQuery, rawQuery);
        QCOMPARE(request.hasQuery, hasQuery);
    }

    void queryTextReachesTheRunnerUnchanged()
    {
        // Holds characters that have a meaning in a URL, and a non-ASCII letter. The plus is the
        // subtle one: form-style decoding reads an unencoded "+" as a space.
        const QString tricky = QStringLiteral("a&b=c#d%e f+g/h?\u00e9");
        QVERIFY(run(clientFor(m_server), { .query = { { "q", tricky }, { "k&=", "v" } } }));
        const FakeRequest request = m_server.lastRequest();
        // Checked on the decoded items. An "&" left bare in the key or in the text would have
        // split them into more than two.
        QCOMPARE(request.query.size(), 2);
        QCOMPARE(request.queryValue("k&="), QStringLiteral("v"));
        QCOMPARE(request.queryValue("q"), tricky);
    }

    // A "." or ".." id would be normalised into a request to another endpoint, an empty one would
    // name the collection above it: neither is sent, and the refusal says why.
    void idsThatNameAnotherEndpointAreNeverSent_data()
    {
        // Each row gives raw segments and the exact sentence the user is to see, as an empty id
        // and a dot-dot id are refused with different reasons.
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("dot-dot") << QStringList { "runs", ".." }
                                 << "The request's address isn't valid, so it wasn't sent.";
        // Joined without a check, these would give "/runs//stop", with the place of the id left
        // blank.
        QTest::newRow("empty, before an action")
            << QStringList { "runs", "", "stop" } << "This item has no ID, so the request wasn't sent.";
        QTest::newRow("empty, last") << QStringList { "runs", "" }
                                     << "This item has no ID, so the request wasn't sent.";
    }
    void idsThatNameAnotherEndpointAreNeverSent()
    {
        QFETCH(QStringList, segments);
        QFETCH(QString, reason);
        // DELETE is the method where a request landing on the wrong endpoint would do the most
        // harm.
        const Result result
            = run(clientFor(m_server), { .method = "DELETE", .path = UrlPath::segments(segments) });
        QVERIFY(!result);
        QCOMPARE(result.error(), RunnerError::notSent(reason));
        // Asked separately because comparing two errors leaves out whether one came from a
        // cancellation.
        QVERIFY(!isCancellation(result.error()));
        // Nothing may have reached the server, not even a request it would have turned down.
        QCOMPARE(m_server.requestCount(), 0);
    }

    void headersFollowTheTokenRules_data()
    {
        // An empty authorization cell means that the header must be missing. tokenAsked tells
        // whether the provider may be called at all, whatever it would have returned.
        QTest::addColumn<bool>("authenticated");
        QTest::addColumn<bool>("hasToken");
        QTest::addColumn<bool>("withBody");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<bool>("tokenAsked");

        QTest::newRow("authenticated with token")
            << true << true << false << QByteArray("Bearer secret-token") << true;
        QTest::newRow("authenticated, signed out") << true << false << false << QByteArray() << true;
        // A token is available here, yet the provider must not even be called: the call is marked
        // as needing none.
        QTest::newRow("unauthenticated never asks") << false << true << false << QByteArray() << false;
        QTest::newRow("body adds content type only")
            << true << true << true << QByteArray("Bearer secret-token") << true;
    }
    void headersFollowTheTokenRules()
    {
        QFETCH(bool, authenticated);
        QFETCH(bool, hasToken);
        QFETCH(bool, withBody);
        QFETCH(QByteArray, authorization);
        QFETCH(bool, tokenAsked);

        // Counted by reference from inside the provider. That holds because run() blocks, so this
        // variable outlives each use of it by the client.
        int asked = 0;
        RunnerClient client(RunnerEndpoint(m_server.port()), [&]() -> std::optional<QString> {
            ++asked;
            return hasToken ? std::optional(QStringLiteral("secret-token")) : std::nullopt;
        });
        Call call { .method = withBody ? "POST" : "GET", .authenticated = authenticated };
        if (withBody)
            call.body = JSONValue::object({ { "name", "x" } });
        QVERIFY(run(client, call));

        const FakeRequest request = m_server.lastRequest();
        QCOMPARE(request.method, withBody ? QByteArray("POST") : QByteArray("GET"));
        // Compares whether the provider was asked, not how often, so a client that asks twice for
        // one request still passes.
        QCOMPARE(asked > 0, tokenAsked);
        QCOMPARE(request.header("accept"), QByteArray("application/json"));
        QCOMPARE(request.header("authorization"), authorization);
        // Tells a missing header from one sent with an empty value, which the comparison above
        // can't do.
        QCOMPARE(request.hasHeader("authorization"), !authorization.isEmpty());
        // Without a body there must be no content type, since there is nothing for it to describe.
        QCOMPARE(request.header("content-type"), withBody ? QByteArray("application/json") : QByteArray());
        // No identity of our own: whatever the HTTP stack sends by default, never the app's.
        QVERIFY(!request.header("user-agent").startsWith("Pelorin"));
    }

    void bodyIsCompactJson_data()
    {
        QTest::addColumn<JSONValue>("body");
        QTest::addColumn<QByteArray>("sent");
        // "b" stays ahead of "a": members keep the order they were added in, unlike query keys,
        // which are sorted. No spaces follow the colons or commas.
        QTest::newRow("object in insertion order")
            << JSONValue::object({ { "b", 1 }, { "a", JSONValue::array({ true, nullptr }) } })
            << QByteArray(R"({"b":1,"a":[true,null]})");
        // A body need not be an object; a lone string is sent with its quotes.
        QTest::newRow("top-level scalar") << JSONValue("text") << QByteArray(R"("text")");
        QTest::newRow("empty object") << JSONValue::object({}) << QByteArray("{}");
    }
    void bodyIsCompactJson()
    {
        QFETCH(JSONValue, body);
        QFETCH(QByteArray, sent);
        QVERIFY(run(clientFor(m_server), { .method = "PUT", .body = body }));
        QCOMPARE(m_server.lastRequest().body, sent);
        QCOMPARE(m_server.lastRequest().header("content-type"), QByteArray("application/json"));
    }

    // Sent empty, a body would ask the runner for something nobody meant.
    void bodyJsonCannotCarryIsRefusedAndNothingSent_data()
    {
        // JSON has no notation for infinity or for not-a-number, so a body holding either can't be
        // written.
        QTest::addColumn<double>("number");
        QTest::newRow("infinity") << qInf();
        QTest::newRow("not a number") << qQNaN();
    }
    void bodyJsonCannotCarryIsRefusedAndNothingSent()
    {
        QFETCH(double, number);
        // The number sits in an array inside an object, so a check of the top-level value alone
        // would miss it.
        const JSONValue body
            = JSONValue::object({ { "runs", JSONValue::array({ JSONValue::number(number) }) } });
        const Result result = run(clientFor(m_server), { .method = "PUT", .body = body });
        QVERIFY(!result);
        // The expected words come from HttpFailure itself, so rewording the refusal doesn't break
        // this test.
        QCOMPARE(result.error(),
            RunnerError::notSent(HttpFailure::refusalText(HttpFailure::Kind::UnwritableBody)));
        QVERIFY(!isCancellation(result.error()));
        QCOMPARE(m_server.requestCount(), 0);
    }

    // Each row fills exactly one of value and error and leaves the other unset; the test chooses
    // its checks by which one is there.
    void answersMapToValuesAndErrors_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<bool>("authenticated");
        QTest::addColumn<std::optional<JSONValue>>("value");
        QTest::addColumn<std::optional<RunnerError>>("error");

        // A cell must have exactly the type its column was declared with, so these wrap a plain
        // value or error in the matching optional.
        const auto ok = [](JSONValue v) { return std::optional<JSONValue>(std::move(v)); };
        const auto fails = [](RunnerError e) { return std::optional<RunnerError>(std::move(e)); };
        const std::optional<JSONValue> noValue;
        const std::optional<RunnerError> noError;

        QTest::newRow("200 JSON") << FakeResponse::json(R"({"runs":[1,2]})") << true
                                  << ok(parsed(R"({"runs":[1,2]})")) << noError;
        QTest::newRow("201 top-level scalar")
            << FakeResponse::json("42", 201) << true << ok(JSONValue(42)) << noError;
        // A success without content is JSON null, not a failure. The next two rows hold the same
        // for a 200 with no bytes and for one with white space alone.
        QTest::newRow("204 is null") << FakeResponse::empty(204) << true << ok(JSONValue()) << noError;
        QTest::newRow("200 empty body is null")
            << FakeResponse::text("") << true << ok(JSONValue()) << noError;
        QTest::newRow("200 white space is null")
            << FakeResponse::text(" \r\n") << true << ok(JSONValue()) << noError;
        // Read as null, a list would look empty: a reply that can't be read is a failure of its own.
        QTest::newRow("200 not JSON is unreadable") << FakeResponse::text("<html>hi</html>") << true
                                                    << noValue << fails(RunnerError::unreadable(200));
        // The status is kept in the error, so an unreadable 201 and an unreadable 200 are
        // different errors.
        QTest::newRow("201 truncated JSON is unreadable") << FakeResponse::json(R"({"a":[1,)", 201) << true
                                                          << noValue << fails(RunnerError::unreadable(201));

        // The detail holds the error code, the wait before a retry and the whole parsed body, in
        // that order. Here the body offers just a message, so the first two stay unset.
        QTest::newRow("404 error text")
            << FakeResponse::json(R"({"error":"Run not found"})", 404) << true << noValue
            << fails(RunnerError::server(404, "Run not found",
                   RunnerErrorDetail { std::nullopt, std::nullopt, parsed(R"({"error":"Run not found"})") }));
        // With nothing to quote, the message falls back to the standard phrase for the status, and
        // the detail stays empty.
        QTest::newRow("500 empty body: reason phrase")
            << FakeResponse::empty(500) << true << noValue
            << fails(RunnerError::server(500, "Internal Server Error", RunnerErrorDetail {}));
        // Without an "error" member the text comes from "message". The code 42 is a number in the
        // body but is kept as the text "42".
        QTest::newRow("400 message and numeric code")
            << FakeResponse::json(R"({"message":"Bad name","code":42})", 400) << true << noValue
            << fails(RunnerError::server(400, "Bad name",
                   RunnerErrorDetail { "42", std::nullopt, parsed(R"({"message":"Bad name","code":42})") }));
        // "E" is expected, not "M": "message" is a fallback. The body is still kept whole, so the
        // unused text isn't lost.
        QTest::newRow("error wins over message")
            << FakeResponse::json(R"({"error":"E","message":"M","code":"busy"})", 409) << true << noValue
            << fails(RunnerError::server(409, "E",
                   RunnerErrorDetail {
                       "busy", std::nullopt, parsed(R"({"error":"E","message":"M","code":"busy"})") }));
        // A number is as good as a text here, so 7 becomes the message "7".
        QTest::newRow("numeric error member counts")
            << FakeResponse::json(R"({"error":7})", 422) << true << noValue
            << fails(RunnerError::server(
                   422, "7", RunnerErrorDetail { std::nullopt, std::nullopt, parsed(R"({"error":7})") }));
        // An object has no plain text to show, so it is passed over and "message" gives "M".
        QTest::newRow("object error member does not count")
            << FakeResponse::json(R"({"error":{"x":1},"message":"M"})", 400) << true << noValue
            << fails(RunnerError::server(400, "M",
                   RunnerErrorDetail {
                       std::nullopt, std::nullopt, parsed(R"({"error":{"x":1},"message":"M"})") }));
        // An array has no members to look up, so the phrase for 502 is used, but the parsed body
        // stays in the detail.
        QTest::newRow("array body: reason phrase")
            << FakeResponse::json("[1]", 502) << true << noValue
            << fails(RunnerError::server(
                   502, "Bad Gateway", RunnerErrorDetail { std::nullopt, std::nullopt, parsed("[1]") }));
        // 499 has no standard phrase of its own, so the general one for the 4xx range is used.
        QTest::newRow("unknown 4xx status") << FakeResponse::empty(
            499) << true << noValue << fails(RunnerError::server(499, "Client Error", RunnerErrorDetail {}));

        // When a token was wanted, a 401 means that the session isn't accepted. It becomes an
        // error of its own and the body's text is dropped.
        QTest::newRow("401 authenticated") << FakeResponse::json(R"({"error":"no session"})", 401) << true
                                           << noValue << fails(RunnerError::unauthorized());
        // The same status on a call that sends no token says nothing about a session, so it stays
        // a server error and keeps its text, as a sign-in form would need.
        QTest::newRow("401 unauthenticated is a server error")
            << FakeResponse::json(R"({"error":"Wrong password"})", 401) << false << noValue
            << fails(RunnerError::server(401, "Wrong password",
                   RunnerErrorDetail {
                       std::nullopt, std::nullopt, parsed(R"({"error":"Wrong password"})") }));
        QTest::newRow("401 unauthenticated, no body") << FakeResponse::empty(
            401) << false << noValue << fails(RunnerError::server(401, "Unauthorized", RunnerErrorDetail {}));
    }
    void answersMapToValuesAndErrors()
    {
        QFETCH(FakeResponse, response);
        QFETCH(bool, authenticated);
        QFETCH(std::optional<JSONValue>, value);
        QFETCH(std::optional<RunnerError>, error);
        // Method and path match the defaults of Call with "/api" in front, so a Call that names
        // neither reaches this route.
        m_server.route("GET", "/api/runs", response);

        const Result result = run(clientFor(m_server), { .authenticated = authenticated });
        if (value) {
            // The text is built just when there is an error, since error() may not be read on a
            // result that holds a value.
            QVERIFY2(result, qPrintable(result ? QString() : result.error().errorDescription()));
            QCOMPARE(*result, *value);
        } else {
            QVERIFY(!result);
            // Compared ahead of the full equality so that a failing row shows two readable
            // sentences.
            QCOMPARE(result.error().errorDescription(), error->errorDescription());
            QCOMPARE(result.error(), *error);
            QVERIFY(!isCancellation(result.error()));
        }
    }

    // Each row pairs the shown text, rounded up to whole seconds or minutes, with the stored wait
    // in seconds, which is not rounded.
    void tooManyRequestsAppendsTheWait_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<QString>("message");
        QTest::addColumn<std::optional<double>>("retryAfter");

        const auto limited = [](const char *body) { return FakeResponse::json(body, 429); };
        // 1500 ms is stored as 1.5 seconds and shown as 2: rounding down would invite a retry that
        // comes too early.
        QTest::newRow("retryAfterMs 1500") << limited(R"({"error":"Slow down.","retryAfterMs":1500})")
                                           << "Slow down. Try again in 2 seconds." << std::optional(1.5);
        // A zero in the body is an answer, not a gap, so the header's 30 is not used. With no time
        // left to wait, nothing is added to the text.
        QTest::newRow("retryAfterMs 0 wins over the header")
            << limited(R"({"error":"Slow down.","retryAfterMs":0})").withHeader("Retry-After", "30")
            << "Slow down." << std::optional<double>();
        // 120 seconds are shown as 2 minutes. The sentence is added after one space, whatever the
        // message ends with, so the phrase has no full stop before it.
        QTest::newRow("header 120 on an empty body")
            << FakeResponse::empty(429).withHeader("Retry-After", "120")
            << "Too Many Requests Try again in 2 minutes." << std::optional(120.0);
        // Retry-After may also carry a date, which is not used here. The body's "1" is a text, yet
        // it counts as one second.
        QTest::newRow("HTTP-date header does not count, retryAfter does")
            << limited(R"({"error":"Wait","retryAfter":"1"})")
                   .withHeader("Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT")
            << "Wait Try again in 1 second." << std::optional(1.0);
        // 0.2 seconds would read as 0 if rounded to nearest, so the text starts at one second.
        QTest::newRow("below a second rounds up to one") << limited(R"({"error":"x","retryAfterMs":200})")
                                                         << "x Try again in 1 second." << std::optional(0.2);
        // The last value shown in seconds; the next row, one second longer, switches to minutes.
        QTest::newRow("89 seconds") << limited(R"({"error":"x","retryAfter":89})")
                                    << "x Try again in 89 seconds." << std::optional(89.0);
        // 90 / 60 is 1.5, rounded up to 2.
        QTest::newRow("90 seconds are 2 minutes") << limited(R"({"error":"x","retryAfter":90})")
                                                  << "x Try again in 2 minutes." << std::optional(90.0);
        // One second past two minutes already counts as the third: 121 / 60 is just above 2.
        QTest::newRow("121 seconds are 3 minutes") << limited(R"({"error":"x","retryAfter":121})")
                                                   << "x Try again in 3 minutes." << std::optional(121.0);
        QTest::newRow("negative is unusable")
            << limited(R"({"error":"x","retryAfter":-5})") << "x" << std::optional<double>();
        // The number shown equals the largest signed 64-bit value, 9223372036854775807, divided by
        // 60 and rounded up. The stored wait still holds 1e300.
        QTest::newRow("huge wait does not overflow")
            << limited(R"({"error":"x","retryAfter":1e300})") << "x Try again in 153722867280912931 minutes."
            << std::optional(1e300);
        QTest::newRow("no delay at all") << limited(R"({"error":"x"})") << "x" << std::optional<double>();
    }
    void tooManyRequestsAppendsTheWait()
    {
        QFETCH(FakeResponse, response);
        QFETCH(QString, message);
        QFETCH(std::optional<double>, retryAfter);
        m_server.route("GET", "/api/runs", response);

        const Result result = run(clientFor(m_server), {});
        QVERIFY(!result);
        QCOMPARE(result.error().status(), 429);
        QCOMPARE(result.error().message(), message);
        // Stops the test here if there is no detail, because the next line reads through it.
        QVERIFY(result.error().detail());
        QCOMPARE(result.error().detail()->retryAfter, retryAfter);
    }

    // The body names a wait of 5000 ms, but the status is 503: the text gets no sentence added and
    // the detail no delay. Reading a wait belongs to 429 alone.
    void otherStatusesNeverCarryARetryDelay()
    {
        m_server.route(
            "GET", "/api/runs", FakeResponse::json(R"({"error":"down","retryAfterMs":5000})", 503));
        const Result result = run(clientFor(m_server), {});
        QVERIFY(!result);
        QCOMPARE(result.error().message(), QStringLiteral("down"));
        QVERIFY(result.error().detail());
        QVERIFY(!result.error().detail()->retryAfter.has_value());
    }

    // Qt's HTTP stack reports bytes that are not HTTP like a dropped connection ("Connection
    // closed"), after retrying; either way the call fails as unreachable, never hangs.
    void transportFailuresAreUnreachable_data()
    {
        QTest::addColumn<FakeResponse>("response");
        // The bytes don't start with an HTTP status line, so there is no status to report.
        QTest::newRow("not HTTP") << FakeResponse::rawBytes("SSH-2.0-OpenSSH_9.2\r\n");
        QTest::newRow("garbage without a line end") << FakeResponse::rawBytes("\x00\x01\x02garbage");
        QTest::newRow("closed without an answer") << FakeResponse::closeWithoutAnswer();
    }
    void transportFailuresAreUnreachable()
    {
        QFETCH(FakeResponse, response);
        m_server.route("GET", "/api/runs", response);
        // A limit shorter than the usual 30 seconds, which bounds the row if the connection is
        // neither answered nor closed.
        const Result result = run(clientFor(m_server), { .timeout = 5s });
        QVERIFY(!result);
        QVERIFY(result.error().isUnreachable());
        // The wording of the detail depends on the network stack, so the test asks just that there
        // is one and that the full sentence quotes it.
        QVERIFY(!result.error().unreachableDetail().isEmpty());
        QCOMPARE(result.error().errorDescription(),
            u"The runner is not reachable (" + result.error().unreachableDetail() + u").");
        QVERIFY(!isCancellation(result.error()));
    }

    // The headers of a 200 arrive, the promised body does not: never a short success. The runner
    // answered, so a closed connection never reads as an unreachable runner.
    void transferFailingAfterTheHeadersIsUnreachable_data()
    {
        // The method is a column because replies to actions are read more leniently than those to
        // GET, and that leniency must not cover a reply that was cut off.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<QString>("description");

        // Sends 13 bytes of body but promises 100. With thenClose() the connection then ends;
        // without it the client waits for the rest until its time-out.
        const auto promised
            = [] { return FakeResponse::json(R"({"runs":[1,2,)").withHeader("Content-Length", "100"); };
        const QString closed
            = QStringLiteral("The runner answered, but the connection closed before the whole answer came.");
        QTest::newRow("connection closes mid-body") << QByteArray("GET") << promised().thenClose() << closed;
        // An action may answer with text that isn't JSON and still succeed. An answer that stops
        // halfway is a failure all the same.
        QTest::newRow("an action's answer closes mid-body")
            << QByteArray("POST") << promised().thenClose() << closed;
        QTest::newRow("truncated body")
            << QByteArray("GET") << FakeResponse::rawBytes("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{}")
            << closed;
        // The connection stays open here, so the request's own limit ends it and the sentence
        // speaks of time, not of a closed connection.
        QTest::newRow("body stalls past the time-out") << QByteArray(
            "GET") << promised() << QStringLiteral("The runner is not reachable (request timed out).");
    }
    void transferFailingAfterTheHeadersIsUnreachable()
    {
        QFETCH(QByteArray, method);
        QFETCH(FakeResponse, response);
        QFETCH(QString, description);
        m_server.route(method, "/api/runs", response);
        // 300ms matters for the stalled row, which has to run into it; the other rows end when the
        // connection closes.
        Call call { .method = method, .timeout = 300ms };
        if (method != "GET")
            call.body = JSONValue::object({});
        const Result result = run(clientFor(m_server), call);
        QVERIFY(!result);
        QVERIFY(result.error().isUnreachable());
        QVERIFY(!isCancellation(result.error()));
        QCOMPARE(result.error().errorDescription(), description);
    }

    // The token must not reach whatever address an answer names, so a redirect is only an answer.
    void redirectsAreNeverFollowed_data()
    {
        // Covers the redirects that may change the method, 301 to 303, and those that must keep
        // it, 307 and 308.
        QTest::addColumn<int>("status");
        for (const int status : { 301, 302, 303, 307, 308 })
            QTest::newRow(qPrintable(QString::number(status))) << status;
    }
    void redirectsAreNeverFollowed()
    {
        QFETCH(int, status);
        // A second server on a port of its own is the target in the Location header, so a followed
        // redirect would show up in its counters.
        FakeServer elsewhere;
        QVERIFY(elsewhere.listen());
        m_server.route("GET", "/api/runs",
            FakeResponse::empty(status).withHeader("Location", elsewhere.url("/api/runs").toEncoded()));

        const Result result = run(clientFor(m_server), {});

        QVERIFY(!result);
        // A redirect is reported like any other answer that isn't a success, with its own status.
        QVERIFY(result.error().isServer());
        QCOMPARE(result.error().status(), status);
        QCOMPARE(m_server.requestCount(), 1);
        // Shows that this request did carry the token, which gives the two zero counts below their
        // weight.
        QCOMPARE(m_server.lastRequest().header("authorization"), QByteArray("Bearer secret-token"));
        QCOMPARE(elsewhere.requestCount(), 0);
        // Stricter than the request count: opening a connection without sending anything would
        // already fail here.
        QCOMPARE(elsewhere.connectionCount(), 0);
    }

    void refusedPortIsUnreachable()
    {
        // Held in a local variable so that it lives until the call has ended.
        const Test::ReservedPort closedPort;
        // No token provider is given, and the endpoint is the closed port, not the fake server.
        const Result result = run(RunnerClient(RunnerEndpoint(closedPort.port())), {});
        QVERIFY(!result);
        QVERIFY(result.error().isUnreachable());
        QCOMPARE(result.error().unreachableDetail(), QStringLiteral("Connection refused"));
    }

    void silentRunnerTimesOutAsUnreachable()
    {
        // The server never answers: only the request's own limit can end it.
        m_server.route("GET", "/api/runs", FakeResponse::neverAnswer());
        // The shorter limit keeps the test quick; with the default it would block for 30 seconds.
        const Result result = run(clientFor(m_server), { .timeout = 300ms });
        QVERIFY(!result);
        QVERIFY(result.error().isUnreachable());
        QVERIFY(!isCancellation(result.error()));
        QCOMPARE(result.error().unreachableDetail(), QStringLiteral("request timed out"));
    }

    void cancellingAbortsAtOnceAndIsRecognised()
    {
        m_server.route("GET", "/api/runs", FakeResponse::neverAnswer());
        CancellationSource source;
        // Empty until the coroutine has finished, which lets the test tell "still running" from
        // "finished with an error".
        std::optional<Result> result;
        // Parameters, not captures: a coroutine lambda's captures die with the temporary lambda.
        auto task
            = [](std::optional<Result> &out, RunnerClient client, CancellationToken token) -> QCoro::Task<> {
            // Built inside the coroutine from the token it was handed, so the request belongs to
            // the coroutine and not to the test function.
            HttpRequest request { .path = "/runs", .cancel = token };
            out = co_await RunnerTransport::send(client, std::move(request));
        }(result, clientFor(m_server), source.token());
        // Waits until the server has seen the request. Cancelling earlier would test a call that
        // had not gone out yet.
        QTRY_COMPARE(m_server.requestCount(), 1);
        source.cancel();
        QVERIFY(!result); // never resumed inside cancel()
        // Lets the event loop run so that the coroutine can resume; the result can't appear before
        // that.
        QTRY_VERIFY(result.has_value());
        // The star opens the optional, and the "!" then asks whether the result inside it is an
        // error.
        QVERIFY(!*result);
        QVERIFY(result->error().isUnreachable());
        // The one way to tell this from a real network failure, since both are unreachable errors.
        QVERIFY(isCancellation(result->error()));
        // Equality ignores how it came about.
        QCOMPARE(result->error(), RunnerError::unreachable(result->error().unreachableDetail()));
    }

    void alreadyCancelledTokenSendsNothingUseful()
    {
        CancellationSource source;
        // Cancelled before the call starts, so no later signal will come: the call has to notice
        // the state of the token by itself.
        source.cancel();
        const Result result = run(clientFor(m_server), {}, source.token());
        QVERIFY(!result);
        QVERIFY(isCancellation(result.error()));
    }

    // An action's reply may say nothing of use: one that isn't JSON is null, not a failure.
    void anActionsReplyThatIsNotJSONIsNull()
    {
        // The same kind of answer to a GET is unreadable, as the "200 not JSON" row shows. The
        // method alone makes the difference.
        m_server.route("POST", "/api/runs", FakeResponse::text("ok"));
        const Result result = run(clientFor(m_server), { .method = "POST" });
        QVERIFY(result);
        QCOMPARE(*result, JSONValue());
        // An action read for its outcome alone is done whatever its 2xx body, and fails as send() does.
        const auto client = clientFor(m_server);
        // act() gives back an outcome and no value, so the body "ok" is not looked at.
        QVERIFY(QCoro::waitFor(client.act({ .method = "POST", .path = "/runs" })));
        // Replaces the route set above for the same method and path, so the next calls are
        // refused.
        m_server.route("POST", "/api/runs", FakeResponse::json(R"({"error":"Busy"})", 409));
        const auto refused = QCoro::waitFor(client.act({ .method = "POST", .path = "/runs" }));
        QVERIFY(!refused);
        // Sends the same request once more through send() and expects an equal error, which ties
        // the two ways of calling together.
        QCOMPARE(refused.error(), run(client, { .method = "POST" }).error());
    }

    // JSON counts four characters as white space: space, tab, line feed and carriage return. A
    // body of those alone is empty; any other byte makes it a text that must parse.
    void readerCountsOnlyJsonWhiteSpaceAsEmpty_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("empty");
        QTest::newRow("nothing") << QByteArray() << true;
        QTest::newRow("space, tab, line feed, return") << QByteArray(" \t\n\r ") << true;
        // Vertical tab and form feed are white space to QByteArray::trimmed(), so trimming the
        // body that way would wrongly turn these rows into null.
        QTest::newRow("vertical tabs") << QByteArray("\v\v") << false;
        QTest::newRow("form feed") << QByteArray("\f") << false;
        QTest::newRow("form feed among spaces") << QByteArray(" \f\n") << false;
    }
    void readerCountsOnlyJsonWhiteSpaceAsEmpty()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, empty);
        // Called directly, without a server, with a status that must come back in the error.
        const Result reply = RunnerTransport::read(body, 201);
        if (empty) {
            QVERIFY(reply);
            QVERIFY(reply->isNull());
        } else {
            QVERIFY(!reply);
            QCOMPARE(reply.error(), RunnerError::unreadable(201));
        }
    }

    // A reply that is the list itself decodes as the list; an object, a string or a list of the wrong
    // items there is the unreadable reply, never an empty list.
    void aListReplyItselfDecodesWhole()
    {
        const auto runs = RunnerClient::decodeBody<QList<TypedRun>>(R"([{"id":"r1","status":"done"}])");
        QVERIFY(runs);
        QCOMPARE(runs->size(), 1);
        // A list without items is a valid answer, which is why the cases below must fail and not
        // come out as empty lists.
        QVERIFY(RunnerClient::decodeBody<QList<TypedRun>>("[]"));
        // The first case has its list under an empty key, so a reader that looks for a member with
        // no name must not take it for the list itself.
        for (const char *body : { R"({"":[]})", "{}", R"("walk")", R"([1,"two",null])", "null" }) {
            const auto read = RunnerClient::decodeBody<QList<TypedRun>>(body);
            // Decoding knows no HTTP status, so the error is the one without a number. The body is
            // given as the message to tell which case failed.
            QVERIFY2(!read && read.error() == RunnerError::unreadable(), body);
        }
    }

    // A reply reaches a page only decoded whole: a list of anything but its records, a record without
    // its identity or with one of the wrong type, or a record of another id is the unreadable reply.
    void typedReadsTakeOnlyWholeRecords_data()
    {
        // One body is read twice, as a list under "runs" and as the record "r1" under "run". The
        // two flags say which of the reads must succeed.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("list");
        QTest::addColumn<bool>("named");
        const auto whole = R"({"runs":[{"id":"r1","status":"running"}],"run":{"id":"r1","status":"done"}})";
        QTest::newRow("whole") << QByteArray(whole) << true << true;
        // The list may be empty, but there is no "run" member, so the read of a single record
        // fails.
        QTest::newRow("empty list, optional name left out") << QByteArray(R"({"runs":[]})") << true << false;
        QTest::newRow("list of the wrong items")
            << QByteArray(R"({"runs":[1,"two",null]})") << false << false;
        // One bad element refuses the whole list. Dropping it quietly would show a list with a run
        // missing.
        QTest::newRow("one element without id")
            << QByteArray(R"({"runs":[{"id":"r1","status":"done"},{"status":"done"}]})") << false << false;
        QTest::newRow("list as an object") << QByteArray(R"({"runs":{}})") << false << false;
        QTest::newRow("bare string") << QByteArray(R"("walk")") << false << false;
        QTest::newRow("empty object") << QByteArray("{}") << false << false;
        QTest::newRow("id of the wrong type")
            << QByteArray(R"({"runs":[{"id":true,"status":"done"}],"run":{"id":true,"status":"done"}})")
            << false << false;
        // An identity reads a number as its text, never a Boolean.
        QTest::newRow("status as a number, and as a Boolean")
            << QByteArray(R"({"runs":[{"id":"r1","status":5}],"run":{"id":"r1","status":false}})") << true
            << false;
        QTest::newRow("empty id") << QByteArray(R"({"run":{"id":"","status":"done"}})") << false << false;
        // The record is complete and well formed, but "r1" was asked for and "r2" came.
        QTest::newRow("another run") << QByteArray(R"({"run":{"id":"r2","status":"done"}})") << false
                                     << false;
        // The runner writes dates as ISO texts or as seconds (milliseconds past 10^10) since 1970.
        QTest::newRow("dates as the runner writes them")
            << QByteArray(R"({"runs":[{"id":"r1","status":"done","startedAt":1700000000},)"
                          R"({"id":"r2","status":"done","startedAt":"2026-01-01T00:00:00Z"}]})")
            << true << false;
        // A scalar the runner sent in another form reads as its text, or is left out.
        QTest::newRow("a date of another type is left out")
            << QByteArray(R"({"runs":[{"id":"r1","status":"done","startedAt":true}]})") << true << false;
        // Unlike a bad id, a bad optional value costs just that field, so the list is still read.
        QTest::newRow("a text that is no date is left out")
            << QByteArray(R"({"runs":[{"id":"r1","status":"done","startedAt":"soon"}]})") << true << false;
        // The name 3 is read as the text "3", so both reads succeed.
        QTest::newRow("a name as a number reads as its text") << QByteArray(
            R"({"runs":[{"id":"r1","status":"done","name":3}],"run":{"id":"r1","status":"done","name":3}})")
                                                              << true << true;
    }

    void typedReadsTakeOnlyWholeRecords()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, list);
        QFETCH(bool, named);
        // The list address and the record address give the same body, so one row can check both
        // kinds of read.
        m_server.route("GET", "/api/runs", FakeResponse::json(body));
        m_server.route("GET", "/api/runs/r1", FakeResponse::json(body));
        const RunnerClient client = clientFor(m_server);
        const auto runs = QCoro::waitFor(client.get<TypedRuns>({ .path = "/runs" }));
        QCOMPARE(bool(runs), list);
        // error() may be read just when there is no value, hence the check.
        if (!runs)
            QCOMPARE(runs.error(), RunnerError::unreadable());
        // The last argument is the id the record must carry. From here to the end of the function
        // this variable hides the helper run().
        const auto run = QCoro::waitFor(
            client.get<TypedRunReply>({ .path = UrlPath::segments({ "runs", "r1" }) }, "r1"));
        QCOMPARE(bool(run), named);
        if (!run)
            QCOMPARE(run.error(), RunnerError::unreadable());
        // A failed call stays its own failure.
        const Result failed = std::unexpected(RunnerError::server(500, QStringLiteral("Boom")));
        // Decoding must hand on an error that is already there and not replace it with
        // "unreadable", or the cause, here "Boom", would be lost.
        QCOMPARE(RunnerClient::decode<TypedRuns>(failed).error(), failed.error());
        QCOMPARE(RunnerClient::decode<TypedRunReply>(failed, "r1").error(), failed.error());
    }

    // The runner's number id names its decimal text: the record read for "42" is the one asked for,
    // and one of another number is not.
    void aNumberIdNamesItsText()
    {
        // The id is passed next to the body, as a page would do with the one from its own address.
        const auto read = [](const char *body, const QString &id) {
            return RunnerClient::decodeBody<TypedRunReply>(body, id);
        };
        const auto asked = read(R"({"run":{"id":42,"status":"done"}})", u"42"_s);
        QVERIFY(asked);
        QCOMPARE(asked->record.id, u"42"_s);
        QCOMPARE(read(R"({"run":{"id":43,"status":"done"}})", u"42"_s).error(), RunnerError::unreadable());
        // 42.5 must not be cut down to 42 and so pass for the record asked for.
        QCOMPARE(read(R"({"run":{"id":42.5,"status":"done"}})", u"42"_s).error(), RunnerError::unreadable());
    }

    // An unset health means that the runner counts as down; a set one means that it is alive, even
    // if degraded. The fields are its status, active runs, database status and time.
    void healthReadsTheAnswer_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<std::optional<RunnerHealth>>("health");

        QTest::newRow("healthy") << FakeResponse::json(
            R"({"status":"ok","activeRuns":3,"database":{"status":"connected"},"timestamp":"2026-03-01T10:00:00Z"})")
                                 << std::optional(RunnerHealth { Outside(QStringLiteral("ok")), 3,
                                        Outside(QStringLiteral("connected")),
                                        QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC) });
        // Missing members get "unknown", 0 and no time, so a sparse answer still counts as alive.
        QTest::newRow("empty object gives defaults")
            << FakeResponse::json("{}")
            << std::optional(RunnerHealth {
                   Outside(QStringLiteral("unknown")), 0, Outside(QStringLiteral("unknown")), std::nullopt });
        QTest::newRow("a 200 that isn't JSON is a live runner")
            << FakeResponse::text("OK")
            << std::optional(RunnerHealth {
                   Outside(QStringLiteral("unknown")), 0, Outside(QStringLiteral("unknown")), std::nullopt });
        // The status becomes "degraded" whatever the body says, here "starting", and the database
        // reads as "error".
        QTest::newRow("503 is degraded") << FakeResponse::json(R"({"status":"starting"})", 503)
                                         << std::optional(RunnerHealth { Outside(QStringLiteral("degraded")),
                                                0, Outside(QStringLiteral("error")), std::nullopt });
        // Whatever else listens on the port: attached, it would be handed the session token.
        QTest::newRow("503 with an empty body is down")
            << FakeResponse::empty(503) << std::optional<RunnerHealth>();
        QTest::newRow("503 that isn't JSON is down")
            << FakeResponse::text("<html>Service Unavailable</html>", 503) << std::optional<RunnerHealth>();
        // Among the failing statuses here, a 503 with a JSON body is the one that still counts as
        // alive.
        QTest::newRow("500 is down") << FakeResponse::empty(500) << std::optional<RunnerHealth>();
        QTest::newRow("401 is down") << FakeResponse::empty(401) << std::optional<RunnerHealth>();
        QTest::newRow("not HTTP is down") << FakeResponse::rawBytes("hello") << std::optional<RunnerHealth>();
    }
    void healthReadsTheAnswer()
    {
        QFETCH(FakeResponse, response);
        QFETCH(std::optional<RunnerHealth>, health);
        m_server.route("GET", "/api/health", response);
        const auto result = QCoro::waitFor(clientFor(m_server).health());
        QCOMPARE(result, health);
        const FakeRequest request = m_server.lastRequest();
        // The client does have a token, so its absence shows that the health call leaves it out.
        // This holds for the rows that fail as well.
        QVERIFY(!request.hasHeader("authorization"));
        QVERIFY(!request.hasQuery);
    }

    void healthGivesUpAfterTwoSeconds()
    {
        m_server.route("GET", "/api/health", FakeResponse::neverAnswer());
        // The outer optional tells whether the call has finished, the inner one whether it found a
        // live runner. A finished call to a silent runner is a set outer holding an unset inner.
        std::optional<std::optional<RunnerHealth>> health;
        QElapsedTimer elapsed;
        elapsed.start();
        auto task
            = [](std::optional<std::optional<RunnerHealth>> &out, RunnerClient client) -> QCoro::Task<> {
            out = co_await client.health();
        }(health, clientFor(m_server));
        // Well before a request's usual 30 s limit, and not before its own.
        QTRY_VERIFY_WITH_TIMEOUT(health.has_value(), 15'000);
        // Somewhat below the two seconds in the test's name, to leave room for a timer that fires
        // a little early.
        QVERIFY(elapsed.elapsed() >= 1500);
        QCOMPARE(*health, std::optional<RunnerHealth>());
    }

    void healthOfAClosedPortIsNothing()
    {
        const Test::ReservedPort closedPort;
        // Nothing answers on this port. health() has no error to give, so a refused connection
        // looks the same as any other runner that is down.
        QCOMPARE(QCoro::waitFor(RunnerClient(RunnerEndpoint(closedPort.port())).health()),
            std::optional<RunnerHealth>());
    }

    void clientMayGoAwayWhileItsRequestRuns()
    {
        // The delay keeps the request open for 50 ms, well past the point where the client is
        // destroyed.
        m_server.route("GET", "/api/runs", FakeResponse::json("[]").withDelay(50));
        // The client lives in a temporary that dies at the end of this statement, before waitFor()
        // runs. send() must therefore hold its own copy of whatever it needs.
        auto task = RunnerTransport::send(
            *std::make_unique<RunnerClient>(clientFor(m_server)), { .path = "/runs" });
        const Result result = QCoro::waitFor(std::move(task));
        QVERIFY(result);
        // The token came from a client that no longer exists, so its arrival shows that nothing
        // was read from the destroyed object.
        QCOMPARE(m_server.lastRequest().header("authorization"), QByteArray("Bearer secret-token"));
    }
};

PELORIN_TEST(tst_RunnerClient)
#include "tst_RunnerClient.moc"
