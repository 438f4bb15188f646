#include "Shared/TokenBox.h"

#include <atomic>

namespace Pelorin {

namespace {

// Unique across every box of the process, so a serial never names two sessions.
quint64 nextSessionSerial()
{
    static std::atomic<quint64> last { 0 };
    return ++last;
}

} // namespace

TokenBox::TokenBox(std::optional<QString> token)
    : m_value(std::move(token))
    , m_serial(m_value ? nextSessionSerial() : 0)
{ }

std::optional<QString> TokenBox::value() const
{
    QMutexLocker locker(&m_lock);
    return m_value;
}

TokenBox::Session TokenBox::session() const
{
    QMutexLocker locker(&m_lock);
    return { m_serial, m_value };
}

quint64 TokenBox::serial() const
{
    QMutexLocker locker(&m_lock);
    return m_serial;
}

void TokenBox::setValue(std::optional<QString> token)
{
    // The old text is released after the lock is let go.
    {
        QMutexLocker locker(&m_lock);
        if (token == m_value)
            return;
        m_serial = token ? nextSessionSerial() : 0;
        std::swap(token, m_value);
    }
}

} // namespace Pelorin
