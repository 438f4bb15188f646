#include "WorkflowLibrary.h"

#include "Runner/ErrorReporting.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerEndpoint.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/OutsideText.h"
#include "WFFiles.h"
#include "WorkflowJSON.h"
#include "WorkflowText.h"

#include <QCollator>
#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrentMap>
#include <QtConcurrentRun>
#include <algorithm>
#include <chrono>

#include <sys/stat.h>

namespace Pelorin {

namespace {

std::optional<JSONValue> readDocument(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return JSONValue::parse(file.readAll());
}

QString fileNameKey(const QString &name)
{
    return name.toLower();
}

// One library file's item. The file is opened once: its time comes from the open file, in UTC,
// which spares a second look-up by path and a time zone conversion per file.
std::optional<WorkflowItem> readItem(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
    const std::optional<JSONValue> json = JSONValue::parse(file.readAll());
    if (!json || !json->isObject() || (*json)["steps"].isNull())
        return std::nullopt;
    return WorkflowItem::fromFile(QUrl::fromLocalFile(path), *json, modified);
}

// The pool that parses a folder's files. Not the global one: the folder is read on a global-pool
// thread, and waiting there for more of the global pool's work never ends when that pool has a
// single thread (a one-core machine) or all its threads are reading folders.
Q_GLOBAL_STATIC(QThreadPool, libraryFilePool)

// The folder's items, read on a pool thread into `out`. The list is handed over through `out`
// rather than as the future's result: a result stays shared with the future's store, so the first
// change on the main thread would copy all of it.
QFuture<void> readFolderInto(std::shared_ptr<QList<WorkflowItem>> out, QString path)
{
    return QtConcurrent::run(
        [out = std::move(out), path = std::move(path)] { *out = WorkflowLibrary::readFolder(path); });
}

// The folder's change time in nanoseconds; nothing when it cannot be read (no folder yet).
std::optional<qint64> folderChangedNs(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// File systems stamp changes with a coarse clock (a tick, up to a few seconds on some): a folder
// changed this shortly before it was listed may change again without its time moving.
constexpr qint64 changeTimeGrainNs = 2'000'000'000;

} // namespace

WorkflowLibrary::Listing WorkflowLibrary::listingBefore(const QString &path)
{
    Listing listing;
    listing.changedNs = folderChangedNs(path);
    listing.takenNs = nowNs();
    return listing;
}

bool WorkflowLibrary::Listing::isCurrent() const
{
    return changedNs && *changedNs < takenNs - changeTimeGrainNs && folderChangedNs(folder()) == changedNs;
}

QCoro::Task<WorkflowLibrary::Listing> WorkflowLibrary::listFolder()
{
    const QString path = folder();
    QDir().mkpath(path);
    Listing listing = listingBefore(path);
    const auto items = std::make_shared<QList<WorkflowItem>>();
    co_await readFolderInto(items, path);
    for (const WorkflowItem &item : std::as_const(*items)) {
        if (item.fileURL)
            listing.files.insert(item.id, *item.fileURL);
    }
    co_return listing;
}

struct WorkflowLibrary::PreparedSave
{
    FileStamp stamp; // of the bytes written
    JSONValue document;
    QString id;
};

WorkflowLibrary::WorkflowLibrary(QObject *parent)
    : QObject(parent)
{ }

void WorkflowLibrary::setItems(const QList<WorkflowItem> &items)
{
    if (items == m_items)
        return;
    m_items = items;
    Q_EMIT itemsChanged();
}

void WorkflowLibrary::setProjects(const QList<WFProject> &projects)
{
    if (projects == m_projects)
        return;
    m_projects = projects;
    Q_EMIT projectsChanged();
}

void WorkflowLibrary::setSchedules(const QList<WFSchedule> &schedules)
{
    if (schedules == m_schedules)
        return;
    m_schedules = schedules;
    Q_EMIT schedulesChanged();
}

void WorkflowLibrary::setState(const LoadState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void WorkflowLibrary::setWarning(const std::optional<QString> &warning)
{
    if (warning == m_warning)
        return;
    m_warning = warning;
    Q_EMIT warningChanged();
}

namespace {

QList<WFProject> projectsOf(const JSONValue &reply)
{
    QList<WFProject> projects;
    for (const JSONValue &element : reply["projects"].elements())
        projects.append(WFProject::fromJSON(element));
    return projects;
}

QList<WFSchedule> schedulesOf(const JSONValue &reply)
{
    QList<WFSchedule> schedules;
    for (const JSONValue &element : reply["schedules"].elements())
        schedules.append(WFSchedule::fromJSON(element));
    return schedules;
}

const WFSchedule *scheduleIn(const QList<WFSchedule> &schedules, const QString &workflowId)
{
    for (const WFSchedule &schedule : schedules) {
        if (schedule.workflowId == workflowId)
            return &schedule;
    }
    return nullptr;
}

// Each workflow's first schedule, so that marking a large list does not scan every schedule per item.
QHash<QString, const WFSchedule *> firstSchedules(const QList<WFSchedule> &schedules)
{
    QHash<QString, const WFSchedule *> first;
    first.reserve(schedules.size());
    for (const WFSchedule &schedule : schedules) {
        if (!first.contains(schedule.workflowId))
            first.insert(schedule.workflowId, &schedule);
    }
    return first;
}

} // namespace

HttpRequest WorkflowLibrary::listRequest(UrlPath path)
{
    HttpRequest request;
    request.path = std::move(path);
    return request;
}

QCoro::Task<std::expected<JSONValue, RunnerError>> WorkflowLibrary::fetch(WFRunnerLink runner, UrlPath path)
{
    co_return co_await WFRunner::send(runner, listRequest(std::move(path)));
}

QCoro::Task<> WorkflowLibrary::load(WFRunnerLink runner)
{
    if (m_items.isEmpty())
        setState({ LoadState::Kind::Loading, {} });
    const quint64 serial = ++m_loadSerial;
    const quint64 itemsSerial = m_itemsSerial;
    QPointer<WorkflowLibrary> self(this);
    // The folder is read and parsed on a pool thread while the runner answers: a large library
    // would otherwise hold the main thread for the whole read. The thread touches nothing but its
    // result.
    const auto fileItems = std::make_shared<QList<WorkflowItem>>();
    QDir().mkpath(folder()); // so that the time taken before the read is the folder's own
    Listing listing = listingBefore(folder());
    QFuture<void> filesRead = readFolderInto(fileItems, folder());
    auto definitionsTask = fetch(runner, "/workflow-definitions");
    auto projectsTask = fetch(runner, "/projects");
    auto schedulesTask = fetch(runner, "/workflow-schedules");
    // Awaited one by one into named values: GCC 12 mishandles co_await inside a braced list.
    co_await filesRead;
    auto definitions = co_await std::move(definitionsTask);
    auto projects = co_await std::move(projectsTask);
    auto schedules = co_await std::move(schedulesTask);
    if (!self || serial != m_loadSerial)
        co_return; // a newer load has started; its result is the one to show
    applyLoad(std::move(*fileItems), std::move(listing), definitions, projects, schedules,
        itemsSerial != m_itemsSerial);
}

void WorkflowLibrary::applyLoad(QList<WorkflowItem> fileItems, Listing listing, const Reply &definitions,
    const Reply &projects, const Reply &schedules, bool keepItems)
{
    for (const WorkflowItem &item : std::as_const(fileItems)) {
        if (item.fileURL)
            listing.files.insert(item.id, *item.fileURL);
    }
    m_listing = std::move(listing);
    QList<WorkflowItem> merged = std::move(fileItems);
    std::optional<QString> warning;
    if (!definitions) {
        warning = WFRunner::message(definitions.error());
    } else {
        QSet<QString> fileIds;
        fileIds.reserve(merged.size());
        for (const WorkflowItem &item : std::as_const(merged))
            fileIds.insert(item.id);
        for (const JSONValue &definition : (*definitions)["definitions"].elements()) {
            WorkflowItem item = WorkflowItem::fromRegistry(definition);
            if (!fileIds.contains(item.id))
                merged.append(std::move(item));
        }
    }
    if (projects)
        setProjects(projectsOf(*projects));
    if (schedules)
        setSchedules(schedulesOf(*schedules));
    if (keepItems)
        merged = m_items; // a save came in meanwhile: its items are newer than this load's files
    const QHash<QString, const WFSchedule *> scheduled = firstSchedules(m_schedules);
    for (WorkflowItem &item : merged) {
        if (const WFSchedule *schedule = scheduled.value(item.id)) {
            item.hasSchedule = true;
            item.scheduleEnabled = schedule->enabled;
        }
    }
    setItems(merged);
    setWarning(warning);
    if (merged.isEmpty() && warning)
        setState({ LoadState::Kind::Failed, *warning });
    else
        setState({ LoadState::Kind::Loaded, {} });
}

QCoro::Task<> WorkflowLibrary::reloadProjects(WFRunnerLink runner)
{
    QPointer<WorkflowLibrary> self(this);
    const auto reply = co_await fetch(runner, "/projects");
    if (self && reply)
        setProjects(projectsOf(*reply));
}

QCoro::Task<> WorkflowLibrary::reloadSchedules(WFRunnerLink runner)
{
    QPointer<WorkflowLibrary> self(this);
    const auto reply = co_await fetch(runner, "/workflow-schedules");
    if (self && reply)
        applySchedules(*reply);
}

void WorkflowLibrary::applySchedules(const JSONValue &reply)
{
    setSchedules(schedulesOf(reply));
    QList<WorkflowItem> items = m_items;
    const QHash<QString, const WFSchedule *> scheduled = firstSchedules(m_schedules);
    for (WorkflowItem &item : items) {
        const WFSchedule *schedule = scheduled.value(item.id);
        item.hasSchedule = schedule != nullptr;
        item.scheduleEnabled = schedule && schedule->enabled;
    }
    setItems(items);
}

QStringList WorkflowLibrary::allTags() const
{
    QStringList tags;
    QSet<QString> seen;
    for (const WorkflowItem &item : m_items) {
        for (const QString &tag : item.tags) {
            QStringView trimmed(tag);
            while (!trimmed.isEmpty() && (trimmed.front() == u' ' || trimmed.front() == u'\t'))
                trimmed = trimmed.sliced(1);
            while (!trimmed.isEmpty() && (trimmed.back() == u' ' || trimmed.back() == u'\t'))
                trimmed.chop(1);
            const QString text = trimmed.toString();
            if (!text.isEmpty() && !seen.contains(text)) {
                seen.insert(text);
                tags.append(text);
            }
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(tags.begin(), tags.end(), collator);
    return tags;
}

std::optional<WorkflowItem> WorkflowLibrary::item(const QString &id) const
{
    for (const WorkflowItem &item : m_items) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

std::optional<WFProject> WorkflowLibrary::project(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    for (const WFProject &project : m_projects) {
        if (project.id == *id)
            return project;
    }
    return std::nullopt;
}

std::optional<WFSchedule> WorkflowLibrary::schedule(const QString &workflowId) const
{
    if (const WFSchedule *found = scheduleIn(m_schedules, workflowId))
        return *found;
    return std::nullopt;
}

QString WorkflowLibrary::SaveError::errorDescription() const
{
    switch (kind) {
    case Kind::ChangedOnDisk:
        return QStringLiteral("This workflow changed on disk since you opened it.");
    case Kind::IdInUse:
        return QStringLiteral("The id \u201c%1\u201d already belongs to \u201c%2\u201d.")
            .arg(OutsideText::isolated(id), OutsideText::isolated(name));
    case Kind::File:
        break;
    }
    return fileError;
}

QString WorkflowLibrary::folder()
{
    return QDir(RunnerEndpoint::pelorinHome()).filePath(QStringLiteral("workflows"));
}

QList<WorkflowItem> WorkflowLibrary::readFiles()
{
    return readFolder(folder());
}

QList<WorkflowItem> WorkflowLibrary::readFolder(const QString &path)
{
    QDir().mkpath(path);
    QDir dir(path);
    // Regular files only: opening a pipe or a device named like a workflow would wait for ever.
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::NoSort);
    names.erase(std::remove_if(names.begin(), names.end(),
                    [](const QString &name) { return !name.endsWith(u".json", Qt::CaseInsensitive); }),
        names.end());
    std::sort(
        names.begin(), names.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    // Files are read and parsed on their own pool's threads, then kept in name order.
    const std::function<std::optional<WorkflowItem>(const QString &)> readOne
        = [&dir](const QString &name) { return readItem(dir.filePath(name)); };
    QList<std::optional<WorkflowItem>> read = QtConcurrent::blockingMapped(libraryFilePool(), names, readOne);
    QList<WorkflowItem> items;
    items.reserve(read.size());
    QSet<QString> seen;
    seen.reserve(read.size());
    for (std::optional<WorkflowItem> &item : read) {
        if (!item || seen.contains(item->id))
            continue;
        seen.insert(item->id);
        items.append(std::move(*item));
    }
    return items;
}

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

namespace {

// The stamp of a file that still holds the workflow as the library reads it; nothing otherwise.
std::optional<WorkflowLibrary::FileStamp> stampHolding(const QUrl &url, const QString &workflowId)
{
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    const std::optional<JSONValue> json = JSONValue::parse(bytes);
    if (!json || !json->isObject() || (*json)["steps"].isNull() || (*json)["id"].string() != workflowId)
        return std::nullopt;
    return WorkflowLibrary::FileStamp { url,
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()) };
}

} // namespace

std::optional<std::optional<QUrl>> WorkflowLibrary::indexedFile(const QString &workflowId, bool checked) const
{
    if (!m_listing)
        return std::nullopt;
    const auto file = m_listing->files.constFind(workflowId);
    if (file != m_listing->files.cend())
        return std::optional(*file);
    // "Not listed" holds only while the folder is as listed: a file may have arrived since.
    if (checked && !m_listing->isCurrent())
        return std::nullopt;
    return std::optional<QUrl>();
}

std::optional<WorkflowLibrary::FileStamp> WorkflowLibrary::stampOf(const QString &workflowId) const
{
    const std::optional<std::optional<QUrl>> file = indexedFile(workflowId);
    if (file && !*file)
        return std::nullopt;
    if (file) {
        if (std::optional<FileStamp> found = stampHolding(**file, workflowId))
            return found;
    }
    // Not listed yet, or the file changed its id or went since: the folder decides.
    return stamp(workflowId);
}

std::optional<WorkflowLibrary::FileStamp> WorkflowLibrary::stamp(const QString &workflowId)
{
    for (const WorkflowItem &item : readFiles()) {
        if (item.id == workflowId)
            return item.fileURL ? stamp(*item.fileURL) : std::nullopt;
    }
    return std::nullopt;
}

std::expected<QUrl, QString> WorkflowLibrary::write(const JSONValue &document)
{
    const std::expected<FileStamp, QString> written = writeStamped(document);
    if (!written)
        return std::unexpected(written.error());
    return written->url;
}

std::expected<WorkflowLibrary::FileStamp, QString> WorkflowLibrary::writeStamped(
    const JSONValue &document, const WorkflowLibrary *index)
{
    const QString text = wfPrettyText(document);
    if (text.isEmpty())
        return std::unexpected(QStringLiteral("The workflow holds a number that cannot be saved."));
    const QString path = folder();
    if (!QDir().mkpath(path))
        return std::unexpected(QStringLiteral("The folder %1 could not be created.").arg(path));
    const std::optional<QString> given = document["id"].string();
    const QString id = given ? *given : wfNewID(QStringLiteral("wf"));

    // The file that holds the id: the one the last load listed while it still holds it, else the
    // folder's first by name.
    QString target;
    const std::optional<std::optional<QUrl>> listed = index ? index->indexedFile(id) : std::nullopt;
    if (listed && *listed && stampHolding(**listed, id)) {
        target = (*listed)->toLocalFile();
    } else if (!listed || *listed) {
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
        QSet<QString> taken;
        for (const QString &name :
            dir.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            taken.insert(fileNameKey(name));
        QString name = WFFiles::libraryFileName(id, false) + u".json";
        if (taken.contains(fileNameKey(name))) {
            const QString stem = WFFiles::libraryFileName(id, true);
            name = stem + u".json";
            for (int n = 2; taken.contains(fileNameKey(name)); ++n)
                name = stem + u'_' + QString::number(n) + u".json";
        }
        target = dir.filePath(name);
    }

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(file.errorString());
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return std::unexpected(file.errorString());
    return FileStamp { QUrl::fromLocalFile(target),
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()) };
}

std::expected<WorkflowLibrary::PreparedSave, WorkflowLibrary::SaveError> WorkflowLibrary::checkAndWrite(
    const JSONValue &document, const std::optional<SaveOrigin> &origin, bool force) const
{
    static const QSet<QString> review { QStringLiteral("requiresReview") };
    const JSONValue fileDocument = wfRemovingKeys(normalized(document), review);
    const QString id = fileDocument["id"].string().value_or(QString());
    if (origin && !force) {
        const std::optional<FileStamp> current = stampOf(id);
        if (origin->id && *origin->id == id) {
            const std::optional<QString> now = current ? std::optional(current->hash) : std::nullopt;
            const std::optional<QString> then
                = origin->stamp ? std::optional(origin->stamp->hash) : std::nullopt;
            if (now != then) {
                SaveError error { SaveError::Kind::ChangedOnDisk };
                if (current)
                    error.current = readDocument(current->url.toLocalFile());
                return std::unexpected(error);
            }
        } else {
            const auto entry = std::find_if(
                m_items.cbegin(), m_items.cend(), [&](const WorkflowItem &item) { return item.id == id; });
            if (current || entry != m_items.cend()) {
                SaveError error { SaveError::Kind::IdInUse };
                error.id = id;
                error.name = entry != m_items.cend() ? entry->name : id;
                return std::unexpected(error);
            }
        }
    }
    const std::expected<FileStamp, QString> written = writeStamped(fileDocument, this);
    if (!written)
        return std::unexpected(SaveError::file(written.error()));
    return PreparedSave { *written, fileDocument, id };
}

void WorkflowLibrary::applySaved(const QUrl &url, const JSONValue &document)
{
    WorkflowItem item = WorkflowItem::fromFile(url, document);
    if (m_listing)
        m_listing->files.insert(item.id, url);
    QList<WorkflowItem> items = m_items;
    const auto entry
        = std::find_if(items.begin(), items.end(), [&](const WorkflowItem &i) { return i.id == item.id; });
    if (entry != items.end()) {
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
    // The listing is a hint: where it cannot tell about this id, the folder is listed again, on a
    // pool thread, so that a file that arrived since the load is found before a new one is chosen.
    document = normalized(document);
    if (!indexedFile(document["id"].string().value_or(QString()), true)) {
        QPointer<WorkflowLibrary> guard(this);
        Listing listing = co_await listFolder();
        if (!guard)
            co_return std::unexpected(SaveError::file(QStringLiteral("The library was closed.")));
        m_listing = std::move(listing);
    }
    std::expected<PreparedSave, SaveError> prepared = checkAndWrite(document, origin, force);
    if (!prepared)
        co_return std::unexpected(prepared.error());
    const PreparedSave saved = *prepared;
    SaveResult result;
    result.url = saved.stamp.url;
    // Of what this save wrote: an edit made elsewhere while the runner answers is a later change.
    result.stamp = saved.stamp;

    const JSONValue steps = saved.document["steps"];
    if (steps.isArray() && steps.count() > 0) {
        HttpRequest request = versionRequest(saved, label);
        QPointer<WorkflowLibrary> self(this);
        QPointer<RunnerAuth> auth(&runner.auth);
        const RunnerClient client = runner.auth.client(runner.supervisor.endpoint());
        const auto reply = co_await client.send(std::move(request));
        if (reply) {
            if (reply->isObject())
                result.version = (*reply)["version"].intValue();
        } else {
            if (auth)
                auth->handle(reply.error());
            ErrorReporting::reportRunner(reply.error());
            result.runnerNote
                = QStringLiteral("Saved to the library, but the runner didn't record a version: ")
                + WFRunner::message(reply.error());
        }
        if (!self)
            co_return result;
    }
    ++m_itemsSerial;
    applySaved(saved.stamp.url, saved.document);
    co_return result;
}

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

JSONValue WorkflowLibrary::normalized(const JSONValue &document)
{
    const JSONValue base = document.isObject() ? document : JSONValue::emptyObject();
    QList<JSONValue::Member> changes;
    const std::optional<QString> id = base["id"].string();
    if (!id || !wfIsValidID(*id))
        changes.append({ QStringLiteral("id"), wfNewID(QStringLiteral("wf")) });
    const std::optional<QString> name = base["name"].string();
    if (!name || Internal::isBlankLine(*name))
        changes.append({ QStringLiteral("name"), "Untitled workflow" });
    const std::optional<qint64> version = base["version"].intValue();
    if (!version || *version <= 0)
        changes.append({ QStringLiteral("version"), 1 });
    if (base["steps"].isNull())
        changes.append({ QStringLiteral("steps"), JSONValue::array(QList<JSONValue> {}) });
    if (changes.isEmpty())
        return base;
    // One rebuild for all changes; a repeated key keeps its place and takes the later value.
    return JSONValue::object(base.members() + changes);
}

JSONValue WorkflowLibrary::runnerPayload(const JSONValue &document)
{
    if (!document.isObject())
        return JSONValue::emptyObject();
    JSONValue payload = document;
    for (const QString &key : localOnlyKeys()) {
        if (payload.contains(key))
            payload = wfSetting(payload, key, std::nullopt);
    }
    static const QSet<QString> review { QStringLiteral("requiresReview") };
    return wfRemovingKeys(payload, review);
}

const QSet<QString> &WorkflowLibrary::localOnlyKeys()
{
    static const QSet<QString> keys { QStringLiteral("projectId") };
    return keys;
}

} // namespace Pelorin

namespace Pelorin {

HttpRequest WorkflowLibrary::historyRequest(const QString &id)
{
    HttpRequest request;
    request.path = UrlPath::segments({ QStringLiteral("workflows"), id, QStringLiteral("history") });
    request.query.append({ QStringLiteral("limit"), QStringLiteral("1") });
    return request;
}

QCoro::Task<std::expected<std::optional<JSONValue>, RunnerError>> WorkflowLibrary::definition(
    WorkflowItem item, WFRunnerLink runner)
{
    if (item.json)
        co_return item.json;
    for (const WorkflowItem &file : readFiles()) {
        if (file.id != item.id)
            continue;
        if (file.fileURL) {
            if (std::optional<JSONValue> document = readDocument(file.fileURL->toLocalFile()))
                co_return document;
        }
        break;
    }
    QPointer<WorkflowLibrary> self(this);
    QPointer<RunnerAuth> auth(&runner.auth);
    const RunnerClient client = runner.auth.client(runner.supervisor.endpoint());
    HttpRequest request = historyRequest(item.id);
    const auto reply = co_await client.send(std::move(request));
    if (!reply) {
        if (auth)
            auth->handle(reply.error());
        ErrorReporting::reportRunner(reply.error());
        co_return std::unexpected(reply.error());
    }
    const JSONValue latest = (*reply)["history"].elements().value(0);
    if (latest.isObject() && !latest["workflowJson"].isNull())
        co_return latest["workflowJson"];
    if (!self)
        co_return std::nullopt;
    if (const std::optional<WFSchedule> found = schedule(item.id); found && !found->workflowJson.isNull())
        co_return found->workflowJson;
    co_return std::nullopt;
}

QCoro::Task<std::expected<std::optional<JSONValue>, RunnerError>> WorkflowLibrary::definition(
    QString workflowId, WFRunnerLink runner)
{
    std::optional<WorkflowItem> found = item(workflowId);
    if (!found) {
        const JSONValue stub = JSONValue::object({ { QStringLiteral("workflowId"), JSONValue(workflowId) } });
        found = WorkflowItem::fromRegistry(stub);
    }
    co_return co_await definition(*found, runner);
}

std::expected<void, QString> WorkflowLibrary::trash(const WorkflowItem &item)
{
    if (!item.fileURL)
        return {};
    QFile file(item.fileURL->toLocalFile());
    if (!file.moveToTrash())
        return std::unexpected(file.errorString());
    QList<WorkflowItem> items = m_items;
    items.removeIf([&](const WorkflowItem &entry) { return entry.id == item.id; });
    ++m_itemsSerial;
    setItems(items);
    return {};
}

JSONValue WorkflowLibrary::changed(const JSONValue &document, const QList<JSONValue::Member> &members)
{
    JSONValue out = document.isObject() ? document : JSONValue::emptyObject();
    for (const auto &[key, value] : members)
        out = wfSetting(out, key, value);
    return out;
}

QCoro::Task<std::expected<std::optional<JSONValue>, QString>> WorkflowLibrary::duplicate(
    WorkflowItem item, WFRunnerLink runner)
{
    QPointer<WorkflowLibrary> self(this);
    const auto stored = co_await definition(item, runner);
    if (!stored)
        co_return std::unexpected(WFRunner::message(stored.error()));
    if (!*stored)
        co_return std::nullopt;
    const QList<JSONValue::Member> members { { QStringLiteral("id"),
                                                 JSONValue(wfNewID(QStringLiteral("wf"))) },
        { QStringLiteral("name"), JSONValue(item.name + QStringLiteral(" (copy)")) },
        { QStringLiteral("version"), JSONValue(1) } };
    const JSONValue copy = changed(**stored, members);
    const auto written = write(copy);
    if (!written)
        co_return std::unexpected(written.error());
    if (self)
        co_await load(runner);
    co_return copy;
}

QCoro::Task<std::expected<void, QString>> WorkflowLibrary::rewrite(
    WorkflowItem item, QList<JSONValue::Member> members, WFRunnerLink runner)
{
    QPointer<WorkflowLibrary> self(this);
    const auto stored = co_await definition(item, runner);
    if (!stored)
        co_return std::unexpected(WFRunner::message(stored.error()));
    if (!*stored)
        co_return {};
    // A document without an id is known by its file's name: written with that id, the change
    // lands in the same file rather than a new one.
    if (!(**stored)["id"].string())
        members.prepend({ QStringLiteral("id"), JSONValue(item.id) });
    const auto written = write(changed(**stored, members));
    if (!written)
        co_return std::unexpected(written.error());
    if (self)
        co_await load(runner);
    co_return {};
}

QCoro::Task<std::expected<void, QString>> WorkflowLibrary::setTags(
    QStringList tags, WorkflowItem item, WFRunnerLink runner)
{
    QList<JSONValue::Member> members;
    members.append({ QStringLiteral("tags"), tags.isEmpty() ? JSONValue() : JSONValue::strings(tags) });
    co_return co_await rewrite(std::move(item), std::move(members), runner);
}

QCoro::Task<std::expected<void, QString>> WorkflowLibrary::setProject(
    std::optional<QString> projectId, WorkflowItem item, WFRunnerLink runner)
{
    QList<JSONValue::Member> members;
    members.append({ QStringLiteral("projectId"), projectId ? JSONValue(*projectId) : JSONValue() });
    co_return co_await rewrite(std::move(item), std::move(members), runner);
}

QCoro::Task<std::expected<QByteArray, WorkflowLibrary::SaveError>> WorkflowLibrary::exportZip(
    QList<WorkflowItem> items, WFRunnerLink runner)
{
    QList<WFFiles::ZipEntry> entries;
    for (const WorkflowItem &item : std::as_const(items)) {
        const auto stored = co_await definition(item, runner);
        if (!stored)
            co_return std::unexpected(SaveError::file(WFRunner::message(stored.error())));
        if (!*stored)
            continue;
        const QString text = wfPrettyText(**stored);
        if (text.isEmpty())
            co_return std::unexpected(
                SaveError::file(QStringLiteral("The workflow holds a number that cannot be saved.")));
        WFFiles::ZipEntry entry;
        entry.name = WFFiles::safeFileName(item.name) + u'_' + WFFiles::safeFileName(item.id) + u".json";
        entry.bytes = text.toUtf8();
        entries.append(std::move(entry));
    }
    if (entries.isEmpty())
        co_return std::unexpected(SaveError::file(
            QStringLiteral("None of the selected workflows has a stored definition to export.")));
    const auto archive = WFFiles::zip(entries);
    if (!archive)
        co_return std::unexpected(SaveError::file(archive.error()));
    co_return *archive;
}

namespace {

void importDocument(const QString &name, const QByteArray &bytes, WorkflowLibrary::Imported &out)
{
    const std::optional<JSONValue> value = JSONValue::parse(bytes);
    if (!value) {
        out.skipped.append(name);
    } else if ((*value)["steps"].isArray()) {
        out.docs.append(*value);
    } else if ((*value)["workflows"].isArray() && (*value)["workflows"].count() > 0) {
        for (const JSONValue &element : (*value)["workflows"].elements()) {
            if (!element["steps"].isNull())
                out.docs.append(element);
        }
    } else {
        out.skipped.append(name);
    }
}

} // namespace

WorkflowLibrary::Imported WorkflowLibrary::documents(
    const QStringList &paths, const WFFiles::ZipLimits &limits)
{
    Imported out;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        const QString name = info.fileName();
        const bool archive = info.suffix().compare(u"zip", Qt::CaseInsensitive) == 0;
        QFile file(path);
        if (info.size() > (archive ? limits.archiveBytes : limits.entryBytes)
            || !file.open(QIODevice::ReadOnly)) {
            out.skipped.append(name);
            continue;
        }
        const QByteArray bytes = file.readAll();
        if (!archive) {
            importDocument(name, bytes, out);
            continue;
        }
        const auto entries = WFFiles::unzip(bytes, limits, [](const QString &entry) {
            return entry.endsWith(u".json", Qt::CaseInsensitive) && !entry.contains(u"__MACOSX");
        });
        if (!entries) {
            out.skipped.append(name);
        } else if (entries->isEmpty()) {
            out.skipped.append(name + QStringLiteral(" (no .json files)"));
        } else {
            for (const WFFiles::ZipEntry &entry : *entries)
                importDocument(entry.name.section(u'/', -1), entry.bytes, out);
        }
    }
    return out;
}

} // namespace Pelorin

#include "moc_WorkflowLibrary.cpp"
