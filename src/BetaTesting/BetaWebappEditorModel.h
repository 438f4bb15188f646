#pragma once
// The webapp editor's state: the whole form, filled once from the edited webapp, the rule that
// lets it be saved, the request body it becomes, and the save itself. The page model owns it, so a
// save that ends after its sheet closed lands here, never in a deleted widget.
//
// Rules:
// - Stored secrets never come back: a secret is sent only when typed, or as the empty text when
//   its removal was asked for. A saved login is sent again only while it is being replaced.
// - The first broken rule's message is the one given; nothing is sent while there is one.
// - Ids go into request paths as one segment.
//
// Main thread only.
#include "BetaTesting/BetaIntegrationKeys.h"
#include "BetaTesting/BetaTestingRecords.h"
#include "Runner/RunnerError.h"
#include "Shared/EnvVarRows.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"
#include "Shared/ShownText.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/RetryAction.h"
#include "TestingKit/TestingTextItem.h"

#include <QObject>
#include <functional>

namespace Pelorin {

struct CreatedProject
{
    std::optional<Outside> projectId;
    std::optional<Outside> id;
    PELORIN_JSON_READ_RECORD(CreatedProject)
    static constexpr FieldTable fields {
        field("projectId", &CreatedProject::projectId, Wire::Id {}),
        field("id", &CreatedProject::id, Wire::Id {}),
    };
};

// A new webhook's secret, shown once, and the address it signs for.
struct GeneratedWebhook
{
    std::optional<QString> secret;
    std::optional<QString> webhookUrl;
    PELORIN_JSON_READ_RECORD(GeneratedWebhook)
    static constexpr FieldTable fields {
        field("secret", &GeneratedWebhook::secret),
        field("webhookUrl", &GeneratedWebhook::webhookUrl),
    };
};

class AppModel;

namespace BetaWebappEditing {
// The entries of a multi-line field: split at line breaks, trimmed of spaces and tabs, blanks
// dropped; order and duplicates kept.
QStringList lines(const QString &text);
// An optional sign and decimal digits only, within 64 bits.
std::optional<qint64> wholeNumber(const QString &text);
const QStringList &providers(); // "google", "github", "microsoft", "okta", "custom"
} // namespace BetaWebappEditing

struct BetaWebappForm
{
    enum class Tab { General, Login, Scope, Alerts, Variables, Integrations };

    Tab tab = Tab::General;
    QString name;
    QString url = QStringLiteral("https://");
    QString description;
    QString objective;
    bool changeLogin = false;
    BetaAuthType authType = BetaAuthType::Password;
    QString username, email, password;
    QString provider = QStringLiteral("google");
    QString providerEmail, providerPassword, providerHint;
    QString apiKey;
    QString apiKeyHeader = QStringLiteral("Authorization");
    QString apiKeyPrefix = QStringLiteral("Bearer");
    QString testLoginUrl, testModeEmail;
    QString sessionToken, refreshToken;
    QString storageStatePath;
    QString include, exclude, scenarios;
    bool scheduleEnabled = false;
    QString cron = QStringLiteral("0 9 * * 1-5");
    bool notifyOnCritical = true;
    QString slack;
    bool clearSlack = false;
    QList<EnvVarRow> envVars;
    QString githubRepo, githubToken;
    QString ghProjectOwner, ghProjectNumber;

    static QString tabLabel(Tab tab);
    static const QList<Tab> &tabs();
};

class BetaWebappEditorModel : public QObject
{
    Q_OBJECT
public:
    // `onSaved` gets the saved webapp's id after the sheet was asked to close.
    BetaWebappEditorModel(AppModel &app, std::optional<BetaProject> project,
        std::function<void(const QString &)> onSaved, QObject *parent = nullptr);

    const std::optional<BetaProject> &project() const { return m_project; }
    bool isNew() const { return !m_project; }
    ShownText title() const; // "Add Webapp", or "Edit " and the stored name
    QString saveLabel() const { return isNew() ? QStringLiteral("Add") : QStringLiteral("Save"); }
    bool hasSavedLogin() const { return m_project && m_project->hasCredentials; }
    // The method picker and its fields are on show.
    bool showsLoginMethod() const { return !hasSavedLogin() || m_form.changeLogin; }

    const BetaWebappForm &form() const { return m_form; }
    // Every edit goes through here; hidden fields keep what was typed.
    void edit(const std::function<void(BetaWebappForm &)> &change);

    // Fills the form from the edited webapp, once per sheet.
    void populate();
    bool isLoaded() const { return m_loaded; }

    std::optional<QString> validationIssue() const;
    bool canSave() const { return !m_saving && !validationIssue(); }
    // The webapp's request body.
    JSONValue body() const;
    // The board request's body when the board differs from the stored one; nothing when not.
    std::optional<JSONValue> boardBody() const;

    // The inbound webhook of a saved webapp. A secret is seen once, in the reply that makes it;
    // the buttons are off while one of their requests runs, so no late reply shows a dead secret.
    struct WebhookSecret
    {
        Outside secret;
        Outside url;
    };
    bool hasWebhook() const { return m_hasWebhook; }
    const std::optional<WebhookSecret> &newSecret() const { return m_newSecret; }
    bool webhookBusy() const { return m_webhookBusy; }
    QCoro::Task<> generateWebhook();
    QCoro::Task<> revokeWebhook();
    // The runner's GitHub Actions workflow for this webapp, handed on by yamlLoaded().
    QCoro::Task<> loadYAML();

    // The tracker keys of a saved webapp, read from the keyring when the form is filled. After a
    // failed read they cannot be edited and a save leaves the keyring item alone.
    enum class KeysState { Absent, Loading, Loaded, Failed };
    KeysState keysState() const { return m_keysState; }
    const BetaIntegrationKeys &keys() const { return m_keys; }
    void editKeys(const std::function<void(BetaIntegrationKeys &)> &change);

    bool isSaving() const { return m_saving; }
    const std::optional<ShownText> &error() const { return m_error; }
    void clearError();
    void retry(); // the banner's Retry: clears the error and does again what failed
    QCoro::Task<> save();

Q_SIGNALS:
    void changed(); // the form, the busy flag or the error
    void closeRequested();
    void yamlLoaded(const TestingTextItem &item);

private:
    void setSaving(bool saving);
    void fail(const RunnerError &error);
    void finish(const QString &id);
    QCoro::Task<> loadKeys();

    AppModel &m_app;
    std::optional<BetaProject> m_project;
    std::function<void(const QString &)> m_onSaved;
    BetaWebappForm m_form;
    bool m_loaded = false;
    bool m_saving = false;
    std::optional<ShownText> m_error;
    RetryAction m_retry;
    BetaIntegrationKeys m_keys;
    KeysState m_keysState = KeysState::Absent;
    bool m_hasWebhook = false;
    std::optional<WebhookSecret> m_newSecret;
    bool m_webhookBusy = false;
};

} // namespace Pelorin
