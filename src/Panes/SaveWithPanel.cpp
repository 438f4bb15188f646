#include "Panes/SaveWithPanel.h"

#include <QFileDialog>

namespace Pelorin {

std::optional<QString> chooseSavePath(
    QWidget *parent, const QString &suggestedName, const QStringList &nameFilters)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(nameFilters);
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::expected<std::optional<QString>, QString> saveWithPanel(QWidget *parent, const QByteArray &data,
    const QString &suggestedName, const QStringList &nameFilters, FileAccess access)
{
    const std::optional<QString> path = chooseSavePath(parent, suggestedName, nameFilters);
    if (!path)
        return std::optional<QString>();
    if (auto written = writeAtomically(*path, data, access); !written)
        return std::unexpected(written.error());
    return path;
}

} // namespace Pelorin
