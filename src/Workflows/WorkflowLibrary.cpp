#include "WorkflowLibrary.h"

#include "Runner/ErrorReporting.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerEndpoint.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/NextTurn.h"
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
#include <coroutine>
#include <deque>
#include <utility>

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

// File systems stamp changes with a coarse clock (a tick, up to a few seconds on some): a file
// changed this shortly before it was listed may change again without its time or size moving.
constexpr qint64 changeTimeGrainNs = 2'000'000'000;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

qint64 changedNsOf(const struct stat &info)
{
    return qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
}

// The names of the folder's JSON files, in code point order. Regular files only: opening a pipe
// or a device named like a workflow would wait for ever.
QStringList jsonFileNames(const QDir &dir)
{
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::NoSort);
    names.erase(std::remove_if(names.begin(), names.end(),
                    [](const QString &name) { return !name.endsWith(u".json", Qt::CaseInsensitive); }),
        names.end());
    std::sort(
        names.begin(), names.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    return names;
}

// The pool that parses a folder's files. Not the global one: the folder is read on a global-pool
// thread, and waiting there for more of the global pool's work never ends when that pool has a
// single thread (a one-core machine) or all its threads are reading folders.
Q_GLOBAL_STATIC(QThreadPool, libraryFilePool)

// Saves that choose a library file take turns, across libraries: each lists the folder and
// writes its file in its turn, so the next one lists what it wrote. A waiting save resumes on a
// later turn of the event loop. The turn is held from the end of the wait until release() or the
// end of its holder. Main thread only.
//
//   FileChoiceTurn turn;
//   FileChoiceTurn::Wait wait = turn.wait(); // named: see Gcc12Coroutines.h; QCoro copies what it awaits
//   co_await wait;
class FileChoiceTurn
{
public:
    struct Wait
    {
        FileChoiceTurn *turn;
        bool await_ready() const
        {
            if (queue().busy)
                return false;
            queue().busy = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle) const { queue().waiting.push_back(handle); }
        void await_resume() const { turn->m_held = true; }
    };

    FileChoiceTurn() = default;
    FileChoiceTurn(const FileChoiceTurn &) = delete;
    FileChoiceTurn &operator=(const FileChoiceTurn &) = delete;
    ~FileChoiceTurn() { release(); }

    Wait wait() { return Wait { this }; }

    // Hands the turn to the next waiting save. Safe to call repeatedly.
    void release()
    {
        if (!std::exchange(m_held, false))
            return;
        Queue &q = queue();
        if (q.waiting.empty()) {
            q.busy = false;
            return;
        }
        const std::coroutine_handle<> next = q.waiting.front();
        q.waiting.pop_front();
        runOnNextTurn([next] { next.resume(); });
    }

private:
    struct Queue
    {
        bool busy = false; // a save holds the turn, or it was handed to one that resumes soon
        std::deque<std::coroutine_handle<>> waiting;
    };
    static Queue &queue()
    {
        static Queue state;
        return state;
    }
    bool m_held = false;
};

} // namespace

// One library file: its item, when it holds a workflow, and its state. The file is opened once:
// its state and time come from the open file, in UTC, which spares a second look-up by path and a
// time zone conversion per file.
struct WorkflowLibrary::FileRead
{
    std::optional<WorkflowItem> item;
    std::optional<FileState> state;

    static FileRead of(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        FileRead read;
        struct stat info;
        if (::fstat(file.handle(), &info) == 0)
            read.state = FileState { changedNsOf(info), qint64(info.st_size) };
        const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
        const std::optional<JSONValue> json = JSONValue::parse(file.readAll());
        if (json && json->isObject() && !(*json)["steps"].isNull())
            read.item = WorkflowItem::fromFile(QUrl::fromLocalFile(path), *json, modified);
        return read;
    }

    // The files' reads in the order of `names`, on the library's pool.
    static QList<FileRead> all(const QDir &dir, const QStringList &names)
    {
        const std::function<FileRead(const QString &)> readOne
            = [&dir](const QString &name) { return of(dir.filePath(name)); };
        return QtConcurrent::blockingMapped(libraryFilePool(), names, readOne);
    }
};

