#pragma once
// File names of library and export files, and workflow ZIP archives packed and read in memory:
// nothing is written to or extracted onto disk, and no archive tool is run.
#include <QByteArray>
#include <QList>
#include <QString>
#include <expected>
#include <functional>

namespace Pelorin::WFFiles {

// Each run of characters other than ASCII letters, digits, "_" and "-" becomes one "_"; the first
// 80 characters; "workflow" when nothing is left.
QString safeFileName(const QString &name);
// The library file name of a workflow id, without ".json". A file-safe id of at most 80 characters
// is its own name unless `disambiguate`; otherwise the first 71 characters of the safe form, "_"
// and the first 8 hex digits of the id's SHA-256, so ids that differ only in unsafe characters or
// in letter case can still get names of their own.
QString libraryFileName(const QString &id, bool disambiguate);

struct ZipEntry
{
    QString name; // path inside the archive, "/" separated
    QByteArray bytes;
    friend bool operator==(const ZipEntry &, const ZipEntry &) = default;
};

// What a read archive may hold. A hostile archive (a bomb, a flood of entries) is refused before
// it can take the memory or the time its headers ask for; inflated bytes are counted as they come,
// never taken from the declared sizes.
struct ZipLimits
{
    static constexpr qint64 MiB = 1024 * 1024;
    qint64 archiveBytes = 256 * MiB;
    qint64 entries = 10000;
    qint64 entryBytes = 64 * MiB;
    qint64 totalBytes = 256 * MiB;
    qint64 ratioFloor = 1 * MiB; // an entry inflated past this size ...
    qint64 ratio = 200; // ... may not be more than this many times its compressed size
};

// A deflated archive of the entries in order; an entry named like an earlier one replaces it.
std::expected<QByteArray, QString> zip(const QList<ZipEntry> &entries);

// The file entries of an archive in central-directory order, inflated in memory; folders are left
// out, and so is every entry `wanted` refuses (uninflated, but still checked). An entry named like
// an earlier one replaces it, in the earlier one's place. A symbolic link, an absolute name, a ".."
// segment, an entry that cannot be read (encrypted, corrupt), or anything over the limits refuses
// the whole archive with a one-line reason.
std::expected<QList<ZipEntry>, QString> unzip(const QByteArray &archive, const ZipLimits &limits = {},
    const std::function<bool(const QString &name)> &wanted = {});

} // namespace Pelorin::WFFiles
