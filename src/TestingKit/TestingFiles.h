#pragma once
// Files the testing pages hand to the user and take from them: bytes saved where the user chooses
// (atomically, replacing a file), and a JSON file opened to import. The panels are modal; tests
// inject the chooser. Called on the main thread; an opened file is read and parsed on a worker.
#include "Shared/JSONValue.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <expected>
#include <functional>
#include <optional>

class QWidget;

namespace Pelorin::TestingDownload {

using SaveChooser = std::function<std::optional<QString>(
    QWidget *parent, const QString &suggestedName, const QStringList &nameFilters)>;
using OpenChooser = std::function<std::optional<QString>(QWidget *parent, const QStringList &nameFilters)>;

// The one filter of the suggested name's extension ("Markdown document (*.md)"); none, so any
// type, without an extension or for one the system does not know.
QStringList nameFilters(const QString &suggestedName);
// True when written, false when the user cancelled; the write's error text when it failed.
std::expected<bool, QString> save(
    QWidget *parent, const QByteArray &data, const QString &suggestedName, SaveChooser choose = {});
// The parsed file (any JSON value at the top), nothing when the user cancelled; one line for a
// file that cannot be read or is not JSON. The file (up to 64 MiB) is read and parsed off the main
// thread, so the window keeps drawing meanwhile.
QCoro::Task<std::expected<std::optional<JSONValue>, QString>> openJSON(
    QWidget *parent, OpenChooser choose = {});
// Replaces the clipboard's content with plain text.
void copyText(const QString &text);
// The reading and parsing of openJSON(); any thread.
std::expected<JSONValue, QString> readJSON(const QString &path);

} // namespace Pelorin::TestingDownload
