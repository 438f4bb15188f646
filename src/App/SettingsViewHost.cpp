/*
 * Builds a SettingsView whose export callback holds model by reference, so model must outlive that
 * view.
 */
#include "App/SettingsViewHost.h"

#include "App/DiagnosticsExport.h"
#include "Settings/SettingsView.h"

namespace Pelorin {

QWidget *createSettingsView(AppModel &model, QWidget *parent)
{
    return new SettingsView(
        model, [&model](QWidget *window) { return exportDiagnostics(model, window); }, parent);
}

} // namespace Pelorin
