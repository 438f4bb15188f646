/*
 * Checks how the runner's port, home folder, API addresses and artifact links are worked out from
 * a port file, the environment and stored paths. Before each test function or table row, init()
 * makes a new temporary folder and points PELORIN_HOME at it; tests that need a port file write
 * runner.port there and then ask RunnerEndpoint for the result. The environment is shared by the
 * whole process, so cleanup() puts both variables back afterwards. The larger cases are tables: a
 * _data() function supplies rows to the test of the same name.
 */
#include "Runner/RunnerEndpoint.h"
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace Pelorin;

// A temporary home folder that PELORIN_HOME points at for one test.
class tst_RunnerEndpoint : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // Filled by init() before any test changes the variables, and read again in cleanup(). A test
    // that sets another variable needs a member here too.
    QByteArray m_savedHome;
    QByteArray m_savedUserHome;

    // The file is closed when it goes out of scope, so the bytes are on disk before the caller
    // reads the port.
    void writePortFile(const QByteArray &bytes)
    {
        QFile file(m_home->filePath("runner.port"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private Q_SLOTS:
    void init()
    {
        m_savedHome = qgetenv("PELORIN_HOME");
        m_savedUserHome = qgetenv("HOME");
        // Replacing the pointer deletes the previous row's folder with its contents, so a row
        // never sees an earlier runner.port.
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        qputenv("PELORIN_HOME", QFile::encodeName(m_home->path()));
    }
    void cleanup()
    {
        qputenv("PELORIN_HOME", m_savedHome);
        qputenv("HOME", m_savedUserHome);
    }

    // Whitespace around the number, one plus sign, leading zeros and a byte order mark are
    // accepted. Anything else that is not a whole number from 1 to 65535 gives no port.
    void portFileIsReadStrictly_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<std::optional<int>>("port");
        // Typed to match the column: a bare std::nullopt would be streamed as a different type
        // than the one declared above.
        const std::optional<int> none;
        QTest::newRow("line break after") << QByteArray("3847\n") << std::optional(3847);
        QTest::newRow("spaces and tabs around") << QByteArray(" \t4000  \r\n") << std::optional(4000);
        QTest::newRow("plus sign") << QByteArray("+4000") << std::optional(4000);
        QTest::newRow("lowest") << QByteArray("1") << std::optional(1);
        QTest::newRow("highest") << QByteArray("65535") << std::optional(65535);
        QTest::newRow("leading zeros") << QByteArray("003847") << std::optional(3847);
        // The literal is split because a hex escape takes every hex digit that follows it; joined,
        // the 5000 would become part of the escape.
        QTest::newRow("UTF-8 byte order mark") << QByteArray("\xEF\xBB\xBF"
                                                             "5000")
                                               << std::optional(5000);
        QTest::newRow("zero") << QByteArray("0") << none;
        // 65535 passes above and 65536 fails here, so a value must not be cut down to 16 bits,
        // which would turn 65537 into 1.
        QTest::newRow("above range") << QByteArray("65536") << none;
        QTest::newRow("negative") << QByteArray("-1") << none;
        QTest::newRow("trailing letters") << QByteArray("4000abc") << none;
        QTest::newRow("fraction") << QByteArray("40.5") << none;
        QTest::newRow("space inside") << QByteArray("40 00") << none;
        QTest::newRow("two lines") << QByteArray("4000\n4001") << none;
        QTest::newRow("sign alone") << QByteArray("+") << none;
        QTest::newRow("double sign") << QByteArray("+-4000") << none;
        QTest::newRow("hexadecimal") << QByteArray("0xF00") << none;
        QTest::newRow("only whitespace") << QByteArray(" \n\t ") << none;
        QTest::newRow("empty") << QByteArray() << none;
        QTest::newRow("beyond 64 bits") << QByteArray("99999999999999999999999") << none;
        // The negation of this value does not fit in 64 bits, so it has to be refused without
        // being negated first.
        QTest::newRow("64-bit minimum") << QByteArray("-9223372036854775808") << none;
        QTest::newRow("non-ASCII digits") << QByteArray("\xD9\xA3\xD9\xA8\xD9\xA4\xD9\xA7") << none;
        QTest::newRow("not UTF-8") << QByteArray("38\xFF"
                                                 "47")
                                   << none;
        // The explicit length of 5 keeps the NUL. Without it the array would end at 3847 and equal
        // a valid port.
        QTest::newRow("NUL byte") << QByteArray("3847\0", 5) << none;
    }
    void portFileIsReadStrictly()
    {
        QFETCH(QByteArray, contents);
        QFETCH(std::optional<int>, port);
        writePortFile(contents);
        QCOMPARE(RunnerEndpoint::portFromFile(), port);
    }

    void missingOrOddPortFileGivesNothing()
    {
        QCOMPARE(RunnerEndpoint::portFromFile(), std::optional<int>());
        // A folder now has the file's name, so the path exists but holds nothing to read as a
        // port.
        QVERIFY(QDir(m_home->path()).mkdir("runner.port"));
        QCOMPARE(RunnerEndpoint::portFromFile(), std::optional<int>());
    }

    // Opening a FIFO for reading normally waits until a writer opens it. No writer comes here, so
    // a plain blocking open would hang the test.
    void fifoInPlaceOfThePortFileDoesNotBlock()
    {
        QCOMPARE(::mkfifo(QFile::encodeName(m_home->filePath("runner.port")).constData(), 0600), 0);
        QCOMPARE(RunnerEndpoint::portFromFile(), std::optional<int>());
    }

    void homeFolderComesFromTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("configured");
        QTest::addColumn<QString>("home");
        QTest::newRow("unset: user's home") << QByteArray() << "/home/someone/.pelorin";
        // The space and the closing slash are both kept: an absolute value is not tidied up.
        QTest::newRow("absolute, verbatim") << QByteArray("/srv/pelorin data/") << "/srv/pelorin data/";
        QTest::newRow("tilde is not expanded") << QByteArray("~/runner") << QDir::currentPath() + "/~/runner";
        QTest::newRow("relative to the current folder")
            << QByteArray("state") << QDir::currentPath() + "/state";
    }
    void homeFolderComesFromTheEnvironment()
    {
        QFETCH(QByteArray, configured);
        QFETCH(QString, home);
        // Fixed so that the row with nothing configured has a predictable answer,
        // /home/someone/.pelorin.
        qputenv("HOME", "/home/someone");
        qputenv("PELORIN_HOME", configured); // empty counts as unset
        QCOMPARE(RunnerEndpoint::pelorinHome(), home);
    }

    void portFileIsReadFromTheConfiguredHome()
    {
        writePortFile("4123\n");
        QCOMPARE(RunnerEndpoint::portFromFile(), std::optional(4123));
        // Not cached: a new home is read on the next call.
        QTemporaryDir other;
        // The second folder has no runner.port, so a port of 4123 here could only be left over
        // from the first read.
        qputenv("PELORIN_HOME", QFile::encodeName(other.path()));
        QCOMPARE(RunnerEndpoint::portFromFile(), std::optional<int>());
    }

    void addressesUseTheLoopbackAndThePort()
    {
        const RunnerEndpoint endpoint(3847);
        QCOMPARE(endpoint.api(), QUrl("http://127.0.0.1:3847/api"));
        QCOMPARE(endpoint.events(), QUrl("ws://127.0.0.1:3847/events"));
        QCOMPARE(RunnerEndpoint(4000).api().toString(), QStringLiteral("http://127.0.0.1:4000/api"));
        QCOMPARE(RunnerEndpoint().port(), RunnerEndpoint::defaultPort);
    }

    // What follows .pelorin/ is kept; other paths lose their outer slashes and get runs/ unless
    // they already start with it. So /r1/shot.png/ becomes r1/shot.png and then runs/r1/shot.png.
    void artifactURLs_data()
    {
        QTest::addColumn<std::optional<QString>>("path");
        QTest::addColumn<QString>("url"); // empty: nothing
        const QString base = QStringLiteral("http://127.0.0.1:3847/artifacts/");
        QTest::newRow("under the home: runs")
            << std::optional<QString>("/Users/a/.pelorin/runs/r1/shot.png") << base + "runs/r1/shot.png";
        QTest::newRow("under the home: recordings kept")
            << std::optional<QString>("/home/a/.pelorin/recordings/s1/f.png") << base + "recordings/s1/f.png";
        QTest::newRow("relative gets runs/")
            << std::optional<QString>("r1/shot.png") << base + "runs/r1/shot.png";
        QTest::newRow("slashes trimmed")
            << std::optional<QString>("/r1/shot.png/") << base + "runs/r1/shot.png";
        QTest::newRow("already under runs")
            << std::optional<QString>("runs/r1/shot.png") << base + "runs/r1/shot.png";
        // Left raw, ? would start a query, # a fragment and % an escape, and the server would see
        // a shorter or different path.
        QTest::newRow("space and marks encoded")
            << std::optional<QString>("r1/my shot?#%.png") << base + "runs/r1/my%20shot%3F%23%25.png";
        QTest::newRow("https kept") << std::optional<QString>("https://cdn.example.com/a.png?x=1")
                                    << "https://cdn.example.com/a.png?x=1";
        // Only the lowercase scheme marks a full URL, so this one is handled as a relative path.
        QTest::newRow("scheme is case-sensitive") << std::optional<QString>("HTTPS://cdn.example.com/a.png")
                                                  << base + "runs/HTTPS://cdn.example.com/a.png";
        QTest::newRow("unparsable URL") << std::optional<QString>("http://exa mple.com/") << QString();
        QTest::newRow("empty") << std::optional<QString>("") << QString();
        QTest::newRow("none") << std::optional<QString>() << QString();
        // The first .. leaves runs and the second leaves artifacts, which would end at
        // /api/shutdown, so no URL is given.
        QTest::newRow("climbing out of artifacts")
            << std::optional<QString>("runs/../../api/shutdown") << QString();
    }
    void artifactURLs()
    {
        QFETCH(std::optional<QString>, path);
        QFETCH(QString, url);
        const auto result = RunnerEndpoint(3847).artifactURL(path);
        if (url.isEmpty()) {
            QCOMPARE(result, std::optional<QUrl>());
        } else {
            QVERIFY(result);
            // Compared in encoded form, because the default toString() would show %20 as a space
            // and hide a missing escape.
            QCOMPARE(QString::fromLatin1(result->toEncoded()), url);
        }
    }
};

PELORIN_TEST(tst_RunnerEndpoint)
#include "tst_RunnerEndpoint.moc"
