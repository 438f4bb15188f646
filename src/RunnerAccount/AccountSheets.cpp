#include "RunnerAccount/AccountSheets.h"

#include "AppModel/AppModel.h"
#include "RunnerAccount/RecoveryKeyPanelModel.h"
#include "RunnerAccount/RecoveryKeySheet.h"
#include "RunnerAccount/SetupWizardSheet.h"
#include "Widgets/SheetPresenter.h"

namespace Pelorin {

AccountSheets::AccountSheets(AppModel &model, SheetPresenter &presenter, QWidget *window)
    : QObject(window)
    , m_model(model)
    , m_presenter(&presenter)
{
    connect(&model.auth(), &RunnerAuth::stateChanged, this, &AccountSheets::update);
    connect(&model.auth(), &RunnerAuth::changed, this, &AccountSheets::update);
    update();
}

AccountSheets::~AccountSheets()
{
    // Queued sheets would build through this object.
    if (!m_presenter)
        return;
    m_presenter->withdraw(wizardID);
    m_presenter->withdraw(recoveryKeyID);
}

AccountSheet *AccountSheets::wizard() const
{
    return m_presenter && m_presenter->isShowing(wizardID) ? m_wizard.data() : nullptr;
}

AccountSheet *AccountSheets::recoveryKeySheet() const
{
    return m_presenter && m_presenter->isShowing(recoveryKeyID) ? m_recovery.data() : nullptr;
}

void AccountSheets::update()
{
    if (!m_presenter)
        return;
    updateWizard();
    updateRecoveryKey();
}

void AccountSheets::updateWizard()
{
    RunnerAuth &auth = m_model.auth();
    SetupWizardModel &wizard = SetupWizardModel::of(m_model);
    const bool wanted = auth.onboardingActive() && auth.state().isSignedIn();
    if (wanted && !m_wizardWanted) {
        m_wizardWanted = true;
        SheetPresenter::Sheet sheet;
        sheet.id = wizardID;
        sheet.rank = SheetPresenter::Wizard;
        sheet.make = [this, model = QPointer(&wizard)](QWidget *window) -> QDialog * {
            if (!model)
                return nullptr;
            m_wizard = new SetupWizardSheet(window, *model);
            return m_wizard;
        };
        m_presenter->present(std::move(sheet));
    } else if (!wanted && m_wizardWanted) {
        m_wizardWanted = false;
        // The sheet goes on the next turn (a button of its own may be running): it stops
        // following the wizard's model now, before the model is reset below.
        if (m_wizard)
            QObject::disconnect(&wizard, nullptr, m_wizard, nullptr);
        m_presenter->withdraw(wizardID);
    }
    // Finished (or cleared elsewhere): the next showing starts afresh.
    if (!auth.onboardingActive() && wizard.started())
        wizard.reset();
}

void AccountSheets::updateRecoveryKey()
{
    RunnerAuth &auth = m_model.auth();
    const std::optional<QString> key = auth.onboardingActive() ? std::nullopt : auth.pendingRecoveryKey();
    if (m_recoveryPanel && (!key || *key != m_recoveryPanel->key())) {
        m_presenter->withdraw(recoveryKeyID);
        // The hidden sheet still points at it until it goes on the next turn.
        m_recoveryPanel->deleteLater();
        m_recoveryPanel = nullptr;
    }
    // A request that hands out a key (account setup) may still start onboarding: wait for its end,
    // so the sheet does not flash before the wizard takes the key over.
    if (!key || m_recoveryPanel || auth.busy())
        return;
    // The panel's model outlives the sheet, so a sheet put aside by an approval keeps its tick.
    m_recoveryPanel = new RecoveryKeyPanelModel(
        *key, RecoveryKeyPanelModel::sheetMessage(), QStringLiteral("Done"), this);
    SheetPresenter::Sheet sheet;
    sheet.id = recoveryKeyID;
    sheet.rank = SheetPresenter::RecoveryKey;
    sheet.make = [this, panel = m_recoveryPanel, auth = &auth](QWidget *window) -> QDialog * {
        if (!panel)
            return nullptr;
        m_recovery
            = new RecoveryKeySheet(window, *panel, [auth] { auth->setPendingRecoveryKey(std::nullopt); });
        return m_recovery;
    };
    m_presenter->present(std::move(sheet));
}

} // namespace Pelorin

#include "moc_AccountSheets.cpp"
