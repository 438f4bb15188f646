#pragma once
// The Integrations pane's state: the runner's integrations object and its webhook-address reply as
// last loaded, the texts of the rows drawn from them, and the removal of a custom OAuth app. The
// runner names OAuth apps only by position, so a removal first reloads and compares the app at
// that position: when another client changed the list meanwhile, nothing is sent. Main thread.
#include "Panes/PaneState.h"
#include "Settings/Connect/ConnServiceSpec.h"

#include <QObject>

namespace Pelorin {

class AppModel;

class IntegrationsModel : public QObject
{
    Q_OBJECT
public:
    struct OAuthAppRow
    {
        QString title;
        QString detail;
        friend bool operator==(const OAuthAppRow &, const OAuthAppRow &) = default;
    };

    explicit IntegrationsModel(AppModel &app, QObject *parent = nullptr);

    AppModel &app() const { return m_app; }
    PaneState &state() const { return *m_state; }
    const JSONValue &config() const { return m_config; }
    const JSONValue &zapier() const { return m_zapier; }

    // The "github" member, null unless an object.
    JSONValue github() const;
    bool githubConnected() const;
    QString githubDetail() const;
    // The member of `spec` in the integrations object (null when absent), as the sheet receives it.
    JSONValue section(const ConnServiceSpec &spec) const;
    bool isOn(const ConnServiceSpec &spec) const;

    // The webhook address with the runner's port in place of its default; none when unavailable.
    std::optional<QString> webhookAddress() const;
    // "1. …", numbered from 1.
    QStringList setupSteps() const;

    QList<OAuthAppRow> oauthApps() const;
    static OAuthAppRow oauthAppRow(const JSONValue &app);

    QCoro::Task<> load(CancellationToken cancel = {});
    // Removes the app at `index` as last loaded; the list reloads after success.
    void removeOAuthApp(int index);
    QCoro::Task<bool> removeOAuthAppNow(int index);

Q_SIGNALS:
    void changed();

private:
    static std::expected<JSONValue, RunnerError> integrationsIn(
        const std::expected<JSONValue, RunnerError> &reply);
    QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel);
    QCoro::Task<PaneResult> removeOperation(
        RunnerClient client, CancellationToken cancel, int index, JSONValue app);

    AppModel &m_app;
    PaneState *m_state;
    JSONValue m_config;
    JSONValue m_zapier;
};

} // namespace Pelorin
