#pragma once
// The OAuth app tab: stores the app's client id and secret with the runner, opens GitHub's
// authorization page and polls the runner (every 3 s, at most 300 s, on the application's clock)
// until it reports the authorization complete; shows the status and disconnects. The runner does
// the exchange with GitHub on its loopback callback; this tab never sees a code or a token.
//
// A newer authorization ends an older one's loop at its next pass (generation), so two loops never
// fight over the wait. The status load of a shown tab is cancelled with it; the buttons' tasks are not.
#include "Settings/Connect/ConnGitHubTabModel.h"
#include "Shared/Cancellation.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"

#include <chrono>

namespace Pelorin {

// Whether the runner holds a GitHub authorization, and whose.
struct ConnOAuthStatus
{
    std::optional<bool> connected;
    std::optional<Outside> login;
    std::optional<Outside> error;
    std::optional<QList<Outside>> scopes;
    PELORIN_JSON_READ_RECORD(ConnOAuthStatus)
    static constexpr FieldTable fields {
        field("connected", &ConnOAuthStatus::connected),
        field("login", &ConnOAuthStatus::login),
        field("error", &ConnOAuthStatus::error),
        field("scopes", &ConnOAuthStatus::scopes),
    };

    // Where the authorization starts.
    struct Authorize
    {
        std::optional<QString> authUrl;
        PELORIN_JSON_READ_RECORD(Authorize)
        static constexpr FieldTable fields { field("authUrl", &Authorize::authUrl) };
    };
};

class ConnGitHubOAuthModel : public ConnGitHubTabModel
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds pollInterval { 3 };
    static constexpr std::chrono::seconds deadline { 300 };

    ConnGitHubOAuthModel(AppModel &app, JSONValue github, Reload reload, QObject *parent = nullptr);

    const QString &clientId() const { return m_clientId; }
    void setClientId(const QString &text);
    const QString &clientSecret() const { return m_clientSecret; }
    void setClientSecret(const QString &text);
    const ConnOAuthStatus &status() const { return m_status; }
    bool waiting() const { return m_waiting; }

    bool secretStored() const;
    bool connected() const;
    // "Authorized as …", the runner's error, or "Not authorized".
    QString statusText() const;
    QList<Outside> scopes() const;
    // The warning while the runner is not on the callback port, else nothing.
    std::optional<QString> portWarning() const;
    bool canSave() const;
    bool canAuthorize() const;

    // The tab came on screen: the field from the stored id, then the status.
    void shown();
    void startSave();
    void startAuthorize();
    void cancelWait();
    void startDisconnect();

    QCoro::Task<> saveCredentials();
    QCoro::Task<> authorize();
    QCoro::Task<> refreshStatus(CancellationToken cancel = {});
    QCoro::Task<> disconnect();

private:
    void setStatus(ConnOAuthStatus status);
    void setWaiting(bool waiting);

    QString m_clientId;
    QString m_clientSecret;
    ConnOAuthStatus m_status;
    std::optional<ShownText> m_statusError; // why the status couldn't be read: never "Not authorized"
    bool m_waiting = false;
    quint64 m_generation = 0;
    TaskRunner m_statusLoad; // the load of a shown tab
};

} // namespace Pelorin
