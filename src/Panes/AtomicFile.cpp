/*
 * Writes through a QSaveFile, whose temporary takes the path's place only when commit() succeeds.
 * The first failed write is remembered and cancels the file, so later calls to write() and
 * commit() fail as well. writeAtomically() runs open, write and commit in that order for data
 * already in memory.
 */
#include "Panes/AtomicFile.h"

#include <QSaveFile>

namespace Pelorin {

AtomicFileWriter::AtomicFileWriter(std::unique_ptr<QSaveFile> file)
    : m_file(std::move(file))
{ }

AtomicFileWriter::~AtomicFileWriter()
{
    // commit() closes the file, so only a writer that never got that far discards its temporary
    // here.
    if (m_file && m_file->isOpen())
        m_file->cancelWriting();
}

std::expected<std::unique_ptr<AtomicFileWriter>, QString> AtomicFileWriter::open(
    const QString &path, FileAccess access)
{
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        return std::unexpected(file->errorString());
    // Before the first byte, so a secret is never readable by others, even for a moment.
    if (access == FileAccess::OwnerOnly
        && !file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        // Copied before the cancel, so the caller gets the text of the failed permission change.
        const QString error = file->errorString();
        file->cancelWriting();
        return std::unexpected(error);
    }
    return std::unique_ptr<AtomicFileWriter>(new AtomicFileWriter(std::move(file)));
}

bool AtomicFileWriter::write(QByteArrayView bytes)
{
    if (!m_error.isEmpty() || !m_file->isOpen())
        return false;
    // A short write counts as a failure too, since the rest of the bytes would be missing from the
    // file.
    if (m_file->write(bytes.data(), bytes.size()) == bytes.size())
        return true;
    m_error = m_file->errorString();
    m_file->cancelWriting();
    return false;
}

std::expected<void, QString> AtomicFileWriter::commit()
{
    if (!m_error.isEmpty())
        return std::unexpected(m_error);
    if (!m_file->commit()) {
        m_error = m_file->errorString();
        return std::unexpected(m_error);
    }
    return {};
}

std::expected<void, QString> writeAtomically(const QString &path, QByteArrayView data, FileAccess access)
{
    auto file = AtomicFileWriter::open(path, access);
    if (!file)
        return std::unexpected(file.error());
    if (!(*file)->write(data))
        return std::unexpected((*file)->error());
    return (*file)->commit();
}

} // namespace Pelorin
