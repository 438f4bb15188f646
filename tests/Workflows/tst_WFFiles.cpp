/*
 * Checks how workflow ids become file names, how archives are written and read back, and which
 * archives are refused. Ordinary archives go through WFFiles::zip() and unzip(). The awkward ones
 * are built with libzip directly by rawZip(), and declaring() and asZip64() then patch the bytes
 * of the end record to make it claim another entry count. smallLimits() keeps the caps low enough
 * for a few KiB of noise() to go past them.
 */
#include "TestRegistry.h"
#include "Workflows/WFFiles.h"

#include <QCryptographicHash>
#include <QTest>
#include <QtEndian>
#include <limits>
#include <sys/stat.h>
#include <zip.h>

using namespace Pelorin;
using WFFiles::ZipEntry;
using WFFiles::ZipLimits;

namespace {

// The entry's bytes are not copied when it is added to an archive, so they must stay alive until
// the archive has been closed.
struct RawEntry
{
    QByteArray name;
    QByteArray bytes;
    bool symlink = false;
};

// Archives as another tool may write them, names and attributes unchecked.
QByteArray rawZip(const QList<RawEntry> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // Closing the archive gives up one reference to the buffer. This extra one keeps it readable
    // afterwards and is released by zip_source_free() below.
    zip_source_keep(buffer);
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    for (const RawEntry &entry : entries) {
        // The final 0 tells libzip that it does not own the data. It reads the bytes only when the
        // archive is closed, and the entries outlive that.
        zip_source_t *source = zip_source_buffer(archive, entry.bytes.constData(), entry.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, 0);
        if (index < 0)
            qFatal("cannot add %s", entry.name.constData());
        // The Unix file mode sits in the upper 16 bits of the external attributes, hence the
        // shift. This is what makes the entry a symbolic link, with its bytes as the target.
        if (entry.symlink)
            zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
    }
    // The archive is really written here; until then the buffer holds nothing to read.
    if (zip_close(archive) != 0)
        qFatal("cannot write the archive");
    zip_source_open(buffer);
    // Seeking to the end gives the size for the result, and seeking back to the start is needed
    // before reading.
    zip_source_seek(buffer, 0, SEEK_END);
    QByteArray bytes(zip_source_tell(buffer), Qt::Uninitialized);
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

// Long ids: 71 characters, "_" and the digest's first 8 hex digits.
QString hashed(const QString &id)
{
    // The first 4 digest bytes give 8 hex digits, so the whole name has 71 + 1 + 8 = 80
    // characters. The digest is taken from the full id, so ids that differ only after the cut
    // still get different names.
    const QByteArray digest = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256);
    return id.left(71) + u'_' + QString::fromLatin1(digest.first(4).toHex());
}

// The archive with its end record's entry counts set to `count` (it has no comment).
QByteArray declaring(QByteArray archive, quint16 count)
{
    // Without a comment the end record is the last 22 bytes. Its entry count stands there twice,
    // for this disk and in total, at offsets 8 and 10, and both are changed so that they agree.
    // The archive is passed by value, so the caller's stays as it was.
    const qsizetype record = archive.size() - 22;
    qToLittleEndian(count, archive.data() + record + 8);
    qToLittleEndian(count, archive.data() + record + 10);
    return archive;
}

// The archive with its end record in ZIP64 form (a ZIP64 record and its locator before a classic
// record whose counts say "see ZIP64"), the ZIP64 record declaring `count` entries.
QByteArray asZip64(const QByteArray &archive, quint64 count)
{
    // Start of the classic end record and, as nothing lies between them, also the end of the
    // directory.
    const qsizetype at = archive.size() - 22;
    const quint64 directorySize = qFromLittleEndian<quint32>(archive.constData() + at + 12);
    const quint64 directoryOffset = qFromLittleEndian<quint32>(archive.constData() + at + 16);
    QByteArray zip64(56, '\0');
    qToLittleEndian<quint32>(0x06064b50, zip64.data());
    // The record gives its own size without the signature and this field: 56 - 12 = 44.
    qToLittleEndian<quint64>(44, zip64.data() + 4);
    qToLittleEndian<quint16>(45, zip64.data() + 12);
    qToLittleEndian<quint16>(45, zip64.data() + 14);
    qToLittleEndian(count, zip64.data() + 24);
    qToLittleEndian(count, zip64.data() + 32);
    qToLittleEndian(directorySize, zip64.data() + 40);
    qToLittleEndian(directoryOffset, zip64.data() + 48);
    QByteArray locator(20, '\0');
    qToLittleEndian<quint32>(0x07064b50, locator.data());
    // The ZIP64 record is inserted exactly where the classic one began, so the locator points to
    // that offset.
    qToLittleEndian<quint64>(at, locator.data() + 8);
    qToLittleEndian<quint32>(1, locator.data() + 16);
    // Everything up to the end record stays in place, so the directory offset copied above remains
    // right. Only the last 22 bytes are taken from the patched archive.
    return archive.first(at) + zip64 + locator + declaring(archive, 0xFFFF).sliced(at);
}

// Two entries within the limit for one can still break the limit for all: 30 + 30 KiB is over 48,
// while each is under 32.
ZipLimits smallLimits()
{
    ZipLimits limits;
    limits.archiveBytes = 64 * 1024;
    limits.entries = 4;
    limits.entryBytes = 32 * 1024;
    limits.totalBytes = 48 * 1024;
    limits.ratioFloor = 8 * 1024;
    limits.ratio = 20;
    return limits;
}

// The same size and seed give the same bytes. The unsigned arithmetic wraps around, and only the
// top byte of each step is used. Such data hardly compresses, so it can reach a size limit without
// reaching the compression ratio limit.
QByteArray noise(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    return bytes;
}

} // namespace

