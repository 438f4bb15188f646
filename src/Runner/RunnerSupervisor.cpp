#include "RunnerSupervisor.h"

#include "Runner/ErrorReporting.h"
#include "Runner/RunnerLocator.h"
#include "Runner/RunnerProcess.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <csignal>
#include <cstdlib>

using namespace std::chrono_literals;

namespace Pelorin {

namespace {

constexpr auto RunningProbeInterval = 3000ms;
constexpr auto ProbeInterval = 1000ms;
constexpr int AttachedFailureLimit = 2;
constexpr int UnhealthyFailureCount = 3;
constexpr int KillFailureCount = 20;
constexpr qint64 StartDeadlineMs = 120'000;
constexpr qint64 HealthyResetMs = 60'000;
constexpr double RestartDelayCap = 30.0;
constexpr double RestartDelayFloor = 1.0;
constexpr auto ManualRestartPause = 400ms;
constexpr auto ExitPoll = 100ms;
constexpr auto AfterKillPause = 200ms;

bool containsErrorWord(const QString &line)
{
    return line.contains(QLatin1String("Error")) || line.contains(QLatin1String("FATAL"))
        || line.contains(QLatin1String("ERROR"));
}

} // namespace

QString RunnerSupervisor::Phase::label() const
{
    switch (m_kind) {
    case Kind::Idle:
        return QStringLiteral("Idle");
    case Kind::Starting:
        return QStringLiteral(u"Starting\u2026");
    case Kind::Running:
        return QStringLiteral("Running");
    case Kind::Unhealthy:
        return QStringLiteral("Not responding");
    case Kind::Restarting:
        return QStringLiteral(u"Restarting\u2026");
    case Kind::Stopped:
        return QStringLiteral("Stopped");
    case Kind::Failed:
        break;
    }
    return QStringLiteral("Failed");
}

QString RunnerSupervisor::ownershipName(Ownership ownership)
{
    switch (ownership) {
    case Ownership::Managed:
        return QStringLiteral("managed");
    case Ownership::Attached:
        return QStringLiteral("attached");
    case Ownership::None:
        break;
    }
    return QStringLiteral("none");
}

QString RunnerSupervisor::connectionModeName(ConnectionMode mode)
{
    return mode == ConnectionMode::AttachOnly ? QStringLiteral("attachOnly") : QStringLiteral("automatic");
}

RunnerSupervisor::ConnectionMode RunnerSupervisor::connectionModeFromName(const QString &name)
{
    return name == QLatin1String("attachOnly") ? ConnectionMode::AttachOnly : ConnectionMode::Automatic;
}

double RunnerSupervisor::shutdownGraceFrom(const std::optional<QByteArray> &milliseconds)
{
    double ms = 3000;
    if (milliseconds && !milliseconds->isEmpty() && !std::isspace(quint8(milliseconds->front()))) {
        const QByteArray text = *milliseconds; // NUL-terminated copy for strtod
        char *end = nullptr;
        const double value = std::strtod(text.constData(), &end);
        if (end == text.constData() + text.size() && !std::isnan(value))
            ms = value;
    }
    return std::clamp(ms, 100.0, 30000.0) / 1000.0;
}

double RunnerSupervisor::shutdownGrace()
{
    static const double grace = shutdownGraceFrom(qEnvironmentVariableIsSet("PELORIN_SHUTDOWN_GRACE_MS")
            ? std::optional(qgetenv("PELORIN_SHUTDOWN_GRACE_MS"))
            : std::nullopt);
    return grace;
}

RunnerSupervisor::RunnerSupervisor()
    : RunnerSupervisor(Dependencies {})
{ }

RunnerSupervisor::RunnerSupervisor(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_clock(*m_deps.clock)
    , m_logs(*m_deps.clock)
{
    if (!m_deps.reportExit)
        m_deps.reportExit = [](const QString &description, int restarts) {
            ErrorReporting::reportRunnerExit(description, restarts);
        };
    if (!m_deps.reportWatchdog)
        m_deps.reportWatchdog = [](const QString &reason, int restarts) {
            ErrorReporting::reportRunnerWatchdog(reason, restarts);
        };
    if (!m_deps.random)
        m_deps.random = &RandomSource::system();
    if (!m_deps.listenerOwner)
        m_deps.listenerOwner = ListeningSocket::checkLoopbackPort;
    if (!m_deps.storedConnectionMode)
        m_deps.storedConnectionMode = [] { return UserDefaults::standard().get(runnerConnectionMode); };
    if (!m_deps.storeConnectionMode)
        m_deps.storeConnectionMode
            = [](const QString &mode) { UserDefaults::standard().set(runnerConnectionMode, mode); };
    if (!m_deps.runnerPathOverride)
        m_deps.runnerPathOverride
            = [] { return UserDefaults::standard().get(RunnerLocator::runnerPathOverride); };
    m_endpoint = RunnerEndpoint(RunnerEndpoint::portFromFile().value_or(m_deps.defaultPort));
    m_connectionMode = connectionModeFromName(m_deps.storedConnectionMode());
}

RunnerSupervisor::~RunnerSupervisor()
{
    // Cancel first: coroutines resumed by the cancellation find the object gone.
    m_monitorTask.cancel();
    m_restartTask.cancel();
    m_lifetime.cancel();
}

void RunnerSupervisor::setConnectionMode(ConnectionMode mode)
{
    m_deps.storeConnectionMode(connectionModeName(mode));
    assign(m_connectionMode, mode);
}

void RunnerSupervisor::setPhase(const Phase &phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
    Q_EMIT changed();
}

// ---- boot and monitor ----------------------------------------------------------------------

void RunnerSupervisor::boot()
{
    if (m_monitorStarted)
        return;
    m_monitorStarted = true;
    log(QStringLiteral("Pelorin ") + RunnerLocator::shortVersion()
        + QStringLiteral(" starting; looking for a runner on 127.0.0.1"));
    monitor(m_monitorTask.token());
}

QCoro::Task<> RunnerSupervisor::monitor(CancellationToken token)
{
    QPointer self(this);
    co_await start();
    while (self && !token.isCancelled()) {
        co_await tick();
        if (!self || token.isCancelled())
            co_return;
        const auto pause = m_phase.kind() == Phase::Kind::Running ? RunningProbeInterval : ProbeInterval;
        co_await m_clock.sleep(pause, token);
    }
}

QCoro::Task<std::optional<RunnerHealth>> RunnerSupervisor::probe(int port)
{
    QPointer self(this);
    auto health = co_await RunnerClient(RunnerEndpoint(port)).health(m_lifetime.token());
    if (!self || !health)
        co_return std::nullopt;
    const auto owner = m_deps.listenerOwner(quint16(port));
    if (owner.owner != ListeningSocket::Owner::CurrentUser) {
        if (m_refusedPorts.value(port) != owner.reason) {
            m_refusedPorts.insert(port, owner.reason);
            log(owner.reason);
        }
        co_return std::nullopt;
    }
    m_refusedPorts.remove(port);
    co_return health;
}

QCoro::Task<std::optional<RunnerSupervisor::Found>> RunnerSupervisor::probeExisting()
{
    QPointer self(this);
    QList<int> candidates;
    if (const auto filePort = RunnerEndpoint::portFromFile())
        candidates.append(*filePort);
    for (int port : { m_endpoint.port(), m_deps.defaultPort })
        if (!candidates.contains(port))
            candidates.append(port);
    for (int port : candidates) {
        auto health = co_await probe(port);
        if (!self)
            co_return std::nullopt;
        if (health)
            co_return Found { port, *health };
    }
    co_return std::nullopt;
}

QCoro::Task<> RunnerSupervisor::tick()
{
    QPointer self(this);
    auto idle = [this] {
        return m_phase.kind() == Phase::Kind::Restarting || m_phase.kind() == Phase::Kind::Stopped
            || m_userStopped;
    };
    if (idle())
        co_return;
    if (m_ownership == Ownership::Managed) {
        const auto filePort = RunnerEndpoint::portFromFile();
        if (filePort && *filePort != m_endpoint.port()) {
            const auto moved = co_await probe(*filePort);
            if (!self)
                co_return;
            if (moved && m_ownership == Ownership::Managed)
                assign(m_endpoint, RunnerEndpoint(*filePort));
        }
    }
    const int port = m_endpoint.port();
    const auto health = co_await probe(port);
    // A stop, an exit or a restart while we waited makes this answer stale.
    if (!self || idle() || port != m_endpoint.port())
        co_return;
    if (!health) {
        co_await handleFailure();
        co_return;
    }
    const bool wasRunning = m_phase.kind() == Phase::Kind::Running;
    assign(m_health, health);
    assign(m_lastHealthAt, std::optional(m_clock.now()));
    m_consecutiveFailures = 0;
    if (m_ownership == Ownership::None)
        assign(m_ownership, Ownership::Attached);
    if (!wasRunning) {
        setPhase(Phase::running());
        m_healthySince = m_clock.monotonicMs();
        m_startDeadline.reset();
        assign(m_lastExit, std::optional<QString>());
        log(QStringLiteral("Runner healthy on port %1 (%2)").arg(port).arg(ownershipName(m_ownership)));
        if (m_onHealthy)
            m_onHealthy(m_endpoint);
    }
    if (m_healthySince && m_clock.monotonicMs() - *m_healthySince > HealthyResetMs)
        m_restartAttempt = 0;
}

QCoro::Task<> RunnerSupervisor::handleFailure()
{
    QPointer self(this);
    ++m_consecutiveFailures;
    switch (m_ownership) {
    case Ownership::None: {
        const auto found = co_await probeExisting();
        if (self && found && m_ownership == Ownership::None && !m_userStopped)
            attach(found->port, found->health);
        co_return;
    }
    case Ownership::Managed:
        if (m_phase.kind() == Phase::Kind::Starting) {
            if (m_startDeadline && m_clock.monotonicMs() > *m_startDeadline) {
                log(QStringLiteral("Runner did not become healthy within %1s; restarting")
                        .arg(StartDeadlineMs / 1000));
                co_await killAndRestart(QStringLiteral("startup timeout"));
            }
            co_return;
        }
        if (m_consecutiveFailures >= UnhealthyFailureCount && m_phase.kind() == Phase::Kind::Running) {
            setPhase(Phase::unhealthy());
            log(QStringLiteral("Health check failing (%1x)").arg(m_consecutiveFailures));
        }
        if (m_consecutiveFailures >= KillFailureCount) {
            log(QStringLiteral("Runner unresponsive for ~1 minute; restarting"));
            co_await killAndRestart(QStringLiteral("unresponsive"));
        }
        co_return;
    case Ownership::Attached:
        if (m_consecutiveFailures < AttachedFailureLimit)
            co_return;
        log(QStringLiteral("Lost attached runner on port %1").arg(m_endpoint.port()));
        assign(m_ownership, Ownership::None);
        assign(m_health, std::optional<RunnerHealth>());
        if (m_connectionMode == ConnectionMode::AttachOnly) {
            setPhase(Phase::failed(QStringLiteral("Runner on port %1 went away.").arg(m_endpoint.port())));
            co_return;
        }
        setPhase(Phase::starting());
        co_await start();
        co_return;
    }
}

// ---- start, attach, launch -----------------------------------------------------------------

QCoro::Task<> RunnerSupervisor::start()
{
    QPointer self(this);
    m_userStopped = false;
    cancelRestartTask();
    if (m_process && !m_process->hasExited())
        co_return;
    if (m_startInProgress) {
        co_await qCoro(this, &RunnerSupervisor::startSettled);
        co_return;
    }
    m_startInProgress = true;
    const auto found = co_await probeExisting();
    if (!self)
        co_return;
    // A stop or quit while we probed wins over launching.
    if (!m_userStopped && !m_quitting) {
        if (found)
            attach(found->port, found->health);
        else if (m_connectionMode == ConnectionMode::AttachOnly)
            setPhase(Phase::failed(
                QStringLiteral("No runner is listening on port %1. Start one with `pnpm --filter "
                               "@pelorin/runner dev`.")
                    .arg(m_endpoint.port())));
        else
            spawn();
    }
    m_startInProgress = false;
    Q_EMIT startSettled();
}

void RunnerSupervisor::attach(int port, const RunnerHealth &health)
{
    assign(m_endpoint, RunnerEndpoint(port));
    assign(m_ownership, Ownership::Attached);
    assign(m_health, std::optional(health));
    assign(m_lastHealthAt, std::optional(m_clock.now()));
    setPhase(Phase::running());
    m_healthySince = m_clock.monotonicMs();
    m_consecutiveFailures = 0;
    assign(
        m_executableDescription, std::optional(QStringLiteral("Existing runner (not managed by this app)")));
    log(QStringLiteral("Attached to existing runner on port %1").arg(port));
    if (m_onHealthy)
        m_onHealthy(m_endpoint);
}

void RunnerSupervisor::spawn()
{
    const auto resolution = RunnerLocator::resolve(m_deps.runnerPathOverride());
    if (!resolution) {
        setPhase(Phase::failed(
            QStringLiteral(u"Runner binary not found. Set a path in Settings \u2192 Runner or export "
                           "PELORIN_RUNNER_PATH.")));
        log(QStringLiteral(
            "No runner executable found (checked $PELORIN_RUNNER_PATH, Settings override, app bundle)"));
        return;
    }
    assign(m_executableDescription,
        std::optional<QString>(resolution->source + QStringLiteral(": ") + resolution->executable));
    const QFileInfo executable(resolution->executable);
    log(QStringLiteral("Launching %1 [%2]").arg(executable.fileName(), resolution->source));
    setPhase(Phase::starting());
    m_startDeadline = m_clock.monotonicMs() + StartDeadlineMs;
    if (m_endpoint.port() != m_deps.defaultPort)
        assign(m_endpoint, RunnerEndpoint(m_deps.defaultPort));

    // The process is ours and dies with us, so its callbacks never outlive `this`.
    std::shared_ptr<const RunnerProcess *> identity = std::make_shared<const RunnerProcess *>(nullptr);
    auto result = RunnerProcess::spawn(
        executable.absoluteFilePath(), {}, RunnerLocator::environment(), executable.absolutePath(),
        [this](std::span<const OutputLine> lines) { onOutput(lines); },
        [this, identity](int value, bool signalled) { processExited(*identity, value, signalled); });
    if (!result) {
        setPhase(Phase::failed(result.error().description));
        log(QStringLiteral("Spawn failed: ") + result.error().description);
        scheduleRestart(QStringLiteral("spawn failed"));
        return;
    }
    m_process = std::shared_ptr<RunnerProcess>(std::move(*result));
    *identity = m_process.get();
    assign(m_pid, std::optional<qint64>(m_process->pid()));
    m_terminationRequested = false;
    assign(m_ownership, Ownership::Managed);
    assign(m_launchedAt, std::optional(m_clock.now()));
    log(QStringLiteral("Runner spawned (pid %1, process group %1)").arg(m_process->pid()));
}

void RunnerSupervisor::onOutput(std::span<const OutputLine> lines)
{
    m_logs.append(lines);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->stream == LogStream::Stderr && containsErrorWord(it->text)) {
            m_lastStderr = LogBuffer::withoutControlSequences(it->text);
            break;
        }
    }
}

