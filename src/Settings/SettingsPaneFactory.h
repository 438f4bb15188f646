#pragma once
// The view of each settings pane, built anew each time the pane is selected.
#include "Settings/DiagnosticsExporter.h"
#include "Settings/SettingsPane.h"

#include <QWidget>

namespace Pelorin {

class AppModel;

QWidget *createSettingsPane(SettingsPane pane, AppModel &model, const DiagnosticsExporter &exportDiagnostics,
    QWidget *parent = nullptr);

} // namespace Pelorin
