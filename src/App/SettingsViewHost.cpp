#include "App/SettingsViewHost.h"

#include "Settings/SettingsView.h"

namespace Pelorin {

QWidget *createSettingsView(AppModel &model, QWidget *parent)
{
    return new SettingsView(model, parent);
}

} // namespace Pelorin
