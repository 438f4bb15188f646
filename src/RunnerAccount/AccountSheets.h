#pragma once
// Presents the account's sheets through the window's sheet presenter: the first-run wizard while
// onboarding is active and the account is signed in, and the recovery key sheet while a key is
// pending outside the wizard. A waiting approval puts either aside; it comes back as it was, since
// what it shows lives in models (the wizard's model, the recovery panel's model kept here). The
// main window creates one and keeps it.
//
// The wizard hidden because the account left signedIn (a session that ended mid-way) keeps its
// place and its recovery key, and comes back after the next sign-in.
#include "RunnerAccount/AccountStandIns.h"

#include <QObject>
#include <QPointer>

namespace Pelorin {

class AppModel;
class RecoveryKeyPanelModel;
class SheetPresenter;

class AccountSheets : public QObject
{
    Q_OBJECT
public:
    static inline const QString wizardID = QStringLiteral("setup-wizard");
    static inline const QString recoveryKeyID = QStringLiteral("recovery-key");

    AccountSheets(AppModel &model, SheetPresenter &presenter, QWidget *window);
    ~AccountSheets() override;

    // The sheet on screen now; nothing while it waits behind another sheet or is not wanted.
    AccountSheet *wizard() const;
    AccountSheet *recoveryKeySheet() const;

private:
    void update();
    void updateWizard();
    void updateRecoveryKey();

    AppModel &m_model;
    // The window may destroy its presenter before this object.
    QPointer<SheetPresenter> m_presenter;
    bool m_wizardWanted = false;
    QPointer<AccountSheet> m_wizard; // the last one built
    QPointer<RecoveryKeyPanelModel> m_recoveryPanel; // while a key is presented
    QPointer<AccountSheet> m_recovery;
};

} // namespace Pelorin
