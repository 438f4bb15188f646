#pragma once
// The App Testing project editor's state and actions: the form filled once from the project (or
// the defaults of a new one), its first problem, and the save sequence (create or update, then the
// schedule, then the alert channels, each only when it changed), the webhook secret and the
// workflow file of an existing project.
//
// Rules:
// - The first problem is checked in a fixed order: name, repository, environments, variables,
//   schedule, webhook URLs (https, checked on the typed text), recipients.
// - A created project's id stays in the editor: a Save after a failed schedule or alert step updates
//   that project instead of creating a second one.
// - The Slack, Discord and Teams URLs are credentials: never logged.
// - A generate reply without a "secret" fails; the webhook actions are off while one runs.
// - Requests run to their end after the sheet goes and touch this model only while it lives.
//
// Main thread only. `changed` fires after every change of the form or of the action state.
#include "Runner/RunnerError.h"
#include "Shared/EnvVarRows.h"
#include "Shared/Outside.h"
#include "Shared/ShownText.h"
#include "TestingKit/AppTestRecords.h"
#include "TestingKit/RetryAction.h"
#include "TestingKit/TestingViewport.h"
#include "Workflows/WFRunner.h"

#include <QCoroTask>
#include <QObject>
#include <QUuid>
#include <expected>
#include <optional>

namespace Pelorin {

class AppTestProjectEditorModel : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype maxEnvironments = 50;
    static constexpr qsizetype maxRecipients = 20;

    enum class Tab { General, Environments, Variables, Alerts, CI };
    struct TabInfo
    {
        Tab tab;
        QString title;
        QString symbol;
    };

    struct EnvRow
    {
        QUuid id = QUuid::createUuid();
        QString name;
        QString url;
        friend bool operator==(const EnvRow &, const EnvRow &) = default;
    };

    struct Form
    {
        QString name;
        QString description;
        QString repo;
        QString branch = QStringLiteral("main");
        QString token; // typed here; never filled from the project
        bool clearToken = false;
        QList<EnvRow> environments { EnvRow {
            QUuid::createUuid(), QStringLiteral("production"), QStringLiteral("https://") } };
        QList<TestingViewport> viewports;
        QList<EnvVarRow> envVars;
        bool notifyPrComment = false;
        bool scheduleEnabled = false;
        QString cron = QStringLiteral("0 9 * * 1-5");
        QString slack;
        QString discord;
        QString teams;
        QString emails;
        bool notifyOnFailure = true;
    };

    struct Secret
    {
        Outside secret;
        Outside url;
    };
    struct TextItem
    {
        ShownText title;
        Outside text;
        QString filename;
    };

    AppTestProjectEditorModel(
        WFRunnerLink runner, std::optional<AppTestProject> project, QObject *parent = nullptr);

    const std::optional<AppTestProject> &project() const { return m_project; }
    bool isNew() const { return !m_project; }
    QList<TabInfo> tabs() const; // four for a new project, five with CI & Webhook
    ShownText title() const; // "New App Testing Project" or "Edit " and the opened name
    QString primaryTitle() const { return isNew() ? QStringLiteral("Create") : QStringLiteral("Save"); }
    QString tokenPrompt() const;
    bool offersTokenRemoval() const { return m_project && m_project->hasGithubToken; }

    Form &form() { return m_form; }
    const Form &form() const { return m_form; }
    void formEdited() { Q_EMIT changed(); } // after the view wrote into form()

    // The editor's rules.
    void populate(); // once; later calls do nothing
    QStringList emailList() const; // cut at commas, spaces and line feeds, empties dropped
    std::optional<QString> validationIssue() const;
    bool canSave() const { return !m_saving && !validationIssue(); }
    JSONValue projectBody() const;
    JSONValue notificationsBody() const;
    bool canAddEnvironment() const { return m_form.environments.size() < maxEnvironments; }
    bool canRemoveEnvironment() const { return m_form.environments.size() >= 2; }
    void addEnvironment();
    void removeEnvironment(const QUuid &id);

    // The action state.
    bool saving() const { return m_saving; }
    bool webhookBusy() const { return m_webhookBusy; }
    const std::optional<ShownText> &error() const { return m_error; }
    void clearError();
    void retry(); // the banner's Retry: clears the error and does again what failed
    bool hasWebhook() const { return m_hasWebhook; }
    const std::optional<Secret> &newSecret() const { return m_newSecret; }
    const std::optional<QString> &createdId() const { return m_createdId; }

    // The actions; each reports its failure in error().
    QCoro::Task<> save();
    QCoro::Task<> generateWebhook();
    QCoro::Task<> revokeWebhook();
    QCoro::Task<> loadYAML();

Q_SIGNALS:
    void changed();
    // The project and its schedule and alert settings are all saved: close the sheet, then tell
    // the opener this id.
    void saved(const QString &id);
    void yamlLoaded(const Pelorin::AppTestProjectEditorModel::TextItem &item);

private:
    QCoro::Task<std::expected<void, RunnerError>> act(
        QByteArray method, UrlPath path, std::optional<JSONValue> body = std::nullopt);
    // <method> <path>, its reply decoded as `Reply`.
    template<class Reply>
    QCoro::Task<std::expected<Reply, RunnerError>> get(
        QByteArray method, UrlPath path, std::optional<JSONValue> body = std::nullopt);
    QCoro::Task<std::expected<void, RunnerError>> saveSchedule(QString id);
    QCoro::Task<std::expected<void, RunnerError>> saveNotifications(QString id);
    std::optional<QString> existingId() const;
    void fail(const RunnerError &error, RetryAction::Action again);

    WFRunnerLink m_runner;
    std::optional<AppTestProject> m_project;
    Form m_form;
    bool m_loaded = false;
    bool m_saving = false;
    bool m_webhookBusy = false;
    std::optional<ShownText> m_error;
    RetryAction m_retry;
    bool m_hasWebhook = false;
    std::optional<Secret> m_newSecret;
    std::optional<QString> m_createdId;
};

} // namespace Pelorin

Q_DECLARE_METATYPE(Pelorin::AppTestProjectEditorModel::TextItem)
