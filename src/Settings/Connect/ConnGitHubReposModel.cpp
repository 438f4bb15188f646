/*
 * Loads the runner's linked repositories and recent webhook deliveries, and turns them into the
 * texts and switch values a view shows. load() makes its two requests one after the other and
 * publishes both results under a single changed(). setFlag() edits the loaded list first and sends
 * the change afterwards; when the runner refuses it, sendFlag() calls load() to fetch the runner's
 * own values again. After each reply the coroutines check that the model and the application model
 * still exist before they touch a member.
 */
#include "Settings/Connect/ConnGitHubReposModel.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneState.h"
#include "Runner/RunnerAuth.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"

#include <QLocale>
#include <QPointer>

namespace Pelorin {

namespace {

// `model` is a by-value parameter, so it lives in the coroutine frame and holds the model until
// `task` has ended. A null pointer, from a model no shared pointer owns, holds nothing.
QCoro::Task<> connReposKeepAlive(std::shared_ptr<ConnGitHubReposModel> model, QCoro::Task<> task)
{
    co_await std::move(task);
    (void)model;
}

HttpRequest connReposRequest(
    QByteArray method, UrlPath path, std::optional<JSONValue> body, QList<HttpQueryItem> query)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.body = std::move(body);
    request.query = std::move(query);
    return request;
}

// Built anew for each request, so the endpoint is the one the supervisor gives at that moment.
RunnerClient connReposClient(AppModel &app)
{
    return app.auth().client(app.supervisor().endpoint());
}

} // namespace

ConnGitHubReposModel::ConnGitHubReposModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_appAlive(&app)
{ }

Outside ConnGitHubReposModel::repoName(const ConnLinkedRepo &repo)
{
    return repo.repo.value_or(Outside(QStringLiteral("repo")));
}

// An index out of range and a repository without a project list both give an empty list. The
// result is a copy: changing it doesn't change the model.
QList<ConnLinkedProject> ConnGitHubReposModel::projects(int repo) const
{
    return repo >= 0 && repo < m_repos.size() ? m_repos.at(repo).projects.value_or(QList<ConnLinkedProject>())
                                              : QList<ConnLinkedProject>();
}

Outside ConnGitHubReposModel::projectName(const ConnLinkedProject &project)
{
    return project.name.value_or(Outside(tr("Project")));
}

// Every type other than "app-testing" is labelled Beta Testing, an unknown one included.
QString ConnGitHubReposModel::kindLabel(const ConnLinkedProject &project)
{
    return project.type == u"app-testing" ? tr("App Testing") : tr("Beta Testing");
}

namespace {

// The one mapping from a switch's key to its field, used by flag() to read and by setFlag() to
// write. An unknown key gives a null member pointer, which both test before use.
std::optional<bool> ConnLinkedProject::*connReposSwitch(const QString &key)
{
    if (key == u"autoTrigger")
        return &ConnLinkedProject::autoTrigger;
    if (key == u"triggerOnPush")
        return &ConnLinkedProject::triggerOnPush;
    return nullptr;
}

} // namespace

// A bad `repo` needs no check here: projects() then gives an empty list, in which no project index
// is valid.
bool ConnGitHubReposModel::flag(int repo, int project, const QString &key) const
{
    const QList<ConnLinkedProject> list = projects(repo);
    const auto member = connReposSwitch(key);
    if (!member || project < 0 || project >= list.size())
        return false;
    return (list.at(project).*member).value_or(false);
}

void ConnGitHubReposModel::setFlag(int repo, int project, const QString &key, bool on)
{
    const auto member = connReposSwitch(key);
    if (!member || repo < 0 || repo >= m_repos.size() || !m_repos.at(repo).projects)
        return;
    // A reference into m_repos, not the copy projects() returns, so the flip stays in the model.
    // The check above makes the dereference valid.
    QList<ConnLinkedProject> &list = *m_repos[repo].projects;
    if (project < 0 || project >= list.size() || !list.at(project).id)
        return;
    ConnLinkedProject &target = list[project];
    target.*member = on;
    Q_EMIT changed();
    // sendFlag() takes its strings by value, so a load may replace m_repos while the request is
    // still out.
    detach(connReposKeepAlive(
        weak_from_this().lock(), sendFlag(target.id->wire(), target.type.wire(), key, on)));
}

QCoro::Task<> ConnGitHubReposModel::sendFlag(QString id, QString type, QString key, bool on)
{
    QPointer self(this);
    // Only the flipped switch goes out with the type, e.g. {"type": "app-testing", "autoTrigger":
    // true}.
    const JSONValue body = JSONValue::object({ { QStringLiteral("type"), type }, { key, on } });
    auto sentCall = connReposClient(m_app).act(connReposRequest(QByteArrayLiteral("PUT"),
        UrlPath::segments(
            { QStringLiteral("integrations"), QStringLiteral("github"), QStringLiteral("auto-trigger"), id }),
        body, {}));
    const auto sent = co_await std::move(sentCall);
    if (!self || !m_appAlive)
        co_return;
    if (sent) {
        // A success clears the error of an earlier refusal. Without one there is nothing to
        // announce, as setFlag() has already emitted changed() for the flip.
        if (m_error) {
            m_error.reset();
            Q_EMIT changed();
        }
        co_return;
    }
    report(sent.error());
    // load() never clears m_error, so the message stays visible after the reload below, until a
    // later switch succeeds.
    m_error = PaneState::message(sent.error());
    Q_EMIT changed();
    co_await load();
}

