/*
 * Writes SQLite local-storage files below a temporary data folder and checks which ones the
 * importer finds, which one it takes workflows from, and that reading changes nothing there.
 * init() points XDG_DATA_HOME and TMPDIR at new folders before each test, so both the data folder
 * and temporary files land inside them. cleanup() then checks that nothing named pelorin-ls-*
 * remains and puts the variables back. Storage writes a database, stored() and utf16() build its
 * value, and age() sets the dates that decide the order of the search.
 */
#include "TestRegistry.h"
#include "Workflows/TauriWorkflowImporter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace Pelorin;

namespace {

// A local-storage database as the previous app's web view writes it. With `keepOpen`, the writer
// stays connected in WAL mode without a checkpoint, so the value lives only in the "-wal" file.
class Storage
{
public:
    // Creates the folder, the table and a single row under the key the importer looks for. Unless
    // keepOpen is set, the connection is closed before the constructor returns, so the file is
    // complete.
    Storage(const QString &path, const QByteArray &value, bool keepOpen = false)
    {
        QDir().mkpath(QFileInfo(path).path());
        sqlite3_open(QFile::encodeName(path).constData(), &m_db);
        // WAL mode has to be on before the table is created, or the table and the row would go
        // straight into the main file. With automatic checkpoints off, nothing moves them there
        // later.
        if (keepOpen) {
            exec("PRAGMA journal_mode=WAL");
            exec("PRAGMA wal_autocheckpoint=0");
        }
        exec("CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB NOT NULL)");
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(
            m_db, "INSERT INTO ItemTable VALUES ('pelorin-workflows', ?)", -1, &insert, nullptr);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the value.
        sqlite3_bind_blob(insert, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // The statement must be finalized before close(), because sqlite3_close() refuses to close
        // a connection that still has one.
        sqlite3_finalize(insert);
        if (!keepOpen)
            close();
    }
    ~Storage() { close(); }
    // May run twice, once from the constructor and again from the destructor: the pointer is
    // cleared, and closing a null connection does nothing.
    void close()
    {
        sqlite3_close(m_db);
        m_db = nullptr;
    }

private:
    void exec(const char *sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    sqlite3 *m_db = nullptr;
};

// Copies the code units in the machine's byte order, without a byte order mark or terminator. On a
// little-endian machine "[1]" becomes the six bytes 5B 00 31 00 5D 00.
QByteArray utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// Builds the stored JSON with the list under state.workflows. Ids are put in unescaped, so they
// must not contain quotes or backslashes.
QString stored(const QStringList &ids)
{
    QStringList entries;
    for (const QString &id : ids)
        entries.append(QStringLiteral(R"({"id":"%1","steps":[]})").arg(id));
    return QStringLiteral(R"({"state":{"workflows":[%1]},"version":0})").arg(entries.join(u','));
}

// Call it after the last write to the file, since a later write would set a new modification time.
// A failed QVERIFY in here leaves only this helper; the calling test continues.
void age(const QString &path, int secondsAgo)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(
        QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
}

// Name, size and SHA-256 of every file below a folder.
QStringList snapshot(const QString &root)
{
    QStringList out;
    // Side files such as "-wal" and "-shm" are included, so a read that creates or changes one
    // shows up as a difference.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly);
        out.append(it.filePath() + u' '
            + QString::fromLatin1(
                QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()));
    }
    // QDirIterator promises no order, so the list is sorted to make two snapshots comparable.
    out.sort();
    return out;
}

QStringList workflowIds(const QList<JSONValue> &workflows)
{
    QStringList out;
    for (const JSONValue &w : workflows)
        out.append(w["id"].string().value_or("?"));
    return out;
}

} // namespace

class tst_TauriWorkflowImporter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void noDataFolder();
    void newestDatabaseWithWorkflowsWins();
    void valuesAndEncodings_data();
    void valuesAndEncodings();
    void walOnlyValueIsReadAndNothingIsTouched();
    void walkStopsAtDepthAndFollowsNoLinks();

private:
    // init() replaces both folders for each test or data row, which also deletes the ones before.
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_tmp;
    // Taken when the test object is constructed, before the first init() overwrites the variables.
    QByteArray m_savedData = qgetenv("XDG_DATA_HOME");
    QByteArray m_savedTmp = qgetenv("TMPDIR");
    QString root() const { return TauriWorkflowImporter::dataFolder(); }
    // Hidden entries and folders count too, so a temporary copy left behind in either form is
    // found.
    QStringList leftovers() const
    {
        return QDir(m_tmp->path())
            .entryList({ QStringLiteral("pelorin-ls-*") }, QDir::AllEntries | QDir::Hidden);
    }
};

