#include "Settings/System/MCPModel.h"

#include "AppModel/AppModel.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerLocator.h"
#include "Settings/SettingsPane.h"
#include "Settings/System/SysRunner.h"
#include "Shared/OutsideText.h"
#include "Shared/StandardizedPath.h"
#include "Shared/TaskRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

namespace Pelorin {

namespace {

// Runs `work` on the thread pool and hands its result to `done` on the main thread while `owner`
// still exists.
template<class Work, class Done> void mcpInBackground(QObject *owner, Work work, Done done)
{
    QPointer<QObject> guard(owner);
    QThreadPool::globalInstance()->start([guard, work = std::move(work), done = std::move(done)]() mutable {
        auto result = work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done = std::move(done), result = std::move(result)]() mutable {
                if (guard)
                    done(std::move(result));
            },
            Qt::QueuedConnection);
    });
}

} // namespace

MCPModel::MCPModel(AppModel &app, QString home, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_home(home.isEmpty() ? QDir::homePath() : std::move(home))
    , m_ready(app.isRunnerReady())
{
    connect(&app.defaults(), &UserDefaults::changed, this, [this](const QString &key) {
        if (key == serverPathSetting.name())
            Q_EMIT changed();
    });
    connect(&app.supervisor(), &RunnerSupervisor::changed, this, &MCPModel::readinessChanged);
    connect(&app.supervisor(), &RunnerSupervisor::phaseChanged, this, &MCPModel::readinessChanged);
    connect(&app.auth(), &RunnerAuth::stateChanged, this, &MCPModel::readinessChanged);
}

void MCPModel::readinessChanged()
{
    const bool ready = m_app.isRunnerReady();
    if (ready != m_ready) {
        m_ready = ready;
        detach(refreshOptikon());
    }
    Q_EMIT changed();
}

QString MCPModel::serverPath() const
{
    return m_app.defaults().get(serverPathSetting);
}

void MCPModel::setServerPath(const QString &path)
{
    m_app.defaults().set(serverPathSetting, path);
}

std::optional<QString> MCPModel::server() const
{
    const QString override = serverPath();
    std::optional<QString> runner;
    if (override.isEmpty()) {
        if (const auto found
            = RunnerLocator::resolve(m_app.defaults().get(RunnerLocator::runnerPathOverride)))
            runner = found->executable;
    }
    return MCPLocator::server(override, runner, m_home);
}

QList<MCPModel::Check> MCPModel::checks() const
{
    const bool running = m_app.supervisor().phase().kind() == RunnerSupervisor::Phase::Kind::Running;
    const int port = m_app.supervisor().endpoint().port();
    const auto file = MCPHome::portFile(m_home);
    QString portDetail;
    if (!file)
        portDetail = tr("~/.pelorin/runner.port is missing; MCP falls back to 3847");
    else if (*file == port)
        portDetail = tr("~/.pelorin/runner.port → %1").arg(*file);
    else
        portDetail = tr("~/.pelorin/runner.port says %1, the runner is on %2").arg(*file).arg(port);
    const bool token = MCPHome::tokenPresent(m_home);
    return {
        { tr("Runner"), running,
            running ? tr("Running on 127.0.0.1:%1").arg(port)
                    : tr("Not running. MCP tools fail until it starts.") },
        { tr("Port file"), file && *file == port, portDetail },
        { tr("Capability token"), token,
            token ? tr("~/.pelorin/runner-token is present (rotates every runner launch)")
                  : tr("~/.pelorin/runner-token is missing; desktop-control tools will be refused") },
    };
}

std::optional<QString> MCPModel::homeWarning() const
{
    const QString runnerHome = RunnerEndpoint::pelorinHome();
    if (standardizedPath(runnerHome, m_home) == standardizedPath(MCPHome::folder(m_home), m_home))
        return std::nullopt;
    return OutsideText::sentence(
        tr("The runner uses PELORIN_HOME=%1, but the MCP server always reads ~/.pelorin."), runnerHome);
}

MCPModel::OptikonStatus MCPModel::optikonStatus() const
{
    if (m_optikon) {
        const MCPOptikon &reply = *m_optikon;
        if (reply.healthy.value_or(false))
            return { OptikonLook::Good,
                reply.serve.value_or(MCPOptikonServe()).running.value_or(false) ? tr("Serving")
                                                                                : tr("Ready") };
        return { OptikonLook::Off, reply.error ? reply.error->wrapped() : tr("Unavailable") };
    }
    if (m_optikonError)
        return { OptikonLook::ErrorText, *m_optikonError };
    if (m_app.isRunnerReady())
        return { OptikonLook::Spinner, {} };
    return { OptikonLook::NotReady, tr("Runner not ready") };
}

QString MCPModel::displayPath(const QString &path) const
{
    if (path == m_home || path.startsWith(m_home + u'/'))
        return u'~' + path.sliced(m_home.size());
    return path;
}

void MCPModel::noteCopied()
{
    m_message = ShownText::ours(tr("Copied to the clipboard."));
    Q_EMIT changed();
}

void MCPModel::detect()
{
    const int generation = ++m_generation;
    m_detecting = true;
    const QString home = m_home;
    mcpInBackground(
        this, [home] { return MCPClientConfig::detect(home); },
        [this, generation](QList<MCPClientConfig> clients) {
            if (generation != m_generation)
                return;
            m_clients = std::move(clients);
            m_detecting = false;
            Q_EMIT changed();
        });
}

void MCPModel::registerClient(const MCPClientConfig &client)
{
    const auto script = server();
    if (!script)
        return;
    m_writeError.reset();
    Q_EMIT changed();
    mcpInBackground(
        this, [client, path = *script] { return client.registerServer(path); },
        [this, client](std::expected<void, QString> written) {
            if (!written) {
                // The file system's words go in isolated.
                m_writeError = OutsideText::sentence(tr("Couldn't update %1: %2"),
                    OutsideText::Ours { QFileInfo(client.path).fileName() }, written.error());
                Q_EMIT changed();
                return;
            }
            m_message = ShownText::ours(tr("Added to %1. Restart it to load the tools.").arg(client.name));
            Q_EMIT changed();
            detect();
        });
}

QCoro::Task<> MCPModel::refreshOptikon()
{
    QPointer self(this);
    if (!m_app.isRunnerReady()) {
        m_optikon.reset();
        Q_EMIT changed();
        co_return;
    }
    const RunnerClient client = sysClient(m_app);
    auto request = sysRequest("GET", UrlPath("/optikon/status"));
    auto fetching = client.get<MCPOptikon>(std::move(request));
    const auto reply = co_await std::move(fetching);
    if (!self)
        co_return;
    if (reply) {
        m_optikon = *reply;
        m_optikonError.reset();
    } else {
        sysReport(m_app, reply.error());
        if (!self)
            co_return;
        m_optikonError = reply.error().errorDescription();
    }
    Q_EMIT changed();
}

void MCPModel::openPane(const QString &rawValue)
{
    m_app.defaults().set(AppSettings::settingsTab, rawValue);
}

} // namespace Pelorin

#include "moc_MCPModel.cpp"
