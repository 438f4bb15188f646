/*
 * Checks how errors are turned into log text and how written entries come back from the ring.
 * Loggers write through Log's named accessors, and the tests read the result with recentEntries().
 * The ring is shared by the test methods, so each one asks only for the newest entries it has just
 * written, or writes enough to push the older ones out. Console output is switched off for the
 * whole run.
 */
#include "Shared/DecodingError.h"
#include "Shared/Log.h"
#include "Shared/Network.h"
#include "TestRegistry.h"

#include <QTest>
#include <QThread>

using namespace Pelorin;

namespace Pelorin::Test {
struct DiskError
{
    QString domain() const { return QStringLiteral("Disk"); }
    int code() const { return 28; }
};
// Offers no domain, code or description, so describe() has only the type itself to work with.
struct Anonymous
{
};
struct SelfDescribing
{
    QString logDescription() const { return QStringLiteral("SelfDescribing.broken(7)"); }
};
} // namespace Pelorin::Test

class tst_Log : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The console stays quiet; the ring records regardless.
        QLoggingCategory::setFilterRules(QStringLiteral("ai.pelorin.*=false"));
    }

    // Filter rules are process-wide, so the ones set in initTestCase() are taken away again.
    void cleanupTestCase() { QLoggingCategory::setFilterRules(QString()); }

    void categoriesLiveUnderTheSubsystem()
    {
        QCOMPARE(QByteArray(Log::ui().category().categoryName()), "ai.pelorin.ui");
        QCOMPARE(QByteArray(Log::app().category().categoryName()), "ai.pelorin.app");
        QCOMPARE(QByteArray(Log::cloud().category().categoryName()), "ai.pelorin.cloud");
        QCOMPARE(QByteArray(Log::auth().category().categoryName()), "ai.pelorin.auth");
        QCOMPARE(QByteArray(Log::runner().category().categoryName()), "ai.pelorin.runner");
        // Compares addresses: looking a logger up by category must give the same object as the
        // named accessor.
        QCOMPARE(&Log::logger(Log::Category::Cloud), &Log::cloud());
        QCOMPARE(Log::categoryName(Log::Category::Runner), QStringLiteral("runner"));
    }

    void describeNetworkErrorsByQtCode()
    {
        // The number is the value of Qt's enum, so TimeoutError reads as 4.
        QCOMPARE(Log::describe(QNetworkReply::TimeoutError), QStringLiteral("URLError(4)"));
        QCOMPARE(Log::describe(QNetworkReply::OperationCanceledError), QStringLiteral("URLError(5)"));
        QCOMPARE(Log::describe(QNetworkReply::ContentNotFoundError), QStringLiteral("URLError(203)"));
    }

    void describeDecodingErrorsWithKeyPath_data()
    {
        QTest::addColumn<DecodingError>("error");
        QTest::addColumn<QString>("expected");
        using K = DecodingError::Kind;
        // Path elements are joined with dots, giving items.2. The last field, the debug text, must
        // not turn up in the description.
        QTest::newRow("missing key inside the third element") << DecodingError { K::KeyNotFound, "id",
            QStringList { "items", "2" }, "secret debug" } << "DecodingError.keyNotFound(id) at items.2";
        // An empty path is still a path, so nothing follows "at "; the question mark below is for
        // an error with no path at all.
        QTest::newRow("type mismatch at the top level ends with a blank")
            << DecodingError { K::TypeMismatch, {}, QStringList {}, {} } << "DecodingError.typeMismatch at ";
        QTest::newRow("value not found")
            << DecodingError { K::ValueNotFound, {}, QStringList { "user", "name" }, {} }
            << "DecodingError.valueNotFound at user.name";
        QTest::newRow("data corrupted") << DecodingError { K::DataCorrupted, {}, QStringList { "createdAt" },
            {} } << "DecodingError.dataCorrupted at createdAt";
        QTest::newRow("no context gives a question mark")
            << DecodingError { K::Unknown, {}, std::nullopt, {} } << "DecodingError.unknown at ?";
    }
    void describeDecodingErrorsWithKeyPath()
    {
        QFETCH(DecodingError, error);
        QFETCH(QString, expected);
        QCOMPARE(Log::describe(error), expected);
    }

    void describeOtherErrorsByTypeDomainAndCode()
    {
        // The short type name comes first, then domain and code, here Disk(28). Without those
        // members the full type name and 0 stand in, while logDescription() replaces the whole
        // text.
        QCOMPARE(Log::describe(Test::DiskError {}), QStringLiteral("DiskError Disk(28)"));
        QCOMPARE(Log::describe(Test::Anonymous {}), QStringLiteral("Anonymous Pelorin::Test::Anonymous(0)"));
        QCOMPARE(Log::describe(Test::SelfDescribing {}), QStringLiteral("SelfDescribing.broken(7)"));
        QCOMPARE(Log::describe(std::make_error_code(std::errc::permission_denied)),
            QStringLiteral("error_code generic(13)"));
    }

    void shortTypeNameDropsNamespacesButNotTemplateArguments()
    {
        QCOMPARE(Internal::shortTypeName(u"Pelorin::Outer::Inner"), QStringLiteral("Inner"));
        // Cutting at the last "::" would leave "string>", so separators inside template arguments
        // must not count.
        QCOMPARE(Internal::shortTypeName(u"Box<std::string>"), QStringLiteral("Box<std::string>"));
        QCOMPARE(Internal::shortTypeName(u"Plain"), QStringLiteral("Plain"));
    }

    void writtenEntriesReachTheRingInOrder()
    {
        // Taken before the first write, as a lower bound for the entry's time.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        Log::cloud().info(QStringLiteral("first line"));
        Log::auth().error(QStringLiteral("second line"));
        const auto entries = Log::recentEntries(2);
        // A wrong size ends the test here, before at() can reach past the end. The older of the
        // two entries comes first.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).message, QStringLiteral("first line"));
        QCOMPARE(entries.at(0).category, Log::Category::Cloud);
        QCOMPARE(entries.at(0).level, Log::Level::Info);
        QCOMPARE(entries.at(1).message, QStringLiteral("second line"));
        QCOMPARE(entries.at(1).level, Log::Level::Error);
        QVERIFY(entries.at(0).time >= before);
        QCOMPARE(entries.at(0).time.timeSpec(), Qt::UTC);
    }

    void consoleRulesDoNotThinTheRing()
    {
        // Makes sure the filter is in force; with debug output enabled the rest would prove
        // nothing about the ring.
        QVERIFY(!Log::ui().category().isDebugEnabled());
        Log::ui().debug(QStringLiteral("quiet on the console"));
        const auto last = Log::recentEntries(1).at(0);
        QCOMPARE(last.message, QStringLiteral("quiet on the console"));
        QCOMPARE(last.level, Log::Level::Debug);
        QCOMPARE(last.category, Log::Category::UI);
    }

    void ringKeepsOnlyTheNewestEntries()
    {
        // Writes 0 up to ringCapacity + 4. The five surplus entries push out 0 to 4, so the oldest
        // one left is "5".
        for (int i = 0; i < Log::ringCapacity + 5; ++i)
            Log::app().notice(QString::number(i));
        // Asking for more than the ring holds gives what is there, and asking for zero gives an
        // empty list.
        const auto entries = Log::recentEntries(Log::ringCapacity * 2);
        QCOMPARE(entries.size(), Log::ringCapacity);
        QCOMPARE(entries.first().message, QStringLiteral("5"));
        QCOMPARE(entries.last().message, QString::number(Log::ringCapacity + 4));
        QCOMPARE(Log::recentEntries(0).size(), 0);
    }

    void writersOnSeveralThreadsLoseNothing()
    {
        constexpr int perThread = 200;
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t) {
            // t is captured by value because the loop goes on changing it while the thread runs.
            threads.append(QThread::create([t] {
                for (int i = 0; i < perThread; ++i)
                    Log::runner().info(QStringLiteral("thread %1 line %2").arg(t).arg(i));
            }));
            threads.last()->start();
        }
        for (auto *thread : threads) {
            // A QThread must have finished before it is deleted.
            QVERIFY(thread->wait(10000));
            delete thread;
        }
        // Four threads write 200 lines each, so the ring must hold at least 800 entries for this
        // to pass.
        const auto entries = Log::recentEntries(4 * perThread);
        QSet<QString> seen;
        for (const auto &entry : entries)
            seen.insert(entry.message);
        // Every message is unique, so 800 different ones mean that none was lost or overwritten by
        // another thread. The order between threads is left open.
        QCOMPARE(seen.size(), 4 * perThread);
    }
};

PELORIN_TEST(tst_Log)
#include "tst_Log.moc"
