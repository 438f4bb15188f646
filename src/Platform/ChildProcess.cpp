/*
 * Starts a child in its own process group with its output on two pipes, and emits exited when it
 * ends. After spawn succeeds, the object owns the pidfd and both read ends. A notifier on the
 * pidfd, or a timer where there is none, leads to reap, which collects the child. If the object is
 * destroyed first, the child keeps running and adoptOrphan takes over the waiting.
 */
#include "ChildProcess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Pelorin {

namespace {

// glibc 2.36 declares the pidfd wrappers without C linkage; the system calls are stable.
int openPidfd(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

int sendSignal(int pidfd, int signal)
{
    return int(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

// Resetting to -1 makes a second call do nothing, so it can't close a number since given to
// another file.
void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Collects the child once it has ended; nullopt while it still runs (or if someone else reaped it).
std::optional<siginfo_t> tryReap(pid_t pid, int pidfd)
{
    // Must start zeroed: with WNOHANG, waitid returns 0 both for a collected child and for one
    // still running, and only si_pid tells them apart.
    siginfo_t info {};
    int rc;
    do {
        rc = pidfd >= 0 ? ::waitid(P_PIDFD, id_t(pidfd), &info, WEXITED | WNOHANG)
                        : ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0 || info.si_pid == 0)
        return std::nullopt;
    return info;
}

// Watches children whose ChildProcess was destroyed before they ended, so they are reaped.
void adoptOrphan(pid_t pid, int pidfd)
{
    auto *app = QCoreApplication::instance();
    if (!app || pidfd < 0) {
        // Without an event loop or pidfd nobody can wait for it; a zombie until we exit is the
        // only cost, and killing a runner we promised to leave alone is worse.
        if (pidfd >= 0)
            ::close(pidfd);
        return;
    }
    // Parented to the application, so it outlives the ChildProcess that is being destroyed.
    auto *notifier = new QSocketNotifier(pidfd, QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, pid, pidfd] {
        if (!tryReap(pid, pidfd))
            return;
        // Disabled before the close so that it never watches a closed descriptor, and deleted
        // later because its own signal is running this lambda.
        notifier->setEnabled(false);
        ::close(pidfd);
        notifier->deleteLater();
    });
}

// The flags record which init calls succeeded, because prepare may return halfway and destroying
// an uninitialised object is undefined.
struct SpawnResources
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    bool actionsReady = false;
    bool attributesReady = false;
    ~SpawnResources()
    {
        if (actionsReady)
            posix_spawn_file_actions_destroy(&actions);
        if (attributesReady)
            posix_spawnattr_destroy(&attributes);
    }
};

ChildProcessError spawnError(int code)
{
    return { code, QStringLiteral("posix_spawn failed: ") + QString::fromLocal8Bit(std::strerror(code)) };
}

// Returns 0 or the first error number. The child performs the file actions in the order added, so
// the pipes must be copied to 1 and 2 before closefrom closes the originals.
int prepare(SpawnResources &r, int outWrite, int errWrite, const QByteArray &workingDirectory)
{
    if (int rc = posix_spawn_file_actions_init(&r.actions))
        return rc;
    r.actionsReady = true;
    if (int rc = posix_spawn_file_actions_addopen(&r.actions, 0, "/dev/null", O_RDONLY, 0))
        return rc;
    if (int rc = posix_spawn_file_actions_adddup2(&r.actions, outWrite, 1))
        return rc;
    if (int rc = posix_spawn_file_actions_adddup2(&r.actions, errWrite, 2))
        return rc;
    if (!workingDirectory.isEmpty())
        if (int rc = posix_spawn_file_actions_addchdir_np(&r.actions, workingDirectory.constData()))
            return rc;
    // Nothing of ours beyond 0..2 reaches the runner, whether or not it was marked close-on-exec.
    if (int rc = posix_spawn_file_actions_addclosefrom_np(&r.actions, 3))
        return rc;

    if (int rc = posix_spawnattr_init(&r.attributes))
        return rc;
    r.attributesReady = true;
    sigset_t all, none;
    // Ignored signals and the signal mask survive exec, so both are reset; otherwise a signal
    // blocked here would stay blocked in the child.
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&r.attributes, &all);
    posix_spawnattr_setsigmask(&r.attributes, &none);
    // Group 0 means a new group numbered like the child's pid, which is why signalGroup can pass
    // m_pid.
    posix_spawnattr_setpgroup(&r.attributes, 0);
    return posix_spawnattr_setflags(
        &r.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

} // namespace

std::expected<std::unique_ptr<ChildProcess>, ChildProcessError> ChildProcess::spawn(const Options &options)
{
    // The working-folder change happens before exec, so a relative program path would be looked
    // up in the wrong folder.
    const QByteArray path = QFile::encodeName(QFileInfo(options.executable).absoluteFilePath());
    const QByteArray workingDirectory = QFile::encodeName(options.workingDirectory);

    // These arrays own the text that argv and envp point into, so pointers are taken only once
    // each vector is complete.
    std::vector<QByteArray> argStorage { path };
    for (const auto &argument : options.arguments)
        argStorage.push_back(argument.toLocal8Bit());
    std::vector<QByteArray> envStorage;
    for (auto it = options.environment.cbegin(); it != options.environment.cend(); ++it)
        envStorage.push_back(it.key().toLocal8Bit() + '=' + it.value().toLocal8Bit());
    std::vector<char *> argv, envp;
    for (auto &a : argStorage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto &e : envStorage)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2] = { -1, -1 };
    int err[2] = { -1, -1 };
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        // Saved first, since close may overwrite errno.
        const int code = errno;
        closeFd(out[0]), closeFd(out[1]), closeFd(err[0]), closeFd(err[1]);
        return std::unexpected(spawnError(code));
    }

