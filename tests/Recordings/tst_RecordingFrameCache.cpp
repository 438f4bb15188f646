/*
 * Runs RecordingFrameCache against the fake runner and judges it from two sides: the images it
 * hands out, and the number of requests that reached the runner for a frame's path. Each test
 * serves its frames from a RecordingsFixture, makes it ready and builds a fresh cache on that
 * model's supervisor, so no test sees another's entries. A count that stays at one shows a frame
 * came from memory or from a shared download; a count of two shows that a failure, a cancellation
 * or an eviction left nothing behind. Calls are awaited with QCoro::waitFor, or connected when
 * several must overlap.
 */
#include "Recordings/RecordingFrameCache.h"
#include "Recordings/RecordingImages.h"
#include "RecordingsFixture.h"
#include "TestRegistry.h"

#include <QImageWriter>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// The path as the runner receives it, still encoded. Split at "/",
// "/api/recordings/s%2F1/frames/3" has the six parts the fixture looks for; a bare slash in the id
// would make seven, and the fixture would answer {"ok":true} in place of the image.
QByteArray framePath(int index)
{
    return "/api/recordings/s%2F1/frames/" + QByteArray::number(index);
}

const QString frameSession = u"s/1"_s; // a "/" stays inside its segment

// Frames numbered in tens: a count of 5 gives 0, 10, 20, 30 and 40. Since an index is not a
// position, a prefetch that added 1 to the index would ask for frames that don't exist.
QList<RecordingFrame> frameList(int count)
{
    QList<RecordingFrame> frames;
    for (int i = 0; i < count; ++i)
        frames.append({ i * 10, std::nullopt });
    return frames;
}

} // namespace

