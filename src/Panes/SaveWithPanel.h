#pragma once
// Exports a file where the user chooses: a modal save dialog offering `suggestedName`, then an
// atomic write (the file is replaced whole or left untouched). Main thread.
#include "Panes/AtomicFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <expected>
#include <optional>

class QWidget;

namespace Pelorin {

// The path written; nothing when the user cancelled; the write's error text when it failed.
// `nameFilters` as QFileDialog takes them ("JSON (*.json)").
std::expected<std::optional<QString>, QString> saveWithPanel(QWidget *parent, const QByteArray &data,
    const QString &suggestedName, const QStringList &nameFilters, FileAccess access = FileAccess::Default);

// The path the user chose in a modal save dialog offering `suggestedName`; nothing when cancelled.
std::optional<QString> chooseSavePath(
    QWidget *parent, const QString &suggestedName, const QStringList &nameFilters);

} // namespace Pelorin
