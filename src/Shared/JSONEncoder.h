#pragma once
// Writes records as JSONValue, the counterpart of JSONDecoder's strict mode: required fields with
// field(), optional fields with field() on a std::optional, which leaves an absent value out (never
// null). Dates are written as ISO 8601 in UTC without fractional seconds ("2026-03-01T09:30:00Z"),
// enumerations as their wire texts, records with a field table through their table.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONValue.h"

#include <QAnyStringView>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <concepts>
#include <optional>
#include <type_traits>

namespace Pelorin {

class Outside; // Shared/Outside.h

// A record with its own rules writes itself through `JSONValue encode() const`.
template<class T>
concept EncodableRecord = requires(const T &record)
{
    {
        record.encode()
        } -> std::same_as<JSONValue>;
};

class JSONEncoder
{
public:
    // "yyyy-MM-ddTHH:mm:ssZ" in UTC; the fraction of the second is dropped. The one place dates are
    // written.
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
        } else if constexpr (std::is_same_v<T, int>) {
            return JSONValue(qint64(item));
        } else if constexpr (std::is_same_v<T, Outside>) {
            return JSONValue(item.wire());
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
        } else if constexpr (TableRecord<T>) {
            return table(item);
        } else if constexpr (EncodableRecord<T>) {
            return item.encode();
        } else {
            static_assert(Internal::alwaysFalse<T>, "type has no JSON encoding");
        }
    }

    // All the fields of a record's table, in table order.
    template<TableRecord T> static JSONValue table(const T &record)
    {
        JSONEncoder encoder;
        T::fields.apply(
            [&](const auto &...field) { (encoder.field(field.key, record.*field.member, field.form), ...); });
        return encoder.object();
    }

    template<class T, class Form = Wire::ByType>
    JSONEncoder &field(QAnyStringView key, const T &item, const Form &form = {})
    {
        if constexpr (std::is_same_v<Form, Wire::ByType>)
            m_members.append({ key.toString(), value(item) });
        else
            m_members.append({ key.toString(), form.encode(item) });
        return *this;
    }

    template<class T, class Form = Wire::ByType>
    JSONEncoder &field(QAnyStringView key, const std::optional<T> &item, const Form &form = {})
    {
        if (item)
            field(key, *item, form);
        return *this;
    }

    JSONValue object() const { return JSONValue::object(m_members); }

private:
    QList<JSONValue::Member> m_members;
};

} // namespace Pelorin