    pid_t pid = -1;
    int rc;
    {
        SpawnResources resources;
        rc = prepare(resources, out[1], err[1], workingDirectory);
        if (rc == 0)
            rc = posix_spawn(
                &pid, path.constData(), &resources.actions, &resources.attributes, argv.data(), envp.data());
    }
    // While a write end stayed open here, reading the pipe would never reach end of file.
    closeFd(out[1]);
    closeFd(err[1]);
    if (rc != 0) {
        closeFd(out[0]);
        closeFd(err[0]);
        return std::unexpected(spawnError(rc));
    }
    // A failure here is not fatal: -1 makes the constructor poll.
    const int pidfd = openPidfd(pid);
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid, pidfd, out[0], err[0]));
}

ChildProcess::ChildProcess(pid_t pid, int pidfd, int out, int err)
    : m_pid(pid)
    , m_pidfd(pidfd)
    , m_stdout(out)
    , m_stderr(err)
{
    if (m_pidfd >= 0) {
        ::fcntl(m_pidfd, F_SETFD, FD_CLOEXEC);
        m_notifier = new QSocketNotifier(m_pidfd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &ChildProcess::reap);
    } else {
        // Kernels before 5.3 have no pidfd: poll instead.
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &ChildProcess::reap);
        timer->start(50);
    }
}

ChildProcess::~ChildProcess()
{
    closeFd(m_stdout);
    closeFd(m_stderr);
    // Goes before the pidfd is handed over or closed, so it never watches a descriptor this object
    // no longer owns.
    delete m_notifier;
    if (!m_exited)
        adoptOrphan(m_pid, std::exchange(m_pidfd, -1));
    closeFd(m_pidfd);
}

void ChildProcess::reap()
{
    if (m_exited)
        return;
    const auto info = tryReap(m_pid, m_pidfd);
    if (!info)
        return;
    // Set before the signal, so slots already see the child as ended and a late timer tick does
    // nothing.
    m_exited = true;
    if (m_notifier)
        m_notifier->setEnabled(false);
    for (auto *timer : findChildren<QTimer *>())
        timer->stop();
    // si_status is a signal number for a killed child and an exit code otherwise: exit(3) emits 3
    // and false, SIGKILL emits 9 and true.
    const bool signalled = info->si_code == CLD_KILLED || info->si_code == CLD_DUMPED;
    Q_EMIT exited(signalled ? info->si_status : (info->si_status & 0xff), signalled);
}

bool ChildProcess::signalGroup(int signal) const
{
    return signalProcessGroup(m_pid, signal);
}

bool ChildProcess::signalProcessGroup(pid_t group, int signal)
{
    // A negative number addresses a group. Values up to 1 are refused because kill(0) would hit
    // our own group and kill(-1) every process we may signal.
    return group > 1 && ::kill(-group, signal) == 0;
}

bool ChildProcess::signalProcess(int signal) const
{
    // A pidfd can't come to mean another process. A bare pid can be reused after reaping, hence
    // the m_exited check below.
    if (m_pidfd >= 0)
        return sendSignal(m_pidfd, signal) == 0;
    return !m_exited && m_pid > 0 && ::kill(m_pid, signal) == 0;
}

} // namespace Pelorin

#include "moc_ChildProcess.cpp"
