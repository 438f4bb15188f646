#pragma once
// The state of the Developers page: the account's API tokens (create, reveal the new secret once,
// revoke), the monitored apps whose first name the getting-started texts use, and the page's
// action alert.
//
// Rules:
// - A load asks for the tokens and the apps at once; the apps failing keeps the last good list
//   (none before the first), silently. A load for another cloud user than the last one's first
//   forgets the tokens, the new token's secret and the apps. Loads end with the model.
// - Creating and revoking run to their end when the page goes (the store lives until they do).
// - A new token's secret stays in the store's newToken, through reloads, until dismissSecret(). One
//   that answers after another cloud user signed in (or after the page went) waits, in memory, for
//   the user who asked: a load for that user shows it; the alert says where it went.
// - A failed create or revoke fills the action alert; load failures stay in the store's error.
//
// Main thread only.
#include "PelorinKit/MonitoredApp.h"
#include "Shared/ActionError.h"
#include "Shared/Cancellation.h"
#include "Shared/KeptFor.h"
#include "Shared/TaskRunner.h"

#include <QObject>
#include <QUrl>
#include <memory>
#include <optional>

namespace Pelorin {

class AppModel;
class CloudError;
class TokensStore;
struct ApiToken;

class DevelopersModel : public QObject
{
    Q_OBJECT
public:
    static const ShownText alertTitle; // "Something went wrong"

    explicit DevelopersModel(AppModel &app, QObject *parent = nullptr);
    ~DevelopersModel() override;

    AppModel &app() const { return m_app; }
    TokensStore &tokens() const { return *m_tokens; }
    const QList<MonitoredApp> &apps() const { return m_apps; }
    // Why the apps' last read failed; the list shown stays.
    const std::optional<ShownText> &appsError() const { return m_appsError; }
    // What the last loads couldn't read, named over the first reason ("Couldn't load: apps.\n…");
    // nothing when both read.
    std::optional<ShownText> loadFailure() const;
    // The first app's name, or "my app" without apps.
    QString appName() const;
    bool creating() const { return m_creating; }
    ActionErrorSlot &actionError() { return m_actionError; }
    // The session's cloud, where the snippets, the prompts and the resources point.
    QUrl origin() const;

    // The trimmed name can be sent.
    static bool canCreate(const QString &typed);

    // The page appeared: loads now and again whenever the cloud version changes.
    void start();
    void refresh();
    // Does nothing while a creation runs or when the trimmed name is empty; true when it started.
    bool startCreate(const QString &typed);
    void startRevoke(const ApiToken &token);
    void dismissSecret();

    QCoro::Task<> load(CancellationToken cancel = {});
    // Nothing on success, else the alert's message.
    QCoro::Task<std::optional<ShownText>> create(QString typed);
    QCoro::Task<std::optional<ShownText>> revoke(ApiToken token);

Q_SIGNALS:
    void appsChanged();
    void creatingChanged();
    // A creation succeeded: the name field empties.
    void created();

private:
    void setCreating(bool creating);

    AppModel &m_app;
    std::shared_ptr<TokensStore> m_tokens;
    QList<MonitoredApp> m_apps;
    KeptFor m_loadedFor; // whose tokens and apps are shown
    std::optional<ShownText> m_appsError;
    bool m_creating = false;
    bool m_started = false;
    ActionErrorSlot m_actionError;
    TaskRunner m_keyedLoad;
    CancellationSource m_lifetime;
};

} // namespace Pelorin
