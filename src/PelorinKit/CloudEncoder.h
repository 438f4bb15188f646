#pragma once
// Encoding of cloud records to JSONValue, the counterpart of CloudDecoder: records write their
// required fields with field() and their optional fields with field() on a std::optional, which
// leaves an absent value out (never null). Dates are written as ISO 8601 in UTC without fractional
// seconds ("2026-03-01T09:30:00Z"), enumerations as their wire texts.
//
// Also the hashing helper of the records that are hashable over all their fields.
#include "PelorinKit/CloudDecoder.h"
#include "Shared/JSONValue.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <concepts>
#include <optional>
#include <type_traits>

namespace Pelorin {

template<class T>
concept EncodableRecord = requires(const T &record)
{
    {
        record.encode()
        } -> std::same_as<JSONValue>;
};

class CloudEncoder
{
public:
    // "yyyy-MM-ddTHH:mm:ssZ" in UTC; the fraction of the second is dropped.
    static QString dateText(const QDateTime &date);

    template<class T> static JSONValue value(const T &item)
    {
        if constexpr (std::is_same_v<T, JSONValue>) {
            return item;
        } else if constexpr (std::is_same_v<T, QString>) {
            return JSONValue(item);
        } else if constexpr (std::is_same_v<T, bool>) {
            return JSONValue(item);
        } else if constexpr (std::is_same_v<T, double>) {
            return JSONValue::number(item);
        } else if constexpr (std::is_same_v<T, qint64>) {
            return JSONValue(item);
        } else if constexpr (std::is_same_v<T, QDateTime>) {
            return JSONValue(dateText(item));
        } else if constexpr (WireEnumeration<T>) {
            return JSONValue(wireText(item));
        } else if constexpr (Internal::IsList<T>::value) {
            QList<JSONValue> elements;
            elements.reserve(item.size());
            for (const auto &element : item)
                elements.append(value(element));
            return JSONValue::array(std::move(elements));
        } else if constexpr (Internal::IsTextMap<T>::value) {
            QList<JSONValue::Member> members;
            members.reserve(item.size());
            for (auto it = item.cbegin(); it != item.cend(); ++it)
                members.append({ it.key(), value(it.value()) });
            return JSONValue::object(std::move(members));
        } else if constexpr (EncodableRecord<T>) {
            return item.encode();
        } else {
            static_assert(Internal::alwaysFalse<T>, "type has no cloud encoding");
        }
    }

    template<class T> CloudEncoder &field(const QString &key, const T &item)
    {
        m_members.append({ key, value(item) });
        return *this;
    }

    template<class T> CloudEncoder &field(const QString &key, const std::optional<T> &item)
    {
        if (item)
            m_members.append({ key, value(*item) });
        return *this;
    }

    JSONValue object() const { return JSONValue::object(m_members); }

private:
    QList<JSONValue::Member> m_members;
};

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

    template<class... Fields> RecordHasher &all(const Fields &...fields)
    {
        (add(fields), ...);
        return *this;
    }

    size_t result() const { return m_seed; }

private:
    void combine(size_t hash) { m_seed ^= hash + 0x9e3779b9 + (m_seed << 6) + (m_seed >> 2); }

    size_t m_seed;
};

template<class... Fields> size_t hashFields(size_t seed, const Fields &...fields)
{
    return RecordHasher(seed).all(fields...).result();
}

} // namespace Internal

} // namespace Pelorin
