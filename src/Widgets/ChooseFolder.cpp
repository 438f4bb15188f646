/*
 * Runs the modal folder dialog and gives back one path, first turning a leading "~" of the
 * starting folder into the home folder's path.
 */
#include "Widgets/ChooseFolder.h"

#include <QDir>
#include <QFileDialog>

namespace Pelorin::LocalTools {

QString expandedHome(const QString &path)
{
    // "~/src" keeps its "/src" after the home path; "~x/src" does not match and comes back
    // unchanged.
    if (path == u"~" || path.startsWith(u"~/"))
        return QDir::homePath() + path.mid(1);
    return path;
}

std::optional<QString> chooseFolder(const std::optional<QString> &startingAt, QWidget *parent)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (startingAt && !startingAt->isEmpty())
        dialog.setDirectory(expandedHome(*startingAt));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    return chosen.first();
}

} // namespace Pelorin::LocalTools
