/*
 * Derives file names from free text, and packs and reads ZIP archives in memory through libzip.
 * zip() lets libzip write into a memory buffer and then reads that buffer back. unzip() refuses in
 * stages: by the size of the data, by the entry count declared in its tail, by libzip's checks on
 * opening, then by each entry's name and each inflated chunk. Both return the whole result or a
 * one-line message, never a partial list or archive. The two closers release archive and file
 * handles on early returns.
 */
#include "WFFiles.h"

#include "Shared/LazyLibrary.h"

#include <QCryptographicHash>
#include <QHash>
#include <QScopeGuard>
#include <QtEndian>
#include <memory>
#include <sys/stat.h>
#include <zip.h>

namespace Pelorin::WFFiles {

namespace {

// libzip, opened with the first archive: the start need not load it.
struct Libzip
{
    LazyLibrary library { "libzip.so.4" };
    PELORIN_LAZY_FUNCTION(library, zip_close);
    PELORIN_LAZY_FUNCTION(library, zip_discard);
    PELORIN_LAZY_FUNCTION(library, zip_error_code_zip);
    PELORIN_LAZY_FUNCTION(library, zip_error_fini);
    PELORIN_LAZY_FUNCTION(library, zip_error_init);
    PELORIN_LAZY_FUNCTION(library, zip_error_strerror);
    PELORIN_LAZY_FUNCTION(library, zip_fclose);
    PELORIN_LAZY_FUNCTION(library, zip_file_add);
    PELORIN_LAZY_FUNCTION(library, zip_file_get_error);
    PELORIN_LAZY_FUNCTION(library, zip_file_get_external_attributes);
    PELORIN_LAZY_FUNCTION(library, zip_fopen_index);
    PELORIN_LAZY_FUNCTION(library, zip_fread);
    PELORIN_LAZY_FUNCTION(library, zip_get_error);
    PELORIN_LAZY_FUNCTION(library, zip_get_num_entries);
    PELORIN_LAZY_FUNCTION(library, zip_open_from_source);
    PELORIN_LAZY_FUNCTION(library, zip_source_buffer);
    PELORIN_LAZY_FUNCTION(library, zip_source_buffer_create);
    PELORIN_LAZY_FUNCTION(library, zip_source_close);
    PELORIN_LAZY_FUNCTION(library, zip_source_error);
    PELORIN_LAZY_FUNCTION(library, zip_source_free);
    PELORIN_LAZY_FUNCTION(library, zip_source_keep);
    PELORIN_LAZY_FUNCTION(library, zip_source_open);
    PELORIN_LAZY_FUNCTION(library, zip_source_read);
    PELORIN_LAZY_FUNCTION(library, zip_source_seek);
    PELORIN_LAZY_FUNCTION(library, zip_source_tell);
    PELORIN_LAZY_FUNCTION(library, zip_stat_index);
    PELORIN_LAZY_FUNCTION(library, zip_stat_init);
};

// Built on the first call and then shared. zip() and unzip() test library.complete() before they
// call through it; the error helpers, isSymlink() and the closers do not test it, so they may be
// used only after that check.
const Libzip &libzip()
{
    static Libzip loaded;
    return loaded;
}

QString libzipMissing(const Libzip &z)
{
    return QStringLiteral("Archives cannot be read or written: ") + z.library.error();
}

// ASCII ranges are spelled out because Qt's letter test would also accept letters such as "é".
bool isSafeChar(char16_t u)
{
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
        || u == u'-';
}

// The text belongs to libzip, so it is copied into a QString here. Call this before
// zip_error_fini() or the discarding of the archive.
QString zipError(zip_error_t *error)
{
    return QString::fromUtf8(libzip().zip_error_strerror(error));
}

QString archiveError(zip_t *archive)
{
    return zipError(libzip().zip_get_error(archive));
}

// Names that could point outside the folder they would be unpacked into.
bool isEscapingName(const QString &name)
{
    if (name.startsWith(u'/') || name.startsWith(u'\\'))
        return true;
    // A drive prefix: "C:x" is refused, "1:x" is not, as the first character must be a letter.
    if (name.size() >= 2 && name.at(1) == u':' && name.at(0).isLetter())
        return true;
    // Both separators split the name, so "a/../b" and "a\..\b" are both caught. A part must equal
    // ".." exactly, so "a..b" passes.
    for (QStringView segment : QStringView(name).split(u'/')) {
        for (QStringView part : segment.split(u'\\')) {
            if (part == u"..")
                return true;
        }
    }
    return false;
}

bool isSymlink(zip_t *archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (libzip().zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    // For entries made on Unix the upper 16 bits hold the file mode. Attributes of 0xA1FF0000
    // shift down to 0xA1FF, whose type bits 0xA000 mark a symbolic link.
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// The largest entry count that any end-of-central-directory record of the archive declares, in
// its classic form or, through its locator, in its ZIP64 form; none when there is no such record.
// Read from the last 64 KiB before libzip reads the whole directory, so that a flood of entries is
// refused for the cost of a look at its tail. Every record that could be the real one counts.
std::optional<quint64> zipDeclaredEntries(const QByteArray &bytes)
{
    // The fixed sizes in the ZIP format of the end record without its comment, the ZIP64 locator
    // and the ZIP64 end record.
    constexpr qsizetype recordSize = 22;
    constexpr qsizetype locatorSize = 20;
    constexpr qsizetype zip64RecordSize = 56;
    // These readers cope with unaligned offsets but check no bounds; each use below must first
    // make sure that the field lies inside `bytes`.
    const auto u16
        = [&](qsizetype at) { return quint64(qFromLittleEndian<quint16>(bytes.constData() + at)); };
    const auto u32
        = [&](qsizetype at) { return quint64(qFromLittleEndian<quint32>(bytes.constData() + at)); };
    const auto u64 = [&](qsizetype at) { return qFromLittleEndian<quint64>(bytes.constData() + at); };
    const auto signature = [&](qsizetype at, quint32 magic) { return u32(at) == magic; };
    std::optional<quint64> most;
    // A comment of up to 0xFFFF bytes may follow the record, which sets how far back it can start.
    // With 100 bytes the scan runs from 78 down to 0; with fewer than 22 it starts below zero and
    // the loop never runs.
    const qsizetype lowest = std::max<qsizetype>(0, bytes.size() - recordSize - 0xFFFF);
    for (qsizetype at = bytes.size() - recordSize; at >= lowest; --at) {
        // The comment length at offset 20 must fit in the data, but the record need not end
        // exactly at the last byte.
        if (!signature(at, 0x06054b50) || at + recordSize + qsizetype(u16(at + 20)) > bytes.size())
            continue;
        // Offsets 8 and 10 hold the entry counts for this disk and for the whole archive; the
        // larger one is taken.
        quint64 count = std::max(u16(at + 8), u16(at + 10));
        if (const qsizetype locator = at - locatorSize;
            locator >= zip64RecordSize && signature(locator, 0x07064b50)) {
            // The offset comes from the archive, so it is compared as unsigned before the cast to
            // qsizetype. The locator test above keeps the subtraction from going below zero.
            const quint64 record = u64(locator + 8);
            // 0xFFFF in the classic record means "see the ZIP64 record", so it is dropped once
            // that record is found: a ZIP64 count of 70 then gives 70, not 65535. Without such a
            // record 0xFFFF stands as the count.
            if (record <= quint64(locator - zip64RecordSize) && signature(qsizetype(record), 0x06064b50))
                count = std::max({ count == 0xFFFF ? 0 : count, u64(qsizetype(record) + 24),
                    u64(qsizetype(record) + 32) });
        }
        most = std::max(most.value_or(0), count);
    }
    return most;
}

// Discards instead of closing, because zip_close() would try to write out an archive abandoned
// halfway.
struct ArchiveCloser
{
    void operator()(zip_t *archive) const { libzip().zip_discard(archive); }
};
struct FileCloser
{
    void operator()(zip_file_t *file) const { libzip().zip_fclose(file); }
};

} // namespace

// "Über uns!" becomes "_ber_uns_". Only an empty name gives "workflow", as a name made up of
// unsafe characters still yields "_". An underscore in the name itself is kept even after a
// replaced run, so "a _b" becomes "a__b".
QString safeFileName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    bool inRun = false;
    for (QChar c : name) {
        if (isSafeChar(c.unicode())) {
            out.append(c);
            inRun = false;
        } else if (!inRun) {
            out.append(u'_');
            inRun = true;
        }
    }
    if (out.isEmpty())
        return QStringLiteral("workflow");
    return out.left(80);
}

// The parts add up to 71 + 1 + 8 = 80 characters, the same limit as safeFileName(). An id over 80
// characters never equals its shortened form and so takes the digest, which covers the full id:
// ids that share their first 80 characters still get different digests.
QString libraryFileName(const QString &id, bool disambiguate)
{
    const QString safe = safeFileName(id);
    if (!disambiguate && safe == id)
        return safe;
    const QByteArray digest = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256);
    return safe.left(71) + u'_' + QString::fromLatin1(digest.first(4).toHex());
}

std::expected<QByteArray, QString> zip(const QList<ZipEntry> &entries)
{
    const Libzip &z = libzip();
    if (!z.library.complete())
        return std::unexpected(libzipMissing(z));
    zip_error_t error;
    z.zip_error_init(&error);
    zip_source_t *buffer = z.zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) {
        const QString message = zipError(&error);
        z.zip_error_fini(&error);
        return std::unexpected(message);
    }
    // The archive frees its source on close; keep it to read the result back.
    z.zip_source_keep(buffer);
    // Drops the reference kept above. Being declared before `archive`, the guard runs after the
    // archive has been discarded.
    const auto freeBuffer = qScopeGuard([buffer, &z] { z.zip_source_free(buffer); });
    std::unique_ptr<zip_t, ArchiveCloser> archive(z.zip_open_from_source(buffer, ZIP_TRUNCATE, &error));
    if (!archive) {
        z.zip_source_free(buffer); // the failed open kept its reference
        const QString message = zipError(&error);
        z.zip_error_fini(&error);
        return std::unexpected(message);
    }
    z.zip_error_fini(&error);
    // libzip reads the entries' bytes at close; hold them until then.
    QList<QByteArray> held;
    held.reserve(entries.size());
    for (const ZipEntry &entry : entries) {
        // The copy shares the caller's bytes, and their address stays the same when `held` grows,
        // so the pointer given to libzip remains good. The final 0 below tells libzip not to free
        // them.
        held.append(entry.bytes);
        zip_source_t *source
            = z.zip_source_buffer(archive.get(), held.last().constData(), held.last().size(), 0);
        if (!source)
            return std::unexpected(archiveError(archive.get()));
        const QByteArray name = entry.name.toUtf8();
        if (z.zip_file_add(archive.get(), name.constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8)
            < 0) {
            // A successful add hands the source to the archive; after a failed one it is still
            // ours to free.
            z.zip_source_free(source);
            return std::unexpected(archiveError(archive.get()));
        }
    }
    // A failed close leaves the archive open, so its error can still be read and the closer then
    // discards it.
    if (z.zip_close(archive.get()) != 0)
        return std::unexpected(archiveError(archive.get()));
    // The successful close has already freed the archive; without release() the closer would free
    // it again.
    archive.release();

