#pragma once
// Owns the lifecycle of the local runner for the whole process: adopts a runner that already
// listens on 127.0.0.1 ("attached") or launches one ("managed"), probes its health, restarts it
// after a randomised growing delay when it dies or hangs, and stops it.
//
// Main thread only. Published state changes notify through `changed()` (and `phaseChanged()`)
// only when a value really changes. Coroutines and the runner's callbacks hold the object weakly:
// destroying the supervisor cancels its monitor, its pending restart and its requests, and never
// signals the runner.
//
// A launched runner counts as gone only once its exit was reported (logged, published, reported
// as a crash when it was one), never merely when it was reaped. After it has gone, whatever is
// left of its process group (workers it started) gets SIGTERM, then SIGKILL after the grace, so
// they do not pile up across restarts; at quit only the runner's own termination is awaited.
//
// Safety: we send session tokens to the runner we attach to, so a health answer counts only when
// the listener on that port belongs to our own user (ListeningSocket); a port held by another user
// counts as not listening, and the reason goes into `logs()`.
//
// `start()` is serialised: a call made while another is attaching or launching waits for it and
// then returns, so two overlapping starts never launch two runners. Of `start()` and `stop()`,
// the call made last decides the state: a stop still waiting for its runner to end leaves alone
// what a later start set up.
#include "Platform/ListeningSocket.h"
#include "Runner/LogBuffer.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerEndpoint.h"
#include "Runner/RunnerHealth.h"
#include "Shared/AssignIfChanged.h"
#include "Shared/Backoff.h"
#include "Shared/Cancellation.h"
#include "Shared/Clock.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"
#include "Shared/UserDefaults.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace Pelorin {

class RunnerAddress;
class RunnerProcess;

// "automatic" or "attachOnly" (RunnerSupervisor::ConnectionMode); anything else reads as automatic.
inline const Setting<QString> runnerConnectionMode { "runnerConnectionMode", QStringLiteral("automatic") };

class RunnerSupervisor final : public QObject
{
    Q_OBJECT
public:
    class Phase
    {
    public:
        enum class Kind { Idle, Starting, Running, Unhealthy, Restarting, Stopped, Failed };

        Phase() = default;
        static Phase idle() { return Phase(Kind::Idle); }
        static Phase starting() { return Phase(Kind::Starting); }
        static Phase running() { return Phase(Kind::Running); }
        static Phase unhealthy() { return Phase(Kind::Unhealthy); }
        static Phase restarting(const QDateTime &at)
        {
            Phase p(Kind::Restarting);
            p.m_at = at;
            return p;
        }
        static Phase stopped() { return Phase(Kind::Stopped); }
        static Phase failed(const QString &message)
        {
            Phase p(Kind::Failed);
            p.m_message = message;
            return p;
        }

        Kind kind() const { return m_kind; }
        QDateTime restartAt() const { return m_at; } // Restarting only
        QString message() const { return m_message; } // Failed only
        // "Idle", "Starting…", "Running", "Not responding", "Restarting…", "Stopped", "Failed".
        QString label() const;

        friend bool operator==(const Phase &, const Phase &) = default;

    private:
        explicit Phase(Kind kind)
            : m_kind(kind)
        { }
        Kind m_kind = Kind::Idle;
        QDateTime m_at;
        QString m_message;
    };

    enum class Ownership { None, Managed, Attached };
    static QString ownershipName(Ownership ownership); // "none", "managed", "attached"

    enum class ConnectionMode { Automatic, AttachOnly };
    static QString connectionModeName(ConnectionMode mode); // "automatic", "attachOnly"
    static ConnectionMode connectionModeFromName(const QString &name); // unknown: Automatic

    // What the supervisor reads from outside. The settings functions left empty read and write
    // `runnerConnectionMode` and `runnerPathOverride` in the standard settings store.
    struct Dependencies
    {
        Clock *clock = &Clock::system();
        RandomSource *random = &RandomSource::system();
        std::function<QString()> storedConnectionMode; // empty when absent
        std::function<void(const QString &)> storeConnectionMode;
        std::function<QString()> runnerPathOverride; // empty when unset
        // Crash and watchdog reports (description or reason, restarts so far); empty: not reported.
        // The application passes ErrorReporting's.
        std::function<void(const QString &, int)> reportExit;
        std::function<void(const QString &, int)> reportWatchdog;
        std::function<ListeningSocket::Check(quint16)> listenerOwner = ListeningSocket::checkLoopbackPort;
        int defaultPort = RunnerEndpoint::defaultPort;
    };

    RunnerSupervisor();
    explicit RunnerSupervisor(Dependencies dependencies, QObject *parent = nullptr);
    ~RunnerSupervisor() override;

    Phase phase() const { return m_phase; }
    Ownership ownership() const { return m_ownership; }
    // Where the runner is expected (the sidebar's port); a request through it goes only to the port
    // the runner confirmed, and waits for one while the runner starts or restarts (RunnerAddress.h).
    RunnerEndpoint endpoint() const { return m_endpoint; }
    std::optional<RunnerHealth> health() const { return m_health; }
    std::optional<QDateTime> lastHealthAt() const { return m_lastHealthAt; }
    std::optional<QDateTime> launchedAt() const { return m_launchedAt; }
    std::optional<QString> executableDescription() const { return m_executableDescription; }
    int restartCount() const { return m_restartCount; }
    std::optional<qint64> pid() const { return m_pid; }
    // How the last unexpected exit ended, as the gate shows it (the runner's last error line isolated).
    std::optional<QString> lastExit() const { return m_lastExit; }
    LogBuffer &logs() { return m_logs; }
    const LogBuffer &logs() const { return m_logs; }

