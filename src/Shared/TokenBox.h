#pragma once
// The holder of a bearer token (the cloud's or the runner's), shared by its session and every client
// it hands out. Any thread may read or replace the token; the lock is held only for the copy.
//
// Each token the box holds is one session: a serial taken when the token changes names it, and a
// request sent under it keeps that serial, so its answer and its 401 count for that session only
// (HttpCall). The empty box is no session; putting the same token back changes nothing.
#include <QMutex>
#include <QString>
#include <optional>

namespace Pelorin {

class TokenBox
{
public:
    struct Session
    {
        quint64 serial = 0; // 0: no session (no token)
        std::optional<QString> token;
    };

    explicit TokenBox(std::optional<QString> token = std::nullopt);
    TokenBox(const TokenBox &) = delete;
    TokenBox &operator=(const TokenBox &) = delete;

    std::optional<QString> value() const;
    // The token and its serial, read together.
    Session session() const;
    // The serial of the session held now; 0 when the box is empty.
    quint64 serial() const;
    void setValue(std::optional<QString> token);

private:
    mutable QMutex m_lock;
    std::optional<QString> m_value;
    quint64 m_serial = 0;
};

} // namespace Pelorin
