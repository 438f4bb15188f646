#include "PelorinKit/AgentText.h"

#include <algorithm>

namespace Pelorin {

AgentText::Buffer::Buffer(qsizetype capacity)
    : capacity(capacity)
    , data(std::make_unique_for_overwrite<char16_t[]>(size_t(capacity)))
{ }

AgentText::AgentText(QStringView text)
{
    if (text.isEmpty())
        return;
    m_buffer = std::make_shared<Buffer>(text.size());
    std::copy(text.utf16(), text.utf16() + text.size(), m_buffer->data.get());
    m_buffer->used.store(text.size(), std::memory_order_relaxed);
    m_size = text.size();
}

QStringView AgentText::view() const noexcept
{
    return m_buffer ? QStringView(m_buffer->data.get(), m_size) : QStringView();
}

void AgentText::append(QStringView more)
{
    if (more.isEmpty())
        return;
    const qsizetype needed = m_size + more.size();
    // In place only past the end of every copy: claiming the range fails once any copy wrote on.
    qsizetype end = m_size;
    if (m_buffer && needed <= m_buffer->capacity
        && m_buffer->used.compare_exchange_strong(end, needed, std::memory_order_acq_rel)) {
        std::copy(more.utf16(), more.utf16() + more.size(), m_buffer->data.get() + m_size);
        m_size = needed;
        return;
    }
    // A fresh buffer with room to grow, so a long stream copies its text a logarithmic number of times.
    auto buffer = std::make_shared<Buffer>(std::max({ needed, 2 * m_size, qsizetype(256) }));
    char16_t *out = buffer->data.get();
    if (m_buffer)
        out = std::copy(m_buffer->data.get(), m_buffer->data.get() + m_size, out);
    std::copy(more.utf16(), more.utf16() + more.size(), out);
    buffer->used.store(needed, std::memory_order_relaxed);
    m_buffer = std::move(buffer);
    m_size = needed;
}

bool AgentText::startsWith(const AgentText &other, qsizetype length) const
{
    if (length < 0 || length > m_size || length > other.m_size)
        return false;
    if (length == 0 || m_buffer == other.m_buffer)
        return true;
    return view().first(length) == other.view().first(length);
}

bool operator==(const AgentText &a, const AgentText &b)
{
    return a.m_size == b.m_size && a.startsWith(b, a.m_size);
}

} // namespace Pelorin
