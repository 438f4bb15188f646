/*
 * Joins the tab list, the runner supervisor and the environment probe for the page. Appearing
 * records the runner text, makes sure there is a tab to show and starts the probe; disappearing
 * cancels the probe. While the page is shown, supervisor signals are boiled down to one text, and
 * a change of it to a running state reconnects dropped tabs. The toolbar actions type commands
 * into the current tab, and only when its shell is ready.
 */
#include "Terminal/TerminalPageModel.h"

#include "AppModel/AppModel.h"
#include "Runner/ErrorReporting.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/AssignIfChanged.h"
#include "Shared/OutsideText.h"
#include "Terminal/TerminalLaunch.h"

#include <QDir>

namespace Pelorin {

TerminalPageModel::TerminalPageModel(AppModel &app, TerminalLaunch &launch, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_launch(launch)
{
    // While the page is hidden the command stays pending, and appeared() picks it up.
    connect(&launch, &TerminalLaunch::pendingChanged, this, [this] {
        if (m_shown)
            consumePending();
    });
    // Both signals may report one and the same change; the text comparison in the handler keeps
    // the second from reconnecting again.
    connect(&app.supervisor(), &RunnerSupervisor::phaseChanged, this, &TerminalPageModel::runnerMaybeChanged);
    connect(&app.supervisor(), &RunnerSupervisor::changed, this, &TerminalPageModel::runnerMaybeChanged);
}

TerminalPageModel::~TerminalPageModel() = default;

void TerminalPageModel::appeared()
{
    m_shown = true;
    // Taken before anything else can happen on the page, so later signals are compared with the
    // state at this appearance and not with one from an earlier visit.
    m_runnerText = runnerText();
    // A pending command opens its own tab, so the plain shell is opened only when there is neither
    // a command nor a tab.
    if (m_launch.pending())
        consumePending();
    else if (m_launch.tabs().isEmpty())
        m_launch.newTab(m_app.supervisor().endpoint());
    m_envLoad.start([this](CancellationToken cancel) { return loadEnv(cancel); });
}

void TerminalPageModel::disappeared()
{
    m_shown = false;
    m_envLoad.cancel();
}

void TerminalPageModel::consumePending()
{
    const std::optional<QString> command = m_launch.pending();
    // Clearing the command below can bring control back here through pendingChanged; that nested
    // call finds nothing and returns.
    if (!command)
        return;
    m_launch.setPending(std::nullopt);
    m_launch.newTab(m_app.supervisor().endpoint(), command);
}

bool TerminalPageModel::runnerRunning() const
{
    return m_app.supervisor().phase() == RunnerSupervisor::Phase::running();
}

QString TerminalPageModel::runnerText() const
{
    return (runnerRunning() ? u"true-" : u"false-") + QString::number(m_app.supervisor().endpoint().port());
}

void TerminalPageModel::runnerMaybeChanged()
{
    // Sent before the checks, so listeners hear of it while the page is hidden too.
    Q_EMIT runnerChanged();
    if (!m_shown)
        return;
    const QString text = runnerText();
    if (text == m_runnerText)
        return;
    // Stored for a stopped runner as well. A restart on the same port goes "true-3847",
    // "false-3847", "true-3847"; without the middle value the last would look unchanged and the
    // tabs would stay disconnected.
    m_runnerText = text;
    if (!runnerRunning())
        return;
    const RunnerEndpoint endpoint = m_app.supervisor().endpoint();
    // Loops over a copy, so a change to the tab list during connect() can't upset the iteration.
    for (TerminalSession *session : QList(m_launch.tabs())) {
        if (session->phase().kind() == TerminalSession::Phase::Kind::Disconnected)
            session->connect(endpoint);
    }
}

QCoro::Task<> TerminalPageModel::loadEnv(CancellationToken cancel)
{
    // The model may be destroyed while the request is awaited, so members are touched after it
    // only once this pointer has been checked.
    QPointer self(this);
    const RunnerClient client = m_app.auth().client(m_app.supervisor().endpoint());
    HttpRequest request { .method = "GET", .path = "/terminal/env" };
    request.timeout = std::chrono::seconds(30);
    request.cancel = cancel;
    // Of another shape, the environment is unknown, not one without the tools: what is shown stays,
    // and the failure is said.
    auto info = co_await client.get<TerminalEnvInfo>(std::move(request));
    // A reply that comes after cancellation is dropped, even a good one.
    if (!self || cancel.isCancelled())
        co_return;
    if (!info) {
        if (isCancellation(info.error()))
            co_return;
        handleRunnerFailure(m_app.auth(), info.error());
        if (!self) // a refused session signs out, and the page may be going with it
            co_return;
        // The same failure twice in a row gives the same sentence and no second signal.
        if (assignIfChanged(m_envError,
                std::optional(OutsideText::sentence(
                    tr("Couldn't check the runner's tools: %1"), info.error().errorDescription()))))
            Q_EMIT envChanged();
        co_return;
    }
    TerminalEnvInfo env = std::move(*info);
    const bool errorGone = assignIfChanged(m_envError, std::nullopt);
    // An unchanged environment still has to be announced when it ends an error. The first result
    // always differs from the empty m_env.
    if (m_env != env || errorGone) {
        m_env = std::move(env);
        Q_EMIT envChanged();
    }
}

void TerminalPageModel::retryEnv()
{
    m_envLoad.start([this](CancellationToken cancel) { return loadEnv(cancel); });
}

TerminalSession *TerminalPageModel::newTab()
{
    return m_launch.newTab(m_app.supervisor().endpoint());
}

void TerminalPageModel::select(TerminalSession *session)
{
    if (session)
        m_launch.setSelected(session->id());
}

void TerminalPageModel::close(TerminalSession *session)
{
    m_launch.close(session);
}

void TerminalPageModel::reconnect(TerminalSession *session)
{
    if (session)
        session->reconnect(m_app.supervisor().endpoint());
}

bool TerminalPageModel::canLaunchClaude() const
{
    const TerminalSession *current = m_launch.current();
    return current && current->phase().isReady();
}

void TerminalPageModel::launchClaude()
{
    // The check also ensures that current() is not null.
    if (canLaunchClaude())
        m_launch.current()->sendText(launchCommand);
}

void TerminalPageModel::installWithNpm()
{
    // Only into a ready shell: typed into a dropped or ended tab the command would be lost unseen.
    if (canInstallWithNpm())
        m_launch.current()->sendText(npmInstallCommand);
}

std::optional<QUrl> TerminalPageModel::installGuide() const
{
    // Strict parsing makes a malformed setting invalid where the tolerant mode would try to repair
    // it. The host check turns down text such as "https:setup", which has the right scheme but no
    // server.
    const QUrl url(m_app.defaults().get(TerminalSettings::claudeInstallGuide), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString TerminalPageModel::abbreviatedHome(const QString &path, const QString &home)
{
    if (home.isEmpty() || home == u"/")
        return path;
    if (path == home)
        return QStringLiteral("~");
    // The slash keeps siblings apart: with home "/home/me", "/home/me/src" becomes "~/src" but
    // "/home/me2" stays as it is.
    if (path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

ShownText TerminalPageModel::subtitle() const
{
    const TerminalSession *current = m_launch.current();
    // A session without a known directory gives an empty subtitle, just as having no tab does.
    if (!current || !current->directory())
        return {};
    // The shell's own report of where it is.
    return Outside(abbreviatedHome(*current->directory(), QDir::homePath())).shown();
}

QString TerminalPageModel::disconnectText(const TerminalSession::Phase &phase) const
{
    // A stopped runner takes precedence over the session's own message, whatever phase is passed
    // in.
    return runnerRunning() ? phase.message()
                           : QStringLiteral("The runner isn't running. Tabs reconnect when it's back.");
}

QString TerminalPageModel::launchHelp(const TerminalEnvInfo &env)
{
    if (env.claudeVersion)
        return OutsideText::sentence(QStringLiteral("Run Claude Code in this tab (%1)"), *env.claudeVersion);
    return QStringLiteral("Run Claude Code in this tab");
}

} // namespace Pelorin

#include "moc_TerminalPageModel.cpp"
