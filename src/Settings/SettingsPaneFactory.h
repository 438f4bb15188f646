#pragma once
// The view of each settings pane, built anew each time the pane is selected.
#include "Settings/SettingsPane.h"

#include <QWidget>

namespace Pelorin {

class AppModel;

QWidget *createSettingsPane(SettingsPane pane, AppModel &model, QWidget *parent = nullptr);

} // namespace Pelorin
