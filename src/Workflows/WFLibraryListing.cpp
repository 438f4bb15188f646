#include "WFLibraryListing.h"

#include "Shared/JSONValue.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QThreadPool>
#include <QtConcurrentMap>
#include <QtConcurrentRun>
#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

#include <sys/stat.h>

namespace Pelorin {

namespace {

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

// One library file: its item, when it holds a workflow, and its state. The file is opened once:
// its state and time come from the open file, in UTC, which spares a second look-up by path and a
// time zone conversion per file.
struct FileRead
{
    std::optional<WorkflowItem> item;
    std::optional<WFFileState> state;

    static FileRead of(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        FileRead read;
        struct stat info;
        if (::fstat(file.handle(), &info) == 0)
            read.state = WFFileState { changedNsOf(info), qint64(info.st_size) };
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

// The folder's read, done on a pool thread into `out`. The result is handed over through `out`
// rather than as the future's result: a result stays shared with the future's store, so the first
// change on the main thread would copy all of it.
template<typename T, typename F> QFuture<void> runInto(std::shared_ptr<T> out, F read)
{
    return QtConcurrent::run([out = std::move(out), read = std::move(read)] { *out = read(); });
}

} // namespace

void WFListing::hold(const QString &name, const QString &id)
{
    files.insert(name, WFListedFile { id, std::nullopt });
    workflows.insert(id, QUrl::fromLocalFile(QDir(path).filePath(name)));
}

void WFListing::index()
{
    workflows.clear();
    const QDir dir(path);
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        if (file->id && !workflows.contains(*file->id))
            workflows.insert(*file->id, QUrl::fromLocalFile(dir.filePath(file.key())));
    }
}

WFFolderRead WFFolderRead::of(const QString &path)
{
    QDir().mkpath(path);
    const QDir dir(path);
    WFFolderRead out;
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
            names[i], WFListedFile { item ? std::optional(item->id) : std::nullopt, read[i].state });
        if (!item || seen.contains(item->id))
            continue;
        seen.insert(item->id);
        out.items.append(std::move(*item));
    }
    out.listing.index();
    return out;
}

WFListing WFListing::relisted(const QString &path, const WFListing &previous)
{
    QDir().mkpath(path);
    const QDir dir(path);
    WFListing listing;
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
            && WFFileState { changedNsOf(info), qint64(info.st_size) } == *before->state) {
            listing.files.insert(name, *before);
        } else {
            changed.append(name);
        }
    }
    const QList<FileRead> read = FileRead::all(dir, changed);
    for (qsizetype i = 0; i < read.size(); ++i) {
        listing.files.insert(changed[i],
            WFListedFile { read[i].item ? std::optional(read[i].item->id) : std::nullopt, read[i].state });
    }
    listing.index();
    return listing;
}

QCoro::Task<WFListing> WFListing::relistedOnPool(QString path, WFListing previous)
{
    const auto listing = std::make_shared<WFListing>();
    // Named: see Gcc12Coroutines.h.
    QFuture<void> read = runInto(listing,
        [path = std::move(path), previous = std::move(previous)] { return relisted(path, previous); });
    co_await read;
    co_return std::move(*listing);
}

QFuture<void> WFFolderRead::onPool(std::shared_ptr<WFFolderRead> out, QString path)
{
    return runInto(std::move(out), [path = std::move(path)] { return of(path); });
}

} // namespace Pelorin
