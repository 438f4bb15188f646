#pragma once
// The reading and hashing helpers the beta records share; not for the pages.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONValue.h"

#include <QHashFunctions>
#include <QMap>
#include <QString>
#include <optional>

namespace Pelorin::BetaRecordReading {

// A member the runner may leave out (missing or null); one of the wrong type fails the record.
template<typename T> inline T orDefault(JSONDecoder &decoder, const char *key, T fallback)
{
    return decoder.optional<T>(key).value_or(std::move(fallback));
}

// Hashes every value in order; an optional hashes its presence too, a map its pairs in key order.
template<typename T> inline size_t mix(size_t seed, const T &value)
{
    return qHashMulti(seed, value);
}
template<typename T> inline size_t mix(size_t seed, const std::optional<T> &value)
{
    return value ? qHashMulti(seed, true, *value) : ::qHash(false, seed);
}
template<typename V> inline size_t mix(size_t seed, const QMap<QString, V> &map)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        seed = qHashMulti(seed, it.key(), it.value());
    return seed;
}
template<typename... T> inline size_t mixAll(size_t seed, const T &...values)
{
    ((seed = mix(seed, values)), ...);
    return seed;
}

} // namespace Pelorin::BetaRecordReading
