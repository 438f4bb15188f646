/*
 * Fetches raw data through RunnerFetch from a fake local server and checks the reply or the error
 * that comes back. One server runs for the whole class, while init() clears its recorded requests
 * and signs in a new account before each test. A test sets a route, calls fetch(), and then looks
 * at the result, the recorded request or the account's state. The last two tests call RunnerFetch
 * directly, as they need a running task to cancel or a supervisor whose server is gone.
 */
#include "FakeRunnerFixture.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerFetch.h"
#include "Runner/RunnerSupervisor.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using Test::FakeResponse;
using Test::FakeServer;

using namespace std::chrono_literals;
using FetchResult = std::expected<RunnerFetch::Reply, RunnerError>;

class tst_RunnerFetch : public QObject
{
    Q_OBJECT

    Test::FakeRunnerFixture m_runner;
    std::unique_ptr<RunnerAuth> m_auth;

    // waitFor() runs an event loop until the coroutine ends, so the test reads as plain sequential
    // code while the reply is still handled. Tests that do not cancel leave the token at its
    // default.
    FetchResult fetch(const UrlPath &path, CancellationToken cancel = {})
    {
        return QCoro::waitFor(RunnerFetch::data(*m_runner.supervisor, *m_auth, path, 5s, std::move(cancel)));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_runner.start()); }
    void init()
    {
        // Keeps requests().last() and requestCount() about the current test only.
        m_runner.server.clearRequests();
        // A fresh account each time: some cases sign it out.
        m_auth = std::make_unique<RunnerAuth>();
        Test::FakeRunnerFixture::signIn(*m_auth);
    }

    void successGivesTheBytesAndTheirType()
    {
        // The length is given because the data contains a NUL, where the array would otherwise end
        // after 8 of its 10 bytes.
        const QByteArray png("\x89PNG\r\n\x1a\n\0\x01", 10);
        // The slash inside the id "a/b" must arrive as %2F; unescaped it would split the id into
        // two path segments and miss this route.
        m_runner.server.route(
            "GET", "/api/recordings/a%2Fb/frame", FakeResponse::text(png, 200, "image/png"));
        const FetchResult result = fetch(UrlPath::segments({ "recordings", "a/b", "frame" }));
        QVERIFY(result);
        QCOMPARE(result->body, png);
        QCOMPARE(result->contentType, QStringLiteral("image/png"));
        const auto request = m_runner.server.requests().last();
        QCOMPARE(request.header("authorization"), QByteArray("Bearer session-token"));
        QVERIFY(request.body.isEmpty());
    }

    void noContentIsEmptyBytesWithoutType()
    {
        m_runner.server.route("GET", "/api/export", FakeResponse::empty(204));
        const FetchResult result = fetch("/export");
        QVERIFY(result);
        QVERIFY(result->body.isEmpty());
        // The type is absent rather than an empty string.
        QCOMPARE(result->contentType, std::nullopt);
    }

    void withoutATokenNoAuthorizationIsSent()
    {
        // Clears the token that init() signed in with; the header must then be left out
        // altogether, not sent empty.
        m_auth->tokenBox()->setValue(std::nullopt);
        m_runner.server.route("GET", "/api/thumb", FakeResponse::text("x"));
        QVERIFY(fetch("/thumb"));
        QVERIFY(!m_runner.server.requests().last().hasHeader("authorization"));
    }

    // The message comes from the body's error member when there is one, with a number turned into
    // text, and otherwise from the standard phrase for the status, as 404 gives Not Found.
    void failedStatusesBecomeServerErrors_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("HTML error page") << FakeResponse::text("<html><body>nope</body></html>", 404,
            "text/html") << 404 << QStringLiteral("Not Found");
        QTest::newRow("error member")
            << FakeResponse::json(R"({"error":"bad frame"})", 400) << 400 << QStringLiteral("bad frame");
        QTest::newRow("numeric error member")
            << FakeResponse::json(R"({"error":42})", 500) << 500 << QStringLiteral("42");
        QTest::newRow("empty body") << FakeResponse::empty(500) << 500
                                    << QStringLiteral("Internal Server Error");
    }
    void failedStatusesBecomeServerErrors()
    {
        QFETCH(FakeResponse, response);
        QFETCH(int, status);
        QFETCH(QString, message);
        m_runner.server.route("GET", "/api/frame", response);
        const FetchResult result = fetch("/frame");
        QVERIFY(!result);
        QVERIFY(result.error().isServer());
        QCOMPARE(result.error().status(), status);
        QCOMPARE(result.error().message(), message);
        // These failures leave the account signed in; the 401 in the next test does not.
        QCOMPARE(m_auth->state().kind, RunnerAuth::State::Kind::SignedIn);
    }

    void unauthorizedForgetsTheSessionFirst()
    {
        m_runner.server.route("GET", "/api/frame", FakeResponse::json(R"({"error":"expired"})", 401));
        const FetchResult result = fetch("/frame");
        QVERIFY(!result);
        QVERIFY(result.error().isUnauthorized());
        // The state is read as soon as the fetch returns, so the session has to be dropped before
        // the error reaches the caller.
        QCOMPARE(m_auth->state().kind, RunnerAuth::State::Kind::NeedsLogin);
        QCOMPARE(m_auth->tokenBox()->value(), std::nullopt);
    }

    void cancellingAbortsAndIsRecognised()
    {
        m_runner.server.route("GET", "/api/slow", FakeResponse::neverAnswer());
        CancellationSource source;
        std::optional<FetchResult> result;
        // The lambda captures nothing: the closure is destroyed at the end of this statement,
        // while parameters live on in the coroutine. The references stay valid because result is
        // declared before task and so outlives it.
        auto task = [](std::optional<FetchResult> &out, RunnerSupervisor &supervisor, RunnerAuth &auth,
                        CancellationToken token) -> QCoro::Task<> {
            out = co_await RunnerFetch::data(supervisor, auth, "/slow", 30s, token);
        }(result, *m_runner.supervisor, *m_auth, source.token());
        // Waiting for the request to arrive makes sure the cancel hits one in flight. The 30s
        // timeout is longer than this test's waits, so a timeout cannot pass for a cancellation.
        QTRY_COMPARE(m_runner.server.requestCount(), 1);
        source.cancel();
        QTRY_VERIFY(result.has_value());
        QVERIFY(!*result);
        QVERIFY(isCancellation(result->error()));
    }

    void aRunnerThatIsGoneIsUnreachable()
    {
        // Listening first and closing later yields a port number that was really free and now has
        // no listener.
        FakeServer gone;
        QVERIFY(gone.listen());
        RunnerSupervisor::Dependencies dependencies;
        dependencies.defaultPort = gone.port();
        RunnerSupervisor supervisor(dependencies);
        gone.close();
        const auto result = QCoro::waitFor(RunnerFetch::data(supervisor, *m_auth, "/frame", 5s));
        QVERIFY(!result);
        QVERIFY(result.error().isUnreachable());
        // Both cases end without a reply, but a lost runner must not look like a cancelled
        // request.
        QVERIFY(!isCancellation(result.error()));
    }
};

PELORIN_TEST(tst_RunnerFetch)
#include "tst_RunnerFetch.moc"
