/*
 * Writes a workflow document to the library folder as a JSON file, then asks the runner to record
 * a version of it. save() waits for its turn, refreshes the listing where it names no file for the
 * id, and lets checkAndWrite() refuse a conflicting write before writeStamped() picks the file and
 * replaces it. A stamp, the file's URL with the SHA-256 of its bytes, is how a later save notices
 * that the content changed. The listing is a hint: a file it names is read again before it is
 * relied on. Once the file is written the save has succeeded, and a failing runner request only
 * adds a note.
 */
#include "WorkflowLibrary.h"

#include "FileChoiceTurn.h"
#include "Runner/ErrorReporting.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/JSONRecord.h"
#include "Shared/OutsideText.h"
#include "WFFiles.h"
#include "WorkflowJSON.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <algorithm>

namespace Pelorin {

namespace {

// Names that differ only in case get the same key, so "Daily.json" counts as taken when
// "daily.json" exists. On a file system that ignores case the two would be one file.
QString fileNameKey(const QString &name)
{
    return name.toLower();
}

// The stamp of a file that still holds the workflow as the library reads it; nothing otherwise.
std::optional<WorkflowLibrary::FileStamp> stampHolding(const QUrl &url, const QString &workflowId)
{
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The bytes are read once and both parsed and hashed, so the stamp belongs to exactly the
    // content that was checked, even if the file is replaced meanwhile.
    const QByteArray bytes = file.readAll();
    const std::optional<JSONValue> json = JSONValue::parse(bytes);
    // A document without "steps" is no workflow here, and a missing or non-text id never equals
    // the id asked for.
    if (!json || !json->isObject() || (*json)["steps"].isNull() || (*json)["id"].string() != workflowId)
        return std::nullopt;
    return WorkflowLibrary::FileStamp { url,
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()) };
}

} // namespace

// Hands save() what was really written, so that the runner request and the item list are built
// from the normalized document and not from the caller's.
struct WorkflowLibrary::PreparedSave
{
    FileStamp stamp; // of the bytes written
    JSONValue document;
    QString id;
};

// The file error carries its own text, so that case leaves the switch and returns it; the other
// two build their sentence here.
ShownText WorkflowLibrary::SaveError::errorDescription() const
{
    switch (kind) {
    case Kind::ChangedOnDisk:
        return ShownText::ours(QStringLiteral("This workflow changed on disk since you opened it."));
    case Kind::IdInUse:
        return OutsideText::sentence(
            QStringLiteral("The id \u201c%1\u201d already belongs to \u201c%2\u201d."), id, name);
    case Kind::File:
        break;
    }
    return fileError;
}

// Hashes whatever the file holds, without parsing it. A file that can't be opened or read gives
// nothing, which callers treat like an absent file.
std::optional<WorkflowLibrary::FileStamp> WorkflowLibrary::stamp(const QUrl &url)
{
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return FileStamp { url, QString::fromLatin1(hash.result().toHex()) };
}

// Gives one of three answers. With no listing, or one made for another folder, the default answer
// says nothing about the id; None means the listing has no file for it; Listed carries the URL,
// which may be out of date by now.
WorkflowLibrary::IndexedFile WorkflowLibrary::indexedFile(const QString &workflowId) const
{
    if (!m_listing || m_listing->path != folder())
        return {};
    const auto file = m_listing->workflows.constFind(workflowId);
    if (file == m_listing->workflows.cend())
        return { IndexedFile::Kind::None, {} };
    return { IndexedFile::Kind::Listed, *file };
}

// Takes the cheapest answer that can be relied on: None is believed without touching the disk, a
// listed file is read to confirm it still holds the id, and anything else costs a read of the
// whole folder.
std::optional<WorkflowLibrary::FileStamp> WorkflowLibrary::stampOf(const QString &workflowId) const
{
    const IndexedFile file = indexedFile(workflowId);
    if (file.kind == IndexedFile::Kind::None)
        return std::nullopt;
    if (file.kind == IndexedFile::Kind::Listed) {
        if (std::optional<FileStamp> found = stampHolding(file.url, workflowId))
            return found;
    }
    // Not listed yet, or the file changed its id or went since: the folder decides.
    return stamp(workflowId);
}

// The first item with the id decides, even when several files hold the same one. An item without a
// file gives nothing.
std::optional<WorkflowLibrary::FileStamp> WorkflowLibrary::stamp(const QString &workflowId)
{
    for (const WorkflowItem &item : readFiles()) {
        if (item.id == workflowId)
            return item.fileURL ? stamp(*item.fileURL) : std::nullopt;
    }
    return std::nullopt;
}

// Passes no listing along, so an existing file for the id is looked for in the folder itself.
std::expected<QUrl, ShownText> WorkflowLibrary::write(const JSONValue &document)
{
    const std::expected<FileStamp, ShownText> written = writeStamped(document);
    if (!written)
        return std::unexpected(written.error());
    return written->url;
}

