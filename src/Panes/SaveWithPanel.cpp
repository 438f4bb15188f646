#include "Panes/SaveWithPanel.h"

#include <QFileDialog>
#include <QSaveFile>

namespace Pelorin {

std::expected<std::optional<QString>, QString> saveWithPanel(QWidget *parent, const QByteArray &data,
    const QString &suggestedName, const QStringList &nameFilters, FileAccess access)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(nameFilters);
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::optional<QString>();
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty())
        return std::optional<QString>();
    if (auto written = writeAtomically(path, data, access); !written)
        return std::unexpected(written.error());
    return std::optional<QString>(path);
}

std::expected<void, QString> writeAtomically(const QString &path, const QByteArray &data, FileAccess access)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(file.errorString());
    // Before the first byte, so a secret is never readable by others, even for a moment.
    if (access == FileAccess::OwnerOnly && !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        const QString error = file.errorString();
        file.cancelWriting();
        return std::unexpected(error);
    }
    if (file.write(data) != data.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return std::unexpected(error);
    }
    if (!file.commit())
        return std::unexpected(file.errorString());
    return {};
}

} // namespace Pelorin