// ---- exit and restart ----------------------------------------------------------------------

void RunnerSupervisor::processExited(const RunnerProcess *process, int value, bool signalled)
{
    if (!process || process != m_process.get())
        return; // an exit of a runner we already let go
    const QString number = QString::number(value);
    log(signalled ? QStringLiteral("Runner terminated by signal ") + number
                  : QStringLiteral("Runner exited with code ") + number);
    const bool ending = m_quitting || m_userStopped;
    if (!ending) {
        QString exit = signalled ? QStringLiteral("Terminated by signal ") + number
                                 : QStringLiteral("Exited with code ") + number;
        if (m_lastStderr)
            exit += QStringLiteral(": ") + *m_lastStderr;
        assign(m_lastExit, std::optional(exit));
        const bool expected = m_terminationRequested || (!signalled && value == 0)
            || (signalled && (value == SIGHUP || value == SIGINT || value == SIGTERM));
        if (expected)
            log(QStringLiteral("Runner was stopped deliberately (%1); not a crash, restarting").arg(exit));
        else
            m_deps.reportExit(exit, m_restartCount);
    }
    m_terminationRequested = false;
    releaseProcess();
    if (m_ownership == Ownership::Managed)
        assign(m_ownership, Ownership::None);
    assign(m_health, std::optional<RunnerHealth>());
    if (!ending)
        scheduleRestart(signalled ? QStringLiteral("signal ") + number : QStringLiteral("exit ") + number);
    else
        setPhase(Phase::stopped());
    Q_EMIT processExitHandled();
}

