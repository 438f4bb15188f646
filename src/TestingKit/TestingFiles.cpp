/*
 * Moves testing data between memory and files the user picks: save() asks for a path and writes
 * bytes to it, openJSON() asks for one and parses the file on a worker thread. A chooser passed in
 * takes the place of the file dialog. Cancelling is kept apart from failing: it is a successful
 * result holding false or an empty optional, while an error carries its text.
 */
#include "TestingKit/TestingFiles.h"

#include "Shared/OutsideText.h"

#include <QClipboard>
#include <QCoroFuture>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QtConcurrentRun>

namespace Pelorin::TestingDownload {

namespace {

// JSON files are read whole; a larger one is not an export of ours.
constexpr qint64 maxJSONBytes = 64 * 1024 * 1024;

std::optional<QString> choosePath(QWidget *parent, const QStringList &filters, QFileDialog::AcceptMode mode,
    const QString &suggestedName = {})
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    // AnyFile accepts a name that doesn't exist yet, which saving needs; ExistingFile holds
    // opening to a file that is there.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    if (!suggestedName.isEmpty())
        dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// The file is replaced whole or left as it was.
std::expected<void, QString> writeWhole(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    // A short write counts as a failure. Until commit() succeeds the data is only in a temporary
    // file, which is discarded on the early return.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return std::unexpected(file.errorString());
    return {};
}

} // namespace

QStringList nameFilters(const QString &suggestedName)
{
    // Only the last suffix counts: "run.tar.gz" filters on *.gz.
    const QString suffix = QFileInfo(suggestedName).suffix();
    if (suffix.isEmpty())
        return {};
    // Matching by extension looks at the name alone, since no file need exist under it. An unknown
    // extension gives the default type and so no filter.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(suggestedName, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return {};
    return { type.comment() + u" (*." + suffix + u')' };
}

std::expected<bool, QString> save(
    QWidget *parent, const QByteArray &data, const QString &suggestedName, SaveChooser choose)
{
    const QStringList filters = nameFilters(suggestedName);
    const std::optional<QString> path = choose
        ? choose(parent, suggestedName, filters)
        : choosePath(parent, filters, QFileDialog::AcceptSave, suggestedName);
    if (!path || path->isEmpty())
        return false;
    if (auto written = writeWhole(*path, data); !written)
        return std::unexpected(written.error());
    return true;
}

void copyText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

// Uses no widget and no shared state, which lets openJSON() run it off the main thread.
std::expected<JSONValue, QString> readJSON(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(OutsideText::sentence(QStringLiteral("Couldn't read \u201C%1\u201D: %2"),
            QFileInfo(path).fileName(), file.errorString()));
    // Checked before readAll(), so an oversized file is never loaded. Exactly 67108864 bytes still
    // passes.
    if (file.size() > maxJSONBytes)
        return std::unexpected(OutsideText::sentence(
            QStringLiteral("\u201C%1\u201D is too large to import."), QFileInfo(path).fileName()));
    std::optional<JSONValue> value = JSONValue::parse(file.readAll());
    if (!value)
        return std::unexpected(OutsideText::sentence(
            QStringLiteral("\u201C%1\u201D isn't a JSON file."), QFileInfo(path).fileName()));
    return std::move(*value);
}

// The chooser runs on the caller's thread before the first suspension, and parent isn't used after
// it.
QCoro::Task<std::expected<std::optional<JSONValue>, QString>> openJSON(QWidget *parent, OpenChooser choose)
{
    const QStringList filters { QStringLiteral("JSON (*.json)") };
    const std::optional<QString> path
        = choose ? choose(parent, filters) : choosePath(parent, filters, QFileDialog::AcceptOpen);
    if (!path || path->isEmpty())
        co_return std::optional<JSONValue>();
    // Named: see Gcc12Coroutines.h.
    QFuture<std::expected<JSONValue, QString>> read = QtConcurrent::run(readJSON, *path);
    std::expected<JSONValue, QString> value = co_await read;
    if (!value)
        co_return std::unexpected(value.error());
    // The filled optional tells a parsed file from the empty one returned on cancelling.
    co_return std::optional<JSONValue>(std::move(*value));
}

} // namespace Pelorin::TestingDownload
