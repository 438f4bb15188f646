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

QCoro::Task<> connReposKeepAlive(std::shared_ptr<ConnGitHubReposModel> model, QCoro::Task<> task)
{
    co_await std::move(task);
    (void)model;
}

QCoro::Task<std::expected<JSONValue, RunnerError>> connReposSend(
    AppModel &app, QByteArray method, UrlPath path, std::optional<JSONValue> body, QList<HttpQueryItem> query)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.body = std::move(body);
    request.query = std::move(query);
    const RunnerClient client = app.auth().client(app.supervisor().endpoint());
    return client.send(std::move(request));
}

} // namespace

ConnGitHubReposModel::ConnGitHubReposModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_appAlive(&app)
{ }

QString ConnGitHubReposModel::repoName(const JSONValue &repo)
{
    return repo["repo"].string().value_or(QStringLiteral("repo"));
}

QList<JSONValue> ConnGitHubReposModel::projects(int repo) const
{
    const JSONValue list = m_repos.value(repo)["projects"];
    return list.isArray() ? list.elements() : QList<JSONValue>();
}

QString ConnGitHubReposModel::projectName(const JSONValue &project)
{
    return project["name"].string().value_or(QStringLiteral("Project"));
}

QString ConnGitHubReposModel::projectType(const JSONValue &project)
{
    return project["type"].string().value_or(QStringLiteral("app-testing"));
}

QString ConnGitHubReposModel::kindLabel(const JSONValue &project)
{
    return projectType(project) == u"app-testing" ? tr("App Testing") : tr("Beta Testing");
}

bool ConnGitHubReposModel::flag(int repo, int project, const QString &key) const
{
    return projects(repo).value(project)[key].boolValue().value_or(false);
}

void ConnGitHubReposModel::setFlag(int repo, int project, const QString &key, bool on)
{
    QList<JSONValue> list = projects(repo);
    if (project < 0 || project >= list.size())
        return;
    const JSONValue target = list.at(project);
    const std::optional<QString> id = target["id"].string();
    if (!id)
        return;
    QList<JSONValue::Member> members = target.isObject() ? target.members() : QList<JSONValue::Member>();
    members.append({ key, on });
    list[project] = JSONValue::object(members);
    QList<JSONValue::Member> repoMembers = m_repos.at(repo).members();
    repoMembers.append({ QStringLiteral("projects"), JSONValue::array(list) });
    m_repos[repo] = JSONValue::object(repoMembers);
    Q_EMIT changed();
    detach(connReposKeepAlive(weak_from_this().lock(), sendFlag(*id, projectType(target), key, on)));
}

QCoro::Task<> ConnGitHubReposModel::sendFlag(QString id, QString type, QString key, bool on)
{
    QPointer self(this);
    const JSONValue body = JSONValue::object({ { QStringLiteral("type"), type }, { key, on } });
    auto sentCall = connReposSend(m_app, QByteArrayLiteral("PUT"),
        UrlPath::segments(
            { QStringLiteral("integrations"), QStringLiteral("github"), QStringLiteral("auto-trigger"), id }),
        body, {});
    const auto sent = co_await std::move(sentCall);
    if (!self || !m_appAlive)
        co_return;
    if (sent) {
        if (m_error) {
            m_error.reset();
            Q_EMIT changed();
        }
        co_return;
    }
    report(sent.error());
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
    const quint64 generation = ++m_generation;
    auto linkedCall = connReposSend(
        m_app, "GET", UrlPath(QStringLiteral("/integrations/github/linked-projects")), std::nullopt, {});
    const auto linked = co_await std::move(linkedCall);
    if (!self || !m_appAlive || generation != m_generation)
        co_return;
    const auto read = RunnerClient::listIn(linked, nullptr);
    if (!read) {
        report(read.error());
        m_phase = LoadState::failed(PaneState::message(read.error()));
        Q_EMIT changed();
        co_return;
    }
    const QList<JSONValue> repos = read->elements();
    auto logCall = connReposSend(m_app, QByteArrayLiteral("GET"),
        UrlPath(QStringLiteral("/integrations/github/webhook-log")), std::nullopt,
        { HttpQueryItem { QStringLiteral("limit"), QStringLiteral("20") } });
    const auto log = co_await std::move(logCall);
    if (!self || !m_appAlive || generation != m_generation)
        co_return;
    const auto deliveries = RunnerClient::listIn(log, nullptr);
    if (!deliveries)
        report(deliveries.error());
    m_repos = repos;
    m_log = deliveries ? deliveries->elements() : QList<JSONValue>();
    m_unread = deliveries
        ? std::nullopt
        : PaneState::unreadText({ { tr("webhook deliveries"), PaneError(deliveries.error()) } });
    m_phase = LoadState::loaded();
    Q_EMIT changed();
}

QString ConnGitHubReposModel::deliveryTitle(const JSONValue &delivery)
{
    QString title = delivery["eventType"].string().value_or(QStringLiteral("event"));
    if (const auto action = delivery["action"].string())
        title += u'.' + *action;
    return OutsideText::sentence(
        QStringLiteral("%1 · %2"), title, delivery["repoFullName"].string().value_or(QStringLiteral("—")));
}

QString ConnGitHubReposModel::deliveryDetail(const JSONValue &delivery)
{
    QStringList parts;
    const std::optional<QDateTime> at = delivery["receivedAt"].date();
    parts.append(at ? QLocale().toString(at->toLocalTime(), QLocale::ShortFormat) : QStringLiteral("—"));
    if (const auto sender = delivery["sender"].string())
        parts.append(u"by " + *sender);
    const JSONValue runs = delivery["dispatchedRuns"];
    if (const qsizetype n = runs.isArray() ? runs.count() : 0; n > 0)
        parts.append(QString::number(n) + u" run(s) started");
    return parts.join(u" · ");
}

bool ConnGitHubReposModel::deliveryFailed(const JSONValue &delivery)
{
    return delivery["status"].string() == u"error";
}

} // namespace Pelorin

#include "moc_ConnGitHubReposModel.cpp"
