#include "RunnerProcess.h"

#include "LineReader.h"

#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace Pelorin {

namespace Internal {

// The reader thread and the hand-over of batches to the main thread. When the owner goes away
// while the child still writes, the thread keeps draining and discarding until the pipes close:
// closing them instead would kill the runner with SIGPIPE on its next write.
class OutputPump
{
public:
    using Post = std::function<void()>; // asks the main thread to call take()

    OutputPump(int out, int err, Post post)
        : m_state(std::make_shared<State>())
    {
        m_state->fds[0] = out;
        m_state->fds[1] = err;
        m_state->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        m_state->post = std::move(post);
        m_thread = std::thread([state = m_state] { run(*state); });
    }

    ~OutputPump()
    {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->detached = true;
            m_state->post = {};
        }
        m_state->drained.notify_all();
        const quint64 one = 1;
        if (m_state->wake >= 0)
            (void)!::write(m_state->wake, &one, sizeof one);
        m_thread.detach(); // ends by itself at end of file
    }

    // Main thread: the lines waiting so far, and whether the pipes have both closed.
    LineBatch take(bool *finished)
    {
        LineBatch lines;
        {
            std::lock_guard lock(m_state->mutex);
            std::swap(lines, m_state->pending);
            m_state->pendingBytes = 0;
            m_state->posted = false;
            *finished = m_state->finished;
        }
        m_state->drained.notify_all();
        return lines;
    }

private:
    struct State
    {
        int fds[2] = { -1, -1 };
        int wake = -1;
        std::mutex mutex;
        std::condition_variable drained;
        Post post; // cleared when detached
        LineBatch pending;
        qsizetype pendingBytes = 0;
        bool posted = false;
        bool finished = false;
        bool detached = false;

        ~State()
        {
            for (int fd : fds)
                if (fd >= 0)
                    ::close(fd);
            if (wake >= 0)
                ::close(wake);
        }
    };

    static void run(State &state)
    {
        LineReader readers[2] = { LineReader(LogStream::Stdout), LineReader(LogStream::Stderr) };
        bool open[2] = { state.fds[0] >= 0, state.fds[1] >= 0 };
        std::vector<char> chunk(64 * 1024);
        LineBatch lines;
        bool detached = false;
        while (open[0] || open[1]) {
            pollfd fds[3] = { { open[0] ? state.fds[0] : -1, POLLIN, 0 },
                { open[1] ? state.fds[1] : -1, POLLIN, 0 }, { detached ? -1 : state.wake, POLLIN, 0 } };
            if (::poll(fds, 3, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (fds[2].revents)
                detached = true;
            qsizetype bytes = 0;
            for (int i = 0; i < 2; ++i) {
                if (!open[i] || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::read(state.fds[i], chunk.data(), chunk.size());
                if (n > 0) {
                    if (!detached)
                        bytes += readers[i].consume(chunk.data(), n, lines);
                } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                    bytes += readers[i].finish(lines);
                    open[i] = false;
                }
            }
            if (!detached && !lines.empty())
                detached = !hand(state, lines, bytes, false);
            if (detached)
                lines = {};
        }
        if (!detached)
            hand(state, lines, 0, true);
    }

    // Moves `lines` into the pending batch, waiting while the batch is full. False once detached.
    static bool hand(State &state, LineBatch &lines, qsizetype bytes, bool finished)
    {
        std::unique_lock lock(state.mutex);
        state.drained.wait(lock, [&] {
            return state.detached
                || (qsizetype(state.pending.size()) < RunnerProcess::maxBatchLines
                    && state.pendingBytes < RunnerProcess::maxBatchBytes);
        });
        if (state.detached)
            return false;
        state.pending.append(std::move(lines));
        lines = {};
        state.pendingBytes += bytes;
        state.finished = finished;
        // Posted under the lock, so the owner cannot be destroyed in between.
        if (!std::exchange(state.posted, true) && state.post)
            state.post();
        return true;
    }

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace Internal

std::expected<std::unique_ptr<RunnerProcess>, ChildProcessError> RunnerProcess::spawn(
    const QString &executable, const QStringList &arguments, const QHash<QString, QString> &environment,
    const QString &workingDirectory, OutputHandler onOutput, ExitHandler onExit)
{
    auto child = ChildProcess::spawn({ executable, arguments, environment, workingDirectory });
    if (!child)
        return std::unexpected(child.error());
    return std::unique_ptr<RunnerProcess>(
        new RunnerProcess(std::move(*child), std::move(onOutput), std::move(onExit)));
}

RunnerProcess::RunnerProcess(std::unique_ptr<ChildProcess> child, OutputHandler onOutput, ExitHandler onExit)
    : m_child(std::move(child))
    , m_onOutput(std::move(onOutput))
    , m_onExit(std::move(onExit))
{
    // Called from the reader thread, never after our destructor began; a queued call still
    // pending when we go is dropped with us.
    auto post = [this] { QMetaObject::invokeMethod(this, &RunnerProcess::drain, Qt::QueuedConnection); };
    m_pump = std::make_shared<Internal::OutputPump>(m_child->takeStdout(), m_child->takeStderr(), post);
    connect(m_child.get(), &ChildProcess::exited, this, [this](int value, bool signalled) {
        m_exit = { value, signalled };
        Q_EMIT childExited();
        if (m_outputDone) {
            QMetaObject::invokeMethod(this, &RunnerProcess::deliverExit, Qt::QueuedConnection);
            return;
        }
        QTimer::singleShot(exitFlushMs, this, &RunnerProcess::deliverExit);
    });
}

RunnerProcess::~RunnerProcess()
{
    m_pump.reset(); // no callback after this line
}

void RunnerProcess::drain()
{
    if (!m_pump)
        return;
    bool finished = false;
    const auto batch = m_pump->take(&finished);
    if (!batch.empty() && m_onOutput) {
        std::vector<OutputLine> lines;
        batch.appendTo(lines);
        m_onOutput(lines);
    }
    if (finished && !m_outputDone)
        outputFinished();
}

void RunnerProcess::outputFinished()
{
    m_outputDone = true;
    if (m_exit)
        QMetaObject::invokeMethod(this, &RunnerProcess::deliverExit, Qt::QueuedConnection);
}

void RunnerProcess::deliverExit()
{
    if (m_exitDelivered || !m_exit)
        return;
    m_exitDelivered = true;
    drain(); // whatever arrived up to now comes before the exit
    if (!m_onExit)
        return;
    // The handler may drop this object: nothing of ours is touched after the call.
    auto handler = std::move(m_onExit);
    const auto [value, signalled] = *m_exit;
    handler(value, signalled);
}

} // namespace Pelorin
