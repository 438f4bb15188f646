#pragma once
// A child process started with posix_spawn in a process group of its own.
//
// The child gets /dev/null as standard input, two fresh pipes as standard output and error, default
// signal dispositions, an empty signal mask and no other descriptor of ours. Its exit is watched
// through a pidfd on the main thread and reaped exactly once.
//
// Unlike QProcess, destroying a ChildProcess never signals the child: a runner we started outlives
// the object that started it. A child that is still running at that moment is handed to a
// process-wide reaper so that it never lingers as a zombie once it ends.
//
// Main thread only, except pid(), which is constant.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <expected>
#include <memory>
#include <sys/types.h>

class QSocketNotifier;

namespace Pelorin {

struct ChildProcessError
{
    int code = 0; // errno of the failed call
    QString description; // "posix_spawn failed: Permission denied"
};

class ChildProcess final : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString executable; // path of the program; never searched in PATH
        QStringList arguments; // after the program name
        QHash<QString, QString> environment; // the child's whole environment
        QString workingDirectory; // empty: ours
    };

    static std::expected<std::unique_ptr<ChildProcess>, ChildProcessError> spawn(const Options &options);
    ~ChildProcess() override;

    pid_t pid() const { return m_pid; }
    bool hasExited() const { return m_exited; }

    // Read ends of the child's standard output and error; the caller takes ownership (and must
    // close them). -1 once taken.
    int takeStdout() { return std::exchange(m_stdout, -1); }
    int takeStderr() { return std::exchange(m_stderr, -1); }

    // Signals the child's process group (whose id is the child's pid); false when the call failed.
    bool signalGroup(int signal) const;
    // Signals the child alone; false when the call failed or the child was already reaped.
    bool signalProcess(int signal) const;
    // Signals every process left in `group`, also after its leader was reaped; false when none is.
    static bool signalProcessGroup(pid_t group, int signal);

Q_SIGNALS:
    // Emitted once, after the child was reaped: the exit status (low 8 bits) and false, or the
    // terminating signal and true.
    void exited(int value, bool signalled);

private:
    ChildProcess(pid_t pid, int pidfd, int out, int err);
    void reap();

    pid_t m_pid = -1;
    int m_pidfd = -1;
    int m_stdout = -1;
    int m_stderr = -1;
    bool m_exited = false;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace Pelorin
