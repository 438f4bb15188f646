#pragma once
// The runner child: started through ChildProcess (own process group, clean descriptors and
// signals), its two output pipes read into lines, and its end reported.
//
// Threads: one reader thread per process waits on both pipes and turns their bytes into ready
// strings (LineReader); lines reach the main thread in batches (at most maxBatchLines lines or
// maxBatchBytes bytes each, give or take one read). While output keeps coming the reader fills a
// batch before handing it over, so a flood costs the main thread one step per full batch; once the
// pipes are quiet it hands over what it has at once. While a full batch waits for the main thread
// the reader stops reading, so a child that floods its output is slowed to the pace at which we
// take it instead of growing our memory, and no single main-thread step handles more than one
// batch.
//
// Callbacks run on the main thread: `onOutput` once per batch, lines of one stream in order;
// `onExit` once, after the output that the child wrote before it ended (waiting at most
// exitFlushMs for its pipes to close, which grandchildren may hold open).
//
// Dropping the object stops all callbacks but never signals the child; its pipes are drained and
// discarded until they close, so a runner that outlives us never dies of a closed pipe.
#include "Platform/ChildProcess.h"
#include "Runner/LogBuffer.h"

#include <QObject>
#include <expected>
#include <functional>
#include <memory>
#include <span>

namespace Pelorin {

namespace Internal {
class OutputPump;
}

class RunnerProcess final : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype maxBatchLines = 4096;
    static constexpr qsizetype maxBatchBytes = 1024 * 1024;
    static constexpr int exitFlushMs = 250;

    using OutputHandler = std::function<void(std::span<const OutputLine>)>;
    using ExitHandler = std::function<void(int value, bool signalled)>;

    // Fails with "posix_spawn failed: <system text>"; no callback is ever called then.
    static std::expected<std::unique_ptr<RunnerProcess>, ChildProcessError> spawn(const QString &executable,
        const QStringList &arguments, const QHash<QString, QString> &environment,
        const QString &workingDirectory, OutputHandler onOutput, ExitHandler onExit);
    ~RunnerProcess() override;

    pid_t pid() const { return m_child->pid(); }
    // The child has ended and was reaped (onExit may still be on its way).
    bool hasExited() const { return m_child->hasExited(); }
    bool signalGroup(int signal) const { return m_child->signalGroup(signal); }
    bool signalProcess(int signal) const { return m_child->signalProcess(signal); }

Q_SIGNALS:
    // The child was reaped; emitted before onExit.
    void childExited();

private:
    RunnerProcess(std::unique_ptr<ChildProcess> child, OutputHandler onOutput, ExitHandler onExit);
    void drain();
    void outputFinished();
    void deliverExit();

    std::unique_ptr<ChildProcess> m_child;
    std::shared_ptr<Internal::OutputPump> m_pump;
    OutputHandler m_onOutput;
    ExitHandler m_onExit;
    std::optional<std::pair<int, bool>> m_exit;
    bool m_outputDone = false;
    bool m_exitDelivered = false;
};

} // namespace Pelorin
