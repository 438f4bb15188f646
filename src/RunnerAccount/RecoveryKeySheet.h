#pragma once
// The recovery key over the main window, outside the first-run wizard: only its "Done" closes it.
// The panel's model belongs to the caller and outlives the sheet.
#include "RunnerAccount/AccountStandIns.h"

#include <functional>

namespace Pelorin {

class RecoveryKeyPanelModel;

class RecoveryKeySheet : public AccountSheet
{
public:
    RecoveryKeySheet(QWidget *window, RecoveryKeyPanelModel &model, std::function<void()> done);
};

} // namespace Pelorin
