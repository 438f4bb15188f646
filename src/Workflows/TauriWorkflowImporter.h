#pragma once
// The workflows the previous desktop app kept in its web view's local storage. Its data folder is
// only copied from, never opened as a database or changed: each database is copied with its
// "-wal" and "-shm" companions into a private temporary folder, read there, and the folder is
// removed on every path. Stateless; every function runs its file work on the calling thread and
// may run on any thread (callers run scan() off the main thread). Failures are silent: a database
// that cannot be read is passed over.
#include "Shared/JSONValue.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace Pelorin::TauriWorkflowImporter {

struct Found
{
    QList<JSONValue> workflows; // the stored entries with a non-null "steps", in stored order
    QString source; // the previous app's database (not the copy)
};

// The previous app's data folder: "com.pelorin.app" in $XDG_DATA_HOME, or in ~/.local/share when
// that variable is unset or not absolute.
QString dataFolder();
// Every "localstorage.sqlite3" below the data folder (at most 8 folders deep, no symbolic links
// followed), then every "*.localstorage" directly in its "localstorage" folder; newest first by
// modification time, a file without one last, equal times in that order.
QStringList databases();
// The text stored under `key` in a database's ItemTable: UTF-16LE when that decodes to text that
// starts with "{", else UTF-8; nothing when anything fails.
std::optional<QString> readValue(const QString &database, const QString &key);
// The workflows of the newest database that holds at least one.
std::optional<Found> scan();
// The sample workflows the previous app shipped.
const QSet<QString> &sampleIDs();

} // namespace Pelorin::TauriWorkflowImporter