    ConnectionMode connectionMode() const { return m_connectionMode; }
    // Stored on every assignment, also an unchanged one; counts from the next start or health decision.
    void setConnectionMode(ConnectionMode mode);

    // Called with the current endpoint each time the runner becomes healthy, after phase() has
    // become running.
    void setOnHealthy(std::function<void(RunnerEndpoint)> onHealthy) { m_onHealthy = std::move(onHealthy); }
    // The local runner session token, or nothing; used only to ask an attached runner to shut down.
    void setTokenProvider(std::function<std::optional<QString>()> provider)
    {
        m_tokenProvider = std::move(provider);
    }

    // A client for the current endpoint that sends no session token.
    RunnerClient client() const { return RunnerClient(m_endpoint); }

    // PELORIN_SHUTDOWN_GRACE_MS, read once per process: 100 to 30000 ms, 3000 when unset or not a
    // number. In seconds.
    static double shutdownGrace();
    static double shutdownGraceFrom(const std::optional<QByteArray> &milliseconds);

    // Starts the monitor once: start(), then a health probe every 3 s while running, else every 1 s.
    void boot();
    QCoro::Task<> start();
    QCoro::Task<> stop();
    QCoro::Task<> restart();
    // Awaited before the application quits: a launched runner is terminated, an attached one left
    // running; nothing restarts afterwards.
    QCoro::Task<> shutdownForQuit();

Q_SIGNALS:
    void phaseChanged();
    void changed(); // any other published value
    void processExitHandled(); // after the launched runner's exit was taken into account
    void startSettled(); // a start() finished attaching or launching

private:
    struct Found
    {
        int port;
        RunnerHealth health;
    };

    QCoro::Task<> monitor(CancellationToken token);
    QCoro::Task<> tick();
    QCoro::Task<> handleFailure();
    QCoro::Task<std::optional<RunnerHealth>> probe(int port);
    QCoro::Task<std::optional<Found>> probeExisting();
    void attach(int port, const RunnerHealth &health);
    void spawn();
    void onOutput(std::span<const OutputLine> lines);
    void processExited(const RunnerProcess *process, int value, bool signalled);
    QCoro::Task<> exitReported(std::shared_ptr<RunnerProcess> process, std::chrono::milliseconds limit);
    QCoro::Task<> endProcessGroup(qint64 group);
    void scheduleRestart(const QString &reason);
    QCoro::Task<> delayedRestart(std::chrono::milliseconds delay, CancellationToken token);
    QCoro::Task<> killAndRestart(QString reason);
    QCoro::Task<> terminateProcess();
    void releaseProcess();
    void log(const QString &text) { m_logs.system(text); }

    void setPhase(const Phase &phase);
    void setPort(int port);
    void publishAddress();
    void takeCharge(); // the first start() or stop(): from now on requests wait for confirmed ports
    template<typename T> void assign(T &member, const T &value)
    {
        if (assignIfChanged(member, value))
            Q_EMIT changed();
    }

    Dependencies m_deps;
    Clock &m_clock;
    LogBuffer m_logs;

    Phase m_phase;
    Ownership m_ownership = Ownership::None;
    std::shared_ptr<RunnerAddress> m_address;
    RunnerEndpoint m_endpoint; // follows m_address
    bool m_supervising = false;
    std::optional<RunnerHealth> m_health;
    std::optional<QDateTime> m_lastHealthAt;
    std::optional<QDateTime> m_launchedAt;
    std::optional<QString> m_executableDescription;
    int m_restartCount = 0;
    std::optional<qint64> m_pid;
    std::optional<QString> m_lastExit;
    std::optional<Outside> m_lastStderr;
    ConnectionMode m_connectionMode = ConnectionMode::Automatic;
    std::function<void(RunnerEndpoint)> m_onHealthy;
    std::function<std::optional<QString>()> m_tokenProvider;

    std::shared_ptr<RunnerProcess> m_process; // until its exit was reported
    bool m_monitorStarted = false;
    TaskRunner m_monitor;
    TaskRunner m_restart; // the pending delayed restart
    CancellationSource m_lifetime; // requests and waits of awaited calls, which end with us
    int m_consecutiveFailures = 0;
    // Restart waits: full jitter below 2^n s after n crashes, at least 1 s, at most 30 s.
    Backoff m_restartBackoff {
        { .firstSeconds = 1, .capSeconds = 30, .floorSeconds = 1, .jitterFromSeconds = 0 }
    };
    quint64 m_intent = 0; // counts start() and stop() calls: the newest decides
    bool m_userStopped = false;
    bool m_quitting = false;
    bool m_terminationRequested = false;
    bool m_startInProgress = false;
    std::optional<qint64> m_startDeadline; // monotonic ms
    std::optional<qint64> m_healthySince; // monotonic ms
    QHash<int, QString> m_refusedPorts; // last refusal reason logged per port
};

} // namespace Pelorin
