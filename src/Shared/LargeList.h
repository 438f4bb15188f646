#pragma once
// A list for rows by the ten thousand, filled one row at a time. Its storage is a block of the
// memory the JSON values reuse (JSONValueMemory.h): from a megabyte on, mapped on huge pages and
// kept for a while after the list goes, so the next list of that size writes into pages already
// there. On a virtual machine a fresh small page costs far more than the row written into it.
// Growing moves the rows (as bytes when Qt may relocate them). Not copyable.
#include "Shared/JSONValueMemory.h"

#include <QList>
#include <QTypeInfo>
#include <QtGlobal>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <span>
#include <utility>

namespace Pelorin {

template<typename T> class LargeList
{
    static_assert(alignof(T) <= alignof(std::max_align_t), "blocks are aligned for any scalar, no more");

public:
    LargeList() = default;
    // Takes the rows of a list.
    explicit LargeList(QList<T> &&rows)
    {
        reserve(rows.size());
        for (T &row : rows)
            append(std::move(row));
    }
    LargeList(LargeList &&other) noexcept
        : m_data(std::exchange(other.m_data, nullptr))
        , m_size(std::exchange(other.m_size, 0))
        , m_capacity(std::exchange(other.m_capacity, 0))
    { }
    LargeList &operator=(LargeList &&other) noexcept
    {
        if (this != &other) {
            release();
            m_data = std::exchange(other.m_data, nullptr);
            m_size = std::exchange(other.m_size, 0);
            m_capacity = std::exchange(other.m_capacity, 0);
        }
        return *this;
    }
    LargeList(const LargeList &) = delete;
    LargeList &operator=(const LargeList &) = delete;
    ~LargeList() { release(); }

    qsizetype size() const noexcept { return m_size; }
    qsizetype capacity() const noexcept { return m_capacity; }
    bool isEmpty() const noexcept { return m_size == 0; }
    bool empty() const noexcept { return m_size == 0; }

    const T &at(qsizetype i) const
    {
        Q_ASSERT(i >= 0 && i < m_size);
        return m_data[i];
    }
    const T &operator[](qsizetype i) const { return at(i); }
    const T &last() const { return at(m_size - 1); }

    const T *begin() const noexcept { return m_data; }
    const T *end() const noexcept { return m_data + m_size; }
    const T *cbegin() const noexcept { return begin(); }
    const T *cend() const noexcept { return end(); }
    std::reverse_iterator<const T *> crbegin() const noexcept { return std::reverse_iterator(end()); }
    std::reverse_iterator<const T *> crend() const noexcept { return std::reverse_iterator(begin()); }
    operator std::span<const T>() const noexcept { return { m_data, size_t(m_size) }; }

    void reserve(qsizetype capacity)
    {
        if (capacity > m_capacity)
            reallocate(capacity);
    }
    void append(T &&value)
    {
        if (m_size == m_capacity)
            reallocate(std::max<qsizetype>(16, m_capacity * 2));
        new (m_data + m_size) T(std::move(value));
        ++m_size;
    }
    // Drops `count` rows from `from` on; the rows after them move up.
    void remove(qsizetype from, qsizetype count)
    {
        Q_ASSERT(from >= 0 && count >= 0 && from + count <= m_size);
        if (count == 0)
            return;
        if constexpr (QTypeInfo<T>::isRelocatable) {
            std::destroy(m_data + from, m_data + from + count);
            std::memmove(static_cast<void *>(m_data + from), static_cast<const void *>(m_data + from + count),
                size_t(m_size - from - count) * sizeof(T));
        } else {
            std::move(m_data + from + count, m_data + m_size, m_data + from);
            std::destroy(m_data + m_size - count, m_data + m_size);
        }
        m_size -= count;
    }
    void pop_back()
    {
        Q_ASSERT(m_size > 0);
        std::destroy_at(m_data + --m_size);
    }

private:
    static T *allocate(qsizetype count)
    {
        return static_cast<T *>(Internal::allocateBlock(size_t(count) * sizeof(T)));
    }
    static void deallocate(T *storage) noexcept { Internal::freeBlock(storage); }
    void reallocate(qsizetype capacity)
    {
        T *fresh = allocate(capacity);
        if constexpr (QTypeInfo<T>::isRelocatable) {
            if (m_size > 0)
                std::memcpy(static_cast<void *>(fresh), static_cast<const void *>(m_data),
                    size_t(m_size) * sizeof(T));
        } else {
            std::uninitialized_move(m_data, m_data + m_size, fresh);
            std::destroy(m_data, m_data + m_size);
        }
        deallocate(m_data);
        m_data = fresh;
        m_capacity = capacity;
    }
    void release() noexcept
    {
        std::destroy(m_data, m_data + m_size);
        deallocate(m_data);
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
    }

    T *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

} // namespace Pelorin
