#pragma once
// The diagnostics export as the panes start it: the shell passes one that saves the report next to
// `parent` (a save dialog, then the file manager) and returns when the user is done.
#include <QCoroTask>
#include <functional>

class QWidget;

namespace Pelorin {

using DiagnosticsExporter = std::function<QCoro::Task<>(QWidget *parent)>;

} // namespace Pelorin
