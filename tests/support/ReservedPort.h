#pragma once
// A loopback port held for a test's lifetime without listening on it. A port found by listening and
// closing again is free for anyone: on a busy machine another process's server gets it, and a test
// expecting nobody there finds that server instead. Held bound, the kernel gives the port to no
// other socket asking for any free one, a connection to it is refused, and a fake runner of ours
// may still listen on it (both allow address reuse, which QTcpServer always asks for).
#include <QtGlobal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Pelorin::Test {

class ReservedPort
{
public:
    ReservedPort()
    {
        if (!hold(0))
            qFatal("cannot reserve a loopback port");
    }
    // Holds `port` itself, as a server that stopped listening there leaves it; held() tells whether
    // that worked (another socket may have bound it meanwhile).
    explicit ReservedPort(quint16 port) { hold(port); }
    ~ReservedPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReservedPort(const ReservedPort &) = delete;
    ReservedPort &operator=(const ReservedPort &) = delete;

    quint16 port() const { return m_port; }
    bool held() const { return m_fd >= 0; }

private:
    bool hold(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        socklen_t size = sizeof address;
        auto *raw = reinterpret_cast<sockaddr *>(&address);
        if (m_fd < 0 || ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0
            || ::bind(m_fd, raw, size) != 0 || ::getsockname(m_fd, raw, &size) != 0) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = -1;
            return false;
        }
        m_port = ntohs(address.sin_port);
        return true;
    }

    int m_fd = -1;
    quint16 m_port = 0;
};

} // namespace Pelorin::Test