void RunnerSupervisor::releaseProcess()
{
    assign(m_pid, std::optional<qint64>());
    if (!m_process)
        return;
    // We may be inside one of the process's own callbacks: let it go on the next turn.
    QTimer::singleShot(0, [process = std::move(m_process)] {});
    m_process.reset();
}

void RunnerSupervisor::cancelRestartTask()
{
    m_restartTask = CancellationSource(); // cancels the pending one
}

void RunnerSupervisor::scheduleRestart(const QString &reason)
{
    if (m_quitting || m_userStopped)
        return;
    const double base = std::min(std::pow(2.0, m_restartAttempt), RestartDelayCap);
    double delay = m_deps.random->uniform(0, base);
    ++m_restartAttempt;
    ++m_restartCount;
    Q_EMIT changed();
    delay = std::max(delay, RestartDelayFloor);
    const auto delayMs = std::chrono::milliseconds(qint64(std::llround(delay * 1000)));
    setPhase(Phase::restarting(m_clock.now().addMSecs(delayMs.count())));
    log(QStringLiteral("Restarting in %1s (%2, attempt %3)")
            .arg(QString::number(delay, 'f', 1), reason, QString::number(m_restartAttempt)));
    cancelRestartTask();
    delayedRestart(delayMs, m_restartTask.token());
}

