#pragma once
// The modal folder chooser of the runner pages (the widget half of LocalTools). Main thread.
#include <QString>
#include <optional>

class QWidget;

namespace Pelorin::LocalTools {

// Asks for one folder (new folders may be made in the dialog), starting in `startingAt` when it is
// given and not empty; a leading "~" stands for the home folder. Blocks until the user answers:
// the chosen folder's path, or nothing when the user cancels.
std::optional<QString> chooseFolder(const std::optional<QString> &startingAt, QWidget *parent = nullptr);

// `path` with a leading "~" (alone or before "/") replaced by the home folder.
QString expandedHome(const QString &path);

} // namespace Pelorin::LocalTools
