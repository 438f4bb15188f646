#include "FakeServer.h"
#include "Shared/HttpCall.h"
#include "Shared/TaskRunner.h"
#include "TestRegistry.h"

#include <QNetworkAccessManager>
#include <QTest>
#include <algorithm>

using namespace Pelorin;
using Pelorin::Test::FakeResponse;
using Pelorin::Test::FakeServer;

namespace {

// A caller one level up, as the clients are: it must resume and end once the call has an outcome.
// Shared, not a reference: a failed check leaves the test while the call may still be running.
using HttpOutcome = std::shared_ptr<std::optional<HttpCall::Result>>;

QCoro::Task<> httpCallAwaitOutcome(HttpCall http, HttpRequest request, HttpOutcome out)
{
    auto result = co_await http.send(std::move(request));
    *out = std::move(result);
}

} // namespace

class tst_HttpCall : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A session that goes away (the application quitting, a test's own session) deletes its
    // replies unfinished: the call awaiting one still ends, with a transport failure, so the
    // coroutines above it resume and free their frames.
    void aSessionDestroyedMidCallEndsTheCallWithAnError_data()
    {
        QTest::addColumn<bool>("headersSent");
        QTest::newRow("before any answer") << false;
        QTest::newRow("mid-body") << true;
    }

    void aSessionDestroyedMidCallEndsTheCallWithAnError()
    {
        QFETCH(bool, headersSent);
        FakeServer server;
        QVERIFY(server.listen());
        server.route("GET", "/api/slow",
            headersSent ? FakeResponse::streamed(200, "application/json") : FakeResponse::neverAnswer());
        auto session = std::make_unique<QNetworkAccessManager>();
        const HttpCall http(QUrl(server.baseUrl()), {}, session.get());
        const auto outcome = std::make_shared<std::optional<HttpCall::Result>>();
        const auto bodyStarted = std::make_shared<bool>(false);
        HttpRequest request { .path = "/api/slow" };
        request.sink = [bodyStarted](QByteArrayView) { return *bodyStarted = true; };
        detach(httpCallAwaitOutcome(http, std::move(request), outcome));
        QTRY_COMPARE(server.requestCount(), 1);
        if (headersSent) {
            QVERIFY(server.pushChunk(0, R"({"half":)"));
            QTRY_VERIFY(*bodyStarted);
        }

        session.reset();

        QTRY_VERIFY(outcome->has_value());
        QVERIFY(!**outcome);
        const HttpFailure &failure = (*outcome)->error();
        QCOMPARE(failure.kind, HttpFailure::Kind::Transport);
        QCOMPARE(failure.error, QNetworkReply::OperationCanceledError);
        QVERIFY(!failure.cancelled); // nobody cancelled it: the session went
    }

    // Qt's HTTP layer sends a request again when its connection closes before an answer. A request
    // that changes something must reach the peer once: a second "start run" would start a second
    // run. It fails as the dropped connection it is, on a connection kept from an earlier answer as
    // on a fresh one; a read may still be tried again.
    void aRequestThatChangesSomethingIsSentOnce_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("withBody");
        QTest::addColumn<bool>("keptAlive");
        for (const bool keptAlive : { false, true }) {
            const char *connection = keptAlive ? "kept-alive" : "fresh";
            for (const QByteArray method : { "POST", "PUT", "PATCH", "DELETE" }) {
                for (const bool withBody : { true, false }) {
                    QTest::addRow("%s %s %s", method.constData(), withBody ? "with a body" : "without a body",
                        connection)
                        << method << withBody << keptAlive;
                }
            }
        }
    }

    void aRequestThatChangesSomethingIsSentOnce()
    {
        QFETCH(QByteArray, method);
        QFETCH(bool, withBody);
        QFETCH(bool, keptAlive);
        FakeServer server;
        QVERIFY(server.listen());
        server.route("GET", "/api/health", FakeResponse::json(R"({"status":"ok"})"));
        server.route(method, "/api/runs", FakeResponse::closeWithoutAnswer());
        QNetworkAccessManager session; // no connection kept from another test
        const HttpCall http(QUrl(server.baseUrl()), {}, &session);
        if (keptAlive) {
            const auto warm = std::make_shared<std::optional<HttpCall::Result>>();
            detach(httpCallAwaitOutcome(http, HttpRequest { .path = "/api/health" }, warm));
            QTRY_VERIFY(warm->has_value());
            QVERIFY(**warm);
        }

        const auto outcome = std::make_shared<std::optional<HttpCall::Result>>();
        HttpRequest request { .method = method, .path = "/api/runs", .timeout = std::chrono::seconds(10) };
        if (withBody)
            request.body = JSONValue::object({ { QStringLiteral("workflowId"), "w1" } });
        detach(httpCallAwaitOutcome(http, std::move(request), outcome));

        QTRY_VERIFY(outcome->has_value());
        const auto sent = [&server, &method] {
            return std::ranges::count_if(
                server.requests(), [&method](const auto &r) { return r.method == method; });
        };
        QCOMPARE(sent(), 1);
        QCOMPARE(server.connectionCount(), 1);
        QVERIFY(!**outcome);
        const HttpFailure &failure = (*outcome)->error();
        QCOMPARE(failure.kind, HttpFailure::Kind::Transport);
        QCOMPARE(failure.error, QNetworkReply::RemoteHostClosedError);
        QCOMPARE(failure.text, QStringLiteral("The connection closed before an answer came"));
        QVERIFY(!failure.cancelled);
        if (withBody)
            QCOMPARE(server.requests().last().body, QByteArray(R"({"workflowId":"w1"})"));
    }

    // A read changes nothing: Qt may send it again on a new connection, and its answer counts.
    void aReadMetByAClosedConnectionMayBeSentAgain()
    {
        FakeServer server;
        QVERIFY(server.listen());
        int asked = 0;
        server.route("GET", "/api/runs", [&asked](const auto &) {
            return ++asked == 1 ? FakeResponse::closeWithoutAnswer() : FakeResponse::json(R"({"runs":[]})");
        });
        QNetworkAccessManager session;
        const HttpCall http(QUrl(server.baseUrl()), {}, &session);
        const auto outcome = std::make_shared<std::optional<HttpCall::Result>>();
        detach(httpCallAwaitOutcome(http, HttpRequest { .path = "/api/runs" }, outcome));

        QTRY_VERIFY(outcome->has_value());
        QVERIFY(**outcome);
        QCOMPARE((**outcome)->body, QByteArray(R"({"runs":[]})"));
        QCOMPARE(asked, 2);
    }

    // Bodies are taken off the reply as they arrive; what the caller gets is the body, whole and
    // unchanged, however it came.
    void bodiesArriveWhole_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("chunks"); // 0: one answer with Content-Length; n: n chunks of a chunked body
        QTest::newRow("empty") << 204 << 0 << 0;
        QTest::newRow("small") << 200 << 17 << 0;
        QTest::newRow("3 MB") << 200 << 3 * 1024 * 1024 << 0;
        QTest::newRow("3 MB in 7 chunks") << 200 << 3 * 1024 * 1024 << 7;
        QTest::newRow("error answer") << 404 << 40'000 << 0;
    }

    void bodiesArriveWhole()
    {
        QFETCH(int, status);
        QFETCH(int, size);
        QFETCH(int, chunks);
        QByteArray sent(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            sent[i] = char('a' + (i * 7 + i / 13) % 26);
        FakeServer server;
        QVERIFY(server.listen());
        server.route("GET", "/api/body",
            chunks > 0 ? FakeResponse::streamed(status, "application/json")
                       : (status == 204 ? FakeResponse::empty(204) : FakeResponse::json(sent, status)));
        const HttpCall http(QUrl(server.baseUrl()));
        const auto outcome = std::make_shared<std::optional<HttpCall::Result>>();
        detach(httpCallAwaitOutcome(http, HttpRequest { .path = "/api/body" }, outcome));
        if (chunks > 0) {
            QTRY_COMPARE(server.streamCount(), 1);
            const int step = (size + chunks - 1) / chunks;
            for (int at = 0; at < size; at += step)
                QVERIFY(server.pushChunk(0, sent.mid(at, step)));
            QVERIFY(server.endStream(0));
        }

        QTRY_VERIFY(outcome->has_value());
        const HttpCall::Result &result = **outcome;
        QVERIFY(result);
        QCOMPARE(result->status, status);
        QCOMPARE(result->body.size(), sent.size());
        QVERIFY(result->body == sent);
    }
};

PELORIN_TEST(tst_HttpCall)
#include "tst_HttpCall.moc"
