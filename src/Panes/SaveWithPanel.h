#pragma once
// Exports a file where the user chooses: a modal save dialog offering `suggestedName`, then an
// atomic write (the file is replaced whole or left untouched). Main thread.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <expected>
#include <optional>

class QWidget;

namespace Pelorin {

// Who may read the written file: the umask's default, or only the owner (a secret), from the first
// byte on and also when an existing file with wider access is replaced.
enum class FileAccess { Default, OwnerOnly };

// The path written; nothing when the user cancelled; the write's error text when it failed.
// `nameFilters` as QFileDialog takes them ("JSON (*.json)").
std::expected<std::optional<QString>, QString> saveWithPanel(QWidget *parent, const QByteArray &data,
    const QString &suggestedName, const QStringList &nameFilters, FileAccess access = FileAccess::Default);

// Replaces `path` with `data` atomically; the error's text when it could not.
std::expected<void, QString> writeAtomically(
    const QString &path, const QByteArray &data, FileAccess access = FileAccess::Default);

} // namespace Pelorin
