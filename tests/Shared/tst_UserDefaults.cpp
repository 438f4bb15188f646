/*
 * Checks a settings store that keeps typed values in one JSON file. Setting a value changes the
 * copy in memory and signals at once, while the file is written on a later turn of the event loop
 * or by flush(). Tests therefore flush, wait or deliver the posted events before they look at the
 * file, and some open a second store on the same path to see what was really saved. The tests that
 * touch files work in a temporary folder, and where a damaged file is set aside a manual clock
 * fixes the time in its new name.
 */
#include "ManualClock.h"
#include "Shared/UserDefaults.h"
#include "TestRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace Pelorin;

namespace {

// The default is true so that a stored false cannot be mistaken for it.
const Setting<bool> flag { "flag", true };
const Setting<QString> name { "name", QStringLiteral("none") };

// A config folder in a temp dir, with the store's file inside "Pelorin/".
struct ConfigFolder
{
    // Members are initialised in the order they are declared, and folder and path each build on
    // the one before, so the order matters. The directory is removed with this object, which is
    // why tests declare it before the stores that write into it.
    QTemporaryDir dir;
    QString folder = dir.path() + QStringLiteral("/Pelorin");
    QString path = folder + QStringLiteral("/defaults.json");

    // The bytes are on disk once the file object goes out of scope, so a store opened after this
    // call sees them all. A failed check in here leaves only this helper, not the calling test.
    void write(const QByteArray &bytes) const
    {
        QDir().mkpath(folder);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A file that cannot be opened reads as no bytes, so a test can poll with this before the file
    // exists.
    QByteArray read(const QString &file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray read() const { return read(path); }
    // Hidden and system entries are included so that a leftover temporary file or a dangling link
    // would show. QDir sorts by name, which lets tests compare with a fixed list.
    QStringList entries() const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    }
};

// Gives the permission bits without the file type, so a private folder is 0700 and not 040700. A
// path that cannot be examined gives -1, which equals no mode.
int mode(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

class tst_UserDefaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void damagedFilesAreSetAsideAndTheDefaultsUsed_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("unreadable"); // mode 000
        QTest::addColumn<bool>("folderInPlace");
        QTest::addColumn<bool>("expected"); // get(flag)
        QTest::addColumn<bool>("setAside");

        // The null array means that no file is made. The "empty" row below passes QByteArray(""),
        // which is not null, and so gets a file of zero bytes.
        QTest::newRow("absent") << QByteArray() << false << false << true << false;
        QTest::newRow("stored") << QByteArray(R"({"flag": false})") << false << false << false << false;
        // Valid JSON with a value of another type is not damage: get() answers with the default,
        // and the file stays where it is.
        QTest::newRow("wrong type keeps the file")
            << QByteArray(R"({"flag": "no"})") << false << false << true << false;
        QTest::newRow("not JSON") << QByteArray(R"({"flag": fal)") << false << false << true << true;
        QTest::newRow("empty") << QByteArray("") << false << false << true << true;
        QTest::newRow("not an object") << QByteArray("[false]") << false << false << true << true;
        // The content is good but cannot be read, so the default true is expected and not the
        // stored false.
        QTest::newRow("mode 000") << QByteArray(R"({"flag": false})") << true << false << true << true;
        QTest::newRow("a folder in its place") << QByteArray() << false << true << true << true;
    }

    void damagedFilesAreSetAsideAndTheDefaultsUsed()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, unreadable);
        QFETCH(bool, folderInPlace);
        QFETCH(bool, expected);
        QFETCH(bool, setAside);
        // Permissions do not stop root, who would read the stored false and fail the row.
        if (unreadable && ::geteuid() == 0)
            QSKIP("root reads a file of mode 000");

        ConfigFolder config;
        // The folder row has a null array as well, so the content alone does not tell that the
        // path is free.
        const bool absent = content.isNull() && !folderInPlace;
        if (folderInPlace)
            QVERIFY(QDir().mkpath(config.path));
        else if (!absent)
            config.write(content);
        if (unreadable)
            QVERIFY(QFile::setPermissions(config.path, {}));

