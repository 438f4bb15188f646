/*
 * Declares four QWidget subclasses built alike: a constructor takes shared ownership of a model, a
 * private refresh() or rebuild() copies the model's state into the widgets, and accessors give out
 * the model and chosen widgets. The widget pointers are plain because Qt's parent tree owns the
 * widgets once they are in a layout, so callers must not delete them or keep them longer than the
 * tab.
 */
#pragma once
// The four tabs of the GitHub sheet: thin views over their models. The sheet builds the selected
// tab afresh each time it is chosen; a tab shares its model with the actions still running.
#include "Shared/JSONValue.h"

#include <QSet>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class ConnGitHubAppModel;
class ConnGitHubOAuthModel;
class ConnGitHubReposModel;
class ConnGitHubTokenModel;
class PaneTestResultLabel;
class SecretField;

// Enters, tests and removes a personal access token.
class ConnGitHubTokenTab : public QWidget
{
    Q_OBJECT
public:
    ConnGitHubTokenTab(std::shared_ptr<ConnGitHubTokenModel> model, QWidget *parent = nullptr);
    // The reference is good for as long as someone shares the model; the tab alone guarantees it
    // just for its own lifetime.
    ConnGitHubTokenModel &model() const { return *m_model; }
    SecretField *tokenField() const { return m_field; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *removeButton() const { return m_remove; }
    PaneTestResultLabel *resultLabel() const { return m_result; }

private:
    void refresh();
    std::shared_ptr<ConnGitHubTokenModel> m_model;
    // Set in the constructor's body, not its initializer list, because its bindings need the model
    // pointer.
    SecretField *m_field;
    PaneTestResultLabel *m_result;
    QPushButton *m_remove;
    QPushButton *m_save;
};

// Edits the OAuth credentials and runs the browser authorization.
class ConnGitHubOAuthTab : public QWidget
{
    Q_OBJECT
public:
    ConnGitHubOAuthTab(std::shared_ptr<ConnGitHubOAuthModel> model, QWidget *parent = nullptr);
    ConnGitHubOAuthModel &model() const { return *m_model; }
    QLineEdit *clientIdField() const { return m_clientId; }
    SecretField *secretField() const { return m_secret; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *authorizeButton() const { return m_authorize; }
    QPushButton *disconnectButton() const { return m_disconnect; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *portWarning() const { return m_portWarning; }

private:
    void refresh();
    std::shared_ptr<ConnGitHubOAuthModel> m_model;
    QLineEdit *m_clientId;
    SecretField *m_secret;
    QPushButton *m_save;
    QLabel *m_status;
    QLabel *m_scopes;
    // Container of the scopes caption and value, hidden as a unit when there are none.
    QWidget *m_scopesRow;
    QLabel *m_portWarning;
    QWidget *m_warningRow;
    PaneTestResultLabel *m_result;
    QPushButton *m_disconnect;
    // Starts the authorization, or cancels it while the model is waiting.
    QPushButton *m_authorize;
};

// Switches between a credentials form and a view of the configured app with its installations.
class ConnGitHubAppTab : public QWidget
{
    Q_OBJECT
public:
    ConnGitHubAppTab(std::shared_ptr<ConnGitHubAppModel> model, QWidget *parent = nullptr);
    ConnGitHubAppModel &model() const { return *m_model; }
    QWidget *form() const { return m_form; }
    QWidget *configuredView() const { return m_configured; }
    QLineEdit *appIdField() const { return m_appId; }
    QLineEdit *slugField() const { return m_slug; }
    QLabel *keyStatus() const { return m_keyStatus; }
    QPushButton *verifyButton() const { return m_verify; }
    QPushButton *chooseKeyButton() const { return m_choose; }
    QPushButton *pasteButton() const { return m_paste; }
    QWidget *installationRows() const { return m_rows; }

private:
    void refresh();
    // Called at the end of refresh(), so the rows are replaced on each change of the model.
    void rebuildInstallations();
    void chooseKey();
    std::shared_ptr<ConnGitHubAppModel> m_model;
    QWidget *m_form;
    QLineEdit *m_appId;
    QLineEdit *m_slug;
    QLabel *m_keyStatus;
    QPushButton *m_choose;
    QPushButton *m_paste;
    SecretField *m_webhook;
    // Shows the same result as m_appResult, but on the form page.
    PaneTestResultLabel *m_formResult;
    QPushButton *m_cancel;
    QPushButton *m_verify;
    QWidget *m_configured;
    QLabel *m_storedId;
    QLabel *m_storedSlug;
    QLabel *m_storedInstallation;
    PaneTestResultLabel *m_appResult;
    QPushButton *m_disconnect;
    QPushButton *m_replace;
    QWidget *m_loading;
    QLabel *m_empty;
    // Must stay declared before m_rowsLayout: members are initialized in declaration order, and
    // the layout is constructed with this widget as its parent.
    QWidget *m_rows;
    QVBoxLayout *m_rowsLayout;
};

// Lists linked repositories with their trigger options, and recent webhook deliveries.
class ConnGitHubReposTab : public QWidget
{
    Q_OBJECT
public:
    ConnGitHubReposTab(std::shared_ptr<ConnGitHubReposModel> model, QWidget *parent = nullptr);
    ConnGitHubReposModel &model() const { return *m_model; }
    QWidget *reposBox() const { return m_repos; }
    QWidget *logBox() const { return m_log; }

private:
    // Deletes and recreates the content of m_repos and m_log, so pointers to widgets inside them
    // don't survive a change of the model.
    void rebuild();
    std::shared_ptr<ConnGitHubReposModel> m_model;
    QLabel *m_banner;
    QPushButton *m_retry;
    QWidget *m_bannerRow;
    QLabel *m_error;
    QWidget *m_repos;
    QWidget *m_log;
    QSet<QString> m_open; // repositories whose group the user opened, kept across rebuilds
};

} // namespace Pelorin
