#include "App/RootViewHost.h"

#include "App/DiagnosticsExport.h"
#include "App/RootView.h"
#include "AppModel/AppModel.h"
#include "Approvals/ConfirmationsModifiers.h"
#include "RunnerAccount/AccountSheets.h"

namespace Pelorin {

QWidget *createRootView(AppModel &model, QWidget *parent, CommandPaletteModel::Hooks hooks)
{
    auto *view = new RootView(model, parent);
    view->setPaletteHooks(std::move(hooks));
    view->setDiagnosticsExporter([&model](QWidget *window) { return exportDiagnostics(model, window); });
    // The wizard and the recovery-key sheet follow the account for as long as the window lives.
    new AccountSheets(model, view->sheets(), view);
    new DesktopConfirmationsModifier(view->sheets(), model.desktopConfirmations(), model.clock(), view);
    new WorkflowConfirmationsModifier(
        view->sheets(), model.workflowConfirmations(), model.approvalHost(), view);
    return view;
}

} // namespace Pelorin
