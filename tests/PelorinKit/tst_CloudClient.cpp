// The one request operation of the cloud client: the envelope of every request, the reading of
// every reply, the errors and the log lines, against the fake cloud.
#include "FakeCloud.h"
#include "TestRegistry.h"

#include "PelorinKit/CloudClient.h"
#include "Shared/AppInfo.h"
#include "Shared/Log.h"
#include "Shared/OutsideText.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTest>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

namespace {
// One call for each shape of request: Me is an authenticated GET that must decode a record,
// Exchange a POST with a JSON body and no token, Revoke an authenticated POST with no body whose
// reply may be empty.
enum class ClientCall { Me, Exchange, Revoke };
using Headers = QList<std::pair<QByteArray, QByteArray>>;
}

// Test columns travel through QVariant, so these types need a metatype. The macro specialises a Qt
// template and therefore has to stand at global scope, outside the anonymous namespace that holds
// ClientCall.
Q_DECLARE_METATYPE(ClientCall)
Q_DECLARE_METATYPE(Pelorin::CloudError::Kind)
Q_DECLARE_METATYPE(Pelorin::Log::Level)

namespace {

// Every log line of the call that sent `requestId`.
QList<Log::Entry> linesOf(const QByteArray &requestId)
{
    QList<Log::Entry> lines;
    // The match is a plain substring search, which is enough because the ids have a fixed length
    // and none can be a prefix of another. An empty id would match every cloud line that has a
    // "req=" in it.
    const QString marker = u"req="_s + QString::fromLatin1(requestId);
    for (const auto &entry : Log::recentEntries()) {
        if (entry.category == Log::Category::Cloud && entry.message.contains(marker))
            lines.append(entry);
    }
    return lines;
}

// Builds the error through the client's own factories, so a QCOMPARE on the result checks the
// whole value and not only its kind. The status counts for Server alone, and Unauthorized ignores
// the message too.
CloudError expectedError(CloudError::Kind kind, int status, const QString &message)
{
    switch (kind) {
    case CloudError::Kind::PaymentRequired:
        return CloudError::paymentRequired(message);
    case CloudError::Kind::Server:
        return CloudError::server(status, message);
    case CloudError::Kind::Unauthorized:
        return CloudError::unauthorized();
    case CloudError::Kind::Transport:
        return CloudError::transport(message);
    case CloudError::Kind::Decoding:
        return CloudError::decoding(message);
    case CloudError::Kind::NotSent:
        return CloudError::notSent(message);
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that warns about unhandled enumerators can point at a newly added kind.
    return CloudError::unauthorized();
}

} // namespace

// Drives the real client against a fake cloud on a local port. A test scripts the answer first,
// then makes the call, then reads back what the fake received and finds the log lines through the
// x-request-id of that request.
class tst_CloudClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeCloud> m_cloud;
    // Counts the calls of the token provider, so a test can tell "asked and got nothing" from
    // "never asked".
    int m_tokenAsked = 0;
    // No value means signed out. An empty string is a different state: a token is held, but it has
    // no characters.
    std::optional<QString> m_token;

    // The provider captures this and reads m_token when the client asks, not when the client is
    // built, so a later change of m_token still counts. It needs the m_cloud that init() creates.
    CloudClient client()
    {
        return CloudClient(m_cloud->baseUrl(), [this] {
            ++m_tokenAsked;
            return m_token;
        });
    }

