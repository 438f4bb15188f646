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

// The path written; nothing when the user cancelled; the write's error text when it failed.
// `nameFilters` as QFileDialog takes them ("JSON (*.json)").
std::expected<std::optional<QString>, QString> saveWithPanel(
    QWidget *parent, const QByteArray &data, const QString &suggestedName, const QStringList &nameFilters);

// Replaces `path` with `data` atomically; the error's text when it could not.
std::expected<void, QString> writeAtomically(const QString &path, const QByteArray &data);

} // namespace Pelorin
