#pragma once
#include "App/CommandPaletteModel.h"

#include <QWidget>

namespace Pelorin {

class AppModel;

// The main window's content for `model`; `hooks` are the shell's commands the palette offers.
QWidget *createRootView(AppModel &model, QWidget *parent, CommandPaletteModel::Hooks hooks);

} // namespace Pelorin
