#pragma once
// The Accounts pane's state: the runner account line, the cloud user's sign-in method and the
// cloud account's signed-in devices with their revocation. Both loads are keyed by the signed-in
// cloud user's id: a change of user restarts them, signing out leaves the last values hidden. A
// revocation runs to its end even when the pane closes (the view shares the model with it).
// Main thread only; changed() follows every change the pane shows.
#include "PelorinKit/ApiToken.h"
#include "PelorinKit/CloudUser.h"
#include "PelorinKit/TokensStore.h"
#include "Shared/Cancellation.h"
#include "Shared/TaskRunner.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <memory>
#include <optional>

namespace Pelorin {

class AppModel;

class AccountSettingsModel : public QObject
{
    Q_OBJECT
public:
    enum class DevicesContent { Error, Empty, Table, Nothing };

    explicit AccountSettingsModel(AppModel &app, QObject *parent = nullptr);

    AppModel &app() const { return m_app; }
    TokensStore &tokens() { return m_tokens; }
    const TokensStore &tokens() const { return m_tokens; }

    // The local runner account section: its one line, or the signed-in name.
    std::optional<QString> runnerAccountName() const;
    // `ownWindow`: the settings show in their own window, where signing in is the main window's.
    QString runnerAccountText(bool ownWindow = true) const;
    // Signed in, but the keyring did not keep the session: why, for the user.
    std::optional<QString> runnerNotKept() const;

    const std::optional<CloudUser::SignInMethod> &signInMethod() const { return m_signInMethod; }
    // Why the last load of the sign-in method failed: "Couldn't load: sign-in method." over the
    // reason; none once one reads.
    const std::optional<ShownText> &methodError() const { return m_methodError; }
    DevicesContent devicesContent() const;

    const std::optional<ApiToken> &revokeCandidate() const { return m_revokeCandidate; }
    void setRevokeCandidate(std::optional<ApiToken> token);
    const std::optional<ShownText> &actionError() const { return m_actionError; }
    void setActionError(std::optional<ShownText> error);

    // The loads of a shown pane, started again whenever the cloud user changes.
    void startLoads();
    void stopLoads();

    // Revokes the confirmed candidate (if any) in a task that keeps `model` alive until it ends.
    static void confirmRevoke(const std::shared_ptr<AccountSettingsModel> &model);
    QCoro::Task<> revoke(QString id);

    // What the avatar and the card show of a user.
    static QString avatarName(const CloudUser &user);
    static QString displayName(const CloudUser &user);
    static QUrl imageURL(const CloudUser &user);
    // The name this computer gives the cloud at sign-in.
    static QString deviceName();
    // Where the identity service manages passkeys and two-factor sign-in.
    static QUrl trustkinAccountURL();
    static QUrl dashboardURL();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> loadDevices(CancellationToken cancel);
    QCoro::Task<> loadSignInMethod(CancellationToken cancel);
    void restartIfUserChanged();
    static QCoro::Task<> revokeKeepingAlive(std::shared_ptr<AccountSettingsModel> model, QString id);

    AppModel &m_app;
    TokensStore m_tokens;
    std::optional<CloudUser::SignInMethod> m_signInMethod;
    std::optional<ShownText> m_methodError;
    std::optional<ApiToken> m_revokeCandidate;
    std::optional<ShownText> m_actionError;
    bool m_loading = false;
    std::optional<QString> m_userKey;
    TaskRunner m_devicesLoad;
    TaskRunner m_methodLoad;
};

} // namespace Pelorin
