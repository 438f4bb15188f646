#pragma once
// Who owns the TCP listener behind 127.0.0.1:<port>, asked of the kernel's socket diagnostics, or
// read from its socket tables (/proc/net/tcp and /proc/net/tcp6) where those cannot be asked.
//
// We send session tokens and passwords to the runner we attach to, so a listener owned by another
// user of this computer must never be mistaken for our runner. Every listener that could take a
// connection to 127.0.0.1:<port> counts: one bound to 127.0.0.1, to 0.0.0.0, to :: or to
// ::ffff:127.0.0.1. The port is ours only when at least one such listener exists and every one of
// them belongs to our user.
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace Pelorin::ListeningSocket {

struct Listener
{
    quint16 port = 0;
    uid_t uid = 0;
};

// Listeners in one table's text that accept connections to 127.0.0.1. `ipv6` selects the tcp6
// layout. Lines that cannot be read are skipped.
std::vector<Listener> loopbackListeners(QByteArrayView table, bool ipv6);

enum class Owner { Nobody, CurrentUser, OtherUser, Unknown };

struct Check
{
    Owner owner = Owner::Unknown;
    uid_t otherUid = 0; // set for OtherUser
    // One sentence for the runner output when the port is not ours; empty for CurrentUser.
    QString reason;
};

// Decides from the two tables' texts (either may be absent when it could not be read).
Check check(quint16 port, uid_t self, std::optional<QByteArrayView> tcp, std::optional<QByteArrayView> tcp6);

// The live listeners for the current user: from the socket diagnostics, else from the tables.
Check checkLoopbackPort(quint16 port);

// The same from the live tables alone.
Check checkLoopbackPortInTables(quint16 port);

} // namespace Pelorin::ListeningSocket
