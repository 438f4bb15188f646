#pragma once
// The Repositories tab: the runner's App Testing and Beta Testing projects linked to a GitHub
// repository, grouped by repository, with their automatic runs on pull requests and pushes, and
// the runner's recent webhook deliveries, each read strictly.
//
// The newest load wins: a reply to an older load never overwrites a newer one. A switch flips at
// once and is sent; a refused switch shows the error and reloads. Main thread.
#include "Shared/JSONRecord.h"
#include "Shared/JSONValue.h"
#include "Shared/LoadState.h"
#include "Shared/Outside.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

namespace Pelorin {

class AppModel;
class RunnerError;

// A project linked to a repository; one without an id shows but can't be switched.
struct ConnLinkedProject
{
    std::optional<Outside> id;
    std::optional<Outside> name;
    Outside type; // sent with each switch, so one left out fails the list
    std::optional<bool> autoTrigger;
    std::optional<bool> triggerOnPush;
    PELORIN_JSON_READ_RECORD(ConnLinkedProject)
    static constexpr FieldTable fields {
        field("id", &ConnLinkedProject::id, Wire::Id {}),
        field("name", &ConnLinkedProject::name),
        field("type", &ConnLinkedProject::type, Wire::Sent {}),
        field("autoTrigger", &ConnLinkedProject::autoTrigger),
        field("triggerOnPush", &ConnLinkedProject::triggerOnPush),
    };
};

struct ConnLinkedRepo
{
    std::optional<Outside> repo;
    std::optional<QList<ConnLinkedProject>> projects;
    PELORIN_JSON_READ_RECORD(ConnLinkedRepo)
    static constexpr FieldTable fields {
        field("repo", &ConnLinkedRepo::repo),
        field("projects", &ConnLinkedRepo::projects),
    };
};

struct ConnWebhookDelivery
{
    std::optional<Outside> eventType;
    std::optional<Outside> action;
    std::optional<Outside> repoFullName;
    std::optional<Outside> sender;
    std::optional<Outside> status;
    std::optional<Outside> error;
    std::optional<QDateTime> receivedAt;
    std::optional<QList<JSONValue>> dispatchedRuns; // only counted
    PELORIN_JSON_READ_RECORD(ConnWebhookDelivery)
    static constexpr FieldTable fields {
        field("eventType", &ConnWebhookDelivery::eventType),
        field("action", &ConnWebhookDelivery::action),
        field("repoFullName", &ConnWebhookDelivery::repoFullName),
        field("sender", &ConnWebhookDelivery::sender),
        field("status", &ConnWebhookDelivery::status),
        field("error", &ConnWebhookDelivery::error),
        field("receivedAt", &ConnWebhookDelivery::receivedAt, Wire::RunnerDate {}),
        field("dispatchedRuns", &ConnWebhookDelivery::dispatchedRuns),
    };
};

class ConnGitHubReposModel : public QObject, public std::enable_shared_from_this<ConnGitHubReposModel>
{
    Q_OBJECT
public:
    explicit ConnGitHubReposModel(AppModel &app, QObject *parent = nullptr);

    const QList<ConnLinkedRepo> &repos() const { return m_repos; }
    const QList<ConnWebhookDelivery> &log() const { return m_log; }
    const LoadState &phase() const { return m_phase; }
    // What the last load couldn't read while the rest loaded ("Couldn't load: webhook
    // deliveries." and why); the deliveries then show none, never "None yet".
    const std::optional<ShownText> &unread() const { return m_unread; }
    const std::optional<ShownText> &error() const { return m_error; }

    static Outside repoName(const ConnLinkedRepo &repo);
    QList<ConnLinkedProject> projects(int repo) const;
    static Outside projectName(const ConnLinkedProject &project);
    static QString kindLabel(const ConnLinkedProject &project);
    // The switch's value ("autoTrigger" or "triggerOnPush"), false when the runner sent none.
    bool flag(int repo, int project, const QString &key) const;
    // Flips at once and sends; nothing when the project has no id.
    void setFlag(int repo, int project, const QString &key, bool on);

    static ShownText deliveryTitle(const ConnWebhookDelivery &delivery);
    static ShownText deliveryDetail(const ConnWebhookDelivery &delivery);
    static bool deliveryFailed(const ConnWebhookDelivery &delivery);

    void startLoad();
    QCoro::Task<> load();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> sendFlag(QString id, QString type, QString key, bool on);
    void report(const RunnerError &error);

    AppModel &m_app;
    // The model outlives its sheet until a change's request ends, and may outlive the application
    // model too (at quit): nothing touches `m_app` once it is gone.
    QPointer<AppModel> m_appAlive;
    QList<ConnLinkedRepo> m_repos;
    QList<ConnWebhookDelivery> m_log;
    LoadState m_phase = LoadState::loading();
    std::optional<ShownText> m_unread;
    std::optional<ShownText> m_error;
    quint64 m_generation = 0;
};

} // namespace Pelorin
