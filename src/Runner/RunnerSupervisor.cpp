/*
 * Keeps one runner within reach: it probes loopback ports for a healthy one, attaches to what it
 * finds or launches its own, and replaces a managed child that exits or stops answering. boot()
 * runs a monitor that calls start() once and then tick() in a loop; missed probes go to
 * handleFailure() and child exits to processExited(), and both can lead to scheduleRestart().
 * m_ownership decides how a loss is handled, while m_userStopped, m_quitting and m_intent let a
 * stop or quit win over suspended work. The object may be gone after a co_await, so a QPointer is
 * tested before members are used again.
 */
#include "RunnerSupervisor.h"

#include "Runner/RunnerAddress.h"
#include "Runner/RunnerLocator.h"
#include "Runner/RunnerProcess.h"
#include "Runner/RunnerTransport.h"
#include "Shared/AssignIfChanged.h"
#include "Shared/OutsideText.h"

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

// Pause between ticks while Running; in the other phases the monitor uses the shorter
// ProbeInterval, so a start or a recovery is noticed soon.
constexpr auto RunningProbeInterval = 3000ms;
constexpr auto ProbeInterval = 1000ms;
// Misses in a row before an attached runner counts as lost: the first is forgiven, the second
// gives it up.
constexpr int AttachedFailureLimit = 2;
constexpr int UnhealthyFailureCount = 3;
// Counted from the first miss, not from the change to Unhealthy: 3 misses change the phase, 17
// more at the shorter interval lead to the kill.
constexpr int KillFailureCount = 20;
constexpr qint64 StartDeadlineMs = 120'000;
// A runner that dies sooner than this after becoming healthy keeps its backoff, so a crash loop
// still slows down.
constexpr qint64 HealthyResetMs = 60'000;
constexpr auto ManualRestartPause = 400ms;
// After SIGKILL: a runner the kernel has not let go of by then is left to it (and the orphan watch).
constexpr auto KillWait = 5000ms;
// Long enough never to end first: the wait for an exit report after the reap ends on the report.
constexpr auto UntilReported = std::chrono::milliseconds(std::chrono::hours(24));

// Case-sensitive: "TypeError: x" matches, "error: x" does not.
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

// This is the stored spelling; connectionModeFromName() must know the same words, or a saved
// choice is lost at the next start.
QString RunnerSupervisor::connectionModeName(ConnectionMode mode)
{
    return mode == ConnectionMode::AttachOnly ? QStringLiteral("attachOnly") : QStringLiteral("automatic");
}

// Anything but the exact word "attachOnly", an unknown value included, means Automatic.
RunnerSupervisor::ConnectionMode RunnerSupervisor::connectionModeFromName(const QString &name)
{
    return name == QLatin1String("attachOnly") ? ConnectionMode::AttachOnly : ConnectionMode::Automatic;
}

// Turns milliseconds as text into seconds between 0.1 and 30: "5000" gives 5.0 and "50" gives 0.1,
// while a missing, empty or malformed value such as "5s" gives the default 3.0.
double RunnerSupervisor::shutdownGraceFrom(const std::optional<QByteArray> &milliseconds)
{
    double ms = 3000;
    // strtod skips leading whitespace by itself, so " 5000" has to be turned away here.
    if (milliseconds && !milliseconds->isEmpty() && !std::isspace(quint8(milliseconds->front()))) {
        const QByteArray text = *milliseconds; // NUL-terminated copy for strtod
        char *end = nullptr;
        const double value = std::strtod(text.constData(), &end);
        // The number must use up the whole text. NaN is refused because its comparisons are all
        // false and the clamp would not bound it; "inf" passes and becomes 30 seconds.
        if (end == text.constData() + text.size() && !std::isnan(value))
            ms = value;
    }
    return std::clamp(ms, 100.0, 30000.0) / 1000.0;
}

// The static keeps the first result, so changing the variable later in this process has no effect.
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

