#include "RunnerAccount/RecoveryKeySheet.h"

#include "RunnerAccount/RecoveryKeyPanel.h"
#include "RunnerAccount/RecoveryKeyPanelModel.h"

namespace Pelorin {

RecoveryKeySheet::RecoveryKeySheet(QWidget *window, const QString &key, std::function<void()> done)
    : AccountSheet(window)
{
    m_model
        = new RecoveryKeyPanelModel(key, RecoveryKeyPanelModel::sheetMessage(), QStringLiteral("Done"), this);
    setContent(new RecoveryKeyPanel(*m_model, std::move(done), this), 24);
    setFixedWidth(480);
}

} // namespace Pelorin