QCoro::Task<> RunnerSupervisor::delayedRestart(std::chrono::milliseconds delay, CancellationToken token)
{
    QPointer self(this);
    co_await m_clock.sleep(delay, token);
    if (!self || token.isCancelled())
        co_return;
    setPhase(Phase::starting());
    co_await start();
}

QCoro::Task<> RunnerSupervisor::killAndRestart(QString reason)
{
    QPointer self(this);
    m_deps.reportWatchdog(reason, m_restartCount);
    co_await terminateProcess();
    if (!self)
        co_return;
    if (m_phase.kind() != Phase::Kind::Restarting)
        scheduleRestart(reason);
}

QCoro::Task<> RunnerSupervisor::restart()
{
    QPointer self(this);
    log(QStringLiteral("Restart requested"));
    co_await stop();
    if (!self)
        co_return;
    m_restartAttempt = 0;
    co_await m_clock.sleep(ManualRestartPause, m_lifetime.token());
    if (!self)
        co_return;
    co_await start();
}

// ---- stop, terminate, quit -----------------------------------------------------------------

QCoro::Task<> RunnerSupervisor::stop()
{
    QPointer self(this);
    m_userStopped = true;
    cancelRestartTask();
    switch (m_ownership) {
    case Ownership::Managed:
        co_await terminateProcess();
        break;
    case Ownership::Attached: {
        const RunnerEndpoint endpoint = m_endpoint;
        const auto token = m_tokenProvider ? m_tokenProvider() : std::nullopt;
        if (token) {
            RunnerClient client(endpoint, [token] { return token; });
            HttpRequest shutdown { .method = "POST",
                .path = "/shutdown",
                .body = JSONValue::object({}),
                .cancel = m_lifetime.token() };
            co_await client.send(std::move(shutdown));
        }
        if (!self)
            co_return;
        log(QStringLiteral("Detached from runner on port %1").arg(endpoint.port()));
        break;
    }
    case Ownership::None:
        break;
    }
    if (!self)
        co_return;
    assign(m_ownership, Ownership::None);
    assign(m_health, std::optional<RunnerHealth>());
    setPhase(Phase::stopped());
}

