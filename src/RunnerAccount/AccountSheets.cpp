#include "RunnerAccount/AccountSheets.h"

#include "App/AppModel.h"
#include "RunnerAccount/RecoveryKeySheet.h"
#include "RunnerAccount/SetupWizardSheet.h"

namespace Pelorin {

AccountSheets::AccountSheets(AppModel &model, QWidget *window)
    : QObject(window)
    , m_model(model)
    , m_window(window)
{
    connect(&model.auth(), &RunnerAuth::stateChanged, this, &AccountSheets::update);
    connect(&model.auth(), &RunnerAuth::changed, this, &AccountSheets::update);
    update();
}

AccountSheets::~AccountSheets()
{
    delete m_wizard.data();
    delete m_recovery.data();
}

void AccountSheets::update()
{
    RunnerAuth &auth = m_model.auth();
    const bool wizard = auth.onboardingActive() && auth.state().isSignedIn();
    if (wizard && !m_wizard) {
        m_wizard = new SetupWizardSheet(m_window, SetupWizardModel::of(m_model));
        m_wizard->open();
    } else if (!wizard && m_wizard) {
        // The sheet goes on the next turn (a button of its own may be running): it stops
        // following the wizard's model now, before the model is reset below.
        QObject::disconnect(&SetupWizardModel::of(m_model), nullptr, m_wizard, nullptr);
        m_wizard->hide();
        m_wizard->deleteLater();
        m_wizard = nullptr;
    }
    // Finished (or cleared elsewhere): the next showing starts afresh.
    if (!auth.onboardingActive() && SetupWizardModel::of(m_model).started())
        SetupWizardModel::of(m_model).reset();

    const bool recovery = auth.pendingRecoveryKey() && !auth.onboardingActive();
    if (recovery && !m_recovery) {
        m_recovery = new RecoveryKeySheet(m_window, *auth.pendingRecoveryKey(),
            [auth = &auth] { auth->setPendingRecoveryKey(std::nullopt); });
        m_recovery->open();
    } else if (!recovery && m_recovery) {
        m_recovery->hide();
        m_recovery->deleteLater();
        m_recovery = nullptr;
    }
}

} // namespace Pelorin
