#include "RunnerProcess.h"

#include "LineReader.h"

#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <condition_variable>
#include <iterator>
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
    std::vector<OutputLine> take(bool *finished)
    {
        std::vector<OutputLine> lines;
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
        std::vector<OutputLine> pending;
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
        std::vector<OutputLine> lines; // the batch being filled
        qsizetype bytes = 0;
        bool detached = false;
        while (open[0] || open[1]) {
            pollfd fds[3] = { { open[0] ? state.fds[0] : -1, POLLIN, 0 },
                { open[1] ? state.fds[1] : -1, POLLIN, 0 }, { detached ? -1 : state.wake, POLLIN, 0 } };
            // While more output is ready, the batch grows: a flood then costs the main thread one
            // step per full batch, not one per read. Once the pipes are quiet it goes at once.
            const int ready = ::poll(fds, 3, lines.empty() ? -1 : 0);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (fds[2].revents)
                detached = true;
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
            const bool full = qsizetype(lines.size()) >= RunnerProcess::maxBatchLines
                || bytes >= RunnerProcess::maxBatchBytes;
            if (!detached && !lines.empty() && (ready == 0 || full)) {
                const size_t handed = lines.size();
                detached = !hand(state, lines, bytes, false);
                bytes = 0;
                lines.reserve(handed); // the next batch is likely as large
            }
            if (detached)
                lines.clear();
        }
        if (!detached)
            hand(state, lines, bytes, true);
    }

    // Adds `lines` to the pending batch, waiting while they would make it too large (a full batch
    // waits until the main thread has taken the previous one). False once detached.
    static bool hand(State &state, std::vector<OutputLine> &lines, qsizetype bytes, bool finished)
    {
        std::unique_lock lock(state.mutex);
        state.drained.wait(lock, [&] {
            return state.detached || state.pending.empty()
                || (qsizetype(state.pending.size() + lines.size()) <= RunnerProcess::maxBatchLines
                    && state.pendingBytes + bytes <= RunnerProcess::maxBatchBytes);
        });
        if (state.detached)
            return false;
        if (state.pending.empty())
            std::swap(state.pending, lines);
        else
            state.pending.insert(state.pending.end(), std::make_move_iterator(lines.begin()),
                std::make_move_iterator(lines.end()));
        lines.clear();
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
    const auto lines = m_pump->take(&finished);
    if (!lines.empty() && m_onOutput)
        m_onOutput(lines);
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

#include "moc_RunnerProcess.cpp"
