/*
 * Drives the runner client against a fake server and checks what becomes of replies that are
 * empty, oddly shaped or refused. The first test makes its calls one after another on a single
 * session, so their order counts: the 401 comes last because it changes the sign-in state that an
 * earlier check reads. The second repeats a bulk delete and a tag creation with bodies that are
 * not JSON objects, and watches the models through their callbacks and error state.
 */
#include "ManualClock.h"
#include "RunnerFixture.h"
#include "Shared/JSONRecord.h"
#include "TestRegistry.h"
#include "Workflows/RunsSheetModels.h"
#include "Workflows/WFRunner.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using Test::FakeResponse;

namespace {

struct Counted
{
    qint64 count = 0;
    static constexpr FieldTable fields { field("count", &Counted::count) };
};

} // namespace

class tst_WFRunnerReplies : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typedRepliesAreHandledAsSendsAre();
    void anActionAnsweredWithNoObjectIsDone_data();
    void anActionAnsweredWithNoObjectIsDone();
};

// Decoded in the runner's forms; a reply of another shape is unreadable and ends no session, a 401
// ends it as any runner call's does.
void tst_WFRunnerReplies::typedRepliesAreHandledAsSendsAre()
{
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    // The number arrives as JSON text, and decoding into a qint64 still gives 3. Routes carry the
    // /api prefix, while the requests below leave it out.
    runner.server.route("GET", "/api/counted", FakeResponse::json(R"({"count":"3"})"));
    runner.server.route("GET", "/api/listed", FakeResponse::json("[3]"));
    runner.server.route("POST", "/api/done", FakeResponse::json(""));
    runner.server.route("GET", "/api/refused", FakeResponse::json(R"({"error":"expired"})", 401));

    const auto counted
        = QCoro::waitFor(WFRunner::get<Counted>(runner.link(), HttpRequest { .path = "/counted" }));
    QVERIFY(counted);
    QCOMPARE(counted->count, 3);
    const auto listed
        = QCoro::waitFor(WFRunner::get<Counted>(runner.link(), HttpRequest { .path = "/listed" }));
    QVERIFY(!listed);
    QCOMPARE(listed.error(), RunnerError::unreadable());
    QVERIFY(listed.error().isUnreadableAnswer());
    const auto done
        = QCoro::waitFor(WFRunner::act(runner.link(), HttpRequest { .method = "POST", .path = "/done" }));
    QVERIFY(done);
    // Has to come before the refused call: neither the unreadable list nor the empty answer has
    // ended the session.
    QVERIFY(runner.auth.state().isSignedIn());

    const auto refused
        = QCoro::waitFor(WFRunner::get<Counted>(runner.link(), HttpRequest { .path = "/refused" }));
    QVERIFY(!refused);
    QVERIFY(refused.error().isUnauthorized());
    QVERIFY(!refused.error().isUnreadableAnswer());
    QCOMPARE(runner.auth.state().kind, RunnerAuth::State::Kind::NeedsLogin);
}

void tst_WFRunnerReplies::anActionAnsweredWithNoObjectIsDone_data()
{
    // A bare string literal streams into a row as QString, so values for a QByteArray column are
    // wrapped by hand.
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("a list") << QByteArray("[3]");
    QTest::newRow("a text") << QByteArray(R"("ok")");
}

// A bulk delete answered with no object deleted the runs, none counted; a new tag answered so may
// exist, so the tags are read again rather than a failure said.
void tst_WFRunnerReplies::anActionAnsweredWithNoObjectIsDone()
{
    QFETCH(QByteArray, reply);
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    runner.server.route("DELETE", "/api/data/runs/bulk", FakeResponse::json(reply));
    runner.server.route("POST", "/api/tags", FakeResponse::json(reply));
    runner.server.route("GET", "/api/tags", FakeResponse::json(R"([{"id":"t7","name":"qa"}])"));

    Test::ManualClock clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC));
    // Declared ahead of the model whose callback holds a reference to it, so it outlives that
    // model.
    QList<qint64> deleted;
    RunsBulkDeleteModel bulk(runner.link(), clock, {}, [&deleted](qint64 n) { deleted.append(n); });
    QSignalSpy finished(&bulk, &RunsBulkDeleteModel::finished);
    bulk.startRun();
    QTRY_COMPARE(finished.count(), 1);
    // One call with 0 is not the same as no call, which would leave this list empty.
    QCOMPARE(deleted, QList<qint64> { 0 });
    QVERIFY(!bulk.error());

    QStringList tagged;
    RunsTagSheetModel tags(runner.link(), { "r1" }, {}, [&tagged](ShownText s) { tagged.append(s.text()); });
    tags.setNewName(QStringLiteral("qa"));
    tags.startApply();
    QTRY_COMPARE(tags.tags().size(), 1);
    QVERIFY(!tags.busy());
    QVERIFY(!tags.error());
    QVERIFY(tagged.isEmpty());
}

PELORIN_TEST(tst_WFRunnerReplies)

#include "tst_WFRunnerReplies.moc"
