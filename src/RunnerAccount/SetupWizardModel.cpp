/*
 * Carries first-run setup from one step to the next and ends onboarding once the last step is
 * left. appeared() takes the pending recovery key, which decides the list of steps; advance() then
 * walks that list, and changed() tells the view to read everything again. finish() writes only to
 * the account, so the step and the key held here stay until reset() puts them back.
 */
#include "RunnerAccount/SetupWizardModel.h"

#include "AppModel/AppModel.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

QString SetupWizardModel::title(Step step)
{
    switch (step) {
    case Step::RecoveryKey:
        return u"Recovery key"_s;
    case Step::AIProvider:
        return u"AI provider"_s;
    case Step::GitHub:
        return u"GitHub"_s;
    case Step::Done:
        break;
    }
    return u"Done"_s;
}

SetupWizardModel::SetupWizardModel(AppModel &model)
    : QObject()
    , m_app(model)
{
    reset();
    connect(&model.auth(), &RunnerAuth::changed, this, &SetupWizardModel::changed); // githubLinked
}

SetupWizardModel &SetupWizardModel::of(AppModel &model)
{
    return *model.auth().account().written<SetupWizardModel>(model);
}

RunnerAuth &SetupWizardModel::auth() const
{
    return m_app.auth();
}

// The AI step's model is made anew each time, so its saved signal is connected here and not in the
// constructor; the old connection goes with the old object.
void SetupWizardModel::reset()
{
    m_started = false;
    m_step = Step::RecoveryKey;
    m_recoveryKey.reset();
    m_aiConfigured = false;
    m_panel.reset();
    m_ai = std::make_unique<SetupAIProviderModel>(m_app.auth(), m_app.supervisor());
    connect(m_ai.get(), &SetupAIProviderModel::saved, this, [this] {
        m_aiConfigured = true;
        advance();
    });
    Q_EMIT changed();
}

void SetupWizardModel::appeared()
{
    // A later showing keeps the step and the key it had.
    if (m_started)
        return;
    m_started = true;
    m_recoveryKey = auth().pendingRecoveryKey();
    // Without a key the panel gets an empty text, but then its step is not in the list.
    m_panel = std::make_unique<RecoveryKeyPanelModel>(
        m_recoveryKey.value_or(QString()), RecoveryKeyPanelModel::wizardMessage(), u"Continue"_s);
    // The key must be set by now, since steps() looks at it: with a key the wizard opens on "Step
    // 1 of 4", without one on the AI step as "Step 1 of 3".
    const auto list = steps();
    m_step = list.isEmpty() ? Step::AIProvider : list.first();
    Q_EMIT changed();
}

QList<SetupWizardModel::Step> SetupWizardModel::steps() const
{
    if (m_recoveryKey)
        return { Step::RecoveryKey, Step::AIProvider, Step::GitHub, Step::Done };
    return { Step::AIProvider, Step::GitHub, Step::Done };
}

int SetupWizardModel::position() const
{
    const qsizetype index = steps().indexOf(m_step);
    return index < 0 ? 1 : int(index) + 1;
}

QString SetupWizardModel::positionText() const
{
    return u"Step "_s + QString::number(position()) + u" of "_s + QString::number(steps().size())
        + u" \u00B7 "_s + title(m_step);
}

void SetupWizardModel::advance()
{
    const auto list = steps();
    const qsizetype index = list.indexOf(m_step);
    // On Done with four steps the index is 3 and 3 + 1 < 4 fails, so moving on from there
    // finishes.
    if (index >= 0 && index + 1 < list.size()) {
        m_step = list.at(index + 1);
        Q_EMIT changed();
        return;
    }
    finish();
}

void SetupWizardModel::finish()
{
    // The key first: with onboarding over and the key still pending, the key's own sheet would show.
    auth().setPendingRecoveryKey(std::nullopt);
    auth().setOnboardingActive(false);
}

void SetupWizardModel::openPermissions()
{
    m_app.defaults().set(AppSettings::settingsTab, u"permissions"_s);
    finish();
    m_app.setSelection(SidebarItem::Settings);
}

QList<SetupWizardModel::ChecklistRow> SetupWizardModel::checklist() const
{
    // GitHub is read from the account at each call, while the AI row knows only of a save made
    // since the last reset().
    const bool github = auth().githubLinked();
    return {
        { u"Local account created"_s, true },
        { m_aiConfigured ? u"AI provider connected"_s
                         : u"AI provider: add one later in Settings \u203A AI Providers"_s,
            m_aiConfigured },
        { github ? u"GitHub connected"_s : u"GitHub: connect later from Settings \u203A Integrations"_s,
            github },
    };
}

} // namespace Pelorin

#include "moc_SetupWizardModel.cpp"
