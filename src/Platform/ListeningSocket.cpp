#include "ListeningSocket.h"

#include <QFile>
#include <QList>
#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace Pelorin::ListeningSocket {

namespace {

// TCP_LISTEN is 10, which the tables print as two hex digits.
constexpr QByteArrayView ListenState = "0A";

// The tables print each 32-bit word of an address as the hex of its bytes in memory order, so
// the text is compared after converting our expected words the same way.
std::optional<quint32> word(QByteArrayView hex)
{
    bool ok = false;
    const quint32 value = hex.toByteArray().toUInt(&ok, 16);
    // The length test refuses short text such as "7F", which toUInt alone would accept as a
    // number.
    return ok && hex.size() == 8 ? std::optional(value) : std::nullopt;
}

// Addresses as 32-bit words in memory order, as the kernel keeps them.
bool acceptsLoopbackV4(quint32 w)
{
    return w == htonl(INADDR_LOOPBACK) || w == htonl(INADDR_ANY);
}

bool acceptsLoopbackV6(const quint32 (&w)[4])
{
    // A listener on ::1 alone matches neither case, because it takes no connection to 127.0.0.1.
    const bool any = w[0] == 0 && w[1] == 0 && w[2] == 0 && w[3] == 0;
    const bool mappedLoopback
        = w[0] == 0 && w[1] == 0 && w[2] == htonl(0xffff) && w[3] == htonl(INADDR_LOOPBACK);
    return any || mappedLoopback;
}

bool acceptsLoopbackV4(QByteArrayView address)
{
    const auto w = word(address);
    return w && acceptsLoopbackV4(*w);
}

bool acceptsLoopbackV6(QByteArrayView address)
{
    // Must come before the loop: sliced() requires the range to lie inside the view.
    if (address.size() != 32)
        return false;
    quint32 w[4];
    for (int i = 0; i < 4; ++i) {
        const auto v = word(address.sliced(i * 8, 8));
        if (!v)
            return false;
        w[i] = *v;
    }
    return acceptsLoopbackV6(w);
}

// Splits at runs of blanks, so column padding yields no empty fields. The views point into `line`
// and live no longer than its buffer.
QList<QByteArrayView> fields(QByteArrayView line)
{
    QList<QByteArrayView> out;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const qsizetype start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            out.append(line.sliced(start, i - start));
    }
    return out;
}

std::optional<QByteArray> readTable(const char *path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll(); // procfs files report size 0; readAll reads to the end
}

// The loopback listeners of one family from the kernel's socket diagnostics. Only listening sockets
// are walked: reading the text tables makes the kernel format every connection of the machine,
// which takes milliseconds on a busy one. Nothing when the diagnostics cannot be asked.
std::optional<std::vector<Listener>> diagnosedListeners(int family)
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return std::nullopt;
    // The request has to follow the header directly, as both go out as one message; fields not set
    // below stay zero.
    struct
    {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } ask {};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    ask.request.sdiag_family = quint8(family);
    ask.request.sdiag_protocol = IPPROTO_TCP;
    // The states are a bit mask, so state 10 is asked for as 1 << 10 = 1024.
    ask.request.idiag_states = 1U << TCP_LISTEN;
    std::vector<Listener> out;
    // A dump may span several datagrams; only NLMSG_DONE proves that the list is whole.
    bool complete = false;
    bool failed = ::send(fd, &ask, sizeof ask, 0) != ssize_t(sizeof ask);
    // Aligned because the buffer is read in place through nlmsghdr pointers.
    alignas(nlmsghdr) char buffer[16384];
    while (!failed && !complete) {
        sockaddr_nl sender {};
        socklen_t senderSize = sizeof sender;
        const ssize_t received
            = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&sender), &senderSize);
        // Only the kernel's answer decides who owns the port.
        if (received <= 0 || senderSize != sizeof sender || sender.nl_family != AF_NETLINK
            || sender.nl_pid != 0) {
            failed = true;
            break;
        }
        int left = int(received);
        for (auto *message = reinterpret_cast<nlmsghdr *>(buffer); NLMSG_OK(message, left);
             message = NLMSG_NEXT(message, left)) {
            if (message->nlmsg_type == NLMSG_DONE) {
                complete = true;
                break;
            }
            // A message too short for inet_diag_msg would make the memcpy below read past its end.
            // The break leaves only the inner loop; `failed` ends the outer one.
            if (message->nlmsg_type == NLMSG_ERROR
                || message->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
                failed = true;
                break;
            }
            inet_diag_msg socket;
            std::memcpy(&socket, NLMSG_DATA(message), sizeof socket);
            if (socket.idiag_state != TCP_LISTEN)
                continue;
            // The kernel gives four words for either family; IPv4 uses just the first.
            quint32 address[4];
            std::memcpy(address, socket.id.idiag_src, sizeof address);
            const bool loopback
                = family == AF_INET ? acceptsLoopbackV4(address[0]) : acceptsLoopbackV6(address);
            if (loopback)
                out.push_back({ ntohs(socket.id.idiag_sport), uid_t(socket.idiag_uid) });
        }
    }
    ::close(fd);
    // A partial list is thrown away, since the entry it lacks could be another user's listener.
    if (failed)
        return std::nullopt;
    return out;
}

} // namespace