#ifndef Q_MOC_RUN // moc cannot lex some of the strings below
void tst_TauriWorkflowImporter::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    m_tmp = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data->path()));
    qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
}

void tst_TauriWorkflowImporter::cleanup()
{
    QCOMPARE(leftovers(), QStringList());
    qputenv("XDG_DATA_HOME", m_savedData);
    qputenv("TMPDIR", m_savedTmp);
}

void tst_TauriWorkflowImporter::noDataFolder()
{
    // The path is worked out even though the folder does not exist; listing and scanning it simply
    // give nothing.
    QCOMPARE(root(), m_data->path() + "/com.pelorin.app");
    QVERIFY(TauriWorkflowImporter::databases().isEmpty());
    QVERIFY(!TauriWorkflowImporter::scan());
    // A relative XDG_DATA_HOME is ignored and the default below the home folder is used.
    qputenv("XDG_DATA_HOME", "relative/path");
    QCOMPARE(root(), QDir::homePath() + "/.local/share/com.pelorin.app");
}

void tst_TauriWorkflowImporter::newestDatabaseWithWorkflowsWins()
{
    // Newer layout at some depth, older layout beside it; dates set explicitly.
    const QString newest = root() + "/profile/a/b/localstorage.sqlite3"; // no key at all
    const QString middle = root() + "/localstorage/app_0.localstorage"; // not JSON
    const QString older = root() + "/x/localstorage.sqlite3";
    const QString oldest = root() + "/localstorage/old_0.localstorage";
    {
        // The inner blocks end each connection before the dates are set further down.
        Storage s(newest, QByteArray());
    }
    {
        Storage s(middle, utf16("{not json"));
    }
    {
        Storage s(older, utf16(stored({ "b1", "b2" })));
    }
    {
        Storage s(oldest, utf16(stored({ "c" })));
    }
    // Lies in a searched folder but is no database by name, so it must not appear in the list.
    QFile(root() + "/localstorage/notes.txt").open(QIODevice::WriteOnly);
    age(newest, 10);
    age(middle, 20);
    age(older, 30);
    age(oldest, 40);
    // The list runs from the newest to the oldest. The scan gets nothing usable from the first
    // two, takes b1 and b2 from the third and stops, so "c" is not mixed in.
    QCOMPARE(TauriWorkflowImporter::databases(), (QStringList { newest, middle, older, oldest }));
    const auto found = TauriWorkflowImporter::scan();
    QVERIFY(found);
    QCOMPARE(workflowIds(found->workflows), (QStringList { "b1", "b2" }));
    QCOMPARE(found->source, older);
}