void WorkflowLibrary::Listing::hold(const QString &name, const QString &id)
{
    files.insert(name, ListedFile { id, std::nullopt });
    workflows.insert(id, QUrl::fromLocalFile(QDir(path).filePath(name)));
}

void WorkflowLibrary::Listing::index()
{
    workflows.clear();
    const QDir dir(path);
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        if (file->id && !workflows.contains(*file->id))
            workflows.insert(*file->id, QUrl::fromLocalFile(dir.filePath(file.key())));
    }
}

WorkflowLibrary::FolderRead WorkflowLibrary::readListed(const QString &path)
{
    QDir().mkpath(path);
    const QDir dir(path);
    FolderRead out;
    out.listing.path = path;
    out.listing.takenNs = nowNs();
    const QStringList names = jsonFileNames(dir);
    QList<FileRead> read = FileRead::all(dir, names);
    out.items.reserve(read.size());
    QSet<QString> seen;
    seen.reserve(read.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        std::optional<WorkflowItem> &item = read[i].item;
        out.listing.files.insert(
            names[i], ListedFile { item ? std::optional(item->id) : std::nullopt, read[i].state });
        if (!item || seen.contains(item->id))
            continue;
        seen.insert(item->id);
        out.items.append(std::move(*item));
    }
    out.listing.index();
    return out;
}

WorkflowLibrary::Listing WorkflowLibrary::relisted(const QString &path, const Listing &previous)
{
    QDir().mkpath(path);
    const QDir dir(path);
    Listing listing;
    listing.path = path;
    listing.takenNs = nowNs();
    const bool comparable = previous.path == path;
    QStringList changed;
    for (const QString &name : jsonFileNames(dir)) {
        const auto before = comparable ? previous.files.constFind(name) : previous.files.cend();
        struct stat info;
        if (before != previous.files.cend() && before->state
            && before->state->changedNs < previous.takenNs - changeTimeGrainNs
            && ::stat(QFile::encodeName(dir.filePath(name)).constData(), &info) == 0
            && FileState { changedNsOf(info), qint64(info.st_size) } == *before->state) {
            listing.files.insert(name, *before);
        } else {
            changed.append(name);
        }
    }
    const QList<FileRead> read = FileRead::all(dir, changed);
    for (qsizetype i = 0; i < read.size(); ++i) {
        listing.files.insert(changed[i],
            ListedFile { read[i].item ? std::optional(read[i].item->id) : std::nullopt, read[i].state });
    }
    listing.index();
    return listing;
}

namespace {

// The folder's read, done on a pool thread into `out`. The result is handed over through `out`
// rather than as the future's result: a result stays shared with the future's store, so the first
// change on the main thread would copy all of it.
template<typename T, typename F> QFuture<void> runInto(std::shared_ptr<T> out, F read)
{
    return QtConcurrent::run([out = std::move(out), read = std::move(read)] { *out = read(); });
}

} // namespace

QCoro::Task<WorkflowLibrary::Listing> WorkflowLibrary::relistFolder(Listing previous)
{
    const auto listing = std::make_shared<Listing>();
    // Named: see Gcc12Coroutines.h.
    QFuture<void> read = runInto(
        listing, [path = folder(), previous = std::move(previous)] { return relisted(path, previous); });
    co_await read;
    co_return std::move(*listing);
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
    const auto files = std::make_shared<FolderRead>();
    QFuture<void> filesRead = runInto(files, [path = folder()] { return readListed(path); });
    auto definitionsTask = fetch(runner, "/workflow-definitions");
    auto projectsTask = fetch(runner, "/projects");
    auto schedulesTask = fetch(runner, "/workflow-schedules");
    // Awaited one by one: see Gcc12Coroutines.h.
    co_await filesRead;
    auto definitions = co_await std::move(definitionsTask);
    auto projects = co_await std::move(projectsTask);
    auto schedules = co_await std::move(schedulesTask);
    if (!self || serial != m_loadSerial)
        co_return; // a newer load has started; its result is the one to show
    applyLoad(std::move(*files), definitions, projects, schedules, itemsSerial != m_itemsSerial);
}

