#pragma once
#include <QWidget>

namespace Pelorin {

class AppModel;

// The settings window's content for `model`.
QWidget *createSettingsView(AppModel &model, QWidget *parent);

} // namespace Pelorin
