#pragma once
// The Integrations pane: GitHub, the issue-tracking and chat services, the storage and network
// targets with their state, the address at which another service can start a workflow, and the
// custom OAuth apps. Every change goes through a sheet that reloads the pane after it; only the
// removal of an OAuth app is sent from here.
#include "Settings/Connect/ConnGitHubSheet.h"
#include "Settings/Connect/ConnOAuthAppSheet.h"
#include "Settings/Connect/ConnServiceSheet.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace Pelorin {

class AppModel;
class IntegrationsModel;
class RunnerPane;
struct ConnServiceSpec;

class IntegrationsPane : public QWidget
{
    Q_OBJECT
public:
    explicit IntegrationsPane(AppModel &app, QWidget *parent = nullptr);

    IntegrationsModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    ConnServiceSheet *serviceSheet() const { return m_serviceSheet; }
    ConnGitHubSheet *githubSheet() const { return m_githubSheet; }
    ConnOAuthAppSheet *oauthAppSheet() const { return m_oauthSheet; }

    void openService(const ConnServiceSpec &spec);
    void openGitHub();
    void openAddOAuthApp();
    // The confirmation, then the removal.
    void confirmRemoveOAuthApp(int index);

private:
    void rebuild();
    QWidget *githubSection();
    QWidget *serviceSection(
        const ShownText &title, const QList<ConnServiceSpec> &specs, const ShownText &footer);
    QWidget *zapierSection();
    QWidget *oauthAppsSection();

    AppModel &m_app;
    IntegrationsModel *m_model;
    QWidget *m_content;
    QVBoxLayout *m_sections;
    RunnerPane *m_gate;
    QPointer<ConnServiceSheet> m_serviceSheet;
    QPointer<ConnGitHubSheet> m_githubSheet;
    QPointer<ConnOAuthAppSheet> m_oauthSheet;
};

} // namespace Pelorin
