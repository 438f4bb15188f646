/*
 * Gives the tabs their common path from a runner request to the state on screen. A failed request
 * goes through fail() to the result line; a successful change goes through reload(), which
 * announces stored() and then awaits the opener's reload. The setters emit changed() only when a
 * value differs.
 */
#include "Settings/Connect/ConnGitHubTabModel.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneState.h"
#include "Runner/ErrorReporting.h"
#include "Runner/RunnerAuth.h"
#include "Settings/Connect/ConnTasks.h"

#include <QPointer>

namespace Pelorin {

ConnGitHubTabModel::ConnGitHubTabModel(AppModel &app, JSONValue github, Reload reload, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_github(std::move(github))
    , m_reload(std::move(reload))
{ }

void ConnGitHubTabModel::setGitHub(const JSONValue &github)
{
    // The order matters: githubChanged() can already read the new object through github(), and
    // changed() comes last, so listeners also see what an override derived from it.
    m_github = github;
    githubChanged();
    Q_EMIT changed();
}

HttpRequest ConnGitHubTabModel::request(QByteArray method, QString path, std::optional<JSONValue> body)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = UrlPath(path);
    request.body = std::move(body);
    return request;
}

RunnerClient ConnGitHubTabModel::client() const
{
    return m_app.auth().client(m_app.supervisor().endpoint());
}

void ConnGitHubTabModel::report(const RunnerError &error)
{
    handleRunnerFailure(m_app.auth(), error);
}

void ConnGitHubTabModel::fail(const RunnerError &error)
{
    report(error);
    setResult(PaneTestResult::failed(PaneState::message(error)));
}

QCoro::Task<> ConnGitHubTabModel::reload()
{
    // Emitted first, so the typed text counts as stored before the reload brings a new GitHub
    // object.
    Q_EMIT stored();
    auto task = connReload(m_reload);
    co_await std::move(task);
}

void ConnGitHubTabModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT changed();
}

void ConnGitHubTabModel::setResult(std::optional<PaneTestResult> result)
{
    if (result == m_result)
        return;
    m_result = std::move(result);
    Q_EMIT changed();
}

// Needs a model already owned by a shared pointer; otherwise, as in a constructor, lock() gives
// null and nothing is kept alive.
void ConnGitHubTabModel::keepAlive(QCoro::Task<> task)
{
    connKeepAlive(weak_from_this().lock(), std::move(task));
}

} // namespace Pelorin

#include "moc_ConnGitHubTabModel.cpp"
