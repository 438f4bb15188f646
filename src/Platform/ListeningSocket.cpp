#include "ListeningSocket.h"

#include <QFile>
#include <QList>
#include <arpa/inet.h>
#include <unistd.h>

namespace Pelorin::ListeningSocket {

namespace {

constexpr QByteArrayView ListenState = "0A";

// The tables print each 32-bit word of an address as the hex of its bytes in memory order, so
// the text is compared after converting our expected words the same way.
std::optional<quint32> word(QByteArrayView hex)
{
    bool ok = false;
    const quint32 value = hex.toByteArray().toUInt(&ok, 16);
    return ok && hex.size() == 8 ? std::optional(value) : std::nullopt;
}

bool acceptsLoopbackV4(QByteArrayView address)
{
    const auto w = word(address);
    return w && (*w == htonl(INADDR_LOOPBACK) || *w == htonl(INADDR_ANY));
}

bool acceptsLoopbackV6(QByteArrayView address)
{
    if (address.size() != 32)
        return false;
    quint32 w[4];
    for (int i = 0; i < 4; ++i) {
        const auto v = word(address.sliced(i * 8, 8));
        if (!v)
            return false;
        w[i] = *v;
    }
    const bool any = w[0] == 0 && w[1] == 0 && w[2] == 0 && w[3] == 0;
    const bool mappedLoopback
        = w[0] == 0 && w[1] == 0 && w[2] == htonl(0xffff) && w[3] == htonl(INADDR_LOOPBACK);
    return any || mappedLoopback;
}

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

} // namespace

std::vector<Listener> loopbackListeners(QByteArrayView table, bool ipv6)
{
    std::vector<Listener> out;
    qsizetype pos = 0;
    bool header = true;
    while (pos < table.size()) {
        qsizetype end = table.indexOf('\n', pos);
        if (end < 0)
            end = table.size();
        const auto line = table.sliced(pos, end - pos);
        pos = end + 1;
        if (std::exchange(header, false))
            continue;
        // sl local_address rem_address st tx:rx tr:when retrnsmt uid ...
        const auto f = fields(line);
        if (f.size() < 8 || f[3] != ListenState)
            continue;
        const auto colon = f[1].indexOf(':');
        if (colon < 0)
            continue;
        const auto address = f[1].first(colon);
        bool portOk = false, uidOk = false;
        const uint port = f[1].sliced(colon + 1).toUInt(&portOk, 16);
        const uint uid = f[7].toUInt(&uidOk, 10);
        if (!portOk || !uidOk || port > 0xffff)
            continue;
        if (ipv6 ? acceptsLoopbackV6(address) : acceptsLoopbackV4(address))
            out.push_back({ quint16(port), uid_t(uid) });
    }
    return out;
}

Check check(quint16 port, uid_t self, std::optional<QByteArrayView> tcp, std::optional<QByteArrayView> tcp6)
{
    if (!tcp && !tcp6)
        return {
            Owner::Unknown, 0,
            QStringLiteral("Cannot tell who owns port %1 (socket tables unreadable); not attaching").arg(port)
        };
    bool ours = false;
    for (const auto &[table, ipv6] : { std::pair { tcp, false }, std::pair { tcp6, true } }) {
        if (!table)
            continue;
        for (const auto &listener : loopbackListeners(*table, ipv6)) {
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

Check checkLoopbackPort(quint16 port)
{
    const auto tcp = readTable("/proc/net/tcp");
    const auto tcp6 = readTable("/proc/net/tcp6");
    return check(port, ::geteuid(), tcp ? std::optional<QByteArrayView>(*tcp) : std::nullopt,
        tcp6 ? std::optional<QByteArrayView>(*tcp6) : std::nullopt);
}

} // namespace Pelorin::ListeningSocket
