#pragma once
// Presents the account's sheets over the main window: the first-run wizard while onboarding is
// active and the account is signed in, and the recovery key sheet while a key is pending outside
// the wizard. The main window creates one and keeps it.
//
// The wizard hidden because the account left signedIn (a session that ended mid-way) keeps its
// place and its recovery key, and comes back after the next sign-in.
#include "RunnerAccount/AccountStandIns.h"

#include <QObject>
#include <QPointer>

namespace Pelorin {

class AppModel;

class AccountSheets : public QObject
{
    Q_OBJECT
public:
    AccountSheets(AppModel &model, QWidget *window);
    ~AccountSheets() override;

    AccountSheet *wizard() const { return m_wizard; }
    AccountSheet *recoveryKeySheet() const { return m_recovery; }

private:
    void update();

    AppModel &m_model;
    QPointer<QWidget> m_window;
    QPointer<AccountSheet> m_wizard;
    QPointer<AccountSheet> m_recovery;
};

} // namespace Pelorin
