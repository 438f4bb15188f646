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
//       static constexpr FieldTable fields {
//           field("id", &CloudProject::id),
//           field("description", &CloudProject::description),
//           field("createdAt", &CloudProject::createdAt),
//       };
//   };
//
// The macros' functions are templates, instantiated only where they are called, and FieldTable is a
// bare list of the fields: a file that only includes a header of records pays nothing for decoding,
// encoding or hashing them (eager functions and a std::tuple's constructors cost seconds of compile
// time in every file that includes a header of a dozen records).
//
// A member of type std::optional is an optional key (missing or null decodes as absent; absent is left
// out when encoding); any other member is a required key. Records with rules a table cannot state keep
// a hand-written `decode(JSONDecoder &)` or `encode()` (JSONDecoder.h, JSONEncoder.h).
#include "Shared/DecodingError.h"
#include "Shared/JSONDecoder.h"
#include "Shared/JSONEncoder.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"

#include <QHash>

#include <cstddef>
#include <expected>
#include <optional>
#include <type_traits>
#include <utility>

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

namespace Internal {
template<std::size_t Index, class Field> struct FieldSlot
{
    Field field;
};
template<class Indices, class... Fields> struct FieldSlots;
template<std::size_t... Index, class... Fields>
struct FieldSlots<std::index_sequence<Index...>, Fields...> : FieldSlot<Index, Fields>...
{
    constexpr FieldSlots(Fields... fields)
        : FieldSlot<Index, Fields> { fields }...
    { }

    template<class Visit> constexpr decltype(auto) apply(Visit &&visit) const
    {
        return visit(static_cast<const FieldSlot<Index, Fields> &>(*this).field...);
    }
};
} // namespace Internal

// A record's fields in table order; apply(visit) calls visit(field...) with all of them.
template<class... Fields>
struct FieldTable : Internal::FieldSlots<std::index_sequence_for<Fields...>, Fields...>
{
    using Internal::FieldSlots<std::index_sequence_for<Fields...>, Fields...>::FieldSlots;
};
template<class... Fields> FieldTable(Fields...) -> FieldTable<Fields...>;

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

// A form that reads a text into a QString also reads it into an Outside, as the same characters:
//   struct MyText : Wire::TextForm<MyText> { bool decode(JSONDecoder &, QString &) const; ...
//       using TextForm<MyText>::decode; using TextForm<MyText>::encode; };
template<class Form> struct TextForm
{
    bool decode(JSONDecoder &decoder, Outside &out) const
    {
        QString text;
        if (!static_cast<const Form &>(*this).decode(decoder, text))
            return false;
        out = Outside(std::move(text));
        return true;
    }
    JSONValue encode(const Outside &item) const { return JSONValue(item.wire()); }
};

// An identity the peer gave: a non-empty string (from the runner, a number too, as its decimal text:
// 42 names "42"). An empty string, `true` or any other type fails, and so does a number from the
// cloud, so no record reads as one with a made-up or a wrong-typed id. A row that may come without an
// id keeps a std::optional member with this form; its requests then have no path segment for it and
// are refused unsent ("This item has no ID, so the request wasn't sent."), never sent with an id of
// ours.
struct Id : TextForm<Id>
{
    static constexpr bool identity = true;
    bool decode(JSONDecoder &decoder, QString &out) const
    {
        QString text;
        if (!decoder.readIdentityText(text))
            return false;
        if (text.isEmpty()) {
            decoder.fail(DecodingError::Kind::DataCorrupted, QStringLiteral("An empty identity"));
            return false;
        }
        out = std::move(text);
        return true;
    }
    JSONValue encode(const QString &item) const { return JSONValue(item); }
    using TextForm<Id>::decode;
    using TextForm<Id>::encode;
};

// A member the peer may leave out, shown with the record's own default then ("—", 0, off); when
// present it must be of its type, so a wrong-typed value fails the record instead of reading as the
// default. For display only: what a page saves or acts on is a required member or a std::optional.
struct OrDefault
{
    static constexpr bool keepsDefault = true;
    template<class T> bool decode(JSONDecoder &decoder, T &out) const
    {
        if (decoder.value().isNull())
            return false;
        return decoder.readValue(out);
    }
    template<class T> JSONValue encode(const T &item) const { return JSONEncoder::value(item); }
};