void ConnGitHubReposModel::report(const RunnerError &error)
{
    handleRunnerFailure(m_app.auth(), error);
}

void ConnGitHubReposModel::startLoad()
{
    detach(connReposKeepAlive(weak_from_this().lock(), load()));
}

QCoro::Task<> ConnGitHubReposModel::load()
{
    QPointer self(this);
    // Taken before the first request. If load A takes 1 and load B then takes 2, A's reply finds 1
    // != 2 and ends without storing anything.
    const quint64 generation = ++m_generation;
    auto linkedCall = connReposClient(m_app).get<QList<ConnLinkedRepo>>(connReposRequest(
        "GET", UrlPath(QStringLiteral("/integrations/github/linked-projects")), std::nullopt, {}));
    auto read = co_await std::move(linkedCall);
    if (!self || !m_appAlive || generation != m_generation)
        co_return;
    // Without the repository list the load fails as a whole: the webhook log isn't requested, and
    // the earlier repositories and deliveries stay in the members.
    if (!read) {
        report(read.error());
        m_phase = LoadState::failed(PaneState::message(read.error()));
        Q_EMIT changed();
        co_return;
    }
    // Kept local until the second reply, so a load overtaken in between leaves no half result
    // behind.
    QList<ConnLinkedRepo> repos = std::move(*read);
    auto logCall = connReposClient(m_app).get<QList<ConnWebhookDelivery>>(connReposRequest(
        QByteArrayLiteral("GET"), UrlPath(QStringLiteral("/integrations/github/webhook-log")), std::nullopt,
        { HttpQueryItem { QStringLiteral("limit"), QStringLiteral("20") } }));
    auto deliveries = co_await std::move(logCall);
    if (!self || !m_appAlive || generation != m_generation)
        co_return;
    // Unread deliveries don't fail the load: the error is reported and named in m_unread, and the
    // repositories still show.
    if (!deliveries)
        report(deliveries.error());
    m_repos = std::move(repos);
    m_log = deliveries ? std::move(*deliveries) : QList<ConnWebhookDelivery>();
    // Testing `deliveries` again is valid after the move above: moving the list out leaves the
    // expected holding a value.
    m_unread = deliveries
        ? std::nullopt
        : PaneState::unreadText({ { tr("webhook deliveries"), PaneError(deliveries.error()) } });
    m_phase = LoadState::loaded();
    Q_EMIT changed();
}

// A "pull_request" event with action "opened" reads "pull_request.opened · owner/name"; without an
// action, "push · owner/name".
ShownText ConnGitHubReposModel::deliveryTitle(const ConnWebhookDelivery &delivery)
{
    const Outside event = delivery.eventType.value_or(Outside(QStringLiteral("event")));
    const Outside repo = delivery.repoFullName.value_or(Outside(QStringLiteral("—")));
    return delivery.action
        ? OutsideText::sentence(QStringLiteral("%1.%2 · %3"), event, *delivery.action, repo)
        : OutsideText::sentence(QStringLiteral("%1 · %2"), event, repo);
}

ShownText ConnGitHubReposModel::deliveryDetail(const ConnWebhookDelivery &delivery)
{
    const std::optional<QDateTime> &at = delivery.receivedAt;
    const QString when
        = at ? QLocale().toString(at->toLocalTime(), QLocale::ShortFormat) : QStringLiteral("—");
    const qsizetype n = delivery.dispatchedRuns ? delivery.dispatchedRuns->size() : 0;
    // No runs, or no list of them, gives an empty string, and the texts below then leave that part
    // out with its separator. Two runs give "2 run(s) started".
    const QString runs = n > 0 ? QString::number(n) + u" run(s) started" : QString();
    using OutsideText::Ours;
    if (delivery.sender) {
        return runs.isEmpty()
            ? OutsideText::sentence(tr("%1 · by %2"), Ours { when }, *delivery.sender)
            : OutsideText::sentence(tr("%1 · by %2 · %3"), Ours { when }, *delivery.sender, Ours { runs });
    }
    return ShownText::ours(runs.isEmpty() ? when : QStringLiteral("%1 · %2").arg(when, runs));
}

// A delivery without a status doesn't count as failed.
bool ConnGitHubReposModel::deliveryFailed(const ConnWebhookDelivery &delivery)
{
    return delivery.status == u"error";
}

} // namespace Pelorin

#include "moc_ConnGitHubReposModel.cpp"
