#include "Shared/TokenBox.h"

namespace Pelorin {

std::optional<QString> TokenBox::value() const
{
    QMutexLocker locker(&m_lock);
    return m_value;
}

void TokenBox::setValue(std::optional<QString> token)
{
    // The old text is released after the lock is let go.
    {
        QMutexLocker locker(&m_lock);
        std::swap(token, m_value);
    }
}

} // namespace Pelorin
