/*
 * Checks the initials made from a name, and what an Avatar does with a picture address: it draws
 * the picture on success, keeps the initials when the fetch fails, and refuses addresses that are
 * not web ones. The fetching tests create the avatar first and then wait for loadFinished, whose
 * bool says whether a picture was loaded. That order needs the signal to come from the event loop,
 * since one emitted in the constructor would be missed.
 */
#include "FakeServer.h"
#include "TestRegistry.h"
#include "Widgets/Avatar.h"
#include "Widgets/Initials.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;

class tst_Avatar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("two words") << "Ada Lovelace"
                                   << "AL";
        QTest::newRow("dotted") << "ada.lovelace"
                                << "AL";
        // The first two words count, not the first and the last: "MA", not "MS".
        QTest::newRow("at most two") << "Mary Ann Smith"
                                     << "MA";
        QTest::newRow("one word") << "ada"
                                  << "A";
        QTest::newRow("leading separators") << " .ada"
                                            << "A";
        QTest::newRow("empty") << ""
                               << "?";
        QTest::newRow("only separators") << " . @"
                                         << "?";
        // A name from outside may carry markup or punctuation: the initials are its letters.
        QTest::newRow("markup gives no initial") << "Dana <Lee>"
                                                 << "DL";
        QTest::newRow("a piece without letters is skipped") << "( Ada ) — Lovelace"
                                                            << "AL";
        // U+1D49C takes two UTF-16 units, so taking the first QChar of the word would give half a
        // character.
        QTest::newRow("a letter outside the basic plane stays whole") << "\U0001D49Cda Lovelace"
                                                                      << "\U0001D49CL";
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        // Qualified because the local variable, and the slot itself, hide the function of the same
        // name.
        QCOMPARE(Pelorin::initials(name), initials);
    }

    void avatarLoadsItsPicture_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("a PNG replaces the initials") << "png" << true;
        QTest::newRow("404 keeps the initials") << "404" << false;
        // The answer itself succeeds and begins like a GIF, so this row fails only when the bytes
        // are decoded.
        QTest::newRow("bytes that are no image keep the initials") << "garbage" << false;
        QTest::newRow("a redirect to a local file is not followed") << "redirect" << false;
    }
    void avatarLoadsItsPicture()
    {
        QFETCH(QString, answer);
        QFETCH(bool, loaded);
        Test::FakeServer server;
        QVERIFY(server.listen());
        QImage picture(8, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        // The last branch takes any name not listed before it, here "redirect"; a new row needs a
        // branch of its own.
        Test::FakeResponse response = answer == u"png" ? Test::FakeResponse::text(png, 200, "image/png")
            : answer == u"404"                         ? Test::FakeResponse::empty(404)
            : answer == u"garbage"
            ? Test::FakeResponse::text("GIF89a no picture")
            : Test::FakeResponse::empty(302).withHeader("Location", "file:///etc/passwd");
        server.route("GET", QStringLiteral("/a.png"), response);

        Avatar avatar(QStringLiteral("Ada Lovelace"), 32, server.url(QStringLiteral("/a.png")));
        QSignalSpy finished(&avatar, &Avatar::loadFinished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), loaded);
        QCOMPARE(avatar.hasImage(), loaded);
        // One request in each row: a failed answer is not asked for again.
        QCOMPARE(server.requestCount(), 1);
        // The process's session, not one of its own: an avatar's own manager waits for its thread
        // when the avatar goes, seconds for a page of them.
        QVERIFY(avatar.findChildren<QNetworkAccessManager *>().isEmpty());
        // Filled and clipped to a circle: red in the middle, the corner left to the background.
        const QImage drawn = avatar.grab().toImage();
        // The avatar is 32 wide, so (16, 16) is its middle. Comparing with loaded also checks the
        // other rows, where the middle must not be red.
        QCOMPARE(drawn.pixelColor(16, 16) == QColor(Qt::red), loaded);
        // The corner lies about 22.6 from the middle (16 times the root of 2), outside the
        // circle's radius of 16.
        QCOMPARE(drawn.pixelColor(0, 0), avatar.palette().color(QPalette::Window));
    }

    void avatarNeverFetchesOtherSchemes()
    {
        Test::FakeServer server;
        QVERIFY(server.listen());
        // Answers any path, so an ftp address wrongly fetched over HTTP would get a reply and be
        // counted. The data address names no server; for it the false result is the check that
        // matters.
        server.setFallback([](const Test::FakeRequest &) { return Test::FakeResponse::text("x"); });
        const QString address = QStringLiteral("127.0.0.1:%1/a.png").arg(server.port());
        for (const QString &url : QStringList {
                 QStringLiteral("ftp://") + address, QStringLiteral("data:image/png;base64,AAAA") }) {
            Avatar avatar(QStringLiteral("Ada"), 32, QUrl(url));
            QSignalSpy finished(&avatar, &Avatar::loadFinished);
            // A refused address still ends in loadFinished, so whoever waits for the signal is not
            // left waiting.
            QVERIFY(finished.wait(2000));
            QCOMPARE(finished.first().first().toBool(), false);
        }
        QCOMPARE(server.requestCount(), 0);
    }

    void avatarLoadsOnlyWebAddresses()
    {
        Avatar avatar(QStringLiteral("Ada Lovelace"), 32, QUrl::fromLocalFile(QStringLiteral("/etc/passwd")));
        QSignalSpy finished(&avatar, &Avatar::loadFinished);
        QVERIFY(finished.wait(2000));
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(!avatar.hasImage());
        // The refusal leaves the initials in place, as a failed fetch does.
        QCOMPARE(avatar.initialsText(), QStringLiteral("AL"));
    }
};

PELORIN_TEST(tst_Avatar)
#include "tst_Avatar.moc"