    if (z.zip_source_open(buffer) < 0)
        return std::unexpected(zipError(z.zip_source_error(buffer)));
    QByteArray bytes;
    if (z.zip_source_seek(buffer, 0, SEEK_END) == 0) {
        const zip_int64_t size = z.zip_source_tell(buffer);
        if (size > 0 && z.zip_source_seek(buffer, 0, SEEK_SET) == 0) {
            bytes.resize(size);
            // A short read empties `bytes`, so it ends in the same error as a failed seek or a
            // size of zero.
            if (z.zip_source_read(buffer, bytes.data(), zip_uint64_t(size)) != size)
                bytes.clear();
        }
    }
    z.zip_source_close(buffer);
    if (bytes.isEmpty())
        return std::unexpected(QStringLiteral("The archive could not be read back."));
    return bytes;
}

std::expected<QList<ZipEntry>, QString> unzip(
    const QByteArray &bytes, const ZipLimits &limits, const std::function<bool(const QString &)> &wanted)
{
    // The size and the declared count are tested first, as neither needs libzip.
    if (bytes.size() > limits.archiveBytes)
        return std::unexpected(QStringLiteral("The archive is too large."));
    // When no end record is found this check passes, and libzip judges the data on opening.
    if (const auto declared = zipDeclaredEntries(bytes); declared && *declared > quint64(limits.entries))
        return std::unexpected(QStringLiteral("The archive has too many entries."));
    const Libzip &z = libzip();
    if (!z.library.complete())
        return std::unexpected(libzipMissing(z));
    zip_error_t error;
    z.zip_error_init(&error);
    // libzip reads straight from `bytes` without a copy, which works because the archive is gone
    // before this call returns.
    zip_source_t *source = z.zip_source_buffer_create(bytes.constData(), bytes.size(), 0, &error);
    if (!source) {
        const QString message = zipError(&error);
        z.zip_error_fini(&error);
        return std::unexpected(message);
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        z.zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive && z.zip_error_code_zip(&error) == ZIP_ER_EXISTS) {
        // A name used twice (a file added again to an archive): read as when unpacked, the later
        // entry wins. Only the consistency check refuses such an archive.
        z.zip_error_fini(&error);
        z.zip_error_init(&error);
        // A failed open leaves `source` with this function, so it can be used again here, and must
        // be freed below if this attempt fails too. After a success the archive owns it.
        archive.reset(z.zip_open_from_source(source, ZIP_RDONLY, &error));
    }
    if (!archive) {
        const QString message = zipError(&error);
        z.zip_error_fini(&error);
        z.zip_source_free(source);
        return std::unexpected(message);
    }
    z.zip_error_fini(&error);

    // Counted again from what libzip really read, since the tail only says what the archive
    // declares.
    const zip_int64_t count = z.zip_get_num_entries(archive.get(), 0);
    if (count < 0 || count > limits.entries)
        return std::unexpected(QStringLiteral("The archive has too many entries."));

    QList<ZipEntry> out;
    QHash<QString, qsizetype> placed; // name → index in `out`
    qint64 total = 0;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_t stat;
        z.zip_stat_init(&stat);
        // With this flag libzip returns names as UTF-8, converting them where needed, which suits
        // the fromUtf8() below.
        if (z.zip_stat_index(archive.get(), i, ZIP_FL_ENC_GUESS, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            return std::unexpected(archiveError(archive.get()));
        const QString name = QString::fromUtf8(stat.name);
        // The name and link checks stay ahead of the folder and `wanted` tests, so an entry that
        // would be skipped can still refuse the archive.
        if (name.isEmpty() || isEscapingName(name))
            return std::unexpected(QStringLiteral("The archive names a file outside its folder."));
        if (isSymlink(archive.get(), i))
            return std::unexpected(QStringLiteral("The archive holds a symbolic link."));
        if (name.endsWith(u'/'))
            continue;
        if (wanted && !wanted(name))
            continue;
        std::unique_ptr<zip_file_t, FileCloser> file(z.zip_fopen_index(archive.get(), i, 0));
        if (!file)
            return std::unexpected(archiveError(archive.get()));
        // An unknown compressed size counts as 0, so such an entry is refused once it inflates
        // past the ratio floor.
        const qint64 packed = (stat.valid & ZIP_STAT_COMP_SIZE) ? qint64(stat.comp_size) : 0;
        QByteArray inflated;
        for (;;) {
            const zip_int64_t read = z.zip_fread(file.get(), chunk.data(), zip_uint64_t(chunk.size()));
            if (read < 0)
                return std::unexpected(zipError(z.zip_file_get_error(file.get())));
            if (read == 0)
                break;
            // The total runs across all entries read, including those a later duplicate replaces.
            total += read;
            if (inflated.size() + read > limits.entryBytes || total > limits.totalBytes)
                return std::unexpected(QStringLiteral("The archive inflates beyond its limits."));
            inflated.append(chunk.constData(), read);
            // With the default limits, 10,000 packed bytes may grow to 2,000,000. An entry of
            // 4,000 packed bytes is refused as soon as it passes 1 MiB, since 200 times its size
            // is only 800,000.
            if (inflated.size() > limits.ratioFloor && inflated.size() > packed * limits.ratio)
                return std::unexpected(QStringLiteral("The archive inflates beyond its limits."));
        }
        // An index is kept instead of a pointer, because `out` may move its elements as it grows.
        if (const auto earlier = placed.constFind(name); earlier != placed.cend()) {
            out[*earlier].bytes = inflated;
        } else {
            placed.insert(name, out.size());
            out.append({ name, inflated });
        }
    }
    return out;
}

} // namespace Pelorin::WFFiles