// Replaces the file that already holds the document's id, or picks a new name if none does, and
// returns the stamp of the bytes written. `index` may be null; then no listing is consulted or
// updated.
std::expected<WorkflowLibrary::FileStamp, ShownText> WorkflowLibrary::writeStamped(
    const JSONValue &document, WorkflowLibrary *index)
{
    const QString text = wfPrettyText(document);
    // Checked before the folder is created, so a document that can't be turned into text leaves
    // the disk untouched.
    if (text.isEmpty())
        return std::unexpected(
            ShownText::ours(QStringLiteral("The workflow holds a number that cannot be saved.")));
    const QString path = folder();
    if (!QDir().mkpath(path))
        return std::unexpected(
            OutsideText::sentence(QStringLiteral("The folder %1 could not be created."), path));
    const std::optional<QString> given = document["id"].string();
    const QString id = given ? *given : wfNewID(QStringLiteral("wf"));

    // The file that holds the id: the one the listing names while it still holds it, else the
    // folder's first by name; a listing that names none is trusted.
    QString target;
    // Without an index the kind stays Unknown. That sends the search to the folder below and also
    // keeps the null pointer from being used when the listing is updated.
    const IndexedFile listed = index ? index->indexedFile(id) : IndexedFile {};
    if (listed.kind == IndexedFile::Kind::Listed && stampHolding(listed.url, id)) {
        target = listed.url.toLocalFile();
    } else if (listed.kind != IndexedFile::Kind::None) {
        for (const WorkflowItem &item : readFiles()) {
            if (item.id == id) {
                if (item.fileURL)
                    target = item.fileURL->toLocalFile();
                break;
            }
        }
    }
    if (target.isEmpty()) {
        // A new workflow: a name no file of the folder has, ignoring case, so that no other
        // workflow's file (nor a file the library skips) is ever replaced.
        const QDir dir(path);
        // Directories, hidden and system entries count as taken too, since a file can't be created
        // over a directory and an entry the user doesn't see must not be replaced.
        QSet<QString> taken;
        for (const QString &name :
            dir.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            taken.insert(fileNameKey(name));
        QString name = WFFiles::libraryFileName(id, false) + u".json";
        // The plain name is tried first, then the second form of the name, then that form with a
        // number from 2 up. With a second form "a", the names tried are a.json, a_2.json,
        // a_3.json, until one is free.
        if (taken.contains(fileNameKey(name))) {
            const QString stem = WFFiles::libraryFileName(id, true);
            name = stem + u".json";
            for (int n = 2; taken.contains(fileNameKey(name)); ++n)
                name = stem + u'_' + QString::number(n) + u".json";
        }
        target = dir.filePath(name);
    }
    // Recorded before the write. If the write then fails, the entry does no lasting harm: lookups
    // open the listed file and check its id, and fall back to the folder when that doesn't hold.
    if (listed.kind != IndexedFile::Kind::Unknown)
        index->m_listing->hold(QFileInfo(target).fileName(), id);

    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure on the
    // way leaves the previous file as it was.
    QSaveFile file(target);
    // Qt's words, naming no file.
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(ShownText::ours(file.errorString()));
    const QByteArray bytes = text.toUtf8();
    // A short write counts as a failure as well; returning without commit() discards the temporary
    // file.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return std::unexpected(ShownText::ours(file.errorString()));
    return FileStamp { QUrl::fromLocalFile(target),
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()) };
}

// Guards against overwriting work the caller hasn't seen, then writes. The checks need an origin,
// which tells what the caller opened; without one, or with `force`, the document is written
// straight away.
std::expected<WorkflowLibrary::PreparedSave, WorkflowLibrary::SaveError> WorkflowLibrary::checkAndWrite(
    const JSONValue &document, const std::optional<SaveOrigin> &origin, bool force)
{
    static const QSet<QString> review { QStringLiteral("requiresReview") };
    // The "requiresReview" key is kept out of the file. The same reduced document goes on to the
    // runner and the item list.
    const JSONValue fileDocument = wfRemovingKeys(normalized(document), review);
    const QString id = fileDocument["id"].string().value_or(QString());
    if (origin && !force) {
        const std::optional<FileStamp> current = stampOf(id);
        // Same id as when it was opened: the file must still have the hash it had then. Opened
        // with hash A and now B is a conflict, and so is a file that has gone or newly appeared;
        // absent both times is not.
        if (origin->id && *origin->id == id) {
            const std::optional<QString> now = current ? std::optional(current->hash) : std::nullopt;
            const std::optional<QString> then
                = origin->stamp ? std::optional(origin->stamp->hash) : std::nullopt;
            if (now != then) {
                SaveError error { SaveError::Kind::ChangedOnDisk };
                // The conflict carries the document now on disk, if there is one, so the caller
                // can show or use it.
                if (current)
                    error.current = readDocument(current->url.toLocalFile());
                return std::unexpected(error);
            }
        } else {
            // A new or changed id must be free both on disk and among the loaded items, since
            // either may know of a workflow the other lacks.
            const auto entry = std::find_if(
                m_items.cbegin(), m_items.cend(), [&](const WorkflowItem &item) { return item.id == id; });
            if (current || entry != m_items.cend()) {
                SaveError error { SaveError::Kind::IdInUse };
                error.id = id;
                // A file that isn't among the loaded items has no name at hand, so its id stands
                // in for it.
                error.name = entry != m_items.cend() ? entry->name : Outside(id);
                return std::unexpected(error);
            }
        }
    }
    const std::expected<FileStamp, ShownText> written = writeStamped(fileDocument, this);
    if (!written)
        return std::unexpected(SaveError::file(written.error()));
    return PreparedSave { *written, fileDocument, id };
}