class tst_WFFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileNames_data();
    void fileNames();
    void zipRoundTripKeepsOrderAndReplacesRepeats();
    void unzipSkipsFoldersAndUnwantedEntries();
    void unzipRefusesHostileArchives_data();
    void unzipRefusesHostileArchives();
    void unzipCountsEntriesBeforeReadingTheDirectory();
    void unzipTakesTheLaterOfEntriesNamedAlike();
};

// "plain" is the library name without forced disambiguation and "disambiguated" the one with it.
// The two differ only for the id that is already safe and short.
void tst_WFFiles::fileNames_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("safe");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("disambiguated");
    const QString letters120 = QString(120, u'x');
    const QString safe90 = QString(90, u'k');
    QTest::newRow("empty") << ""
                           << "workflow"
                           << "workflow_e3b0c442"
                           << "workflow_e3b0c442";
    // Three spaces become a single "_", so a run of unsafe characters is replaced as one. The
    // second underscore in the longer names is the one before the digest.
    QTest::newRow("spaces") << "   "
                            << "_"
                            << "__0aad7da7"
                            << "__0aad7da7";
    QTest::newRow("slashes") << "a b/c"
                             << "a_b_c"
                             << "a_b_c_539138d5"
                             << "a_b_c_539138d5";
    QTest::newRow("dot") << "my.flow"
                         << "my_flow"
                         << "my_flow_e070bd5f"
                         << "my_flow_e070bd5f";
    // An id that needed no change keeps its plain name and gets the digest only on request.
    QTest::newRow("safe id") << "abc"
                             << "abc"
                             << "abc"
                             << "abc_ba7816bf";
    QTest::newRow("space") << "a b"
                           << "a_b"
                           << "a_b_c8687a08"
                           << "a_b_c8687a08";
    // "a b" and "a/b" both turn into "a_b"; the digest of the original id is what keeps their
    // files apart.
    QTest::newRow("other unsafe") << "a/b"
                                  << "a_b"
                                  << "a_b_c14cddc0"
                                  << "a_b_c14cddc0";
    // Cutting loses part of the id, so a long one gets the digest even when all its characters are
    // allowed. The safe name alone is just cut to 80.
    QTest::newRow("120 letters") << letters120 << letters120.left(80) << hashed(letters120)
                                 << hashed(letters120);
    QTest::newRow("90 safe") << safe90 << safe90.left(80) << hashed(safe90) << hashed(safe90);
}

