#pragma once
// A listing of the library folder: its JSON files by name, the workflow each holds and how each
// looked when read, so that a save can tell which file holds an id without parsing the folder
// again. Plain values; the reads run on any thread and touch nothing but their result.
#include "LibraryRecords.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

namespace Pelorin {

// How a file looked when a listing read it: its status change time in nanoseconds and its size.
struct WFFileState
{
    qint64 changedNs = 0;
    qint64 size = 0;
    friend bool operator==(const WFFileState &, const WFFileState &) = default;
};

// One JSON file of a listing: the workflow it holds (none for a file the library skips) and
// its state when read; no state for a file a save chose, which the next listing reads again.
struct WFListedFile
{
    std::optional<QString> id;
    std::optional<WFFileState> state;
};

// What a listing of the folder at `path` found: its JSON files by name, each workflow's file
// (the first by name), and when it was taken, in nanoseconds.
struct WFListing
{
    QString path;
    QMap<QString, WFListedFile> files;
    QHash<QString, QUrl> workflows;
    qint64 takenNs = 0;
    // Records the file `name` as chosen for the workflow `id`, to be read again next time.
    void hold(const QString &name, const QString &id);
    // Fills `workflows` from `files`.
    void index();

    // The folder's listing again, reading only the files that `previous` does not show as they
    // are: new ones, and those whose state differs or changed too shortly before `previous` was
    // taken to tell; any thread.
    static WFListing relisted(const QString &path, const WFListing &previous);
    // relisted() on a pool thread.
    static QCoro::Task<WFListing> relistedOnPool(QString path, WFListing previous);
};

// The folder's workflows in file-name order (the first file of an id wins), and its listing.
struct WFFolderRead
{
    QList<WorkflowItem> items;
    WFListing listing;

    // Any thread; the folder is made when missing.
    static WFFolderRead of(const QString &path);
    // of() on a pool thread, into `out`, which the caller reads once the future has finished.
    static QFuture<void> onPool(std::shared_ptr<WFFolderRead> out, QString path);
};

} // namespace Pelorin
