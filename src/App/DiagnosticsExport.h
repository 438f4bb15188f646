#pragma once
// "Export Diagnostics…": writes the report with the runner's recent output appended, lets the user
// save a copy and shows it in the file manager. Failures are logged and shown in an alert.
#include <QCoroTask>
#include <QString>
#include <functional>

class QWidget;

namespace Pelorin {

class AppModel;

struct DiagnosticsExportHooks
{
    // Asks where to save a copy; empty: cancelled. Empty hook: a save dialog.
    std::function<QString(const QString &proposedName)> chooseLocation;
    // Shows a failure. Empty hook: an alert.
    std::function<void(const QString &message)> showError;
    // Shows the saved copy. Empty hook: the file manager.
    std::function<void(const QString &path)> reveal;
};

// Main thread; the report is written on a worker thread. Returns when the user has finished with the
// dialog or the alert; `parent` may go meanwhile.
QCoro::Task<> exportDiagnostics(AppModel &model, QWidget *parent, DiagnosticsExportHooks hooks = {});

} // namespace Pelorin
