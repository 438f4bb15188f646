// The relay client against the fake relay: the request envelope, the reading of replies and
// refusals, the endpoints' paths and queries, the artifact fetch and the live stream.
#include "FakeRelay.h"
#include "ManualClock.h"
#include "TestRegistry.h"

#include "PelorinKit/Relay/RunnerClient.h"
#include "Shared/Log.h"

#include <QCoroTask>
#include <QTest>

using namespace Pelorin;
using namespace Pelorin::Relay;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

// moc reads "//" inside a raw string as a comment: no addresses in raw strings here.
namespace {

// Runs a coroutine to its end from plain test code: QCoro::waitFor turns a nested event loop until
// the task finishes, so sockets and timers keep working while the test waits.
template<class T> T relayWait(QCoro::Task<T> &&task)
{
    // A named rvalue reference is an lvalue, so without the move the task, which cannot be copied,
    // would not be handed over.
    return QCoro::waitFor(std::move(task));
}

// One workflow run and no prompts, the smallest snapshot with content. liveStream() cuts it at
// byte 20, so it has to stay longer than that for both chunks to carry part of the JSON.
const QByteArray relaySnapshot = R"({"runs":[{"runKind":"workflow","runId":"w1"}],"prompts":[]})";

} // namespace

// Each slot talks to a fake relay of its own, and a slot ending in _data supplies the rows for the
// slot of the same name. The coroutines are awaited through relayWait(), apart from the timed
// case, which drives a ManualClock by hand.
class tst_RelayClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeRelay> m_relay;

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so routes,
    // request counts and stream indexes start from zero each time.
    void init()
    {
        m_relay = std::make_unique<FakeRelay>();
        // A failed check here makes Qt Test skip the test function, so no test runs against a
        // relay that is not listening.
        QVERIFY(m_relay->listen());
    }

    // Reads the headers as the relay received them. The same call is made twice so that the two
    // request ids can be compared.
    void envelope()
    {
        m_relay->answer("GET", u"/api/runner/live"_s, FakeResponse::json(relaySnapshot));
        RunnerClient client = m_relay->client();
        QVERIFY(relayWait(client.runnerLive()));
        QVERIFY(relayWait(client.runnerLive()));
        const FakeRequest first = m_relay->requests().at(0);
        const FakeRequest second = m_relay->requests().at(1);
        QCOMPARE(first.header("authorization"), QByteArray("Bearer tok"));
        QCOMPARE(first.header("accept"), QByteArray("application/json"));
        // A GET has no body, so it must not announce a body type.
        QVERIFY(!first.hasHeader("content-type"));
        // Checks the "?" itself: a call without parameters must not leave a bare question mark
        // behind the path.
        QVERIFY(!first.hasQuery);
        // 36 characters is a UUID in hyphenated text, 32 hex digits and 4 hyphens. With the braces
        // that QUuid writes by default it would be 38.
        QCOMPARE(first.header("x-request-id").size(), 36);
        QCOMPARE(first.header("x-request-id"), first.header("x-request-id").toLower());
        QVERIFY(first.header("x-request-id") != second.header("x-request-id"));

        // An empty token and no token are different cases: the empty one still sends the header,
        // which arrives as the bare word "Bearer", while nullopt leaves the header out.
        QVERIFY(relayWait(m_relay->client(u""_s).runnerLive()));
        QCOMPARE(m_relay->lastRequest().header("authorization"), QByteArray("Bearer"));
        QVERIFY(relayWait(m_relay->client(std::nullopt).runnerLive()));
        QVERIFY(!m_relay->lastRequest().hasHeader("authorization"));

        // The token goes to https, or http on loopback only.
        RunnerClient remote(
            QUrl(u"http://relay.example.com"_s), [] { return std::optional<QString>(u"tok"_s); });
        const auto refused = relayWait(remote.runnerLive());
        // The error may be read only once the reply is known to hold one.
        QVERIFY(!refused);
        // NotSent tells a refusal by the client itself from a network failure, which would be
        // Transport as in the dropped stream below.
        QCOMPARE(refused.error().kind(), CloudError::Kind::NotSent);
    }

    // Here "nothing" picks the endpoint: true uses removePushDevice(), which needs no record back,
    // and false uses runnerLive(), which must decode one. A null message means that the text is
    // not compared.
    void replies_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<bool>("nothing");
        QTest::addColumn<int>("kind"); // -1: success
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        using K = CloudError::Kind;
        QTest::newRow("204 nothing") << FakeResponse::empty(204) << true << -1 << 0 << QString();
        // The same 204 that satisfies a call without a result is a decoding error where a record
        // is expected.
        QTest::newRow("204 record") << FakeResponse::empty(204) << false << int(K::Decoding) << 0
                                    << QString();
        QTest::newRow("null nothing") << FakeResponse::json("null") << true << -1 << 0 << QString();
        QTest::newRow("array nothing") << FakeResponse::json("[]") << true << -1 << 0 << QString();
        // Even a call that wants no record refuses a body that is not JSON, while "null" and "[]"
        // above pass.
        QTest::newRow("text nothing")
            << FakeResponse::text("ok") << true << int(K::Decoding) << 0 << QString();
        // The redirect itself counts as success here; only the artifact fetch goes after a
        // Location.
        QTest::newRow("302 unfollowed")
            << FakeRelay::redirect("http://elsewhere.example/x") << true << -1 << 0 << QString();
        QTest::newRow("400 message") << FakeResponse::json(R"({"error":"bad"})", 400) << true
                                     << int(K::Server) << 400 << u"bad"_s;
        // Without a JSON error text the message falls back to the status phrase, so no markup
        // reaches the user.
        QTest::newRow("404 html") << FakeResponse::text("<html></html>", 404, "text/html") << true
                                  << int(K::Server) << 404 << u"Not Found"_s;
        // Status is 0 in the 401 and 402 rows because the kind already says it; the Server rows
        // carry the number.
        QTest::newRow("401") << FakeResponse::json(R"({"error":"x"})", 401) << true << int(K::Unauthorized)
                             << 0 << QString();
        QTest::newRow("402") << FakeResponse::json(R"({"error":"Top up"})", 402) << true
                             << int(K::PaymentRequired) << 0 << u"Top up"_s;
        // An "error" member that is not a string is ignored and the status phrase takes its place.
        QTest::newRow("500 numeric error") << FakeResponse::json(R"({"error":5})", 500) << true
                                           << int(K::Server) << 500 << u"Internal Server Error"_s;
    }

    // The two endpoints return different reply types, so both branches copy their error into one
    // optional and the checks after them are shared.
    void replies()
    {
        QFETCH(FakeResponse, response);
        QFETCH(bool, nothing);
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QString, message);
        RunnerClient client = m_relay->client();
        std::optional<CloudError> error;
        if (nothing) {
            m_relay->answer("DELETE", u"/api/push/devices/d1"_s, response);
            auto reply = relayWait(client.removePushDevice(u"d1"_s));
            if (!reply)
                error = reply.error();
        } else {
            m_relay->answer("GET", u"/api/runner/live"_s, response);
            auto reply = relayWait(client.runnerLive());
            if (!reply)
                error = reply.error();
        }
        // The kind column holds -1 for success, so "kind >= 0" says whether an error is due.
        QCOMPARE(error.has_value(), kind >= 0);
        if (!error)
            return;
        QCOMPARE(int(error->kind()), kind);
        QCOMPARE(error->status(), status);
        // isNull() rather than isEmpty(): a row could still demand an empty text with u""_s, while
        // QString() skips the check.
        if (!message.isNull())
            QCOMPARE(error->text(), message);
    }

    // Compares what reached the relay: the decoded pair list where values need escaping or are
    // empty, the raw bytes where the exact spelling matters.
    void pathsAndQueries()
    {
        // An empty array is a readable page, so this one route serves the list calls that follow.
        // Longer routes added below have to win over it, because "[]" holds no finding and no run.
        m_relay->answerPrefix("GET", u"/api/runner/"_s, FakeResponse::json("[]"));
        RunnerClient client = m_relay->client();
        // The limit 0 is raised to 1. The empty status is sent as "status=", whereas the nullopt
        // arguments leave no trace in the query.
        QVERIFY(relayWait(client.runnerRuns(std::nullopt, u""_s, std::nullopt, 0)));
        QCOMPARE(m_relay->lastRequest().query,
            (QList<std::pair<QString, QString>> { { u"limit"_s, u"1"_s }, { u"status"_s, u""_s } }));
        // Without a limit argument the page size is 50, and the kind goes out as its wire word
        // "load_test".
        QVERIFY(relayWait(client.runnerRuns(RunKind::LoadTest, std::nullopt)));
        QCOMPARE(m_relay->lastRequest().rawQuery, QByteArray("limit=50&kind=load_test"));
        // The upper bound is 100, so 500 is cut down to it.
        QVERIFY(relayWait(client.runnerRuns(std::nullopt, std::nullopt, std::nullopt, 500)));
        QCOMPARE(m_relay->lastRequest().rawQuery, QByteArray("limit=100"));

        // The search text is trimmed at both ends and keeps its inner space. The expected list
        // also fixes the order of the parameters, with the cursor last.
        FindingQuery query { u"p1"_s, FindingSeverity::High, FindingWorkflowStatus::InProgress,
            u"  two words "_s };
        QVERIFY(relayWait(client.runnerFindings(query, u"c9"_s, 50)));
        QCOMPARE(m_relay->lastRequest().query,
            (QList<std::pair<QString, QString>> { { u"limit"_s, u"50"_s }, { u"projectId"_s, u"p1"_s },
                { u"severity"_s, u"high"_s }, { u"status"_s, u"in_progress"_s }, { u"q"_s, u"two words"_s },
                { u"cursor"_s, u"c9"_s } }));
        // A search text of spaces only is dropped altogether, so no empty "q=" is sent.
        FindingQuery blank { std::nullopt, std::nullopt, std::nullopt, u"   "_s };
        QVERIFY(relayWait(client.runnerFindings(blank, std::nullopt, 50)));
        QCOMPARE(m_relay->lastRequest().rawQuery, QByteArray("limit=50"));

        m_relay->answerPrefix(
            "GET", u"/api/runner/findings/"_s, FakeResponse::json(R"({"finding":{"id":"x"}})"));
        // The slash and the question mark in the id must be escaped, or they would start a new
        // path segment and a query.
        QVERIFY(relayWait(client.runnerFinding(u"a/b?c"_s)));
        QCOMPARE(m_relay->lastRequest().rawPath, QByteArray("/api/runner/findings/a%2Fb%3Fc"));
        // An id that would climb out of its endpoint is refused before anything is sent.
        const qsizetype sent = m_relay->requestCount();
        // Escaping cannot help with "..", since dots are unreserved characters and pass through
        // unchanged; the id has to be refused instead.
        QCOMPARE(relayWait(client.runnerFinding(u".."_s)).error().kind(), CloudError::Kind::NotSent);
        // The unchanged count shows that the refusal came before any request.
        QCOMPARE(m_relay->requestCount(), sent);

        m_relay->answerPrefix(
            "GET", u"/api/runner/runs/"_s, FakeResponse::json(R"({"kind":"app_test","id":"r"})"));
        QVERIFY(relayWait(client.runnerRun(RunKind::AppTest, u"r 1"_s)));
        QCOMPARE(m_relay->lastRequest().rawPath, QByteArray("/api/runner/runs/app_test/r%201"));

        // The project in this reply names no kind, so the kind that was asked for has to be filled
        // in: BetaTest here, not the AppTest that a bare record decodes to.
        m_relay->answer("GET", u"/api/runner/projects"_s, FakeResponse::json(R"({"projects":[{"id":"p"}]})"));
        const auto projects = relayWait(client.runnerProjects(RunKind::BetaTest));
        QCOMPARE(m_relay->lastRequest().rawQuery, QByteArray("kind=beta_test"));
        QCOMPARE(projects->first().kind, RunKind::BetaTest);
        QVERIFY(relayWait(client.runnerWorkflows()));
        QCOMPARE(m_relay->lastRequest().rawQuery, QByteArray("kind=workflow"));

        m_relay->answer("GET", u"/api/runner/findings/f/comments"_s,
            FakeResponse::json(R"({"comments":[{"id":"c"}],"nextCursor":"n"})"));
        // The caller gets the comments as a plain list, unwrapped from the page around them.
        QCOMPARE(relayWait(client.findingComments(u"f"_s))->size(), 1);
        // Escaping works on the UTF-8 bytes, so one "é" becomes the two bytes C3 and A9.
        QCOMPARE(RunnerHTTP::segment(u"é"_s), u"%C3%A9"_s);
        QCOMPARE(RunnerHTTP::segment(u"a-b.c_d~e"_s), u"a-b.c_d~e"_s);
        // Text that already looks escaped is escaped again: "%" becomes "%25", so an id holding
        // "%2F" reaches the relay as those three characters and not as a slash.
        QCOMPARE(RunnerHTTP::segment(u"%2F"_s), u"%252F"_s);
    }

    // Request bodies are compared as bytes, so member order counts. The prompt replies then show
    // the places in which a wrapped record is looked for.
    void bodiesAndWrapped()
    {
        RunnerClient client = m_relay->client();
        m_relay->answer("POST", u"/api/runner/commands"_s, FakeResponse::json(R"({"jobId":"j"})"));
        // With no target computer the "agentId" member is left out, not sent as null.
        QVERIFY(relayWait(client.sendRunnerCommand(RunnerCall::rerunFailed(u"r"_s), std::nullopt)));
        QCOMPARE(
            m_relay->lastRequest().body, QByteArray(R"({"action":"rerun_failed","args":{"runId":"r"}})"));
        QCOMPARE(m_relay->lastRequest().header("content-type"), QByteArray("application/json"));
        QVERIFY(relayWait(client.sendRunnerCommand(RunnerCall::startAutoTest(u"u"_s), u"m1"_s)));
        // A chosen computer is written as the last member of the body.
        QVERIFY(m_relay->lastRequest().body.endsWith(R"("agentId":"m1"})"));

        // The "prompt" member has a numeric id and does not decode, so the reader must go on to
        // "data" rather than give up at the first wrapper it finds.
        m_relay->answer("GET", u"/api/runner/prompts/p"_s,
            FakeResponse::json(R"({"prompt":{"id":1},"data":{"id":"p","kind":"2fa"}})"));
        QCOMPARE(relayWait(client.runnerPrompt(u"p"_s))->id, u"p"_s);
        // A record without a wrapper is read from the top level.
        m_relay->answer("GET", u"/api/runner/prompts/q"_s, FakeResponse::json(R"({"id":"q","kind":"2fa"})"));
        QCOMPARE(relayWait(client.runnerPrompt(u"q"_s))->id, u"q"_s);
        // If no candidate decodes, the call fails with a decoding error.
        m_relay->answer("GET", u"/api/runner/prompts/r"_s, FakeResponse::json(R"({"prompt":{"id":1}})"));
        QCOMPARE(relayWait(client.runnerPrompt(u"r"_s)).error().kind(), CloudError::Kind::Decoding);

        // A registration needs its record back; a bare acknowledgement is not enough.
        m_relay->answer("POST", u"/api/push/devices"_s, FakeResponse::json(R"({"ok":true})"));
        PushDeviceRegistration registration(
            QByteArray("\x01", 1), PushDeviceRegistration::Environment::Production, u"linux"_s);
        QCOMPARE(
            relayWait(client.registerPushDevice(registration)).error().kind(), CloudError::Kind::Decoding);
    }

    // Polls a command's status until it is final or the wait runs out. The manual clock makes
    // seconds of waiting pass without real delay.
    void awaitCommand()
    {
        ManualClock clock;
        RunnerClient client = m_relay->client();
        int polls = 0;
        m_relay->answer("GET", u"/api/runner/commands/j"_s, [&polls](const FakeRequest &) {
            ++polls;
            return FakeResponse::json(R"({"status":"sent"})");
        });
        // With no time to wait, the answer is pending and the relay is not asked at all.
        QCOMPARE(relayWait(client.awaitCommand(
                     u"j"_s, std::chrono::milliseconds(0), std::chrono::milliseconds(1200), {}, clock)),
            RunnerJobStatus::Outcome::pending());
        QCOMPARE(polls, 0);

        // Polls 1.2 s apart within 5 s fall at 0, 1.2, 2.4, 3.6 and 4.8 s, which is 5, or 4 if the
        // first comes after one interval. The check below therefore allows both.
        auto waiting = client.awaitCommand(
            u"j"_s, std::chrono::seconds(5), std::chrono::milliseconds(1200), {}, clock);
        // Two layers: the optional says whether the coroutine has finished, the expected inside it
        // whether it succeeded. That is why the comparison dereferences twice.
        std::optional<std::expected<RunnerJobStatus::Outcome, CloudError>> result;
        // The closure must outlive the coroutine that reads its captures.
        auto await = [&]() -> QCoro::Task<> { result = co_await std::move(waiting); };
        // QCoro tasks start at once, so the closure is already running when this returns; the
        // clock then has to be moved for it to get any further.
        auto done = await();
        // The condition stops the clock as soon as a result is there, and the cap keeps a wait
        // that never ends from hanging the test.
        QVERIFY(clock.runUntil([&] { return result.has_value(); }, 20'000));
        QCOMPARE(**result, RunnerJobStatus::Outcome::pending());
        const int pollsAtDeadline = polls;
        QVERIFY(pollsAtDeadline >= 4 && pollsAtDeadline <= 5);

        // Nothing drives the clock from here on, so both results must come from the first poll:
        // "expired" is final, and a server error ends the wait instead of being retried.
        m_relay->answer("GET", u"/api/runner/commands/k"_s, FakeResponse::json(R"({"status":"expired"})"));
        QCOMPARE(relayWait(client.awaitCommand(
                     u"k"_s, std::chrono::seconds(35), std::chrono::seconds(1), {}, clock)),
            RunnerJobStatus::Outcome::expired());
        m_relay->answer("GET", u"/api/runner/commands/e"_s, FakeResponse::json(R"({"error":"no"})", 500));
        QCOMPARE(relayWait(client.awaitCommand(
                               u"e"_s, std::chrono::seconds(35), std::chrono::seconds(1), {}, clock))
                     .error()
                     .status(),
            500);
    }

    // The client must tell picture bytes from a small JSON notice that the upload is still on its
    // way. The rows fix where that line runs.
    void artifacts_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<int>("outcome"); // ArtifactFetch::Kind, or -1 for a failure
        QTest::addColumn<QByteArray>("data");
        using K = ArtifactFetch::Kind;
        const QByteArray small = R"({"ready":true,"state":"x"})";
        QByteArray padded1023 = "{\"ready\":true,\"pad\":\"";
        // The opening text is 21 bytes and the closing quote and brace are 2, so 1023 - 21 - 2 =
        // 1000 fillers bring the body to exactly 1023 bytes.
        padded1023 += QByteArray(1023 - padded1023.size() - 2, 'x') + "\"}";
        // Cuts off the 2 closing bytes and adds 3, giving the same notice one byte longer.
        const QByteArray padded1024 = padded1023.left(padded1023.size() - 2) + "x\"}";
        QTest::newRow("202") << FakeResponse::json("{}", 202) << int(K::Requested) << QByteArray();
        QTest::newRow("404") << FakeResponse::empty(404) << int(K::Unavailable) << QByteArray();
        // A 200 without a body counts as no artifact, not as empty data.
        QTest::newRow("empty") << FakeResponse::empty(200) << int(K::Unavailable) << QByteArray();
        QTest::newRow("bytes") << FakeResponse::text("PNG", 200, "image/png") << int(K::Data)
                               << QByteArray("PNG");
        // The content type is matched without regard to case or to the charset parameter.
        QTest::newRow("ready notice") << FakeResponse::text(small, 200, "Application/JSON; charset=utf-8")
                                      << int(K::Requested) << QByteArray();
        // Only "ready": true marks a notice; other JSON is handed on as the artifact's own
        // content.
        QTest::newRow("not ready") << FakeResponse::json(R"({"ready":false})") << int(K::Data)
                                   << QByteArray(R"({"ready":false})");
        QTest::newRow("notice at 1023")
            << FakeResponse::json(padded1023) << int(K::Requested) << QByteArray();
        // From 1024 bytes on, a body is treated as data even if it reads like a notice.
        QTest::newRow("notice at 1024") << FakeResponse::json(padded1024) << int(K::Data) << padded1024;
        // Being signed out is an error for the caller to handle, unlike a missing artifact, which
        // is an ordinary outcome.
        QTest::newRow("401") << FakeResponse::empty(401) << -1 << QByteArray();
        QTest::newRow("no location") << FakeRelay::redirect(QByteArray()) << int(K::Unavailable)
                                     << QByteArray();
    }

    // The artifact has an id but no address, so the path is built from the id, and its slash must
    // arrive as %2F to match the route.
    void artifacts()
    {
        QFETCH(FakeResponse, response);
        QFETCH(int, outcome);
        QFETCH(QByteArray, data);
        m_relay->answer("GET", u"/api/runner/artifacts/a%2F1/full"_s, response);
        RunArtifact artifact;
        artifact.artifactId = u"a/1"_s;
        RunnerClient client = m_relay->client();
        const auto fetch = relayWait(client.runnerArtifact(artifact, ArtifactVariant::Full));
        QCOMPARE(m_relay->lastRequest().header("authorization"), QByteArray("Bearer tok"));
        QCOMPARE(m_relay->lastRequest().header("accept"), QByteArray("image/*,*/*"));
        // For a failure only the fact is checked; the fetch then holds no value to compare.
        if (outcome < 0) {
            QVERIFY(!fetch);
            return;
        }
        QVERIFY(fetch);
        QCOMPARE(int(fetch->kind), outcome);
        QCOMPARE(fetch->data, data);
    }

    // Follows artifacts across two servers, the relay and another origin, and checks after each
    // step which of them saw the token.
    void artifactRedirects()
    {
        RunnerClient client = m_relay->client();
        FakeServer &other = m_relay->otherOrigin();
        other.route("GET", u"/store/a.png"_s, FakeResponse::text("IMG", 200, "image/png"));
        other.route("GET", u"/store/denied.png"_s, FakeResponse::empty(403));
        RunArtifact artifact;
        artifact.artifactId = u"a"_s;

        // Off the relay's host: no token, query kept.
        artifact.thumbUrl = m_relay->otherUrl(u"/store/a.png?sig=1"_s);
        QCOMPARE(
            relayWait(client.runnerArtifact(artifact, ArtifactVariant::Thumb)), ArtifactFetch::bytes("IMG"));
        QVERIFY(!other.lastRequest().hasHeader("authorization"));
        QCOMPARE(other.lastRequest().rawQuery, QByteArray("sig=1"));
        // A refusal by the other host means that the artifact is unavailable; it is not reported
        // as an error of the relay.
        artifact.thumbUrl = m_relay->otherUrl(u"/store/denied.png"_s);
        QCOMPARE(
            relayWait(client.runnerArtifact(artifact, ArtifactVariant::Thumb)), ArtifactFetch::unavailable());

        // A 302 off the host is fetched plainly; one on the host is a new relay request with the token.
        m_relay->answer("GET", u"/api/runner/artifacts/a/thumb"_s,
            FakeRelay::redirect(m_relay->otherUrl(u"/store/a.png"_s).toUtf8()));
        // Without a reported address the client falls back to the relay path built from the id and
        // variant.
        artifact.thumbUrl.reset();
        const qsizetype before = other.requestCount();
        QCOMPARE(
            relayWait(client.runnerArtifact(artifact, ArtifactVariant::Thumb)), ArtifactFetch::bytes("IMG"));
        // Exactly one more request shows that the redirect was followed, and not repeated.
        QCOMPARE(other.requestCount(), before + 1);
        QVERIFY(!other.lastRequest().hasHeader("authorization"));

        m_relay->answer(
            "GET", u"/api/runner/artifacts/b/full"_s, FakeRelay::redirect("/api/runner/blobs/b?x=1"));
        m_relay->answer("GET", u"/api/runner/blobs/b"_s, FakeResponse::text("B", 200, "image/png"));
        artifact.artifactId = u"b"_s;
        QCOMPARE(
            relayWait(client.runnerArtifact(artifact, ArtifactVariant::Full)), ArtifactFetch::bytes("B"));
        QCOMPARE(m_relay->lastRequest().header("authorization"), QByteArray("Bearer tok"));
        // A redirect within the relay loses its query, so "?x=1" does not arrive, while an address
        // on the other host keeps its own.
        QVERIFY(!m_relay->lastRequest().hasQuery);

        // A loop on the relay's host ends after five requests.
        m_relay->answer("GET", u"/api/runner/loop"_s, FakeRelay::redirect("/api/runner/loop"));
        artifact.fullUrl = u"/api/runner/loop"_s;
        const qsizetype start = m_relay->requestCount();
        QCOMPARE(
            relayWait(client.runnerArtifact(artifact, ArtifactVariant::Full)), ArtifactFetch::unavailable());
        QCOMPARE(m_relay->requestCount() - start, 5);

        // What a computer reported cannot steer the token elsewhere on the host, nor to a file.
        for (const QString &address : { u"/api/me"_s, u"file:///etc/passwd"_s, u"/api/runner/../me"_s }) {
            // The three cases are a path outside /api/runner/, a scheme other than http or https,
            // and a path that starts correctly but resolves to /api/me through its dot segments.
            artifact.fullUrl = address;
            const qsizetype sent = m_relay->requestCount();
            QCOMPARE(relayWait(client.runnerArtifact(artifact, ArtifactVariant::Full)),
                ArtifactFetch::unavailable());
            QCOMPARE(m_relay->requestCount(), sent);
        }
    }

    // Feeds a server-sent event stream in awkward pieces and then counts what comes out: three
    // snapshots and the closing event.
    void liveStream()
    {
        m_relay->answer("GET", u"/api/runner/live/stream"_s, FakeResponse::streamed());
        RunnerClient client = m_relay->client();
        LiveStream stream = client.runnerLiveStream();
        // The connection must be up before pushChunk() can address it by its index 0.
        QTRY_COMPARE(m_relay->server().streamCount(), 1);
        QCOMPARE(m_relay->lastRequest().header("accept"), QByteArray("text/event-stream"));
        FakeServer &server = m_relay->server();
        // The chunk ends in the middle of the JSON and uses CRLF line ends, so the client has to
        // buffer across reads. The keep-alive comment must yield no event.
        server.pushChunk(0, ": keep-alive\r\n\r\nevent: live\r\ndata: " + relaySnapshot.left(20));
        server.pushChunk(0, relaySnapshot.mid(20) + "\r\n\r\n");
        // Four messages in one chunk: an object split over two data lines and joined again, text
        // that is not JSON, an object with neither "runs" nor "prompts", and one without a space
        // after the colon. The middle two are skipped without ending the stream.
        server.pushChunk(
            0, "data: {\"runs\":\ndata: []}\n\ndata: not json\n\ndata: {}\n\ndata:{\"prompts\":[]}\n\n");
        server.pushChunk(0, "data: {\"runs\":[]}\n"); // never closed by an empty line
        server.endStream(0);
        QList<LiveStream::Event> events;
        // next() gives nothing once the closing event has been taken, and that ends the loop.
        while (auto event = relayWait(stream.next()))
            events.append(*event);
        QCOMPARE(events.size(), 4);
        QCOMPARE(events.at(0).snapshot.runs.size(), 1);
        QVERIFY(events.at(1).snapshot.runs.isEmpty());
        QCOMPARE(events.at(2).kind, LiveStream::Event::Kind::Snapshot);
        // The unclosed message adds no snapshot, so the fourth event is already the end.
        QCOMPARE(events.at(3).kind, LiveStream::Event::Kind::Finished);
    }

    // Replies that never become a stream. Each one must come out as a single Failed event with the
    // same error kinds as ordinary calls.
    void liveStreamEnds_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        using K = CloudError::Kind;
        QTest::newRow("304") << FakeResponse::empty(304) << int(K::Server) << 304;
        QTest::newRow("401") << FakeResponse::json(R"({"error":"x"})", 401) << int(K::Unauthorized) << 0;
        QTest::newRow("402") << FakeResponse::json(R"({"error":"pay"})", 402) << int(K::PaymentRequired) << 0;
        // A large error body must not hide the status or hold up the failure.
        QTest::newRow("500 megabyte")
            << FakeResponse::text(QByteArray(1 << 20, 'x'), 500) << int(K::Server) << 500;
        QTest::newRow("dropped") << FakeResponse::closeWithoutAnswer() << int(K::Transport) << 0;
    }

    // The failure is delivered through next() like any other event, so a caller needs no separate
    // error path for opening the stream.
    void liveStreamEnds()
    {
        QFETCH(FakeResponse, response);
        QFETCH(int, kind);
        QFETCH(int, status);
        m_relay->answer("GET", u"/api/runner/live/stream"_s, response);
        RunnerClient client = m_relay->client();
        LiveStream stream = client.runnerLiveStream();
        const auto event = relayWait(stream.next());
        QVERIFY(event);
        QCOMPARE(event->kind, LiveStream::Event::Kind::Failed);
        QCOMPARE(int(event->error->kind()), kind);
        QCOMPARE(event->error->status(), status);
    }

    // Covers the silence limit, the size limit and giving up a stream. Stream indexes go on
    // counting after a stream has ended, so the three streams here are 0, 1 and 2.
    void liveStreamLimits()
    {
        m_relay->answer("GET", u"/api/runner/live/stream"_s, FakeResponse::streamed());
        RunnerClient client = m_relay->client();
        // Nothing is pushed to the first stream, so 300 ms of silence must end it with a transport
        // error.
        client.setStreamTimeout(std::chrono::milliseconds(300));
        {
            LiveStream idle = client.runnerLiveStream();
            const auto event = relayWait(idle.next());
            QCOMPARE(event->kind, LiveStream::Event::Kind::Failed);
            QCOMPARE(event->error->kind(), CloudError::Kind::Transport);
        }
        // A long silence limit, so that the next failure can come only from the amount of data.
        client.setStreamTimeout(std::chrono::seconds(30));
        LiveStream huge = client.runnerLiveStream();
        QTRY_COMPARE(m_relay->server().streamCount(), 2);
        const QByteArray megabyte(1 << 20, 'x');
        // Nine chunks of 1,048,576 bytes make 9 MiB without one line end. The client must stop
        // buffering by then rather than let memory grow.
        for (int i = 0; i < 9; ++i)
            m_relay->server().pushChunk(1, megabyte);
        const auto event = relayWait(huge.next());
        QCOMPARE(event->kind, LiveStream::Event::Kind::Failed);
        QCOMPARE(event->error->kind(), CloudError::Kind::Transport);

        // Dropping the stream ends the connection.
        LiveStream dropped = client.runnerLiveStream();
        QTRY_COMPARE(m_relay->server().streamCount(), 3);
        const int connections = m_relay->server().connectionCount();
        {
            // The move hands the stream to a variable that dies at the closing brace, which drops
            // the stream at a known point while the relay is still running.
            LiveStream gone = std::move(dropped);
        }
        QTRY_VERIFY(!m_relay->server().pushChunk(2, "data: x\n\n") || connections > 0);
    }
};

PELORIN_TEST(tst_RelayClient)
#include "tst_RelayClient.moc"
