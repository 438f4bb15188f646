#pragma once
#include <QWidget>

namespace Pelorin {

class AppModel;

// The main window's content for `model`.
QWidget *createRootView(AppModel &model, QWidget *parent);

} // namespace Pelorin
