/*
 * Finds the workflows kept in a web view's local storage and returns them as JSON values together
 * with the path they came from. scan() drives the rest: databases() lists the candidate files
 * newest first, readValue() copies one into a temporary folder and gives the copy to query(), and
 * decode() turns the bytes found there into text. A step that fails answers with an empty
 * optional, and scan() then goes on to the next candidate. The SQLite functions are reached
 * through one shared object held by sqlite().
 */
#include "TauriWorkflowImporter.h"

#include "Shared/LazyLibrary.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <algorithm>
#include <sqlite3.h>

namespace Pelorin::TauriWorkflowImporter {

namespace {

// The data folder itself counts as depth 1, so folders are listed down to seven levels beneath it.
constexpr int MaxDepth = 8;
const char StorageKey[] = "pelorin-workflows";

void collect(const QString &folder, int depth, QStringList &out)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        // Links are skipped before isDir() is asked, because isDir() follows them: a link to a
        // parent folder would be walked again and again until the depth limit.
        if (entry.isSymLink())
            continue;
        if (entry.isDir()) {
            if (depth < MaxDepth)
                collect(entry.filePath(), depth + 1, out);
        } else if (entry.fileName() == u"localstorage.sqlite3") {
            out.append(entry.filePath());
        }
    }
}

// SQLite, opened with the first import: the start need not load it.
struct Sqlite
{
    LazyLibrary library { "libsqlite3.so.0" };
    PELORIN_LAZY_FUNCTION(library, sqlite3_bind_text);
    PELORIN_LAZY_FUNCTION(library, sqlite3_close_v2);
    PELORIN_LAZY_FUNCTION(library, sqlite3_column_blob);
    PELORIN_LAZY_FUNCTION(library, sqlite3_column_bytes);
    PELORIN_LAZY_FUNCTION(library, sqlite3_db_config);
    PELORIN_LAZY_FUNCTION(library, sqlite3_finalize);
    PELORIN_LAZY_FUNCTION(library, sqlite3_open_v2);
    PELORIN_LAZY_FUNCTION(library, sqlite3_prepare_v2);
    PELORIN_LAZY_FUNCTION(library, sqlite3_step);
};

const Sqlite &sqlite()
{
    // Built on the first call; C++ runs the initialisation of a local static once even when
    // several threads arrive together.
    static Sqlite loaded;
    return loaded;
}

// Closes the connection and finalises the statement on every path.
struct Connection
{
    // Both pointers start as null, which SQLite's finalize and close accept as nothing to do, so
    // the destructor also fits a connection whose open or prepare failed.
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;
    ~Connection()
    {
        const Sqlite &q = sqlite();
        q.sqlite3_finalize(statement);
        q.sqlite3_close_v2(db);
    }
};