QCoro::Task<> RunnerSupervisor::terminateProcess()
{
    QPointer self(this);
    const auto process = m_process;
    if (!process)
        co_return;
    const double graceMs = shutdownGrace() * 1000;
    log(QStringLiteral("Stopping runner (SIGTERM, %1ms grace)").arg(qint64(graceMs)));
    m_terminationRequested = true;
    if (!process->hasExited() && !process->signalGroup(SIGTERM))
        process->signalProcess(SIGTERM);

    // Wake at once when the exit has been handled, else look again every 0.1 s. The caller's
    // cancellation does not cut the grace period short.
    CancellationSource exitHandled;
    const auto connection = connect(
        this, &RunnerSupervisor::processExitHandled, this, [&exitHandled] { exitHandled.cancel(); });
    const qint64 deadline = m_clock.monotonicMs() + qint64(graceMs);
    auto settled = [&] {
        return !self || m_process != process || (process->hasExited() && exitHandled.isCancelled());
    };
    while (!settled() && m_clock.monotonicMs() < deadline) {
        const auto left = std::chrono::milliseconds(deadline - m_clock.monotonicMs());
        co_await m_clock.sleep(
            process->hasExited() ? std::min<std::chrono::milliseconds>(ExitPoll, left) : left,
            exitHandled.token());
    }
    if (!self)
        co_return;
    disconnect(connection);
    if (process->hasExited()) {
        if (m_process == process)
            releaseProcess();
        co_return;
    }
    log(QStringLiteral("Runner exceeded grace period; sending SIGKILL"));
    if (!process->hasExited() && !process->signalGroup(SIGKILL))
        process->signalProcess(SIGKILL);
    co_await m_clock.sleep(AfterKillPause, m_lifetime.token());
    if (!self)
        co_return;
    if (m_process == process)
        releaseProcess();
}

QCoro::Task<> RunnerSupervisor::shutdownForQuit()
{
    m_quitting = true;
    m_monitorTask.cancel();
    cancelRestartTask();
    if (m_ownership == Ownership::Managed)
        co_await terminateProcess();
}

} // namespace Pelorin