std::vector<Listener> loopbackListeners(QByteArrayView table, bool ipv6)
{
    std::vector<Listener> out;
    qsizetype pos = 0;
    bool header = true;
    while (pos < table.size()) {
        qsizetype end = table.indexOf('\n', pos);
        // A last line without a newline runs to the end of the table; pos then passes size() and
        // the loop stops.
        if (end < 0)
            end = table.size();
        const auto line = table.sliced(pos, end - pos);
        pos = end + 1;
        if (std::exchange(header, false))
            continue;
        // sl local_address rem_address st tx:rx tr:when retrnsmt uid ...
        const auto f = fields(line);
        // The uid is field 7, so eight fields are needed. This also drops blank lines before f[1]
        // and f[3] are used.
        if (f.size() < 8 || f[3] != ListenState)
            continue;
        const auto colon = f[1].indexOf(':');
        if (colon < 0)
            continue;
        const auto address = f[1].first(colon);
        bool portOk = false, uidOk = false;
        // The port is hex in host order, unlike the address: "0100007F:1F90" is port 8080, with no
        // ntohs needed. The uid is decimal.
        const uint port = f[1].sliced(colon + 1).toUInt(&portOk, 16);
        const uint uid = f[7].toUInt(&uidOk, 10);
        // The range is checked before the cast to quint16, which would otherwise wrap 0x10050 to
        // port 80.
        if (!portOk || !uidOk || port > 0xffff)
            continue;
        if (ipv6 ? acceptsLoopbackV6(address) : acceptsLoopbackV4(address))
            out.push_back({ quint16(port), uid_t(uid) });
    }
    return out;
}

// Decides from the loopback listeners of each family (either may be absent when it could not be read).
static Check checkListeners(quint16 port, uid_t self, const std::optional<std::vector<Listener>> &v4,
    const std::optional<std::vector<Listener>> &v6)
{
    // Unknown needs both families to be absent; with one present, the verdict rests on that one.
    if (!v4 && !v6)
        return {
            Owner::Unknown, 0,
            QStringLiteral("Cannot tell who owns port %1 (socket tables unreadable); not attaching").arg(port)
        };
    bool ours = false;
    for (const auto *listeners : { &v4, &v6 }) {
        if (!*listeners)
            continue;
        for (const auto &listener : **listeners) {
            if (listener.port != port)
                continue;
            if (listener.uid != self)
                return { Owner::OtherUser, listener.uid,
                    QStringLiteral("Port %1 is held by another user (uid %2); not attaching")
                        .arg(port)
                        .arg(listener.uid) };
            ours = true;
        }
    }
    if (ours)
        return { Owner::CurrentUser, 0, {} };
    return { Owner::Nobody, 0, QStringLiteral("Nothing listens on 127.0.0.1 port %1").arg(port) };
}

Check check(quint16 port, uid_t self, std::optional<QByteArrayView> tcp, std::optional<QByteArrayView> tcp6)
{
    // Passes an absent table on as nullopt, so that it does not look like a table without
    // listeners.
    const auto listeners = [](std::optional<QByteArrayView> table, bool ipv6) {
        return table ? std::optional(loopbackListeners(*table, ipv6)) : std::nullopt;
    };
    return checkListeners(port, self, listeners(tcp, false), listeners(tcp6, true));
}

Check checkLoopbackPortInTables(quint16 port)
{
    // These arrays own the bytes that check() views, so they must stay alive until it returns.
    const auto tcp = readTable("/proc/net/tcp");
    const auto tcp6 = readTable("/proc/net/tcp6");
    return check(port, ::geteuid(), tcp ? std::optional<QByteArrayView>(*tcp) : std::nullopt,
        tcp6 ? std::optional<QByteArrayView>(*tcp6) : std::nullopt);
}

Check checkLoopbackPort(quint16 port)
{
    const auto v4 = diagnosedListeners(AF_INET);
    const auto v6 = diagnosedListeners(AF_INET6);
    // A kernel without socket diagnostics (or a sandbox refusing them) still has the tables.
    if (!v4 || !v6)
        return checkLoopbackPortInTables(port);
    return checkListeners(port, ::geteuid(), v4, v6);
}

} // namespace Pelorin::ListeningSocket