// Puts the saved document into the item list without reading the folder again: it replaces the
// item with the same id or is appended.
void WorkflowLibrary::applySaved(const QUrl &url, const JSONValue &document)
{
    WorkflowItem item = WorkflowItem::fromFile(url, document);
    QList<WorkflowItem> items = m_items;
    const auto entry
        = std::find_if(items.begin(), items.end(), [&](const WorkflowItem &i) { return i.id == item.id; });
    if (entry != items.end()) {
        // The schedule flags are carried over from the old item, so that saving the document
        // doesn't reset them.
        item.hasSchedule = entry->hasSchedule;
        item.scheduleEnabled = entry->scheduleEnabled;
        *entry = std::move(item);
    } else {
        items.append(std::move(item));
    }
    setItems(items);
}

QCoro::Task<std::expected<WorkflowLibrary::SaveResult, WorkflowLibrary::SaveError>> WorkflowLibrary::save(
    JSONValue document, std::optional<QString> label, std::optional<SaveOrigin> origin, bool force,
    WFRunnerLink runner)
{
    // The listing is a hint: where it holds no file for this id, the folder is listed again, on a
    // pool thread, so that a file that arrived or took the id since is found before a new one is
    // chosen. One save at a time lists and writes, so the next one lists what this one wrote.
    document = normalized(document);
    // The library may be destroyed during any co_await, so the guard is checked after each one
    // before a member is used.
    QPointer<WorkflowLibrary> guard(this);
    FileChoiceTurn turn;
    FileChoiceTurn::Wait wait = turn.wait();
    co_await wait;
    if (!guard)
        co_return std::unexpected(
            SaveError::file(ShownText::ours(QStringLiteral("The library was closed."))));
    if (indexedFile(document["id"].string().value_or(QString())).kind != IndexedFile::Kind::Listed) {
        // The refresh works on its own copy of the listing, so the member stays usable on this
        // thread meanwhile.
        Listing previous = m_listing.value_or(Listing {});
        Listing listing = co_await Listing::relistedOnPool(folder(), std::move(previous));
        if (!guard)
            co_return std::unexpected(
                SaveError::file(ShownText::ours(QStringLiteral("The library was closed."))));
        m_listing = std::move(listing);
    }
    // Nothing is awaited between the check and the write, so no other work on this thread can slip
    // in between them.
    std::expected<PreparedSave, SaveError> prepared = checkAndWrite(document, origin, force);
    // Released before the runner is asked, so a slow or unreachable runner doesn't hold up the
    // next save.
    turn.release();
    if (!prepared)
        co_return std::unexpected(prepared.error());
    const PreparedSave saved = *prepared;
    SaveResult result;
    result.url = saved.stamp.url;
    // Of what this save wrote: an edit made elsewhere while the runner answers is a later change.
    result.stamp = saved.stamp;

    const JSONValue steps = saved.document["steps"];
    // A workflow without steps is saved to the library alone; no version is requested.
    if (steps.isArray() && steps.count() > 0) {
        HttpRequest request = versionRequest(saved, label);
        QPointer<WorkflowLibrary> self(this);
        // An answer that says nothing is no version; one of the wrong shape is said.
        const auto reply = co_await WFRunner::get<std::optional<RecordedVersion>>(runner, std::move(request));
        if (reply) {
            if (*reply)
                result.version = (*reply)->version;
        } else if (reply.error().isUnreadableAnswer()) {
            result.runnerNote = ShownText::ours(QStringLiteral(
                "Saved to the library, but the runner's answer about the version couldn't be read."));
        } else {
            result.runnerNote = OutsideText::sentence(
                QStringLiteral("Saved to the library, but the runner didn't record a version: %1"),
                WFRunner::message(reply.error()));
        }
        // The file is already written, so the save still counts as successful; there is just no
        // item list left to update.
        if (!self)
            co_return result;
    }
    ++m_itemsSerial;
    applySaved(saved.stamp.url, saved.document);
    co_return result;
}

// Builds the PUT request to workflows/<id>. The label is added to the body only when there is one,
// so an unlabelled save sends no "versionLabel" of its own.
HttpRequest WorkflowLibrary::versionRequest(const PreparedSave &saved, const std::optional<QString> &label)
{
    JSONValue body = runnerPayload(saved.document);
    if (label)
        body = wfSetting(body, QStringLiteral("versionLabel"), JSONValue(*label));
    HttpRequest request;
    request.method = "PUT";
    request.path = UrlPath::segments({ QStringLiteral("workflows"), saved.id });
    request.body = body;
    return request;
}

} // namespace Pelorin
