#pragma once
// A record is a struct and one field table. The table names each field once (wire key, member, and a
// wire form where the member's type does not imply it), and decoding, encoding, equality and hashing
// all follow it, in table order:
//
//   struct CloudProject
//   {
//       QString id;
//       std::optional<QString> description;
//       QDateTime createdAt;
//
//       PELORIN_JSON_RECORD(CloudProject)
//       static constexpr std::tuple fields {
//           field("id", &CloudProject::id),
//           field("description", &CloudProject::description),
//           field("createdAt", &CloudProject::createdAt),
//       };
//   };
//
// A member of type std::optional is an optional key (missing or null decodes as absent; absent is left
// out when encoding); any other member is a required key. Records with rules a table cannot state keep
// a hand-written `decode(JSONDecoder &)` or `encode()` (JSONDecoder.h, JSONEncoder.h).
#include "Shared/DecodingError.h"
#include "Shared/JSONDecoder.h"
#include "Shared/JSONEncoder.h"
#include "Shared/JSONValue.h"

#include <QHash>

#include <expected>
#include <optional>
#include <tuple>
#include <type_traits>

namespace Pelorin {

template<class Record, class Member, class Form = Wire::ByType> struct JSONField
{
    const char *key; // UTF-8
    Member Record::*member;
    Form form {};
};

template<class Record, class Member, class Form = Wire::ByType>
constexpr JSONField<Record, Member, Form> field(const char *key, Member Record::*member, Form form = {})
{
    return { key, member, form };
}

// A wire form other than the one a member's type implies is a small constexpr struct with
//   template<class T> bool decode(JSONDecoder &decoder, T &out) const;  // out changes only on success
//   template<class T> JSONValue encode(const T &item) const;
namespace Wire {

// A value kept as the one member of a small object: {"<key>": value}.
struct InObject
{
    const char *key;

    template<class T> bool decode(JSONDecoder &decoder, T &out) const { return decoder.readMember(key, out); }
    template<class T> JSONValue encode(const T &item) const
    {
        return JSONEncoder().field(key, item).object();
    }
};

} // namespace Wire

namespace Internal {

// Hash of a record over all its fields; optionals hash their presence too.
class RecordHasher
{
public:
    explicit RecordHasher(size_t seed)
        : m_seed(seed)
    { }

    template<class T> RecordHasher &add(const T &item)
    {
        if constexpr (Internal::IsList<T>::value) {
            combine(size_t(item.size()));
            for (const auto &element : item)
                add(element);
        } else if constexpr (Internal::IsTextMap<T>::value) {
            for (auto it = item.cbegin(); it != item.cend(); ++it) {
                add(it.key());
                add(it.value());
            }
        } else if constexpr (std::is_enum_v<T>) {
            combine(::qHash(static_cast<std::underlying_type_t<T>>(item), size_t(0)));
        } else if constexpr (std::is_same_v<T, bool>) {
            combine(item ? 1 : 2);
        } else if constexpr (std::is_arithmetic_v<T>) {
            combine(::qHash(item, size_t(0)));
        } else if constexpr (std::is_same_v<T, QDateTime>) {
            combine(::qHash(item.toMSecsSinceEpoch(), size_t(0)));
        } else {
            combine(qHash(item, size_t(0)));
        }
        return *this;
    }

    template<class T> RecordHasher &add(const std::optional<T> &item)
    {
        combine(item.has_value() ? 1 : 0);
        if (item)
            add(*item);
        return *this;
    }

    size_t result() const { return m_seed; }

private:
    void combine(size_t hash) { m_seed ^= hash + 0x9e3779b9 + (m_seed << 6) + (m_seed >> 2); }

    size_t m_seed;
};

} // namespace Internal

namespace JSONRecord {

template<TableRecord T> bool equal(const T &a, const T &b)
{
    return std::apply(
        [&](const auto &...field) { return ((a.*field.member == b.*field.member) && ...); }, T::fields);
}

template<TableRecord T> size_t hash(const T &record, size_t seed)
{
    Internal::RecordHasher hasher(seed);
    std::apply([&](const auto &...field) { (hasher.add(record.*field.member), ...); }, T::fields);
    return hasher.result();
}

} // namespace JSONRecord

} // namespace Pelorin

// Gives a record with a field table what the rest of the code calls on it: a strict decode from a
// JSONValue, and == and qHash over the fields of the table. For records that are only read.
#define PELORIN_JSON_READ_RECORD(Type)                                                                       \
    static std::expected<Type, ::Pelorin::DecodingError> decode(const ::Pelorin::JSONValue &value)           \
    {                                                                                                        \
        return ::Pelorin::JSONDecoder::decode<Type>(value);                                                  \
    }                                                                                                        \
    friend bool operator==(const Type &a, const Type &b)                                                     \
    {                                                                                                        \
        return ::Pelorin::JSONRecord::equal(a, b);                                                           \
    }                                                                                                        \
    friend size_t qHash(const Type &record, size_t seed = 0)                                                 \
    {                                                                                                        \
        return ::Pelorin::JSONRecord::hash(record, seed);                                                    \
    }

// The same, with encode() for records that are also written.
#define PELORIN_JSON_RECORD(Type)                                                                            \
    PELORIN_JSON_READ_RECORD(Type)                                                                           \
    ::Pelorin::JSONValue encode() const                                                                      \
    {                                                                                                        \
        return ::Pelorin::JSONEncoder::table(*this);                                                         \
    }
