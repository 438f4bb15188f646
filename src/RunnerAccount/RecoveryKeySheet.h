#pragma once
// The recovery key over the main window, outside the first-run wizard: only its "Done" closes it.
#include "RunnerAccount/AccountStandIns.h"

#include <functional>

namespace Pelorin {

class RecoveryKeyPanelModel;

class RecoveryKeySheet : public AccountSheet
{
public:
    RecoveryKeySheet(QWidget *window, const QString &key, std::function<void()> done);

private:
    RecoveryKeyPanelModel *m_model = nullptr;
};

} // namespace Pelorin