// A scalar a page sends back or acts on: never defaulted, as an identity isn't, so one left out or
// unreadable fails the record rather than going out as a value of ours. It reads in the runner's
// forms all the same ("3" is 3).
struct Sent
{
    static constexpr bool identity = true;
    template<class T> bool decode(JSONDecoder &decoder, T &out) const { return decoder.readValue(out); }
    template<class T> JSONValue encode(const T &item) const { return JSONEncoder::value(item); }
};

// A list of the runner's texts or numbers that the reply must hold as an array: missing or of another
// type it fails the record, where a list of scalars alone would read as empty and show "nothing here".
// Its elements read as a list of scalars does.
struct WholeList
{
    template<class T> bool decode(JSONDecoder &decoder, T &out) const { return decoder.readValue(out); }
    template<class T> JSONValue encode(const T &item) const { return JSONEncoder::value(item); }
};

// A list or map member the reading takes as none when it is of another kind (a list that is an
// object, a map that is a text) or left out: its elements are read as its type says.
struct NoneIfOtherKind
{
    static constexpr bool keepsDefault = true;
    template<class T> bool decode(JSONDecoder &decoder, T &out) const
    {
        const bool ofItsKind
            = Internal::IsList<T>::value ? decoder.value().isArray() : decoder.value().isObject();
        return ofItsKind && decoder.readValue(out);
    }
    template<class T> JSONValue encode(const T &item) const { return JSONEncoder::value(item); }
};

// A date as the runner writes one: an ISO 8601 text, or a number of seconds since 1970 (of
// milliseconds past 10^10), as JSONValue::date() reads them. A text that is no date, or any other
// type, fails.
struct RunnerDate
{
    bool decode(JSONDecoder &decoder, QDateTime &out) const
    {
        const JSONValue &value = decoder.value();
        if (!value.isString() && !value.isNumber()) {
            QString text;
            decoder.readValue(text); // fails naming the type
            return false;
        }
        const std::optional<QDateTime> date = value.date();
        if (!date || !date->isValid()) {
            decoder.fail(DecodingError::Kind::DataCorrupted, QStringLiteral("Bad date"));
            return false;
        }
        out = *date;
        return true;
    }
    JSONValue encode(const QDateTime &date) const { return JSONEncoder::value(date); }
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
    return T::fields.apply(
        [&](const auto &...field) { return ((a.*field.member == b.*field.member) && ...); });
}

template<TableRecord T> size_t hash(const T &record, size_t seed)
{
    Internal::RecordHasher hasher(seed);
    T::fields.apply([&](const auto &...field) { (hasher.add(record.*field.member), ...); });
    return hasher.result();
}

} // namespace JSONRecord

} // namespace Pelorin

// Gives a record with a field table what the rest of the code calls on it: a strict decode from a
// JSONValue, and == and qHash over the fields of the table. For records that are only read.
#define PELORIN_JSON_READ_RECORD(Type)                                                                       \
    template<class Self = Type>                                                                              \
    static std::expected<Self, ::Pelorin::DecodingError> decode(const ::Pelorin::JSONValue &value)           \
    {                                                                                                        \
        return ::Pelorin::JSONDecoder::decode<Self>(value);                                                  \
    }                                                                                                        \
    template<class Self>                                                                                     \
    requires std::is_same_v<Self, Type>                                                                      \
    friend bool operator==(const Self &a, const Self &b)                                                     \
    {                                                                                                        \
        return ::Pelorin::JSONRecord::equal(a, b);                                                           \
    }                                                                                                        \
    template<class Self>                                                                                     \
    requires std::is_same_v<Self, Type>                                                                      \
    friend size_t qHash(const Self &record, size_t seed = 0)                                                 \
    {                                                                                                        \
        return ::Pelorin::JSONRecord::hash(record, seed);                                                    \
    }

// The same, with encode() for records that are also written.
#define PELORIN_JSON_RECORD(Type)                                                                            \
    PELORIN_JSON_READ_RECORD(Type)                                                                           \
    template<class Self = Type>::Pelorin::JSONValue encode() const                                           \
    {                                                                                                        \
        return ::Pelorin::JSONEncoder::table(static_cast<const Self &>(*this));                              \
    }
