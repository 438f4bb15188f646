/*
 * Fills an account sheet of fixed width with the recovery key panel, passing on the caller's model
 * and callback.
 */
#include "RunnerAccount/RecoveryKeySheet.h"

#include "RunnerAccount/RecoveryKeyPanel.h"

namespace Pelorin {

RecoveryKeySheet::RecoveryKeySheet(QWidget *window, RecoveryKeyPanelModel &model, std::function<void()> done)
    : AccountSheet(window)
{
    setContent(new RecoveryKeyPanel(model, std::move(done), this), 24);
    setFixedWidth(480);
}

} // namespace Pelorin
