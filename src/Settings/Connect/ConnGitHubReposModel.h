#pragma once
// The Repositories tab: the runner's App Testing and Beta Testing projects linked to a GitHub
// repository, grouped by repository, with their automatic runs on pull requests and pushes, and
// the runner's recent webhook deliveries. Rows are read from the runner's JSON when drawn.
//
// The newest load wins: a reply to an older load never overwrites a newer one. A switch flips at
// once and is sent; a refused switch shows the error and reloads. Main thread.
#include "Shared/JSONValue.h"
#include "Shared/LoadState.h"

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

class ConnGitHubReposModel : public QObject, public std::enable_shared_from_this<ConnGitHubReposModel>
{
    Q_OBJECT
public:
    explicit ConnGitHubReposModel(AppModel &app, QObject *parent = nullptr);

    const QList<JSONValue> &repos() const { return m_repos; }
    const QList<JSONValue> &log() const { return m_log; }
    const LoadState &phase() const { return m_phase; }
    // What the last load couldn't read while the rest loaded ("Couldn't load: webhook
    // deliveries." and why); the deliveries then show none, never "None yet".
    const std::optional<QString> &unread() const { return m_unread; }
    const std::optional<QString> &error() const { return m_error; }

    static QString repoName(const JSONValue &repo);
    QList<JSONValue> projects(int repo) const;
    static QString projectName(const JSONValue &project);
    static QString projectType(const JSONValue &project);
    static QString kindLabel(const JSONValue &project);
    // The switch's value: the lenient Boolean of `key`, false when the path is missing.
    bool flag(int repo, int project, const QString &key) const;
    // Flips at once and sends; nothing when the project has no id.
    void setFlag(int repo, int project, const QString &key, bool on);

    static QString deliveryTitle(const JSONValue &delivery);
    static QString deliveryDetail(const JSONValue &delivery);
    static bool deliveryFailed(const JSONValue &delivery);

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
    QList<JSONValue> m_repos;
    QList<JSONValue> m_log;
    LoadState m_phase = LoadState::loading();
    std::optional<QString> m_unread;
    std::optional<QString> m_error;
    quint64 m_generation = 0;
};

} // namespace Pelorin
