#pragma once
// A file replaced whole or left untouched: written piece by piece into a hidden temporary beside it,
// moved over the path only by commit(). Widget-free; main thread.
#include <QByteArrayView>
#include <QString>
#include <expected>
#include <memory>

class QSaveFile;

namespace Pelorin {

// Who may read the written file: the umask's default, or only the owner (a secret), from the first
// byte on and also when an existing file with wider access is replaced.
enum class FileAccess { Default, OwnerOnly };

class AtomicFileWriter
{
public:
    // The writer, or the error's text when the file cannot be created.
    static std::expected<std::unique_ptr<AtomicFileWriter>, QString> open(
        const QString &path, FileAccess access = FileAccess::Default);
    ~AtomicFileWriter(); // without commit(), the path stays as it was

    // False once a write failed; error() says why.
    bool write(QByteArrayView bytes);
    std::expected<void, QString> commit();
    QString error() const { return m_error; }

private:
    explicit AtomicFileWriter(std::unique_ptr<QSaveFile> file);

    std::unique_ptr<QSaveFile> m_file;
    QString m_error;
};

// Replaces `path` with `data` atomically; the error's text when it could not.
std::expected<void, QString> writeAtomically(
    const QString &path, QByteArrayView data, FileAccess access = FileAccess::Default);

} // namespace Pelorin
