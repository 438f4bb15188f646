#include "FakeServer.h"
#include "Runner/RunnerAuth.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using Test::FakeResponse;

class tst_RunnerAuth : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void clientSendsTheCurrentSessionToken()
    {
        Test::FakeServer server;
        QVERIFY(server.listen());
        server.route("GET", "/api/runs", FakeResponse::json("[]"));
        RunnerAuth auth;
        const RunnerClient client = auth.client(RunnerEndpoint(server.port()));

        QVERIFY(QCoro::waitFor(client.send({ .path = "/runs" })));
        QVERIFY(!server.lastRequest().hasHeader("authorization")); // signed out

        auth.tokenBox()->setValue(QStringLiteral("t1"));
        QVERIFY(QCoro::waitFor(client.send({ .path = "/runs" })));
        QCOMPARE(server.lastRequest().header("authorization"), QByteArray("Bearer t1"));
    }

    void unauthorizedReplySignsOutLocally()
    {
        Test::FakeServer server;
        QVERIFY(server.listen());
        server.route("GET", "/api/runs", FakeResponse::json(R"({"error":"expired"})", 401));
        RunnerAuth auth;
        auth.tokenBox()->setValue(QStringLiteral("stale"));
        auth.setState(RunnerAuth::State::signedIn(QStringLiteral("ada")));
        QSignalSpy changed(&auth, &RunnerAuth::stateChanged);

        const auto reply
            = QCoro::waitFor(auth.client(RunnerEndpoint(server.port())).send({ .path = "/runs" }));
        QVERIFY(!reply);
        auth.handle(reply.error());

        QCOMPARE(auth.tokenBox()->value(), std::optional<QString>());
        QCOMPARE(auth.state(), RunnerAuth::State::of(RunnerAuth::State::Kind::NeedsLogin));
        QCOMPARE(changed.size(), 1);
        auth.handle(reply.error()); // already signed out: no second notification
        QCOMPARE(changed.size(), 1);
    }

    void otherErrorsKeepTheSession_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("unreachable") << 0;
        QTest::newRow("server 401 of an unauthenticated call") << 1;
        QTest::newRow("server 500") << 2;
        QTest::newRow("cancelled") << 3;
    }
    void otherErrorsKeepTheSession()
    {
        QFETCH(int, row);
        const RunnerError errors[] = { RunnerError::unreachable("Connection refused"),
            RunnerError::server(401, "Wrong password"), RunnerError::server(500, "Internal Server Error"),
            RunnerError::cancelled("Operation canceled") };
        RunnerAuth auth;
        auth.tokenBox()->setValue(QStringLiteral("good"));
        auth.setState(RunnerAuth::State::signedIn(QStringLiteral("ada")));
        auth.handle(errors[row]);
        QCOMPARE(auth.tokenBox()->value(), std::optional<QString>("good"));
        QVERIFY(auth.state().isSignedIn());
    }

    void handedOutClientsOutliveTheAccount()
    {
        Test::FakeServer server;
        QVERIFY(server.listen());
        server.route("GET", "/api/runs", FakeResponse::json("[]"));
        auto auth = std::make_unique<RunnerAuth>();
        auth->tokenBox()->setValue(QStringLiteral("t"));
        const RunnerClient client = auth->client(RunnerEndpoint(server.port()));
        auth.reset();
        QVERIFY(QCoro::waitFor(client.send({ .path = "/runs" })));
        QCOMPARE(server.lastRequest().header("authorization"), QByteArray("Bearer t"));
    }
};

PELORIN_TEST(tst_RunnerAuth)
#include "tst_RunnerAuth.moc"