        Test::ManualClock clock;
        // The name for a damaged file is its path, ".bad-" and the clock's time in whole seconds.
        // The test never advances the clock, so this is the very name the store will use.
        const QString aside = config.path + u".bad-" + QString::number(clock.now().toSecsSinceEpoch());
        {
            // Lives in a scope of its own, so that it is gone before the second store opens the
            // same file.
            UserDefaults defaults(config.path, clock);
            QCOMPARE(defaults.get(flag), expected);
            QVERIFY(defaults.isWritable());
            QCOMPARE(QFileInfo::exists(aside), setAside);
            // raw() shows what is held without applying a default: nothing may be taken over from
            // a damaged file.
            if (setAside)
                QVERIFY(!defaults.raw(QStringLiteral("flag")));

            defaults.set(name, QStringLiteral("kept"));
            QVERIFY(defaults.flush());
        }

        // Nothing is lost: the damaged bytes are aside as they were, the new file holds what
        // was readable plus the change.
        if (setAside && !folderInPlace) {
            // Moving the file kept its mode 000, so the owner needs the right to read it back
            // before the bytes can be compared.
            QFile::setPermissions(aside, QFile::ReadOwner | QFile::WriteOwner);
            QCOMPARE(config.read(aside), content);
        }
        UserDefaults reread(config.path, clock);
        QCOMPARE(reread.get(name), QStringLiteral("kept"));
        // In the "stored" row only the name was set, so a false here shows that the write carried
        // the untouched flag along.
        QCOMPARE(reread.get(flag), expected);
        // Reading the value as the default did not replace it: the "no" is still there after a
        // write of another key.
        if (QTest::currentDataTag() == QByteArrayLiteral("wrong type keeps the file"))
            QCOMPARE(reread.raw(QStringLiteral("flag")), std::optional(JSONValue("no")));
    }

    // The queued write goes out on a thread of its own; one that fails there is not lost: flush()
    // waits for it and writes again.
    void aWriteThatFailsOnItsThreadIsWrittenAgainByFlush()
    {
        ConfigFolder config;
        Test::ManualClock clock;
        QFile blocker(config.folder); // a file where the folder goes: no write can succeed
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        UserDefaults defaults(config.path, clock);
        defaults.set(flag, false);
        // Delivers the events posted to this one object, which is enough to send the write off
        // without running an event loop.
        QCoreApplication::sendPostedEvents(&defaults); // the queued write goes out, and fails
        // The blocker is still in place, so the attempt made by flush() fails too and is reported.
        // The change must stay pending after that.
        QVERIFY(!defaults.flush());
        QVERIFY(QFile::remove(config.folder));
        // There is no new set() before this, so what gets written is the change kept from the
        // failed attempts.
        QVERIFY(defaults.flush());
        QVERIFY(config.read().contains("\"flag\": false"));
    }

    void aDamagedFileThatCannotBeMovedIsNeverOverwritten()
    {
        ConfigFolder config;
        Test::ManualClock clock;
        config.write("not json");
        // Taken by an earlier damaged file of the same second: the rename is refused.
        const QString aside = config.path + u".bad-" + QString::number(clock.now().toSecsSinceEpoch());
        QFile::copy(config.path, aside);

        {
            UserDefaults defaults(config.path, clock);
            // The damaged file still occupies the path, so the store refuses to write for as long
            // as it lives.
            QVERIFY(!defaults.isWritable());
            QSignalSpy changed(&defaults, &UserDefaults::changed);
            defaults.set(flag, false);
            QCOMPARE(defaults.get(flag), false); // kept in memory for this run
            QCOMPARE(changed.count(), 1);
            QVERIFY(!defaults.flush());
            QTest::qWait(0); // no write lands a turn later
        }
        QCOMPARE(config.read(), QByteArray("not json"));
        // Just the two files from before, with no temporary file beside them. The shorter name is
        // a prefix of the other and so sorts first.
        QCOMPARE(config.entries(),
            QStringList({ QFileInfo(config.path).fileName(), QFileInfo(aside).fileName() }));
    }

    void writesArePrivateWhateverWasThereBefore_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("nothing yet") << false;
        QTest::newRow("open folder and file") << true;
    }

    void writesArePrivateWhateverWasThereBefore()
    {
        QFETCH(bool, existing);
        ConfigFolder config;
        if (existing) {
            config.write(R"({"name": "old"})");
            // This makes the folder 0755 and, below, the file 0644. The write has to narrow them
            // to 0700 and 0600.
            QVERIFY(QFile::setPermissions(config.folder,
                QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                    | QFile::ReadOther | QFile::ExeOther));
            QVERIFY(QFile::setPermissions(
                config.path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        }

        UserDefaults defaults(config.path);
        defaults.set(name, QStringLiteral("new"));
        // Waits for the new value and not for the file, which in the second row exists from the
        // start. There is no flush(), so the modes checked next are those left by the queued
        // write.
        QTRY_VERIFY(config.read().contains("\"new\""));
        QCOMPARE(mode(config.folder), 0700);
        QCOMPARE(mode(config.path), 0600);
    }

    void aWriteReplacesTheWholeFileAtOnce()
    {
        ConfigFolder config;
        const QByteArray before = R"({"name": "old", "flag": false})";
        config.write(before);
        // A second name for the old file: an in-place write would change it too.
        const QString link = config.folder + QStringLiteral("/old-link");
        QCOMPARE(::link(QFile::encodeName(config.path).constData(), QFile::encodeName(link).constData()), 0);

        UserDefaults defaults(config.path);
        defaults.set(name, QStringLiteral("new"));
        QVERIFY(defaults.flush());

        // The link still leads to the old bytes, so the path now names a different file.
        QCOMPARE(config.read(link), before);
        const auto written = JSONValue::parse(config.read());
        QVERIFY(written);
        // Compares parsed values, so the layout of the text does not matter. The flag must survive
        // although only the name was set.
        QCOMPARE(*written, JSONValue::object({ { "flag", false }, { "name", "new" } }));
        QCOMPARE(
            config.entries(), QStringList({ QStringLiteral("defaults.json"), QStringLiteral("old-link") }));
    }

    void changesAreWrittenOnceOnTheNextTurnAndReadBack()
    {
        // Each value set below differs from the default given here, so one that was not saved
        // would show on reading back.
        const Setting<int> count { "count", 1 };
        const Setting<qint64> bytes { "bytes", 0 };
        const Setting<double> ratio { "ratio", 0.5 };
        const Setting<QStringList> ids { "ids", {} };
        const Setting<QDateTime> checked { "checked", {} };
        const Setting<JSONValue> agents { "agents", {} };
        const Setting<std::optional<QString>> pending { "pending", std::nullopt };
        // Has milliseconds and is in UTC, so a stored form that cut the fraction or shifted the
        // zone would not compare equal.
        const QDateTime date(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC);
        const JSONValue map = JSONValue::object({ { "https://a|1", "agent" } });

        ConfigFolder config;
        {
            UserDefaults defaults(config.path);
            defaults.set(flag, false);
            defaults.set(count, -7);
            // Too large for 32 bits, yet exact in a double, whose precision is 53 bits.
            defaults.set(bytes, qint64(1) << 52);
            defaults.set(ratio, 2.25);
            defaults.set(ids, QStringList { "a", "" });
            defaults.set(checked, date);
            defaults.set(agents, map);
            defaults.set(pending, std::optional(QString()));
            QVERIFY(!QFileInfo::exists(config.path)); // not during the change
            QTRY_VERIFY(QFileInfo::exists(config.path));
        }

        UserDefaults reread(config.path);
        QCOMPARE(reread.get(flag), false);
        QCOMPARE(reread.get(count), -7);
        QCOMPARE(reread.get(bytes), qint64(1) << 52);
        QCOMPARE(reread.get(ratio), 2.25);
        QCOMPARE(reread.get(ids), QStringList({ "a", "" }));
        QCOMPARE(reread.get(checked), date);
        QCOMPARE(reread.get(agents), map);
        QCOMPARE(reread.get(pending), std::optional(QString())); // present but empty is not absent

        // Setting an optional to nothing removes the key; it does not store a null.
        reread.set(pending, std::nullopt);
        QVERIFY(!reread.contains(QStringLiteral("pending")));
    }

    void aValueOfAnotherTypeReadsAsTheDefault()
    {
        ConfigFolder config;
        // Each value comes close to its type without being of it: 2.5 is no integer, 1e300 does
        // not fit 64 bits, and a single number spoils the whole list. A lenient conversion would
        // give 2 or 3 for the first two, which the default 9 tells apart.
        config.write(R"({"int": 2.5, "intText": "3", "big": 1e300, "bool": 1, "list": ["a", 1],
                         "date": "yesterday", "double": "1.5", "string": null})");
        UserDefaults defaults(config.path);
        QCOMPARE(defaults.get(Setting<int> { "int", 9 }), 9);
        QCOMPARE(defaults.get(Setting<int> { "intText", 9 }), 9);
        QCOMPARE(defaults.get(Setting<qint64> { "big", 9 }), 9);
        QCOMPARE(defaults.get(Setting<bool> { "bool", false }), false);
        QCOMPARE(defaults.get(Setting<QStringList> { "list", { "d" } }), QStringList { "d" });
        QCOMPARE(defaults.get(Setting<QDateTime> { "date", {} }), QDateTime());
        QCOMPARE(defaults.get(Setting<double> { "double", 9 }), 9.0);
        QCOMPARE(defaults.get(Setting<std::optional<QString>> { "string" }), std::nullopt);
        // A stored null counts as present for raw(), though the optional setting above reads it as
        // no value.
        QCOMPARE(defaults.raw(QStringLiteral("string")), std::optional(JSONValue()));
    }

    void anEqualValueWritesAndSignalsNothing()
    {
        ConfigFolder config;
        config.write(R"({"flag": false, "name": "a"})");
        UserDefaults defaults(config.path);
        QSignalSpy changed(&defaults, &UserDefaults::changed);

        defaults.set(flag, false);
        defaults.set(name, QStringLiteral("a"));
        defaults.remove(QStringLiteral("absent"));
        defaults.set(Setting<std::optional<QString>> { "absent" }, std::nullopt);
        defaults.set(Setting<double> { "ratio", 1 }, qQNaN()); // JSON cannot carry it
        // With the file gone, even a write of identical content would give itself away by creating
        // it again.
        QFile::remove(config.path);
        // Having nothing to write counts as success.
        QVERIFY(defaults.flush());
        QTest::qWait(0); // no write lands a turn later
        QVERIFY(!QFileInfo::exists(config.path));
        QCOMPARE(changed.count(), 0);

        defaults.set(flag, true);
        defaults.remove(name);
        // One signal for each real change, sent without waiting for the write. The argument is the
        // key.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("flag"));
        QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("name"));
    }

    void theStandardStoreLivesInTheConfigFolder()
    {
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", "/tmp/somewhere");
        // Only the path is asked for, and no store is opened on it. The variable gives the base
        // folder; the rest of the path is the store's own.
        QCOMPARE(UserDefaults::standardPath(), QStringLiteral("/tmp/somewhere/Pelorin/defaults.json"));
        qputenv("XDG_CONFIG_HOME", saved);
    }
};

PELORIN_TEST(tst_UserDefaults)
#include "tst_UserDefaults.moc"