    // Drops the decoded value and keeps only success or the error, so that one data-driven test
    // can cover calls with different reply types. waitFor runs an event loop until the coroutine
    // ends. The client is a copy, and a time-out set on the caller's object has to come along with
    // it.
    std::expected<void, CloudError> run(ClientCall call, CloudClient client)
    {
        switch (call) {
        case ClientCall::Me: {
            auto reply = QCoro::waitFor(client.me());
            if (!reply)
                return std::unexpected(reply.error());
            return {};
        }
        case ClientCall::Exchange: {
            auto reply = QCoro::waitFor(client.exchangeNativeCode(u"c0de"_s, u"v3rifier"_s));
            if (!reply)
                return std::unexpected(reply.error());
            return {};
        }
        case ClientCall::Revoke:
            return QCoro::waitFor(client.revokeToken());
        }
        return {};
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and again before every data row, so request
    // counts and m_tokenAsked start from zero each time. The log is not cleared here, which is why
    // the tests filter its entries by request id.
    void init()
    {
        m_cloud = std::make_unique<FakeCloud>();
        QVERIFY(m_cloud->listen());
        m_tokenAsked = 0;
        m_token = u"tok_123"_s;
    }

    void everyRequestCarriesTheEnvelope_data()
    {
        // The values of each row are streamed in the order of these columns, and Qt Test checks
        // their types against them. A new column needs a value in every row at the same position.
        QTest::addColumn<ClientCall>("call");
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<QByteArray>("authorization"); // null: no header
        QTest::addColumn<int>("tokenAsked");
        QTest::addColumn<QByteArray>("body"); // null: no body and no Content-Type
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");

        const auto token = std::optional<QString>(u"tok_123"_s);
        const auto none = std::optional<QString>();
        QTest::newRow("authenticated, token held")
            << ClientCall::Me << token << QByteArray("Bearer tok_123") << 1 << QByteArray()
            << QByteArray("GET") << QByteArray("/api/me");
        // The provider is still asked once; it is its empty answer that leaves the header out.
        QTest::newRow("authenticated, signed out: sent without Authorization")
            << ClientCall::Me << none << QByteArray() << 1 << QByteArray() << QByteArray("GET")
            << QByteArray("/api/me");
        QTest::newRow("authenticated, empty token: Bearer alone")
            << ClientCall::Me << std::optional<QString>(u""_s) << QByteArray("Bearer") << 1 << QByteArray()
            << QByteArray("GET") << QByteArray("/api/me");
        // A token is held in this row on purpose: with none, a missing header would not show that
        // the exchange leaves the provider alone.
        QTest::newRow("code exchange never asks for the token")
            << ClientCall::Exchange << token << QByteArray() << 0
            << QByteArray(R"({"code":"c0de","verifier":"v3rifier"})") << QByteArray("POST")
            << QByteArray("/api/native/token");
        QTest::newRow("revoke: POST without a body")
            << ClientCall::Revoke << token << QByteArray("Bearer tok_123") << 1 << QByteArray()
            << QByteArray("POST") << QByteArray("/api/native/revoke");
    }

    void everyRequestCarriesTheEnvelope()
    {
        QFETCH(ClientCall, call);
        QFETCH(std::optional<QString>, token);
        QFETCH(QByteArray, authorization);
        QFETCH(int, tokenAsked);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        m_token = token;

        QVERIFY(run(call, client()).has_value());

        // Exactly one request also rules out a silent retry.
        QCOMPARE(m_cloud->requestCount(), 1);
        const FakeRequest request = m_cloud->lastRequest();
        QCOMPARE(request.method, method);
        QCOMPARE(request.rawPath, path);
        QVERIFY(!request.hasQuery);
        QCOMPARE(m_tokenAsked, tokenAsked);
        QCOMPARE(request.header("accept"), QByteArray("application/json"));
        // Null and empty differ here: QByteArray() is null and stands for "no such header", while
        // any literal, even an empty one, is not null and demands the header.
        QCOMPARE(request.hasHeader("authorization"), !authorization.isNull());
        // With the empty token, the scheme and its separating space may arrive as "Bearer " or
        // "Bearer"; trimming makes both equal to the expected value.
        if (!authorization.isNull())
            QCOMPARE(request.header("authorization").trimmed(), authorization);
        QCOMPARE(request.header("user-agent"), AppInfo::userAgent().toUtf8());
        // The id must be a lowercase UUID without braces. The anchors matter, since a braced id
        // would otherwise match in its middle.
        QVERIFY(QRegularExpression(u"^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"_s)
                    .match(QString::fromLatin1(request.header("x-request-id")))
                    .hasMatch());
        if (body.isNull()) {
            QVERIFY(!request.hasHeader("content-type"));
            QVERIFY(request.body.isEmpty());
        } else {
            // Parsed values are compared instead of bytes, so the spacing of the JSON text is
            // free.
            QCOMPARE(request.header("content-type"), QByteArray("application/json"));
            QCOMPARE(JSONValue::parse(request.body), JSONValue::parse(body));
        }
    }

    void eachCallHasItsOwnRequestIdInItsLogLine()
    {
        // Both calls go through the same client value, so differing ids show that the id belongs
        // to the call and not to the client.
        auto first = client();
        QVERIFY(QCoro::waitFor(first.me()).has_value());
        QVERIFY(QCoro::waitFor(first.me()).has_value());

        const auto requests = m_cloud->requests();
        QCOMPARE(requests.size(), 2);
        const QByteArray id1 = requests.at(0).header("x-request-id");
        const QByteArray id2 = requests.at(1).header("x-request-id");
        // 32 hex digits and 4 hyphens.
        QCOMPARE(id1.size(), 36);
        QVERIFY(id1 != id2);
        const auto lines = linesOf(id2);
        // One line for the second id means both that a call logs once and that the first call's
        // line does not carry this id.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().level, Log::Level::Debug);
        // The duration varies from run to run, so only its form is fixed. The pattern has no end
        // anchor because the id follows.
        QVERIFY2(QRegularExpression(u"^GET /api/me → 200 in \\d+ms req="_s)
                     .match(lines.first().message)
                     .hasMatch(),
            qPrintable(lines.first().message));
    }

    // Where a row succeeds, its kind and message are fillers that the test never reads; only the
    // level is checked.
    void statusesMapToErrors_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<CloudError::Kind>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Log::Level>("level");

        const auto me = FakeCloud::sampleMe().encode();
        using K = CloudError::Kind;
        using L = Log::Level;
        QTest::newRow("200 succeeds")
            << FakeCloud::reply(me, 200) << true << K::Server << QString() << L::Debug;
        // 299 and the next row's 300 are the two sides of the boundary: the same valid body is a
        // success at one and an error at the other.
        QTest::newRow("299 succeeds")
            << FakeCloud::reply(me, 299) << true << K::Server << QString() << L::Debug;
        QTest::newRow("300 is an error answer")
            << FakeCloud::reply(me, 300) << false << K::Server << u"Multiple Choices"_s << L::Notice;
        // The message column stays empty because Unauthorized carries none. The text "token
        // revoked" still matters, as the test looks for it in the log line.
        QTest::newRow("401 drops the message") << FakeCloud::errorReply(401, u"token revoked"_s) << false
                                               << K::Unauthorized << QString() << L::Notice;
        QTest::newRow("402 keeps the service's text")
            << FakeCloud::errorReply(402, u"Out of credits"_s) << false << K::PaymentRequired
            << u"Out of credits"_s << L::Notice;
        QTest::newRow("402 not JSON: status phrase")
            << FakeCloud::body(FakeCloud::Body::NotJSON, 402) << false << K::PaymentRequired
            << u"Payment Required"_s << L::Notice;
        QTest::newRow("404 with error text") << FakeCloud::errorReply(404, u"No such app"_s) << false
                                             << K::Server << u"No such app"_s << L::Notice;
        QTest::newRow("404 HTML: status phrase") << FakeCloud::body(FakeCloud::Body::Html, 404) << false
                                                 << K::Server << u"Not Found"_s << L::Notice;
        // The body is a valid object, but its text sits under "message". Only "error" is read, so
        // the status phrase is used.
        QTest::newRow("429 object without error: status phrase")
            << FakeCloud::reply(JSONValue::object({ { u"message"_s, u"slow down"_s } }), 429) << false
            << K::Server << u"Too Many Requests"_s << L::Notice;
        QTest::newRow("500 empty: status phrase, error level")
            << FakeCloud::body(FakeCloud::Body::Empty, 500) << false << K::Server
            << u"Internal Server Error"_s << L::Error;
        // An "error" that is a number counts as no text at all; the user sees the phrase and not
        // "5".
        QTest::newRow("500 non-text error: status phrase")
            << FakeCloud::reply(JSONValue::object({ { u"error"_s, 5 } }), 500) << false << K::Server
            << u"Internal Server Error"_s << L::Error;
        QTest::newRow("503 with error text, error level")
            << FakeCloud::errorReply(503, u"down for maintenance"_s) << false << K::Server
            << u"down for maintenance"_s << L::Error;
        // Every banner and alert shows the text: a megabyte of it is cut to its start once, here.
        QTest::newRow("a megabyte error text: its start")
            << FakeCloud::errorReply(500, QString(1 << 20, u'e')) << false << K::Server
            << QString(OutsideText::shownLimit - 1, u'e') + u'\u2026' << L::Error;
    }

