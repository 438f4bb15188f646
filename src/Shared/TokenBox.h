#pragma once
// The holder of the cloud bearer token, shared by the session and every client it hands out.
// Any thread may read or replace the token; the lock is held only for the copy.
#include <QMutex>
#include <QString>
#include <optional>

namespace Pelorin {

class TokenBox
{
public:
    explicit TokenBox(std::optional<QString> token = std::nullopt)
        : m_value(std::move(token))
    { }
    TokenBox(const TokenBox &) = delete;
    TokenBox &operator=(const TokenBox &) = delete;

    std::optional<QString> value() const;
    void setValue(std::optional<QString> token);

private:
    mutable QMutex m_lock;
    std::optional<QString> m_value;
};

} // namespace Pelorin
