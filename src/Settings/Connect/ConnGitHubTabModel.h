#pragma once
// What the GitHub sheet's tabs share: the runner's GitHub object as the sheet last loaded it, the
// sheet's reload action, a busy flag and one result line, and the way a runner request fails
// (the account first, then the error report, then the line shows the pane text).
//
// A tab's model is owned by a shared pointer: a save, test or disconnect started by the user keeps
// it alive to its end, reload included, even when the tab or the sheet is gone. Main thread;
// changed() follows every change of the tab's state.
#include "Panes/PaneTestResult.h"
#include "Runner/RunnerClient.h"
#include "Shared/JSONValue.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace Pelorin {

class AppModel;

class ConnGitHubTabModel : public QObject, public std::enable_shared_from_this<ConnGitHubTabModel>
{
    Q_OBJECT
public:
    // Reloads the opener's integrations object; the opener then hands the sheet the new "github".
    using Reload = std::function<QCoro::Task<>()>;

    ConnGitHubTabModel(AppModel &app, JSONValue github, Reload reload, QObject *parent = nullptr);

    AppModel &app() const { return m_app; }
    const JSONValue &github() const { return m_github; }
    void setGitHub(const JSONValue &github);
    bool busy() const { return m_busy; }
    const std::optional<PaneTestResult> &result() const { return m_result; }

Q_SIGNALS:
    void changed();
    // The tab's change reached the runner: what it had typed is stored (the reload follows).
    void stored();

protected:
    // One authenticated request on the runner's current endpoint, 30 s.
    static HttpRequest request(QByteArray method, QString path, std::optional<JSONValue> body = std::nullopt);
    // The endpoint of the moment: a runner back on another port is reached there.
    RunnerClient client() const;
    // An action whose answer is not read.
    QCoro::Task<std::expected<void, RunnerError>> act(
        QByteArray method, QString path, std::optional<JSONValue> body = std::nullopt) const
    {
        return client().act(request(std::move(method), std::move(path), std::move(body)));
    }
    // The failure path: RunnerAuth::handle, the error report, then the line.
    void fail(const RunnerError &error);
    // The account and the report only.
    void report(const RunnerError &error);
    QCoro::Task<> reload();
    void setBusy(bool busy);
    void setResult(std::optional<PaneTestResult> result);
    // Runs `task` to its end with this model kept alive.
    void keepAlive(QCoro::Task<> task);
    virtual void githubChanged() { }

private:
    AppModel &m_app;
    JSONValue m_github;
    Reload m_reload;
    bool m_busy = false;
    std::optional<PaneTestResult> m_result;
};

namespace ConnGitHub {
// The address of GitHub's web site named in the tabs' footers and links.
inline constexpr auto site = "https://github.com";
// The runner's OAuth callback port: GitHub redirects there whatever port the runner uses.
inline constexpr int callbackPort = 3847;
} // namespace ConnGitHub

} // namespace Pelorin