    void statusesMapToErrors()
    {
        QFETCH(FakeResponse, response);
        QFETCH(bool, succeeds);
        QFETCH(CloudError::Kind, kind);
        QFETCH(QString, message);
        QFETCH(Log::Level, level);
        // The answer must be in place before the call, because run() returns only once the reply
        // has been handled.
        m_cloud->answer("GET", u"/api/me"_s, response);

        const auto result = run(ClientCall::Me, client());

        QCOMPARE(result.has_value(), succeeds);
        // The whole error is compared, status included. For the megabyte row the expected text is
        // shownLimit - 1 letters and one ellipsis, so shownLimit characters in total out of
        // 1,048,576.
        if (!succeeds)
            QCOMPARE(result.error(), expectedError(kind, response.status, message));
        const auto lines = linesOf(m_cloud->lastRequest().header("x-request-id"));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().level, level);
        if (!succeeds) {
            QVERIFY2(lines.first().message.startsWith(u"GET /api/me → "_s + QString::number(response.status)),
                qPrintable(lines.first().message));
            // The service's text reaches the user, never the log.
            const auto body = JSONValue::parse(response.body);
            // Bodies that are empty, HTML or plain text do not parse and are passed over. Reading
            // the text from the body also covers the 401 row, whose message column is empty.
            if (body && (*body)[u"error"_s].isString())
                QVERIFY(!lines.first().message.contains(*(*body)[u"error"_s].string()));
            // The guard is needed because every string contains the empty string, so the 401 row
            // would fail without it. For rows that fall back to the status phrase, this shows that
            // the phrase stays out of the log as well.
            if (!message.isEmpty())
                QVERIFY(!lines.first().message.contains(message));
        }
    }

    void emptyOkAcceptsZeroBytesAndAnyJson_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<bool>("emptyOkSucceeds");
        // Success on zero bytes leaves no log line at all, while success on a JSON body leaves one
        // and a failure leaves one.
        QTest::addColumn<bool>("emptyOkLogs");

        using B = FakeCloud::Body;
        QTest::newRow("204 with no bytes") << FakeCloud::body(B::Empty, 204) << true << false;
        QTest::newRow("200 with no bytes") << FakeCloud::body(B::Empty, 200) << true << false;
        QTest::newRow("empty object") << FakeCloud::body(B::EmptyObject) << true << true;
        QTest::newRow("object with any fields")
            << FakeCloud::reply(JSONValue::object({ { u"ok"_s, true }, { u"revoked"_s, 3 } })) << true
            << true;
        QTest::newRow("array") << FakeCloud::body(B::Array) << true << true;
        QTest::newRow("string") << FakeCloud::body(B::Text) << true << true;
        QTest::newRow("null") << FakeCloud::body(B::Null) << true << true;
        // Only a length of zero counts as empty. Whitespace has bytes, so it goes to the parser,
        // and it is not a JSON value.
        QTest::newRow("whitespace is not empty") << FakeCloud::body(B::Whitespace) << false << true;
        QTest::newRow("lone newline is not empty") << FakeResponse::json("\n") << false << true;
        QTest::newRow("plain text") << FakeCloud::body(B::NotJSON) << false << true;
    }

    void emptyOkAcceptsZeroBytesAndAnyJson()
    {
        QFETCH(FakeResponse, response);
        QFETCH(bool, emptyOkSucceeds);
        QFETCH(bool, emptyOkLogs);
        // Both endpoints get the same answer, so the two calls below differ only in the type of
        // reply they expect.
        m_cloud->answer("POST", u"/api/native/revoke"_s, response);
        m_cloud->answer("GET", u"/api/me"_s, response);

        const auto revoked = run(ClientCall::Revoke, client());
        QCOMPARE(revoked.has_value(), emptyOkSucceeds);
        // This has to be read before the second call, after which lastRequest() is the GET and its
        // id would find the wrong line.
        const auto revokeLines = linesOf(m_cloud->lastRequest().header("x-request-id"));
        QCOMPARE(revokeLines.size(), emptyOkLogs ? 1 : 0);
        // Taking first() from the list relies on a line being there; every row that fails also has
        // emptyOkLogs set, so the size check above has already ensured it.
        if (!emptyOkSucceeds) {
            QCOMPARE(revoked.error().kind(), CloudError::Kind::Decoding);
            QCOMPARE(revokeLines.first().level, Log::Level::Fault);
            QVERIFY(revokeLines.first().message.contains(u"undecodable EmptyOK: "_s));
        }

        // A record reply accepts none of these bodies.
        const auto me = run(ClientCall::Me, client());
        QVERIFY(!me.has_value());
        QCOMPARE(me.error().kind(), CloudError::Kind::Decoding);
        const auto meLines = linesOf(m_cloud->lastRequest().header("x-request-id"));
        QCOMPARE(meLines.size(), 1);
        // A reply that arrives but does not decode is logged at Fault, unlike the Notice and Error
        // lines of the status errors.
        QCOMPARE(meLines.first().level, Log::Level::Fault);
        QVERIFY2(meLines.first().message.startsWith(u"GET /api/me undecodable MeResponse: DecodingError."_s),
            qPrintable(meLines.first().message));
    }

    void undecodableReplyNamesTheKeyPath()
    {
        // Starts from a complete record and takes out one nested field, so the missing user.id is
        // the only thing the decoder can object to.
        const JSONValue me = FakeCloud::sampleMe().encode();
        QList<JSONValue::Member> user = me[u"user"_s].members();
        user.removeIf([](const JSONValue::Member &member) { return member.first == u"id"; });
        m_cloud->answer("GET", u"/api/me"_s,
            FakeCloud::reply(FakeCloud::replaced(me, u"user"_s, JSONValue::object(user))));

        const auto result = run(ClientCall::Me, client());

        QVERIFY(!result);
        QCOMPARE(result.error().kind(), CloudError::Kind::Decoding);
        // The error joins the path and the missing key into "user.id", whereas the log line below
        // names them apart, as keyNotFound(id) at user.
        QVERIFY2(result.error().text().contains(u"user.id"_s), qPrintable(result.error().text()));
        QVERIFY(
            result.error().userMessage().text().startsWith(u"Unexpected response from Pelorin Cloud ("_s));
        const auto lines = linesOf(m_cloud->lastRequest().header("x-request-id"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().message.contains(
                     u"undecodable MeResponse: DecodingError.keyNotFound(id) at user req="_s),
            qPrintable(lines.first().message));
        // A dash stands where the answer carried no request id of the server's own.
        QVERIFY(lines.first().message.endsWith(u" server=-"_s));
    }

    void datesDecodeWithAndWithoutFraction_data()
    {
        QTest::addColumn<QByteArray>("createdAt"); // as JSON
        QTest::addColumn<QDateTime>("expected"); // invalid: the reply is undecodable
        QTest::addColumn<QString>("detail");

        // The instant the valid rows are measured from. QDateTime compares points in time, so
        // 11:30 at +02:00 equals this 09:30 UTC.
        const QDateTime at(QDate(2026, 3, 1), QTime(9, 30, 0), Qt::UTC);
        QTest::newRow("fraction and Z")
            << QByteArray(R"("2026-03-01T09:30:00.250Z")") << at.addMSecs(250) << QString();
        QTest::newRow("no fraction") << QByteArray(R"("2026-03-01T09:30:00Z")") << at << QString();
        QTest::newRow("numeric offset") << QByteArray(R"("2026-03-01T11:30:00+02:00")") << at << QString();
        // A date without a time is refused and not read as midnight. The 0 in the path is the
        // index of the token in its array.
        QTest::newRow("bare calendar date")
            << QByteArray(R"("2026-03-01")") << QDateTime() << u"Bad date 2026-03-01 at tokens.0.createdAt"_s;
        // This number is the same instant as the rows above, so the row shows that a number is
        // refused for its type and not for its value.
        QTest::newRow("seconds since the epoch")
            << QByteArray("1772357400") << QDateTime() << u"at tokens.0.createdAt"_s;
    }

    void datesDecodeWithAndWithoutFraction()
    {
        QFETCH(QByteArray, createdAt);
        QFETCH(QDateTime, expected);
        QFETCH(QString, detail);
        // createdAt goes into the JSON as it is: the string rows bring their own quotes, and the
        // epoch row goes in as a bare number.
        m_cloud->answer("GET", u"/api/tokens"_s,
            FakeResponse::json(R"({"tokens":[{"id":"t1","name":"CI","kind":"api","tokenPrefix":"plt_",)"
                               R"("createdAt":)"
                + createdAt + "}]}"));

        auto cloud = client();
        const auto tokens = QCoro::waitFor(cloud.tokens());

        QCOMPARE(tokens.has_value(), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(tokens->first().createdAt, expected);
        } else {
            QCOMPARE(tokens.error().kind(), CloudError::Kind::Decoding);
            // Comparing only the end lets the epoch row state just the path, while the calendar
            // row pins the wording before it too.
            QVERIFY2(tokens.error().text().endsWith(detail), qPrintable(tokens.error().text()));
            const auto lines = linesOf(m_cloud->lastRequest().header("x-request-id"));
            QCOMPARE(lines.size(), 1);
            QVERIFY(lines.first().message.contains(u"undecodable TokensResponse: "_s));
            QVERIFY(!lines.first().message.contains(u"2026"_s)); // the value stays out of the log
        }
    }

    void serverRequestIdFallsBack_data()
    {
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<QString>("serverId");

        QTest::newRow("x-request-id") << Headers { { "x-request-id", "srv-1" } } << u"srv-1"_s;
        QTest::newRow("name in any case") << Headers { { "X-Request-ID", "srv-2" } } << u"srv-2"_s;
        QTest::newRow("x-vercel-id when no request id")
            << Headers { { "x-vercel-id", "fra1::abc" } } << u"fra1::abc"_s;
        // The vercel id is added first here, so the result shows that the name decides and not the
        // order of the headers.
        QTest::newRow("request id wins over vercel id")
            << Headers { { "x-vercel-id", "fra1::abc" }, { "x-request-id", "srv-3" } } << u"srv-3"_s;
        QTest::newRow("neither") << Headers {} << u"-"_s;
    }

    void serverRequestIdFallsBack()
    {
        QFETCH(Headers, headers);
        QFETCH(QString, serverId);
        FakeResponse response = FakeCloud::errorReply(404, u"gone"_s);
        // A row without headers leaves the answer untouched, which gives the "-" case.
        for (const auto &[name, value] : headers)
            response.withHeader(name, value);
        m_cloud->answer("GET", u"/api/me"_s, response);

        QVERIFY(!run(ClientCall::Me, client()));

        const auto lines = linesOf(m_cloud->lastRequest().header("x-request-id"));
        QCOMPARE(lines.size(), 1);
        // The match includes "server=" and runs to the end of the line, so an id with anything
        // before or after it would not pass.
        QVERIFY2(lines.first().message.endsWith(u"server="_s + serverId), qPrintable(lines.first().message));
    }

    void transferTimeOutFailsAsTransport_data()
    {
        QTest::addColumn<FakeResponse>("response");
        // The delay is ten times the 150 ms the test allows, which leaves room for a slow machine.
        QTest::newRow("answer comes after the time-out")
            << FakeCloud::reply(FakeCloud::sampleMe().encode()).withDelay(1500);
        QTest::newRow("no answer at all") << FakeResponse::neverAnswer();
    }

    void transferTimeOutFailsAsTransport()
    {
        QFETCH(FakeResponse, response);
        m_cloud->answer("GET", u"/api/me"_s, response);
        auto timed = client();
        // Checks the default of one minute before the test replaces it with something short enough
        // to wait for.
        QCOMPARE(timed.timeout(), std::chrono::milliseconds(60'000));
        timed.setTimeout(std::chrono::milliseconds(150));

        const auto result = run(ClientCall::Me, timed);

        QVERIFY(!result);
        QCOMPARE(result.error(), CloudError::transport(u"The request timed out."_s));
        // A time-out and a cancelled call share the Transport kind, and isCancellation() is what
        // tells them apart.
        QVERIFY(!result.error().isCancellation());
        const auto lines = linesOf(m_cloud->lastRequest().header("x-request-id"));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().level, Log::Level::Error);
        QVERIFY2(QRegularExpression(u"^GET /api/me transport failure URLError\\(4\\) after \\d+ms req="_s)
                     .match(lines.first().message)
                     .hasMatch(),
            qPrintable(lines.first().message));
    }

    // The headers of a 200 arrive, the promised body does not: neither a revoke that succeeded on
    // no bytes nor a record that failed to decode, but a transfer that failed.
    void transferFailingAfterTheHeadersIsATransportFailure_data()
    {
        QTest::addColumn<ClientCall>("call");
        QTest::addColumn<bool>("closes"); // else the body stalls past the time-out

        // Two calls times two ways to fail gives four rows. Revoke is included because it accepts
        // an empty body, so a broken transfer could be mistaken for its success.
        for (const ClientCall call : { ClientCall::Me, ClientCall::Revoke }) {
            const char *name = call == ClientCall::Me ? "me" : "revoke";
            QTest::addRow("%s, connection closes mid-body", name) << call << true;
            QTest::addRow("%s, body stalls past the time-out", name) << call << false;
        }
    }

    void transferFailingAfterTheHeadersIsATransportFailure()
    {
        QFETCH(ClientCall, call);
        QFETCH(bool, closes);
        // Nine bytes are sent out of a promised 100, so the transfer cannot count as complete, and
        // the fragment is not valid JSON either.
        FakeResponse promised = FakeResponse::json(R"({"user":{)").withHeader("Content-Length", "100");
        if (closes)
            promised.thenClose();
        m_cloud->answer("GET", u"/api/me"_s, promised);
        m_cloud->answer("POST", u"/api/native/revoke"_s, promised);
        auto timed = client();
        timed.setTimeout(std::chrono::milliseconds(300));

        const auto result = run(call, timed);

        QVERIFY(!result);
        QCOMPARE(result.error().kind(), CloudError::Kind::Transport);
        QVERIFY(!result.error().isCancellation());
        // The wording for a closed connection is not pinned; it only has to exist and differ from
        // the time-out text. A stalled body must give exactly the time-out error.
        if (closes)
            QVERIFY(result.error().text() != u"The request timed out."_s && !result.error().text().isEmpty());
        else
            QCOMPARE(result.error(), CloudError::transport(u"The request timed out."_s));
        const auto lines = linesOf(m_cloud->lastRequest().header("x-request-id"));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().level, Log::Level::Error);
        // The number in the parentheses is left open because the two ways to fail need not share
        // one.
        QVERIFY2(lines.first().message.contains(u" transport failure URLError("_s),
            qPrintable(lines.first().message));
    }

    // The token must not reach whatever address an answer names, whatever the session's own policy.
    void redirectsAreNeverFollowed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ownSession"); // a session that follows redirects by default
        for (const int status : { 301, 302, 303, 307, 308 })
            QTest::addRow("%d", status) << status << false;
        QTest::newRow("307, own session") << 307 << true;
    }

    void redirectsAreNeverFollowed()
    {
        QFETCH(int, status);
        QFETCH(bool, ownSession);
        // A second server as the redirect target makes a followed redirect visible as a request or
        // connection there.
        FakeServer elsewhere;
        QVERIFY(elsewhere.listen());
        m_cloud->answer("GET", u"/api/me"_s,
            FakeResponse::empty(status).withHeader("Location", elsewhere.url(u"/api/me"_s).toEncoded()));
        // Declared before the client, so it is destroyed after it; the client is given only a
        // pointer.
        QNetworkAccessManager session;
        CloudClient client(
            m_cloud->baseUrl(), [] { return std::optional<QString>(u"tok_123"_s); },
            ownSession ? &session : nullptr);

        const auto result = run(ClientCall::Me, client);

        QVERIFY(!result);
        QCOMPARE(result.error().kind(), CloudError::Kind::Server);
        // The redirect comes back as an ordinary Server error that keeps its status, for example
        // 307.
        QCOMPARE(result.error().status(), status);
        QCOMPARE(m_cloud->requestCount(), 1);
        // The first request did carry the token, so the zero counts below are about a call that
        // had something to pass on.
        QCOMPARE(m_cloud->lastRequest().header("authorization"), QByteArray("Bearer tok_123"));
        QCOMPARE(elsewhere.requestCount(), 0);
        // Counted apart from the requests, because a connection that is opened but never used
        // would not show up in requestCount().
        QCOMPARE(elsewhere.connectionCount(), 0);
    }

    void cancellingAbortsTheRequestAndLogsOnlyTheCancelledLine()
    {
        m_cloud->answer("GET", u"/api/me"_s, FakeResponse::neverAnswer());
        CancellationSource source;
        // The task must hold everything it needs by itself, since the temporary client dies at the
        // end of this statement.
        auto task = client().me(source.token()); // the client value is gone before the reply
        // Waits, with the event loop running, until the request has arrived. Cancelling sooner
        // could leave the fake without a request, and then there would be no id to look up.
        QTRY_COMPARE(m_cloud->requestCount(), 1);

        source.cancel();
        const auto result = QCoro::waitFor(std::move(task));

        QVERIFY(!result);
        QCOMPARE(result.error().kind(), CloudError::Kind::Transport);
        QVERIFY(result.error().isCancellation());
        QVERIFY(isCancellation(result.error()));
        const auto lines = linesOf(m_cloud->lastRequest().header("x-request-id"));
        // A single Debug line means the abort is not reported a second time as a transport
        // failure.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().level, Log::Level::Debug);
        QVERIFY(lines.first().message.startsWith(u"GET /api/me cancelled req="_s));
    }

    void refusedConnectionFailsAsTransport()
    {
        // The client is made while the fake still listens, so its address names a real port;
        // closing the server afterwards leaves nobody there to accept.
        auto refused = client();
        m_cloud->server().close();

        const auto result = run(ClientCall::Me, refused);

        QVERIFY(!result);
        QCOMPARE(result.error().kind(), CloudError::Kind::Transport);
        QVERIFY(!result.error().isCancellation());
        QVERIFY(result.error().userMessage().text().startsWith(u"Can't reach Pelorin Cloud. "_s));
    }

    // %1 is replaced by the port of the fake. The refused rows vary one thing at a time: a foreign
    // host, a private address, a misleading name, another scheme and a missing host.
    void tokenTravelsOnlyOverHttpsOrToLoopback_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("refused");

        QTest::newRow("http to the loopback fake") << u"http://127.0.0.1:%1"_s << false;
        QTest::newRow("http to IPv6 loopback") << u"http://[::1]:%1"_s << false;
        QTest::newRow("http to localhost") << u"http://localhost:%1"_s << false;
        QTest::newRow("http to another host") << u"http://cloud.example.com"_s << true;
        QTest::newRow("http to a LAN address") << u"http://192.168.1.10:%1"_s << true;
        // The host has to be compared as a whole; a test for a prefix would let this name through.
        QTest::newRow("a name that merely starts with localhost")
            << u"http://localhost.example.com"_s << true;
        QTest::newRow("not http at all") << u"ftp://127.0.0.1:%1"_s << true;
        QTest::newRow("no host") << u"https:///api"_s << true;
    }

    void tokenTravelsOnlyOverHttpsOrToLoopback()
    {
        QFETCH(QString, base);
        QFETCH(bool, refused);
        // Only the bases with a placeholder go through arg(), which warns when there is nothing to
        // replace.
        const QUrl url(base.contains(u"%1"_s) ? base.arg(m_cloud->server().port()) : base);
        // Built by hand because client() is tied to the address of the fake. The provider counts
        // in the same way, so m_tokenAsked stays meaningful.
        CloudClient client(url, [this] {
            ++m_tokenAsked;
            return m_token;
        });
        // Bounds the wait for permitted addresses where nothing may be listening.
        client.setTimeout(std::chrono::milliseconds(2000));

        const auto result = run(ClientCall::Me, client);

        if (refused) {
            QVERIFY(!result);
            QCOMPARE(result.error(),
                CloudError::notSent(u"The cloud address must use https; nothing was sent."_s));
            // The address is checked before the provider is asked, so a refused call never even
            // obtains the token.
            QCOMPARE(m_tokenAsked, 0);
            QCOMPARE(m_cloud->requestCount(), 0);
        } else {
            // Being asked for the token shows that the address was accepted. The result itself is
            // not checked, since IPv6 loopback or localhost need not lead to the fake.
            QCOMPARE(m_tokenAsked, 1);
        }
    }
};

// The .moc include that follows has to stay at the end: the Q_OBJECT class lives in this .cpp, and
// its generated code needs the full class definition before it.
PELORIN_TEST(tst_CloudClient)
#include "tst_CloudClient.moc"