// Each function or random source the caller left empty gets its real counterpart, so later code
// calls them unchecked. The clock is dereferenced in the initialiser list, before that, and must
// not be null.
RunnerSupervisor::RunnerSupervisor(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_clock(*m_deps.clock)
    , m_logs(*m_deps.clock)
{
    if (!m_deps.reportExit)
        m_deps.reportExit = [](const QString &, int) {};
    if (!m_deps.reportWatchdog)
        m_deps.reportWatchdog = [](const QString &, int) {};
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
    const int port = RunnerEndpoint::portFromFile().value_or(m_deps.defaultPort);
    // Handed to the endpoints built here and in setPort(), so a change of port keeps the same
    // address object.
    m_address = std::make_shared<RunnerAddress>(m_clock, port);
    m_endpoint = RunnerEndpoint(port, m_address);
    m_connectionMode = connectionModeFromName(m_deps.storedConnectionMode());
}

// Probes, the shutdown request to an attached runner and the grace waits listen to m_lifetime;
// cancelling the monitor and the restart alone would not reach them.
RunnerSupervisor::~RunnerSupervisor()
{
    // Cancel first: coroutines resumed by the cancellation find the object gone.
    m_monitor.cancel();
    m_restart.cancel();
    m_lifetime.cancel();
    m_address->close();
}

// Takes effect at the next start() or when an attached runner is lost; the current runner is left
// as it is.
void RunnerSupervisor::setConnectionMode(ConnectionMode mode)
{
    m_deps.storeConnectionMode(connectionModeName(mode));
    assign(m_connectionMode, mode);
}

// The address is published before the signals, so a slot that reacts to the new phase already
// finds the matching address state.
void RunnerSupervisor::setPhase(const Phase &phase)
{
    if (!assignIfChanged(m_phase, phase))
        return;
    publishAddress();
    Q_EMIT phaseChanged();
    Q_EMIT changed();
}

// The endpoint is replaced first, because publishAddress() reads the port from it.
void RunnerSupervisor::setPort(int port)
{
    if (port == m_endpoint.port())
        return;
    m_endpoint = RunnerEndpoint(port, m_address);
    publishAddress();
    Q_EMIT changed();
}

// Requests go only where the runner answered: a port we merely expect it on (the port file, the
// default one a launch starts from) is confirmed by a health answer first.
void RunnerSupervisor::publishAddress()
{
    using State = RunnerAddress::State;
    State state = State::Unsupervised;
    if (m_supervising) {
        switch (m_phase.kind()) {
        case Phase::Kind::Running:
        // The runner has answered on this port, so missed probes alone do not withdraw the
        // address; leaving the phase does.
        case Phase::Kind::Unhealthy:
            state = State::Confirmed;
            break;
        case Phase::Kind::Stopped:
        case Phase::Kind::Failed:
            state = State::Down;
            break;
        case Phase::Kind::Idle:
        case Phase::Kind::Starting:
        case Phase::Kind::Restarting:
            state = State::Awaited;
            break;
        }
    }
    m_address->set(state, m_endpoint.port());
}

// Called by start() and stop(). From then on the address follows the phase; before, it stays
// Unsupervised whatever the phase says.
void RunnerSupervisor::takeCharge()
{
    if (m_supervising)
        return;
    m_supervising = true;
    publishAddress();
}

// ---- boot and monitor ----------------------------------------------------------------------

void RunnerSupervisor::boot()
{
    // Not cleared again, so a repeated boot() adds no second probe loop.
    if (m_monitorStarted)
        return;
    m_monitorStarted = true;
    log(QStringLiteral("Pelorin ") + RunnerLocator::shortVersion()
        + QStringLiteral(" starting; looking for a runner on 127.0.0.1"));
    m_monitor.start([this](CancellationToken token) { return monitor(token); });
}

// Ticks run strictly one after another: the next waits until the previous one, with any kill or
// start it awaited, has finished.
QCoro::Task<> RunnerSupervisor::monitor(CancellationToken token)
{
    QPointer self(this);
    co_await start();
    while (self && !token.isCancelled()) {
        co_await tick();
        if (!self || token.isCancelled())
            co_return;
        // Chosen after the tick, so a phase it has just changed sets the pace at once.
        const auto pause = m_phase.kind() == Phase::Kind::Running ? RunningProbeInterval : ProbeInterval;
        co_await m_clock.sleep(pause, token);
    }
}

// A health answer counts only if the port's listener belongs to the current user; otherwise the
// result is the same as no answer.
QCoro::Task<std::optional<RunnerHealth>> RunnerSupervisor::probe(int port)
{
    QPointer self(this);
    // Built from the bare port without m_address, since a probe is what confirms that address in
    // the first place.
    auto health = co_await RunnerClient(RunnerEndpoint(port)).health(m_lifetime.token());
    if (!self || !health)
        co_return std::nullopt;
    const auto owner = m_deps.listenerOwner(quint16(port));
    if (owner.owner != ListeningSocket::Owner::CurrentUser) {
        // Probes repeat every few seconds, so a refusal is logged again only when its reason
        // changes.
        if (m_refusedPorts.value(port) != owner.reason) {
            m_refusedPorts.insert(port, owner.reason);
            log(owner.reason);
        }
        co_return std::nullopt;
    }
    // Forgetting the port lets a later refusal be logged anew, even for the same reason.
    m_refusedPorts.remove(port);
    co_return health;
}

// Tries the port file's port, then the current one, then the default, one after another; the first
// healthy answer wins. Duplicates are skipped: with 5001 in the file, 5001 current and 5000 as
// default, it probes 5001 and 5000.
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

// One health check and what follows from it. Restarting and Stopped are left alone because a timer
// or the user has the next move; Failed is not, so a runner that turns up later is still attached.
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
        // A launch assumes the default port, and the file may name another. The endpoint moves
        // only after a healthy answer there, since the file alone does not prove that a runner is
        // listening.
        const auto filePort = RunnerEndpoint::portFromFile();
        if (filePort && *filePort != m_endpoint.port()) {
            const auto moved = co_await probe(*filePort);
            if (!self)
                co_return;
            // The child may have exited during the probe, which sets the ownership to None.
            if (moved && m_ownership == Ownership::Managed)
                setPort(*filePort);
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
    // Read before setPhase() changes it. Only the step into Running logs, clears the start
    // deadline and last exit and calls m_onHealthy; later healthy ticks skip that. Recovery from
    // Unhealthy counts as such a step and restarts the healthy time.
    const bool wasRunning = m_phase.kind() == Phase::Kind::Running;
    assign(m_health, health);
    assign(m_lastHealthAt, std::optional(m_clock.now()));
    m_consecutiveFailures = 0;
    // No child of ours is running, so whoever answers was not started by this object's current
    // launch.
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
        m_restartBackoff.reset();
}

// Acts on one missed probe by ownership: with no runner it searches the other known ports, a
// managed one gets patience and then a kill, an attached one is given up and, if the mode allows,
// replaced.
QCoro::Task<> RunnerSupervisor::handleFailure()
{
    QPointer self(this);
    ++m_consecutiveFailures;
    switch (m_ownership) {
    case Ownership::None: {
        const auto found = co_await probeExisting();
        // The search suspends, so a stop or a launch may have happened meanwhile; attaching now
        // would override it.
        if (self && found && m_ownership == Ownership::None && !m_userStopped)
            attach(found->port, found->health);
        co_return;
    }
    case Ownership::Managed:
        // While Starting only the deadline counts. At about one probe a second, the limit of 20
        // misses further down would otherwise kill a slow start long before its 120 seconds are
        // over.
        if (m_phase.kind() == Phase::Kind::Starting) {
            if (m_startDeadline && m_clock.monotonicMs() > *m_startDeadline) {
                log(QStringLiteral("Runner did not become healthy within %1s; restarting")
                        .arg(StartDeadlineMs / 1000));
                co_await killAndRestart(QStringLiteral("startup timeout"));
            }
            co_return;
        }
        // Requiring Running makes the phase change and its log line happen once per outage, not at
        // each further miss.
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
        // This mode must not launch a replacement. Ticks go on in Failed, so a runner that comes
        // back on this port is attached again.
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
    // Attaches to a healthy runner if one answers, else launches one unless the mode forbids it.
    // The monitor, manual and delayed restarts and the loss of an attached runner all come through
    // here.
    QPointer self(this);
    takeCharge();
    // Tells a stop() that is still suspended that it has been overtaken, so it does not set
    // Stopped over this start.
    ++m_intent;
    m_userStopped = false;
    m_restart.cancel();
    // A runner that has ended but whose exit is still on its way is reported first: replacing it
    // now would lose a crash.
    while (m_process) {
        if (!m_process->hasExited())
            co_return; // still running
        // A limit of zero is enough, because a reaped process is waited for regardless of the
        // limit.
        co_await exitReported(m_process, 0ms);
        if (!self)
            co_return;
        m_restart.cancel(); // the report may have scheduled a restart: this start is it
    }
    // A second caller waits for the first one's outcome; probing side by side could launch two
    // children. As m_userStopped was cleared above, a start that a stop had overtaken may now go
    // on to launch.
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
    // Cleared before the signal, so a caller resumed by it can begin a new start.
    m_startInProgress = false;
    Q_EMIT startSettled();
}

// Adopts a runner we hold no process object for: there is no exit report, and its loss shows only
// as missed probes.
void RunnerSupervisor::attach(int port, const RunnerHealth &health)
{
    // The port comes before the phase, because Running publishes the address as confirmed and it
    // must name the port that answered.
    setPort(port);
    assign(m_ownership, Ownership::Attached);
    assign(m_health, std::optional(health));
    assign(m_lastHealthAt, std::optional(m_clock.now()));
    setPhase(Phase::running());
    m_healthySince = m_clock.monotonicMs();
    m_consecutiveFailures = 0;
    assign(
        m_executableDescription, std::optional(QStringLiteral("Existing runner (not managed by this app)")));
    log(QStringLiteral("Attached to existing runner on port %1").arg(port));
    // tick() will find the phase already Running and stay quiet, so the callback has to be made
    // here.
    if (m_onHealthy)
        m_onHealthy(m_endpoint);
}

// Success means only that the child exists: the phase stays Starting until a tick gets a health
// answer.
void RunnerSupervisor::spawn()
{
    const auto resolution = RunnerLocator::resolve(m_deps.runnerPathOverride());
    // Unlike a failed launch further down, this schedules no restart; ticks continue and attach to
    // a runner started by other means.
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
    setPort(m_deps.defaultPort);

    // A released process lives on until the next turn, and a waiting coroutine may hold it after
    // we are gone: its callbacks hold us weakly.
    std::shared_ptr<const RunnerProcess *> identity = std::make_shared<const RunnerProcess *>(nullptr);
    QPointer self(this);
    // The exit callback has to name its process, which does not exist yet, so it reads the shared
    // cell filled in after the launch. RunnerProcess delivers exits through queued calls or a
    // timer, hence not before the cell is set.
    auto result = RunnerProcess::spawn(
        executable.absoluteFilePath(), {}, RunnerLocator::environment(), executable.absolutePath(),
        [self](std::span<const OutputLine> lines) {
            if (self)
                self->onOutput(lines);
        },
        [self, identity](int value, bool signalled) {
            if (self)
                self->processExited(*identity, value, signalled);
        });
    // No child exists and no exit callback will come, so the retry is scheduled here; Failed shows
    // only until Restarting replaces it.
    if (!result) {
        setPhase(Phase::failed(result.error().description));
        log(QStringLiteral("Spawn failed: ") + result.error().description);
        scheduleRestart(QStringLiteral("spawn failed"));
        return;
    }
    m_process = std::shared_ptr<RunnerProcess>(std::move(*result));
    *identity = m_process.get();
    assign(m_pid, std::optional<qint64>(m_process->pid()));
    // Left set from an earlier termination, it would make a crash of this child look deliberate.
    m_terminationRequested = false;
    assign(m_ownership, Ownership::Managed);
    assign(m_launchedAt, std::optional(m_clock.now()));
    log(QStringLiteral("Runner spawned (pid %1, process group %1)").arg(m_process->pid()));
}

void RunnerSupervisor::onOutput(std::span<const OutputLine> lines)
{
    m_logs.append(lines);
    // Searches from the newest line back and stops at the first match, so the last error line of a
    // batch is the one kept.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->stream == LogStream::Stderr && containsErrorWord(it->text)) {
            m_lastStderr = Outside(LogBuffer::withoutControlSequences(it->text));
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
    // An exit during a quit or after a stop was asked for: no report, no restart, and the phase
    // becomes Stopped.
    const bool ending = m_quitting || m_userStopped;
    if (!ending) {
        QString exit = signalled ? QStringLiteral("Terminated by signal ") + number
                                 : QStringLiteral("Exited with code ") + number;
        // What the gate and the log list show isolates the runner's line from our words; the report
        // keeps it as written.
        const QString shown = m_lastStderr
            ? OutsideText::sentence(QStringLiteral("%1: %2"), OutsideText::Ours { exit }, *m_lastStderr)
            : exit;
        if (m_lastStderr)
            exit = exit % u": " % m_lastStderr->wire(); // not shown: the crash report's text
        assign(m_lastExit, std::optional(shown));
        // Exit code 0 and SIGHUP, SIGINT or SIGTERM from elsewhere count as deliberate too, as
        // does any end after our own termination request, SIGKILL included. Exit code 1 or SIGSEGV
        // without such a request is reported as a crash. Both kinds are restarted.
        const bool expected = m_terminationRequested || (!signalled && value == 0)
            || (signalled && (value == SIGHUP || value == SIGINT || value == SIGTERM));
        if (expected)
            log(QStringLiteral("Runner was stopped deliberately (%1); not a crash, restarting").arg(shown));
        else
            m_deps.reportExit(exit, m_restartCount);
    }
    m_terminationRequested = false;
    // Read before releaseProcess() gives the process away; the group is still needed below.
    const qint64 group = process->pid();
    releaseProcess();
    if (m_ownership == Ownership::Managed)
        assign(m_ownership, Ownership::None);
    assign(m_health, std::optional<RunnerHealth>());
    if (!ending)
        scheduleRestart(signalled ? QStringLiteral("signal ") + number : QStringLiteral("exit ") + number);
    else
        setPhase(Phase::stopped());
    // Children of the runner may outlive it. They are ended in the background so that the restart
    // need not wait for their grace period; a new runner has a group of its own.
    if (!m_quitting)
        detach(endProcessGroup(group));
    // Comes last because it wakes exitReported(), whose callers then look at m_process and the
    // phase.
    Q_EMIT processExitHandled();
}

// Returns once `process` is no longer ours because its exit was reported, or once `limit` has
// passed on our clock while it was still unreaped. After the reap the report follows within
// RunnerProcess::exitFlushMs whatever the clock says, so it is always waited for.
QCoro::Task<> RunnerSupervisor::exitReported(
    std::shared_ptr<RunnerProcess> process, std::chrono::milliseconds limit)
{
    QPointer self(this);
    const qint64 deadline = m_clock.monotonicMs() + limit.count();
    while (m_process == process && (process->hasExited() || m_clock.monotonicMs() < deadline)) {
        // The exit report and the end of our lifetime both cut the sleep short; the loop condition
        // then decides whether to wait again.
        CancellationSource wake;
        const auto reported
            = connect(this, &RunnerSupervisor::processExitHandled, this, [&wake] { wake.cancel(); });
        const auto gone = m_lifetime.token().onCancel([&wake] { wake.cancel(); });
        // With a 3000 ms limit and a reap at 2900 ms, the sleep ends at 3000 but hasExited() keeps
        // the loop going until the report, due about 250 ms after the reap.
        co_await m_clock.sleep(process->hasExited()
                ? UntilReported
                : std::chrono::milliseconds(deadline - m_clock.monotonicMs()),
            wake.token());
        if (!self)
            co_return;
        // The slot refers to the local wake, so it must be disconnected before wake goes out of
        // scope.
        disconnect(reported);
    }
}

// The runner's group id is its pid, which the kernel gives no new process while a member lives.
QCoro::Task<> RunnerSupervisor::endProcessGroup(qint64 group)
{
    QPointer self(this);
    if (!ChildProcess::signalProcessGroup(pid_t(group), SIGTERM))
        co_return; // nothing left
    log(QStringLiteral("Ending what is left of process group %1 (SIGTERM)").arg(group));
    co_await m_clock.sleep(std::chrono::milliseconds(qint64(shutdownGrace() * 1000)), m_lifetime.token());
    if (!self)
        co_return;
    // The signal's own result tells whether anyone was left, so an empty group is not logged.
    if (ChildProcess::signalProcessGroup(pid_t(group), SIGKILL))
        log(QStringLiteral("Process group %1 outlived the grace period; sending SIGKILL").arg(group));
}

// Forgets the process without signalling it. With m_process null, a late exit report is ignored
// and start() is free to launch again.
void RunnerSupervisor::releaseProcess()
{
    assign(m_pid, std::optional<qint64>());
    if (!m_process)
        return;
    // We may be inside one of the process's own callbacks: let it go on the next turn.
    QTimer::singleShot(0, [process = std::move(m_process)] {});
    m_process.reset();
}

// Announces the time of the next try through the phase, which also keeps tick() idle, then waits
// out the backoff in delayedRestart().
void RunnerSupervisor::scheduleRestart(const QString &reason)
{
    if (m_quitting || m_userStopped)
        return;
    const auto delay = m_restartBackoff.next(*m_deps.random);
    // Not reset with the backoff: after a healthy minute the attempt number in the log starts
    // over, while this count goes on and is passed to the reports.
    ++m_restartCount;
    Q_EMIT changed();
    setPhase(Phase::restarting(m_clock.now().addMSecs(delay.count())));
    log(QStringLiteral("Restarting in %1s (%2, attempt %3)")
            .arg(QString::number(double(delay.count()) / 1000.0, 'f', 1), reason,
                QString::number(m_restartBackoff.failures())));
    m_restart.start([this, delay](CancellationToken token) { return delayedRestart(delay, token); });
}

QCoro::Task<> RunnerSupervisor::delayedRestart(std::chrono::milliseconds delay, CancellationToken token)
{
    QPointer self(this);
    co_await m_clock.sleep(delay, token);
    // A start, stop or quit cancelled the wait and has decided what comes next; launching here
    // would undo it.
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
    // Usually processExited() has scheduled the restart during the termination, and a second one
    // would count the failure twice. This covers a runner that did not end even after SIGKILL.
    // After a user's stop, scheduleRestart() returns without doing anything.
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
    // A restart by hand is no failure, so earlier crashes no longer lengthen the next delay.
    m_restartBackoff.reset();
    co_await m_clock.sleep(ManualRestartPause, m_lifetime.token());
    if (!self)
        co_return;
    co_await start();
}

// ---- stop, terminate, quit -----------------------------------------------------------------

QCoro::Task<> RunnerSupervisor::stop()
{
    QPointer self(this);
    takeCharge();
    // Compared after the waits: if start() or another stop() has raised m_intent since, the final
    // state is left to that call.
    const quint64 intent = ++m_intent;
    // Set before anything suspends, so ticks, a start still probing and the exit handler already
    // see the stop.
    m_userStopped = true;
    m_restart.cancel();
    switch (m_ownership) {
    case Ownership::Managed:
        co_await terminateProcess();
        break;
    case Ownership::Attached: {
        // A copy, because m_endpoint may change during the request and the log names the runner we
        // left.
        const RunnerEndpoint endpoint = m_endpoint;
        const auto token = m_tokenProvider ? m_tokenProvider() : std::nullopt;
        if (token) {
            RunnerClient client(endpoint, [token] { return token; });
            HttpRequest shutdown { .method = "POST",
                .path = "/shutdown",
                .body = JSONValue::object({}),
                .cancel = m_lifetime.token() };
            // The result is not looked at: we detach even if the request fails. Without a token it
            // is not sent at all.
            co_await RunnerTransport::send(client, std::move(shutdown));
        }
        if (!self || intent != m_intent)
            co_return; // a later start() or stop() has taken over
        log(QStringLiteral("Detached from runner on port %1").arg(endpoint.port()));
        break;
    }
    case Ownership::None:
        break;
    }
    if (!self || intent != m_intent)
        co_return;
    // An attached runner needs these here; after a managed one's exit, processExited() has already
    // set them.
    assign(m_ownership, Ownership::None);
    assign(m_health, std::optional<RunnerHealth>());
    setPhase(Phase::stopped());
}

// Escalates from SIGTERM through the grace period to SIGKILL and a last wait, then gives the
// process up. Each wait ends early once processExited() has cleared m_process.
QCoro::Task<> RunnerSupervisor::terminateProcess()
{
    QPointer self(this);
    // This copy keeps the object alive across the waits and shows afterwards whether m_process is
    // still the same one.
    const auto process = m_process;
    if (!process)
        co_return;
    const auto grace = std::chrono::milliseconds(qint64(shutdownGrace() * 1000));
    log(QStringLiteral("Stopping runner (SIGTERM, %1ms grace)").arg(grace.count()));
    // Set before the signal, since processExited() uses it to tell our own kill from a crash.
    m_terminationRequested = true;
    // The group comes first so that the runner's children are told too; the single process is the
    // fallback. A reaped child gets no signal, only its report is awaited.
    if (!process->hasExited() && !process->signalGroup(SIGTERM))
        process->signalProcess(SIGTERM);
    // The caller's cancellation does not cut the grace period short.
    co_await exitReported(process, grace);
    if (!self || m_process != process)
        co_return;
    log(QStringLiteral("Runner exceeded grace period; sending SIGKILL"));
    if (!process->signalGroup(SIGKILL))
        process->signalProcess(SIGKILL);
    co_await exitReported(process, KillWait);
    if (!self || m_process != process)
        co_return;
    log(QStringLiteral("Runner did not end after SIGKILL; leaving it to the system"));
    // The child may still exist but is no longer tracked, which lets killAndRestart() schedule a
    // successor.
    releaseProcess();
    if (m_ownership == Ownership::Managed)
        assign(m_ownership, Ownership::None);
    assign(m_health, std::optional<RunnerHealth>());
}

QCoro::Task<> RunnerSupervisor::shutdownForQuit()
{
    // Set first, so the exit caused below is neither reported as a crash nor followed by a
    // restart.
    m_quitting = true;
    // m_lifetime is not cancelled here, because the grace wait in terminateProcess() listens to
    // it.
    m_monitor.cancel();
    m_restart.cancel();
    // An attached runner is left running, as we did not launch it.
    if (m_ownership == Ownership::Managed)
        co_await terminateProcess();
}

} // namespace Pelorin

#include "moc_RunnerSupervisor.cpp"