void tst_WFFiles::fileNames()
{
    QFETCH(QString, id);
    QFETCH(QString, safe);
    QFETCH(QString, plain);
    QFETCH(QString, disambiguated);
    QCOMPARE(WFFiles::safeFileName(id), safe);
    QCOMPARE(WFFiles::libraryFileName(id, false), plain);
    QCOMPARE(WFFiles::libraryFileName(id, true), disambiguated);
    // The digest must fit within the limit, not be added on top of it.
    QVERIFY(WFFiles::libraryFileName(id, true).size() <= 80);
}

void tst_WFFiles::zipRoundTripKeepsOrderAndReplacesRepeats()
{
    // "b.json" appears twice. The later content wins but takes the place of the first, so the
    // order read back is b2, a, big. The last entry is 200 KiB of one letter, which the default
    // limits must still let through.
    const QList<ZipEntry> entries { { "b.json", "{\"id\":\"b\"}" }, { "a.json", "{\"id\":\"a\"}" },
        { "b.json", "{\"id\":\"b2\"}" }, { "big.json", QByteArray(200 * 1024, 'z') } };
    const auto bytes = WFFiles::zip(entries);
    QVERIFY2(bytes, bytes ? "" : qPrintable(bytes.error())); // the text is built even on success
    QVERIFY(bytes->size() < 10 * 1024); // deflated, not stored
    const auto read = WFFiles::unzip(*bytes);
    QVERIFY2(read, read ? "" : qPrintable(read.error())); // the text is built even on success
    const QList<ZipEntry> expected { entries[2], entries[1], entries[3] };
    QCOMPARE(*read, expected);
}

void tst_WFFiles::unzipSkipsFoldersAndUnwantedEntries()
{
    // The folder entry "nested/" gives no result of its own. The filter sees the whole path, which
    // is how it can turn down "__MACOSX", and the files keep their folders in their names.
    const QByteArray archive = rawZip({ { "nested/", "" }, { "nested/deep/one.JSON", "1" },
        { "__MACOSX/nested/._one.json", "junk" }, { "readme.txt", "text" }, { "two.json", "2" } });
    const auto read = WFFiles::unzip(archive, {}, [](const QString &name) {
        return name.endsWith(u".json", Qt::CaseInsensitive) && !name.contains(u"__MACOSX");
    });
    QVERIFY2(read, read ? "" : qPrintable(read.error())); // the text is built even on success
    const QList<ZipEntry> expected { { "nested/deep/one.JSON", "1" }, { "two.json", "2" } };
    QCOMPARE(*read, expected);
}

