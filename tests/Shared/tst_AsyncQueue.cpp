/*
 * Checks a queue that passes values from a producer to one coroutine at a time, with all code on
 * the event loop. Values go in through a writer and come out through next(), which waits, or
 * tryNext(), which doesn't; an empty optional means there is nothing more to read. Resumed readers
 * and the close handler run on a later turn of the loop, so many tests first check that nothing
 * has happened yet and then spin the loop. Reader is the shared helper that drains a queue in the
 * background and logs what it gets.
 */
#include "Shared/AsyncQueue.h"
#include "TestRegistry.h"

#include <QCoroTask>
#include <QTest>

using namespace Pelorin;

namespace {

// Reads until the queue says nothing. What it records outlives the reader: the coroutine may be
// resumed (to end) after the test's locals are gone.
struct Reader
{
    struct Log
    {
        QList<int> received;
        bool ended = false;
    };
    std::shared_ptr<Log> log = std::make_shared<Log>();

    // The lambda captures nothing on purpose: parameters are copied into the coroutine frame,
    // while captures would die with the temporary lambda at the end of the statement. A QCoro task
    // starts at once, so on an empty queue the reader is already waiting when start() returns.
    void start(AsyncQueue<int> &queue, CancellationToken token = {})
    {
        [](std::shared_ptr<Log> log, AsyncQueue<int> *queue, CancellationToken token) -> QCoro::Task<> {
            // The optional is tested, not the number in it, so a value of 0 would not end the
            // loop.
            while (auto value = co_await queue->next(token))
                log->received.append(*value);
            log->ended = true;
        }(log, &queue, token);
    }
    const QList<int> &received() const { return log->received; }
    bool ended() const { return log->ended; }
};

// Both ends are included: range(45, 300) holds 256 values. It is empty when from is greater than
// to.
QList<int> range(int from, int to)
{
    QList<int> values;
    for (int i = from; i <= to; ++i)
        values.append(i);
    return values;
}

} // namespace

