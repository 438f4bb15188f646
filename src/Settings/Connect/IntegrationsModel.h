#pragma once
// The Integrations pane's state: the runner's integrations object and its webhook-address reply as
// last loaded, the texts of the rows drawn from them, and the removal of a custom OAuth app. The
// runner names OAuth apps only by position, so a removal first reloads and compares the app at
// that position: when another client changed the list meanwhile, nothing is sent. Main thread.
#include "Panes/PaneState.h"
#include "Settings/Connect/ConnServiceSpec.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"

#include <QObject>

namespace Pelorin {

class AppModel;

struct IntegrationsOAuthApp
{
    std::optional<Outside> name;
    std::optional<Outside> clientId;
    std::optional<Outside> tokenUrl;
    std::optional<QList<Outside>> scopes;
    PELORIN_JSON_READ_RECORD(IntegrationsOAuthApp)
    static constexpr FieldTable fields {
        field("name", &IntegrationsOAuthApp::name),
        field("clientId", &IntegrationsOAuthApp::clientId),
        field("tokenUrl", &IntegrationsOAuthApp::tokenUrl),
        field("scopes", &IntegrationsOAuthApp::scopes),
    };
};

struct IntegrationsGitHub
{
    std::optional<bool> connected;
    std::optional<Outside> connectionMethod;
    std::optional<JSONValue> oauthUser; // a name, or the stand-in of a stored one
    PELORIN_JSON_READ_RECORD(IntegrationsGitHub)
    static constexpr FieldTable fields {
        field("connected", &IntegrationsGitHub::connected),
        field("connectionMethod", &IntegrationsGitHub::connectionMethod),
        field("oauthUser", &IntegrationsGitHub::oauthUser),
    };
};

// The runner's integrations object: its list of custom OAuth apps (required: a reply without it is
// never "No custom OAuth apps"), GitHub's state, and each service's section, an object whose
// status member reads as a flag ("yes" and 1 too); the sections go to the service sheets as they
// came (`raw`).
struct IntegrationsConfig
{
    QList<IntegrationsOAuthApp> oauthApps;
    std::optional<IntegrationsGitHub> github;
    JSONValue raw;

    static IntegrationsConfig decode(JSONDecoder &decoder);
};

// The Zapier webhook address.
struct IntegrationsZapier
{
    std::optional<Outside> urlTemplate; // none shows "Unavailable on this runner."
    std::optional<QList<Outside>> instructions;
    PELORIN_JSON_READ_RECORD(IntegrationsZapier)
    static constexpr FieldTable fields {
        field("urlTemplate", &IntegrationsZapier::urlTemplate),
        field("instructions", &IntegrationsZapier::instructions),
    };
};

class IntegrationsModel : public QObject
{
    Q_OBJECT
public:
    struct OAuthAppRow
    {
        ShownText title;
        ShownText detail; // each piece bounded and isolated
        friend bool operator==(const OAuthAppRow &, const OAuthAppRow &) = default;
    };

    explicit IntegrationsModel(AppModel &app, QObject *parent = nullptr);

    AppModel &app() const { return m_app; }
    PaneState &state() const { return *m_state; }
    const JSONValue &config() const { return m_config.raw; }
    // Whether the webhook address couldn't be read (it is then named, not "Unavailable").
    bool zapierFailed() const { return m_zapierFailed; }

    // GitHub's state, none when the runner sent none.
    const std::optional<IntegrationsGitHub> &github() const { return m_config.github; }
    // The "github" member as the runner sent it, for its sheet; null when none.
    JSONValue githubSection() const { return m_config.github ? m_config.raw["github"] : JSONValue(); }
    bool githubConnected() const;
    ShownText githubDetail() const;
    // The member of `spec` in the integrations object (null when absent), as the sheet receives it.
    JSONValue section(const ConnServiceSpec &spec) const;
    bool isOn(const ConnServiceSpec &spec) const;

    // The webhook address with the runner's port in place of its default; none when unavailable.
    std::optional<Outside> webhookAddress() const;
    // "1. …", numbered from 1.
    QList<ShownText> setupSteps() const;

    QList<OAuthAppRow> oauthApps() const;
    static OAuthAppRow oauthAppRow(const IntegrationsOAuthApp &app);

    QCoro::Task<> load(CancellationToken cancel = {});
    // Removes the app at `index` as last loaded; the list reloads after success.
    void removeOAuthApp(int index);
    QCoro::Task<bool> removeOAuthAppNow(int index);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel);
    QCoro::Task<PaneResult> removeOperation(
        RunnerClient client, CancellationToken cancel, int index, JSONValue app);

    AppModel &m_app;
    PaneState *m_state;
    IntegrationsConfig m_config;
    std::optional<IntegrationsZapier> m_zapier;
    bool m_zapierFailed = false;
};

} // namespace Pelorin