class tst_RecordingFrameCache : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodesEachFormatToItsColour_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("PNG") << QByteArray("PNG");
        QTest::newRow("JPEG") << QByteArray("JPEG");
        // The fixture encodes the image itself, so this row needs a Qt that can write WebP. Where
        // the plugin is absent, the format is left out and the test doesn't fail.
        if (QImageWriter::supportedImageFormats().contains("webp"))
            QTest::newRow("WebP") << QByteArray("WEBP");
    }
    void decodesEachFormatToItsColour()
    {
        QFETCH(QByteArray, format);
        Test::RecordingsFixture f;
        f.frames[u"3"_s] = Test::RecordingsFixture::image(Qt::red, { 16, 16 }, format.constData());
        f.makeReady();
        RecordingFrameCache cache(f.model->supervisor(), f.auth());
        const std::optional<QImage> image = QCoro::waitFor(cache.image(frameSession, 3));
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(16, 16));
        const QColor pixel = image->pixelColor(8, 8);
        // Bounds and not equality, because JPEG is lossy and may shift pure red a little. The
        // pixel is taken from the middle of the image.
        QVERIFY2(pixel.red() > 240 && pixel.green() < 15, qPrintable(pixel.name()));
        QCOMPARE(f.count("GET", framePath(3)), 1);
        for (int again = 0; again < 2; ++again) { // from memory, and the entry keeps its image
            const std::optional<QImage> cached = QCoro::waitFor(cache.image(frameSession, 3));
            QVERIFY(cached && !cached->isNull());
        }
        QCOMPARE(f.count("GET", framePath(3)), 1);
    }

    void twoCallersShareOneDownload()
    {
        Test::RecordingsFixture f;
        f.frames[u"1"_s] = Test::RecordingsFixture::image(Qt::blue);
        f.makeReady();
        RecordingFrameCache cache(f.model->supervisor(), f.auth());
        // Each caller has a flag beside its image, as an empty optional is also a valid result and
        // couldn't tell "failed" from "not yet answered".
        std::optional<QImage> a, b;
        bool aDone = false, bDone = false;
        QCoro::connect(cache.image(frameSession, 1), &cache, [&](std::optional<QImage> i) {
            a = i;
            aDone = true;
        });
        QCoro::connect(cache.image(frameSession, 1), &cache, [&](std::optional<QImage> i) {
            b = i;
            bDone = true;
        });
        // No event has been handled since the two calls, so the download must be marked as loading
        // from the call itself. That mark is what lets a second caller join the first.
        QVERIFY(cache.isLoading(1));
        QTRY_VERIFY(aDone && bDone);
        QVERIFY(a && b);
        QCOMPARE(*a, *b);
        QCOMPARE(f.count("GET", framePath(1)), 1);
        QVERIFY(!cache.isLoading(1));
    }

    void failuresAreNotCached_data()
    {
        QTest::addColumn<bool>("notFound");
        QTest::newRow("404") << true;
        QTest::newRow("not an image") << false;
    }
    void failuresAreNotCached()
    {
        QFETCH(bool, notFound);
        Test::RecordingsFixture f;
        // Two ways to fail: with no entry the fixture answers 404, and with this one it answers
        // 200 with bytes that can't be decoded.
        if (!notFound)
            f.frames[u"2"_s] = "GIF89a but not really";
        f.makeReady();
        RecordingFrameCache cache(f.model->supervisor(), f.auth());
        QVERIFY(!QCoro::waitFor(cache.image(frameSession, 2)));
        QVERIFY(!cache.contains(2));
        QVERIFY(!QCoro::waitFor(cache.image(frameSession, 2)));
        // Two requests for two calls: the first failure was not remembered as an answer.
        QCOMPARE(f.count("GET", framePath(2)), 2);
    }

    void removeAllMidDownloadThenExactlyOneMore()
    {
        Test::RecordingsFixture f;
        f.frames[u"4"_s] = Test::RecordingsFixture::image(Qt::green);
        f.holdFrames = true;
        f.makeReady();
        RecordingFrameCache cache(f.model->supervisor(), f.auth());
        bool firstDone = false;
        // Starts as a null image inside a filled optional, so that `!first` below holds only if
        // the callback really delivered nullopt.
        std::optional<QImage> first = QImage();
        QCoro::connect(cache.image(frameSession, 4), &cache, [&](std::optional<QImage> i) {
            first = i;
            firstDone = true;
        });
        // Waits until the runner holds the request. Cleared earlier, the cache might cancel before
        // anything was sent, and the count at the end would be one short.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        cache.removeAll();
        QTRY_VERIFY(firstDone);
        QVERIFY(!first); // the waiting caller gets nothing
        QVERIFY(!cache.contains(4));

        // The fixture reads this flag at each request, so the next one is answered while the first
        // stays held.
        f.holdFrames = false;
        const std::optional<QImage> second = QCoro::waitFor(cache.image(frameSession, 4));
        QVERIFY(second);
        QVERIFY(cache.contains(4));
        QCOMPARE(f.count("GET", framePath(4)), 2); // the cancelled one and exactly one more
    }

    void evictsTheLeastRecentlyUsedByCountAndBytes()
    {
        Test::RecordingsFixture f;
        for (int i = 0; i < 50; ++i)
            f.frames[QString::number(i)] = Test::RecordingsFixture::image(QColor(i, 0, 0), { 10, 10 });
        f.makeReady();
        RecordingFrameCache cache(f.model->supervisor(), f.auth());
        for (int i = 0; i < 48; ++i)
            QVERIFY(QCoro::waitFor(cache.image(frameSession, i)));
        QCOMPARE(cache.count(), 48);
        // A hit counts as use. Without this call frame 0 would be the oldest and the next
        // insertion would evict it.
        QVERIFY(QCoro::waitFor(cache.image(frameSession, 0))); // 0 used again: 1 is now the oldest
        QVERIFY(QCoro::waitFor(cache.image(frameSession, 48)));
        QCOMPARE(cache.count(), 48);
        QVERIFY(cache.contains(0));
        QVERIFY(!cache.contains(1));
        // A 10 × 10 image at four bytes a pixel takes 400 bytes, and the evicted frame's share has
        // been taken off again.
        QCOMPARE(cache.totalBytes(), 48 * 400);

        // Lowering the limits evicts at once: two frames take 800 bytes, a third would make 1200.
        // The two used last, 0 and then 48, remain.
        cache.setLimits(48, 1000); // room for two 10 × 10 frames
        QCOMPARE(cache.count(), 2);
        QVERIFY(cache.contains(48) && cache.contains(0));
        QVERIFY(QCoro::waitFor(cache.image(frameSession, 1))); // evicted: fetched again
        QCOMPARE(f.count("GET", framePath(1)), 2);
        // Frame 1 needed room, and 0 was used before 48. The contains() calls above must not count
        // as use, or 0 would be the newer one and 48 would go.
        QVERIFY(!cache.contains(0));
    }

    void pixelBytesCountsFourBytesAPixel()
    {
        // 1920 × 1080 is 2,073,600 pixels, times four.
        QCOMPARE(RecordingFrameCache::pixelBytes(QImage(1920, 1080, QImage::Format_RGB32)), 8'294'400);
        QCOMPARE(RecordingFrameCache::pixelBytes(QImage()), 0);
    }

    void prefetchLoadsTheNeighbours_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("around");
        QTest::addColumn<QList<qint64>>("loaded");
        // Neighbours are counted by position: frame 0 has none before it, so a radius of 2 gives
        // the next two and does not reach further to make up for it.
        QTest::newRow("first frame, radius 2") << 5 << qint64(0) << QList<qint64> { 10, 20 };
        QTest::newRow("middle") << 5 << qint64(20) << QList<qint64> { 0, 10, 30, 40 };
        QTest::newRow("not in the list") << 5 << qint64(7) << QList<qint64> {};
        QTest::newRow("one frame") << 1 << qint64(0) << QList<qint64> {};
    }
    void prefetchLoadsTheNeighbours()
    {
        QFETCH(int, count);
        QFETCH(qint64, around);
        QFETCH(QList<qint64>, loaded);
        Test::RecordingsFixture f;
        // All five images are served even when the list is shorter, so a request for a frame
        // outside the list would succeed and show up in the counts.
        for (int i = 0; i < 5; ++i)
            f.frames[QString::number(i * 10)] = Test::RecordingsFixture::image(Qt::gray);
        f.makeReady();
        RecordingFrameCache cache(f.model->supervisor(), f.auth());
        const QList<RecordingFrame> frames = frameList(count);
        cache.prefetch(frameSession, around, frames, 2);
        cache.prefetch(frameSession, around, frames, 2); // twice: still one download each
        QTRY_COMPARE(cache.count(), loaded.size());
        for (qint64 index : loaded) {
            QVERIFY(cache.contains(index));
            QCOMPARE(f.count("GET", framePath(int(index))), 1);
        }
        // Counts requests for any path, so a download of the current frame itself would be noticed
        // too.
        QCOMPARE(f.runner.requestCount(), loaded.size());
    }
};

PELORIN_TEST(tst_RecordingFrameCache)
#include "tst_RecordingFrameCache.moc"
