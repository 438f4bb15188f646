/*
 * Carries SIGTERM and SIGINT into the Qt event loop through a pipe in file-scope state, which one
 * instance at a time can own. The constructor opens the pipe before installing the handlers, and
 * the destructor restores the old handlers before closing it, so that no signal writes to a closed
 * descriptor.
 */
#include "Platform/QuitSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace Pelorin {

namespace {

int g_pipe[2] = { -1, -1 };
constexpr int handled[] = { SIGTERM, SIGINT };
struct sigaction g_previous[std::size(handled)];

void onSignal(int signal)
{
    // write() may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a pending quit; dropping this byte loses nothing.
    [[maybe_unused]] const auto written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
    // A second instance or a failed pipe2 leaves m_notifier null, so isInstalled() is false and
    // the destructor touches nothing.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(handled); ++i)
        ::sigaction(handled[i], &action, &g_previous[i]);
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::drain);
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    for (size_t i = 0; i < std::size(handled); ++i)
        ::sigaction(handled[i], &g_previous[i], nullptr);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    // Lets a later instance install itself again.
    g_pipe[0] = g_pipe[1] = -1;
}

void QuitSignals::drain()
{
    unsigned char bytes[16];
    for (;;) {
        const auto count = ::read(g_pipe[0], bytes, sizeof bytes);
        // The pipe is nonblocking, so once emptied it returns -1 here instead of stalling the
        // event loop.
        if (count <= 0)
            return;
        for (ssize_t i = 0; i < count; ++i)
            Q_EMIT quitRequested(bytes[i]);
    }
}

} // namespace Pelorin

#include "moc_QuitSignals.cpp"