void WorkflowLibrary::applyLoad(
    FolderRead read, const Reply &definitions, const Reply &projects, const Reply &schedules, bool keepItems)
{
    m_listing = std::move(read.listing);
    QList<WorkflowItem> merged = std::move(read.items);
    // A list that failed, or came of the wrong shape, keeps the one shown, and the warning says so.
    const auto definitionList = RunnerClient::listIn(definitions, "definitions");
    const auto projectList = RunnerClient::listIn(projects, "projects");
    const auto scheduleList = RunnerClient::listIn(schedules, "schedules");
    std::optional<QString> warning;
    for (const auto *list : { &definitionList, &projectList, &scheduleList })
        if (!*list && !warning)
            warning = WFRunner::message(list->error());
    QSet<QString> fileIds;
    fileIds.reserve(merged.size());
    for (const WorkflowItem &item : std::as_const(merged))
        fileIds.insert(item.id);
    if (definitionList) {
        for (const JSONValue &definition : definitionList->elements()) {
            WorkflowItem item = WorkflowItem::fromRegistry(definition);
            if (!fileIds.contains(item.id))
                merged.append(std::move(item));
        }
    } else {
        for (const WorkflowItem &item : std::as_const(m_items))
            if (item.source == WorkflowItem::Source::Registry && !fileIds.contains(item.id))
                merged.append(item);
    }
    if (projectList)
        setProjects(projectsOf(*projects));
    if (scheduleList)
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
    return readListed(path).items;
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

WorkflowLibrary::IndexedFile WorkflowLibrary::indexedFile(const QString &workflowId) const
{
    if (!m_listing || m_listing->path != folder())
        return {};
    const auto file = m_listing->workflows.constFind(workflowId);
    if (file == m_listing->workflows.cend())
        return { IndexedFile::Kind::None, {} };
    return { IndexedFile::Kind::Listed, *file };
}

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
    const JSONValue &document, WorkflowLibrary *index)
{
    const QString text = wfPrettyText(document);
    if (text.isEmpty())
        return std::unexpected(QStringLiteral("The workflow holds a number that cannot be saved."));
    const QString path = folder();
    if (!QDir().mkpath(path))
        return std::unexpected(QStringLiteral("The folder %1 could not be created.").arg(path));
    const std::optional<QString> given = document["id"].string();
    const QString id = given ? *given : wfNewID(QStringLiteral("wf"));

    // The file that holds the id: the one the listing names while it still holds it, else the
    // folder's first by name; a listing that names none is trusted.
    QString target;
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
    if (listed.kind != IndexedFile::Kind::Unknown)
        index->m_listing->hold(QFileInfo(target).fileName(), id);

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
    const JSONValue &document, const std::optional<SaveOrigin> &origin, bool force)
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
    // The listing is a hint: where it holds no file for this id, the folder is listed again, on a
    // pool thread, so that a file that arrived or took the id since is found before a new one is
    // chosen. One save at a time lists and writes, so the next one lists what this one wrote.
    document = normalized(document);
    QPointer<WorkflowLibrary> guard(this);
    FileChoiceTurn turn;
    FileChoiceTurn::Wait wait = turn.wait();
    co_await wait;
    if (!guard)
        co_return std::unexpected(SaveError::file(QStringLiteral("The library was closed.")));
    if (indexedFile(document["id"].string().value_or(QString())).kind != IndexedFile::Kind::Listed) {
        Listing previous = m_listing.value_or(Listing {});
        Listing listing = co_await relistFolder(std::move(previous));
        if (!guard)
            co_return std::unexpected(SaveError::file(QStringLiteral("The library was closed.")));
        m_listing = std::move(listing);
    }
    std::expected<PreparedSave, SaveError> prepared = checkAndWrite(document, origin, force);
    turn.release();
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