// UTF-16LE is tried first and believed only when the text starts with "{". JSON in UTF-8 starts
// with the bytes 7B 22, which read as UTF-16LE give the single character U+227B, so it falls
// through to the UTF-8 attempt; the bytes 7B 00 give "{" and are accepted at once. The stateless
// flag makes a sequence cut off at the end count as an error.
std::optional<QString> decode(const QByteArray &bytes)
{
    QStringDecoder utf16(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
    QString text = utf16(bytes);
    if (!utf16.hasError() && text.startsWith(u'{'))
        return text;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

std::optional<QByteArray> query(const QString &copy, const QString &key)
{
    const Sqlite &q = sqlite();
    if (!q.library.complete())
        return std::nullopt;
    Connection c;
    // Opened for writing because SQLite may have to recover the copied "-wal" log before it can
    // read. Without the create flag a missing file is an error, not a new empty database.
    if (q.sqlite3_open_v2(QFile::encodeName(copy).constData(), &c.db, SQLITE_OPEN_READWRITE, nullptr)
        != SQLITE_OK)
        return std::nullopt;
    // Someone else's file: its schema may not run code of its own, nor damage the copy in ways
    // ordinary SQL could not.
    q.sqlite3_db_config(c.db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    q.sqlite3_db_config(c.db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    q.sqlite3_db_config(c.db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    // With views off, an ItemTable that is really a view makes the prepare below fail.
    q.sqlite3_db_config(c.db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    if (q.sqlite3_prepare_v2(c.db, "SELECT value FROM ItemTable WHERE key = ?", -1, &c.statement, nullptr)
        != SQLITE_OK)
        return std::nullopt;
    const QByteArray utf8Key = key.toUtf8();
    if (q.sqlite3_bind_text(c.statement, 1, utf8Key.constData(), int(utf8Key.size()), SQLITE_TRANSIENT)
        != SQLITE_OK)
        return std::nullopt;
    if (q.sqlite3_step(c.statement) != SQLITE_ROW)
        return std::nullopt;
    const int size = q.sqlite3_column_bytes(c.statement, 0);
    const void *blob = q.sqlite3_column_blob(c.statement, 0);
    if (size <= 0 || !blob)
        return std::nullopt;
    // The blob belongs to the statement, so its bytes are copied here, before the destructor of
    // `c` finalises it.
    return QByteArray(static_cast<const char *>(blob), size);
}

} // namespace

QString dataFolder()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::home().filePath(QStringLiteral(".local/share"));
    return QDir(base).filePath(QStringLiteral("com.pelorin.app"));
}

QStringList databases()
{
    const QString root = dataFolder();
    QStringList found;
    collect(root, 1, found);
    const QFileInfoList older = QDir(QDir(root).filePath(QStringLiteral("localstorage")))
                                    .entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo &entry : older) {
        // suffix() is the part after the last dot, so a "x.localstorage-wal" beside a database
        // does not match.
        if (!entry.isSymLink() && entry.suffix() == u"localstorage")
            found.append(entry.filePath());
    }
    QList<std::pair<QDateTime, QString>> dated;
    for (const QString &path : std::as_const(found)) {
        const QDateTime modified = QFileInfo(path).lastModified();
        dated.append({ modified.isValid() ? modified : QDateTime(), path });
    }
    // Dated files come before undated ones. Two undated files compare as equal, as a strict
    // ordering requires, and the stable sort then leaves them in the order they were found.
    std::stable_sort(dated.begin(), dated.end(), [](const auto &a, const auto &b) {
        if (!b.first.isValid())
            return a.first.isValid();
        return a.first.isValid() && a.first > b.first;
    });
    QStringList out;
    for (const auto &entry : std::as_const(dated))
        out.append(entry.second);
    return out;
}

std::optional<QString> readValue(const QString &database, const QString &key)
{
    // Private (0700) and removed by its destructor on every path.
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("pelorin-ls-XXXXXX")));
    if (!folder.isValid())
        return std::nullopt;
    // The copy keeps the file name, and its companions get the same suffixes below, because SQLite
    // looks for the log under the database's own name plus "-wal".
    const QString copy = folder.filePath(QFileInfo(database).fileName());
    if (!QFile::copy(database, copy))
        return std::nullopt;
    for (const char *suffix : { "-wal", "-shm" }) {
        const QString companion = database + QLatin1String(suffix);
        // A missing companion is normal: SQLite usually removes both when the last connection
        // closes.
        if (QFileInfo::exists(companion))
            QFile::copy(companion, copy + QLatin1String(suffix));
    }
    // query() has closed its connection by the time it returns, so the folder is removed only
    // after SQLite is done with the files.
    const std::optional<QByteArray> bytes = query(copy, key);
    if (!bytes)
        return std::nullopt;
    return decode(*bytes);
}

std::optional<Found> scan()
{
    for (const QString &database : databases()) {
        const std::optional<QString> text = readValue(database, QString::fromLatin1(StorageKey));
        if (!text)
            continue;
        const std::optional<JSONValue> value = JSONValue::parse(text->toUtf8());
        if (!value)
            continue;
        const JSONValue workflows = (*value)["state"]["workflows"];
        // Only the shape {"state": {"workflows": [...]}} is accepted; any other passes on to the
        // next database.
        if (!value->isObject() || !(*value)["state"].isObject() || !workflows.isArray())
            continue;
        Found found;
        for (const JSONValue &entry : workflows.elements()) {
            if (entry.isObject() && !entry["steps"].isNull())
                found.workflows.append(entry);
        }
        // A database without a usable workflow does not end the search, so an older one that holds
        // some wins over a newer one that holds none.
        if (!found.workflows.isEmpty()) {
            found.source = database;
            return found;
        }
    }
    return std::nullopt;
}

const QSet<QString> &sampleIDs()
{
    static const QSet<QString> ids { QStringLiteral("wf_demo_notepad"), QStringLiteral("wf_quick_test") };
    return ids;
}

} // namespace Pelorin::TauriWorkflowImporter
