/*
 * Follows the transcript model's row kinds while a chat store runs one exchange against a local
 * fake server, and again for a send that fails at once. In the exchange the store talks to the
 * server through a CloudClient, the test pushes the stream's pieces itself, and the model turns
 * the store's changes into rows. A model tester watches the model's signals, and a hand-moved
 * clock decides when time passes for the store.
 */
#include "Agent/AgentTranscriptModel.h"
#include "FakeCloud.h"
#include "ManualClock.h"
#include "PelorinKit/AgentChatStore.h"
#include "PelorinKit/CloudClient.h"
#include "TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

using TranscriptKind = AgentTranscriptModel::Kind;

QByteArray transcriptEvent(const char *json)
{
    return "data: " + QByteArray(json) + "\n\n";
}

QList<TranscriptKind> transcriptKinds(const AgentTranscriptModel &model)
{
    QList<TranscriptKind> kinds;
    for (int row = 0; row < model.rowCount(); ++row)
        kinds.append(model.kind(row));
    return kinds;
}

} // namespace

class tst_AgentTranscript : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One exchange end to end: the intro goes with the first message, the thinking row stands
    // until the reply starts, a streamed reply is one row that changes, a lost connection adds the
    // error, and a new chat brings the intro back.
    void followsTheStore()
    {
        Test::FakeCloud cloud;
        QVERIFY(cloud.listen());
        cloud.answer("POST", u"/api/agent"_s, Test::FakeResponse::streamed());
        Test::ManualClock clock;
        AgentChatStore store { clock };
        store.api = [&cloud]() -> std::shared_ptr<AgentStreaming> {
            return std::make_shared<CloudClient>(
                cloud.baseUrl(), [] { return std::optional<QString>(u"tok"_s); });
        };
        store.handle = [](const CloudError &error) { return error.userMessage(); };
        store.pathname = [] { return u"/"_s; };

        AgentTranscriptModel model(store);
        // Checks row counts and indexes against the model's signals as they come, so a wrong
        // insert or remove fails the test even where the final kinds are right.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        using K = TranscriptKind;
        QCOMPARE(transcriptKinds(model), (QList<K> { K::Intro }));

        QVERIFY(store.send(u"How are my apps?"_s));
        QCOMPARE(transcriptKinds(model), (QList<K> { K::Message, K::Thinking }));
        QTRY_COMPARE(cloud.server().streamCount(), 1);

        // The stream has begun but carries no text yet: the thinking row goes already, and the
        // reply gets its row with the first delta.
        QVERIFY(cloud.server().pushChunk(0,
            transcriptEvent(R"({"type":"start","messageId":"m1"})")
                + transcriptEvent(R"({"type":"text-start","id":"t"})")));
        QTRY_COMPARE(store.status(), AgentChatStore::Status::Streaming);
        QCOMPARE(transcriptKinds(model), (QList<K> { K::Message }));
        // Time stands still for the store unless moved, so it is moved on before a delta for the
        // store to publish it.
        clock.advance(50);
        QVERIFY(
            cloud.server().pushChunk(0, transcriptEvent(R"({"type":"text-delta","id":"t","delta":"Hel"})")));
        QTRY_COMPARE(transcriptKinds(model), (QList<K> { K::Message, K::Message }));
        QCOMPARE(model.messageIndex(1), 1);

        // Made after the reply's row exists, the spy records later changes alone; argument 0 of
        // dataChanged is the top-left index, here row 1.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        clock.advance(50);
        QVERIFY(
            cloud.server().pushChunk(0, transcriptEvent(R"({"type":"text-delta","id":"t","delta":"lo"})")));
        QTRY_VERIFY(!changed.isEmpty());
        QCOMPARE(changed.last().at(0).value<QModelIndex>().row(), 1);

        QVERIFY(cloud.server().dropStream(0));
        QTRY_COMPARE(transcriptKinds(model), (QList<K> { K::Message, K::Message, K::Error }));
        QCOMPARE(model.data(model.index(2)).toString(), *store.error());

        store.clear();
        QCOMPARE(transcriptKinds(model), (QList<K> { K::Intro }));
    }

    // Without a signed-in user the send fails at once: the intro stays, the error joins it.
    void errorWithoutMessages()
    {
        AgentChatStore store;
        AgentTranscriptModel model(store);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The refusal is reported by the return value and kept as the store's error; no message is
        // added, which is why the intro remains.
        QVERIFY(!store.send(u"hi"_s));
        QCOMPARE(
            transcriptKinds(model), (QList<TranscriptKind> { TranscriptKind::Intro, TranscriptKind::Error }));
    }
};

PELORIN_TEST(tst_AgentTranscript)
#include "tst_AgentTranscript.moc"