void tst_WFFiles::unzipRefusesHostileArchives_data()
{
    QTest::addColumn<QByteArray>("archive");
    // Base for the truncated and the corrupt rows. The 4000 bytes of noise make up most of the
    // archive, so its middle falls inside b.json.
    const QByteArray good = rawZip({ { "a.json", "{}" }, { "b.json", noise(4000, 1) } });
    // Only the second name climbs out, yet the whole archive has to be refused, not just that
    // entry.
    QTest::newRow("parent segment") << rawZip({ { "a.json", "{}" }, { "x/../../b.json", "{}" } });
    QTest::newRow("absolute") << rawZip({ { "/etc/b.json", "{}" } });
    // A backslash has to count as a separator too, or this would pass as one odd file name.
    QTest::newRow("backslash parent") << rawZip({ { "x\\..\\b.json", "{}" } });
    QTest::newRow("drive") << rawZip({ { "C:/b.json", "{}" } });
    QTest::newRow("symlink") << rawZip({ { "link.json", "/etc/passwd", true } });
    // 16 KiB is above the 8 KiB floor from which the ratio counts, and a single repeated character
    // shrinks far beyond 20 to 1. The size limits alone would allow it.
    QTest::newRow("bomb") << rawZip({ { "bomb.json", QByteArray(16 * 1024, '0') } });
    // 33 KiB against a limit of 32. As noise it does not trip the ratio first, and the archive
    // stays below 64 KiB.
    QTest::newRow("entry too big") << rawZip({ { "big.json", noise(33 * 1024, 2) } });
    QTest::newRow("all too big") << rawZip(
        { { "a.json", noise(30 * 1024, 3) }, { "b.json", noise(30 * 1024, 4) } });
    QTest::newRow("too many entries") << rawZip(
        { { "1.json", "" }, { "2.json", "" }, { "3.json", "" }, { "4.json", "" }, { "5.json", "" } });
    QTest::newRow("archive too big") << noise(65 * 1024, 5);
    // Cutting 30 bytes takes away the whole 22-byte end record and a piece of the directory.
    QTest::newRow("truncated") << good.first(good.size() - 30);
    QTest::newRow("not an archive") << QByteArray("{\"steps\":[]}");
    QByteArray corrupt = good;
    const qsizetype middle = good.size() / 2; // inside b.json's data: its checksum fails
    // XOR with a value other than zero always changes the byte, whatever it was.
    corrupt[middle] = char(corrupt[middle] ^ 0x5a);
    QTest::newRow("corrupt entry") << corrupt;
}

void tst_WFFiles::unzipRefusesHostileArchives()
{
    QFETCH(QByteArray, archive);
    const auto read = WFFiles::unzip(archive, smallLimits());
    QVERIFY(!read);
    // Only the presence of a message is checked, as the reasons differ from row to row.
    QVERIFY(!read.error().isEmpty());
}

void tst_WFFiles::unzipCountsEntriesBeforeReadingTheDirectory()
{
    // The directory really holds two entries, so a reader that counted them itself would stay
    // under the cap and accept these archives.
    const QByteArray good = rawZip({ { "a.json", "{}" }, { "b.json", "[]" } });
    const QList<ZipEntry> entries { { "a.json", "{}" }, { "b.json", "[]" } };
    // End records claiming more entries than the cap (4) and than the directory holds: refused on
    // the claim alone, without reading the directory.
    for (const QByteArray &archive : { declaring(good, 5), declaring(good, 0xFFFF), asZip64(good, 5),
             asZip64(good, 1'000'000), asZip64(good, std::numeric_limits<quint64>::max()) }) {
        const auto read = WFFiles::unzip(archive, smallLimits());
        QVERIFY(!read);
        QCOMPARE(read.error(), "The archive has too many entries.");
    }
    // A ZIP64 end record that tells the truth reads like the classic one.
    const auto read = WFFiles::unzip(asZip64(good, 2), smallLimits());
    QVERIFY2(read, read ? "" : qPrintable(read.error())); // the text is built even on success
    QCOMPARE(*read, entries);
}

void tst_WFFiles::unzipTakesTheLaterOfEntriesNamedAlike()
{
    // Written as "x.json" and renamed in place: libzip itself never writes a name twice.
    QByteArray archive = rawZip({ { "a.json", "1" }, { "b.json", "2" }, { "x.json", "3" } });
    // Both names have six characters, so no offset moves. The name stands in the entry's own
    // header and in the directory, and replace() changes both. The checksum covers only the
    // content, so it still fits.
    archive.replace("x.json", "a.json");
    const auto read = WFFiles::unzip(archive);
    QVERIFY2(read, read ? "" : qPrintable(read.error())); // the text is built even on success
    // The later content "3" takes the first place, the same rule that zip() follows for repeated
    // names.
    const QList<ZipEntry> expected { { "a.json", "3" }, { "b.json", "2" } };
    QCOMPARE(*read, expected);
}

PELORIN_TEST(tst_WFFiles)
#include "tst_WFFiles.moc"
