/*
 * Drives an ArtifactImage against a fake HTTP runner and checks what it shows: nothing without a
 * path, a loading text while the fetch runs, then the picture, a local copy, or a placeholder with
 * a reason and a retry. The runner starts once and is shared, so a test sets its routes before it
 * creates the widget. Answers arrive through the event loop, which is why the tests wait with QTRY
 * macros before they read the model.
 */
#include "FakeRunnerFixture.h"
#include "Runner/RunnerSupervisor.h"
#include "TestRegistry.h"
#include "Widgets/ArtifactImage.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Pelorin;
using Test::FakeResponse;
using Phase = ArtifactImageModel::Phase;

namespace {

// Makes real PNG bytes in memory. The tests give each picture its own size, and recognise it by
// that size once the widget has decoded it.
QByteArray png(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A null menu gives an empty list, so a caller can compare the texts without checking the pointer
// first.
QStringList actionTexts(QMenu *menu)
{
    QStringList texts;
    if (menu) {
        for (const QAction *action : menu->actions())
            texts.append(action->text());
    }
    return texts;
}

} // namespace

class tst_ArtifactImage : public QObject
{
    Q_OBJECT

    Test::FakeRunnerFixture m_runner;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_runner.start()); }
    // Qt Test runs this before each data row too, so request counts and requests().last() speak of
    // the current row.
    void init() { m_runner.server.clearRequests(); }

    void noPathShowsNothingAndFetchesNothing_data()
    {
        QTest::addColumn<std::optional<QString>>("path");
        QTest::newRow("absent") << std::optional<QString>();
        QTest::newRow("empty") << std::optional(QString());
    }
    void noPathShowsNothingAndFetchesNothing()
    {
        QFETCH(std::optional<QString>, path);
        QWidget window;
        // The window owns the image. Showing a window shows its children unless they were hidden
        // explicitly, so the image has to hide itself to pass the check below.
        auto *image = new ArtifactImage(*m_runner.supervisor, path, std::nullopt, &window);
        window.show();
        QCOMPARE(image->model().phase(), Phase::None);
        QVERIFY(!image->isVisible());
        QCOMPARE(m_runner.server.requestCount(), 0);
    }

    void fetchedImageShowsWithItsMenu()
    {
        // The relative path "r1/shot.png" is requested below "/artifacts/runs/".
        m_runner.server.route("GET", "/artifacts/runs/r1/shot.png",
            FakeResponse::text(png({ 200, 100 }, Qt::red), 200, "image/png"));
        ArtifactImage image(*m_runner.supervisor, QStringLiteral("r1/shot.png"), 80);
        image.resize(400, 80);
        image.show();
        // Compared at once, before the QTRY below turns the event loop and lets the answer in.
        QCOMPARE(image.model().phase(), Phase::Loading);
        QCOMPARE(image.placeholderText(), QStringLiteral("Loading…"));
        QTRY_COMPARE(image.model().phase(), Phase::Loaded);
        QCOMPARE(image.model().image().size(), QSize(200, 100));
        QVERIFY(image.placeholderText().isEmpty());
        // The ratio of 200 by 100 gives 50 at width 100. At width 400 it would give 200, which the
        // third constructor argument cuts to 80.
        QCOMPARE(image.heightForWidth(100), 50);
        QCOMPARE(image.heightForWidth(400), 80); // limited to maxHeight
        QVERIFY(!m_runner.server.requests().last().hasHeader("authorization"));
        // The caller owns the menu, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(image.makeContextMenu());
        QCOMPARE(actionTexts(menu.get()), QStringList { QStringLiteral("Open in Browser") });
    }

    void failedFetchFallsBackToTheLocalFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("shot.png"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(png({ 30, 60 }, Qt::blue));
        // Closing flushes the bytes to disk, so the widget finds the whole picture when it falls
        // back to the file.
        out.close();
        // The fake runner has no such artifact (404).
        ArtifactImage image(*m_runner.supervisor, file);
        // The phase tells how the fetch ended, not whether there is a picture: it stays Failed
        // while image() holds the 30 by 60 local copy.
        QTRY_COMPARE(image.model().phase(), Phase::Failed);
        QCOMPARE(image.model().image().size(), QSize(30, 60));
        QVERIFY(image.placeholderText().isEmpty());
        QVERIFY(!image.makeContextMenu()); // the local copy has no menu
    }

    void unavailableImagesShowThePlaceholder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeResponse>("response");
        // Matched as the beginning of the label's text, so the "dropped" row can stop at the
        // parenthesis and leave open what follows.
        QTest::addColumn<QString>("reason");
        QTest::newRow("not found") << QStringLiteral("r2/missing.png") << FakeResponse::empty(404)
                                   << QStringLiteral("Not Found");
        // The "error" field of a JSON answer is shown in place of the words for its status.
        QTest::newRow("the runner's message")
            << QStringLiteral("r2/shot.png") << FakeResponse::json(R"({"error":"Disk full"})", 500)
            << QStringLiteral("Disk full");
        QTest::newRow("not an image") << QStringLiteral("r2/log.txt") << FakeResponse::text("hello")
                                      << QStringLiteral("The screenshot couldn't be read.");
        QTest::newRow("dropped") << QStringLiteral("r2/shot.png") << FakeResponse::closeWithoutAnswer()
                                 << QStringLiteral("The screenshot is not reachable (");
        // The fallback finds no file here, so the reason stays that of the fetch.
        QTest::newRow("local path that is not an image")
            << QStringLiteral("/nonexistent/dir/shot.png") << FakeResponse::empty(404)
            << QStringLiteral("Not Found");
    }
    void unavailableImagesShowThePlaceholder()
    {
        QFETCH(QString, path);
        QFETCH(FakeResponse, response);
        // A prefix route answers whatever address a row's path turns into. The server outlives
        // this function, so the handler captures the response by value.
        m_runner.server.routePrefix(
            "GET", "/artifacts/", [response](const Test::FakeRequest &) { return response; });
        QFETCH(QString, reason);
        QWidget window;
        auto *image = new ArtifactImage(*m_runner.supervisor, path, std::nullopt, &window);
        image->resize(300, 120);
        window.show();
        QTRY_COMPARE(image->model().phase(), Phase::Failed);
        QVERIFY(image->model().image().isNull());
        QCOMPARE(image->placeholderText(), QStringLiteral("Screenshot unavailable"));
        // The placeholder's height at this width equals the height set above, so the geometry
        // checks below run at the size the widget asks for.
        QCOMPARE(image->heightForWidth(300), 120);
        // Why, under it, in a line of its own that fits the placeholder.
        QLabel *why = nullptr;
        for (QLabel *label : image->findChildren<QLabel *>())
            if (label->isVisible() && label->text().startsWith(reason))
                why = label;
        QVERIFY2(why, qPrintable(image->model().failure().text()));
        QVERIFY(image->rect().contains(why->geometry()));
        // Its Try Again fetches it again.
        QPushButton *again = nullptr;
        for (QPushButton *button : image->findChildren<QPushButton *>())
            if (button->isVisible() && button->text() == u"Try Again")
                again = button;
        QVERIFY(again);
        QVERIFY(image->rect().contains(again->geometry()));
        QVERIFY(!again->geometry().intersects(why->geometry()));
        // The new answer must be in place before the click, which starts the second fetch.
        m_runner.server.routePrefix("GET", "/artifacts/", [](const Test::FakeRequest &) {
            return FakeResponse::text(png({ 20, 10 }, Qt::green), 200, "image/png");
        });
        QTest::mouseClick(again, Qt::LeftButton);
        QTRY_COMPARE(image->model().phase(), Phase::Loaded);
        // Both pointers come from before the retry, so the widget must hide its label and button
        // on success, not delete them.
        QVERIFY(!why->isVisible() && !again->isVisible());
    }

    void newPathReplacesAnOlderFetch()
    {
        m_runner.server.route("GET", "/artifacts/runs/old.png", FakeResponse::held());
        m_runner.server.route("GET", "/artifacts/runs/new.png",
            FakeResponse::text(png({ 20, 10 }, Qt::green), 200, "image/png"));
        ArtifactImage image(*m_runner.supervisor, QStringLiteral("old.png"));
        // Waits until the server holds the first request, so that setPath replaces a fetch that is
        // really under way.
        QTRY_COMPARE(m_runner.server.heldCount(), 1);
        image.setPath(QStringLiteral("new.png"));
        QTRY_COMPARE(image.model().phase(), Phase::Loaded);
        QCOMPARE(image.model().image().size(), QSize(20, 10));
        // The older answer arriving late does not replace the newer image.
        m_runner.server.release(0, FakeResponse::text(png({ 10, 10 }, Qt::red), 200, "image/png"));
        // Gives the late answer a chance to be handled; a size of 10 by 10 would mean it had won.
        QCoreApplication::processEvents();
        QCOMPARE(image.model().image().size(), QSize(20, 10));
    }
};

PELORIN_TEST(tst_ArtifactImage)
#include "tst_ArtifactImage.moc"
