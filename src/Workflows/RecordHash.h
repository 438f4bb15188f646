/*
 * Folds record fields into one hash, each field's result seeding the next, so their order counts.
 */
#pragma once
// Hashing of record fields that may be absent.
#include <QHashFunctions>
#include <QList>
#include <optional>

namespace Pelorin::Internal {

template<typename T> size_t hashField(size_t seed, const T &value) noexcept
{
    return qHashMulti(seed, value);
}

template<typename T> size_t hashField(size_t seed, const std::optional<T> &value) noexcept
{
    // The flag is hashed too, so an absent number and a present 0 differ in what is hashed.
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

template<typename... T> size_t hashFields(size_t seed, const T &...values) noexcept
{
    ((seed = hashField(seed, values)), ...);
    return seed;
}

} // namespace Pelorin::Internal