void tst_TauriWorkflowImporter::valuesAndEncodings_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QStringList>("expected"); // empty: nothing found
    // An entry qualifies when it has "steps" that are not null, whatever their type. So "a" (an
    // array) and "s" (a string) pass, while "n" (null), "m" (no steps) and the bare 3 are dropped.
    const QString mixed
        = R"({"state":{"workflows":[{"id":"a","steps":[]},{"id":"n","steps":null},{"id":"m"},)"
          R"({"id":"s","steps":"x"},3]}})";
    QTest::newRow("utf-16le") << utf16(stored({ "a", "é" })) << QStringList { "a", "é" };
    QTest::newRow("utf-8 fallback") << stored({ "a", "ü" }).toUtf8() << QStringList { "a", "ü" };
    QTest::newRow("utf-16 array read as utf-8") << utf16("[1]") << QStringList {};
    QTest::newRow("qualifying entries only") << utf16(mixed) << QStringList { "a", "s" };
    QTest::newRow("bare scalar") << QByteArray("42") << QStringList {};
    QTest::newRow("state not an object") << QByteArray(R"({"state":[]})") << QStringList {};
    QTest::newRow("no qualifying entry")
        << QByteArray(R"({"state":{"workflows":[{"id":"m"}]}})") << QStringList {};
    QTest::newRow("invalid utf-8") << QByteArray("{\xff\xfe\xfd") << QStringList {};
}

void tst_TauriWorkflowImporter::valuesAndEncodings()
{
    QFETCH(QByteArray, value);
    QFETCH(QStringList, expected);
    const QString path = root() + "/d/localstorage.sqlite3";
    {
        Storage s(path, value);
    }
    const auto found = TauriWorkflowImporter::scan();
    // No result at all is compared as an empty list, so the rows that expect nothing need no check
    // of their own.
    QCOMPARE(found ? workflowIds(found->workflows) : QStringList(), expected);
}

void tst_TauriWorkflowImporter::walOnlyValueIsReadAndNothingIsTouched()
{
    const QString path = root() + "/wal/localstorage.sqlite3";
    // Has to stay open until the end of the test: closing the last connection would move the value
    // into the main file and remove the "-wal" file.
    Storage writer(path, utf16(stored({ "fresh" })), true);
    QVERIFY(QFileInfo(path + "-wal").size() > 0);
    // Damaged and foreign files beside it are passed over.
    QDir().mkpath(root() + "/junk");
    QFile junk(root() + "/junk/localstorage.sqlite3");
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a database");
    junk.close();
    // Dated 100 seconds back so that it sorts behind the writer's database. The direct readValue()
    // call below covers what happens when it is read.
    age(junk.fileName(), 100);
    // Taken after the last change made here, so any later difference would come from the scan.
    const QStringList before = snapshot(root());
    const auto found = TauriWorkflowImporter::scan();
    QVERIFY(found);
    QCOMPARE(workflowIds(found->workflows), QStringList { "fresh" });
    QCOMPARE(snapshot(root()), before);
    QVERIFY(!TauriWorkflowImporter::readValue(junk.fileName(), "pelorin-workflows"));
    QVERIFY(!TauriWorkflowImporter::readValue(root() + "/missing.sqlite3", "pelorin-workflows"));
}

void tst_TauriWorkflowImporter::walkStopsAtDepthAndFollowsNoLinks()
{
    // The first file lies seven folders below the root and is still found; the second, one folder
    // deeper, is not.
    const QString deep8 = root() + "/1/2/3/4/5/6/7/localstorage.sqlite3";
    const QString deep9 = root() + "/1/2/3/4/5/6/7/8/localstorage.sqlite3";
    {
        Storage s(deep8, utf16(stored({ "d" })));
    }
    {
        Storage s(deep9, utf16(stored({ "e" })));
    }
    QTemporaryDir elsewhere;
    {
        Storage s(elsewhere.filePath("x/localstorage.sqlite3"), utf16(stored({ "f" })));
    }
    // If links were followed, this one would put another localstorage.sqlite3 one folder below the
    // root, and the list would have two entries.
    QVERIFY(QFile::link(elsewhere.filePath("x"), root() + "/linked"));
    QCOMPARE(TauriWorkflowImporter::databases(), QStringList { deep8 });
}
#endif

PELORIN_TEST(tst_TauriWorkflowImporter)
#include "tst_TauriWorkflowImporter.moc"