class tst_AsyncQueue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Lets readers whose queue went with the test end now, not in the next test.
    void cleanup() { QCoreApplication::processEvents(); }

    void valuesPushedBeforeReadingArriveInOrder()
    {
        AsyncQueue<int> queue;
        auto writer = queue.writer();
        for (int i = 1; i <= 3; ++i)
            QVERIFY(writer.push(i));
        QCOMPARE(QCoro::waitFor(queue.next()), std::optional<int>(1));
        QCOMPARE(QCoro::waitFor(queue.next()), std::optional<int>(2));
        QCOMPARE(QCoro::waitFor(queue.next()), std::optional<int>(3));
    }

    void tryNextTakesOnlyWhatIsBuffered()
    {
        AsyncQueue<int> queue;
        // An empty queue answers at once instead of waiting.
        QCOMPARE(queue.tryNext(), std::optional<int>());
        queue.writer().push(1);
        queue.writer().push(2);
        QCOMPARE(queue.tryNext(), std::optional<int>(1));
        queue.close();
        QCOMPARE(queue.tryNext(), std::optional<int>()); // closed: what was buffered is gone
    }

    void aFullQueueDropsTheOldestValue()
    {
        AsyncQueue<int> queue(256);
        auto writer = queue.writer();
        for (int i = 1; i <= 300; ++i)
            writer.push(i);
        QCOMPARE(queue.size(), 256);
        Reader reader;
        reader.start(queue);
        QTRY_COMPARE(reader.received().size(), 256);
        // 300 pushes into 256 places drop the first 44, so the oldest value left is 45.
        QCOMPARE(reader.received(), range(45, 300));
    }

    void aWaitingReaderResumesOnALaterTurnNotInsidePush()
    {
        AsyncQueue<int> queue;
        Reader reader;
        reader.start(queue);
        // The reader must already be waiting here, or the value would simply be found in the
        // buffer and no resume would be tested.
        queue.writer().push(7);
        QVERIFY(reader.received().isEmpty()); // the producer never runs consumer code
        QTRY_COMPARE(reader.received(), QList<int> { 7 });
        QVERIFY(!reader.ended());
    }

    void aBurstIsDrainedInOneResume()
    {
        AsyncQueue<int> queue;
        Reader reader;
        reader.start(queue);
        auto writer = queue.writer();
        for (int i = 1; i <= 5; ++i)
            writer.push(i);
        // One pass and a plain compare: QTRY_COMPARE would keep spinning and hide a reader that
        // needs more passes for the five values.
        QCoreApplication::processEvents();
        QCOMPARE(reader.received(), range(1, 5));
    }

    void cancellingEndsTheWaitButKeepsTheQueueOpen()
    {
        AsyncQueue<int> queue;
        CancellationSource source;
        Reader reader;
        reader.start(queue, source.token());
        source.cancel();
        QTRY_VERIFY(reader.ended());
        QVERIFY(!queue.isClosed());
        QVERIFY(queue.writer().push(4));
        // This also shows that the cancelled reader gave up its place, as a second reader beside a
        // waiting one would get nothing.
        QCOMPARE(QCoro::waitFor(queue.next()), std::optional<int>(4));
    }

    void anAlreadyCancelledTokenGivesNothingEvenWithValuesWaiting()
    {
        AsyncQueue<int> queue;
        queue.writer().push(1);
        CancellationSource source;
        source.cancel();
        QCOMPARE(QCoro::waitFor(queue.next(source.token())), std::optional<int>());
        // The token is looked at before the buffer, so the value is not taken and stays for a
        // later reader.
        QCOMPARE(queue.size(), 1);
    }

    void destroyingTheHandleEndsTheReaderAndNotifiesTheProducerLater()
    {
        // Held by pointer so that the test can destroy the queue while the reader is still waiting
        // in next(). The writer outlives it and must go on answering.
        auto queue = std::make_unique<AsyncQueue<int>>();
        auto writer = queue->writer();
        int closedCalls = 0;
        queue->setOnClose([&] { ++closedCalls; });
        Reader reader;
        reader.start(*queue);

        queue.reset();
        QCOMPARE(closedCalls, 0); // on a later turn, never inside the consumer's destructor
        // The closed state shows at once; just the handler call is put off.
        QVERIFY(writer.isClosed());
        QVERIFY(!writer.push(1)); // pushed in between: discarded
        QTRY_VERIFY(reader.ended());
        QTRY_COMPARE(closedCalls, 1);
        QVERIFY(reader.received().isEmpty());
    }

    void closeDropsBufferedValuesAndIsIdempotent()
    {
        AsyncQueue<int> queue;
        int closedCalls = 0;
        queue.setOnClose([&] { ++closedCalls; });
        queue.writer().push(1);
        queue.close();
        queue.close();
        QCOMPARE(QCoro::waitFor(queue.next()), std::optional<int>());
        QTRY_COMPARE(closedCalls, 1);
        // Another pass gives a second handler call, caused by the repeated close(), the chance to
        // show up before the count is checked again.
        QCoreApplication::processEvents();
        QCOMPARE(closedCalls, 1);
    }

    void movingTheHandleKeepsTheRegistration()
    {
        AsyncQueue<int> first;
        auto writer = first.writer();
        auto closedCalls = std::make_shared<int>(0); // the handler may run after this test returns
        first.setOnClose([closedCalls] { ++*closedCalls; });
        // The writer was made from the first handle, yet its values must now come out of the
        // second.
        AsyncQueue<int> second(std::move(first));
        QVERIFY(writer.push(5));
        QCOMPARE(QCoro::waitFor(second.next()), std::optional<int>(5));
        QCOMPARE(QCoro::waitFor(first.next()), std::optional<int>()); // moved-from: empty, harmless
        // Lets a close call wrongly posted by the move run before the count is checked: moving
        // must not count as closing.
        QCoreApplication::processEvents();
        QCOMPARE(*closedCalls, 0);
        second.close();
        QTRY_COMPARE(*closedCalls, 1);
    }

    void aSecondConcurrentReaderGetsNothingAtOnce()
    {
        AsyncQueue<int> queue;
        Reader first;
        first.start(queue);
        // No value has been pushed yet, so a second reader that waited its turn would leave
        // waitFor spinning. The refusal must also leave the first reader in place, which the 9
        // below proves.
        QCOMPARE(QCoro::waitFor(queue.next()), std::optional<int>());
        queue.writer().push(9);
        QTRY_COMPARE(first.received(), QList<int> { 9 });
    }
};

PELORIN_TEST(tst_AsyncQueue)
#include "tst_AsyncQueue.moc"
