#pragma once
// The first-run wizard: its steps, the step on screen, the recovery key it shows first and whether
// the AI step saved a configuration. One per runner account (of(): a written store of the account's
// owner), so the wizard hidden by a session that ended mid-way comes back where it was for the same
// account, with the only copy of the recovery key, and never for another; finishing clears it for
// the next showing. Main thread.
#include "RunnerAccount/RecoveryKeyPanelModel.h"
#include "RunnerAccount/SetupAIProviderModel.h"

#include <QObject>
#include <memory>

namespace Pelorin {

class AppModel;

class SetupWizardModel : public QObject
{
    Q_OBJECT
public:
    enum class Step { RecoveryKey = 0, AIProvider = 1, GitHub = 2, Done = 3 };
    static QString title(Step step);

    explicit SetupWizardModel(AppModel &model);
    static SetupWizardModel &of(AppModel &model);

    AppModel &app() const { return m_app; }
    RunnerAuth &auth() const;

    // The sheet appeared: the first showing takes the pending recovery key and picks the first step.
    void appeared();
    bool started() const { return m_started; }

    QList<Step> steps() const;
    Step step() const { return m_step; }
    const std::optional<QString> &recoveryKey() const { return m_recoveryKey; }
    bool aiConfigured() const { return m_aiConfigured; }
    int position() const; // 1-based; 1 when the step is not in the list
    QString positionText() const; // "Step 2 of 4 · AI provider"

    void advance(); // the next step, or finish
    void finish(); // ends onboarding; the account's flags close the sheet
    void openPermissions(); // finish, then the settings' permissions pane
    void reset(); // the next showing starts afresh

    struct ChecklistRow
    {
        QString text;
        bool done = false;
    };
    QList<ChecklistRow> checklist() const;

    SetupAIProviderModel &aiProvider() { return *m_ai; }
    RecoveryKeyPanelModel *recoveryPanel() { return m_panel.get(); }

Q_SIGNALS:
    void changed();

private:
    AppModel &m_app;
    bool m_started = false;
    Step m_step = Step::RecoveryKey;
    std::optional<QString> m_recoveryKey;
    bool m_aiConfigured = false;
    std::unique_ptr<SetupAIProviderModel> m_ai;
    std::unique_ptr<RecoveryKeyPanelModel> m_panel;
};

} // namespace Pelorin
