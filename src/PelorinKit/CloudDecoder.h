#pragma once
// The strict decoder of every cloud reply and of the cached cloud user.
//
// A CloudDecoder reads one JSONValue and knows the key path that led to it. Records read their fields
// through it: required<T>(key) and optional<T>(key). The first failure is kept (with its kind and key
// path) and every later read returns a default value without looking, so a record's decode function
// reads its fields in a straight line and the caller checks error() once at the end.
//
// Rules:
// - a required key must be present and not null: a missing key is KeyNotFound (path = the object, key =
//   the missing key), a null is ValueNotFound (path includes the key);
// - an optional key may be missing or null; a present value of the wrong type still fails;
// - strings, booleans and numbers are strict JSON types: no "yes", no "12" for a number;
// - qint64 takes only integral numbers within the 64-bit range (a fraction or an overflow is
//   DataCorrupted, another JSON type is TypeMismatch);
// - QDateTime takes an ISO 8601 date-time string, with or without fractional seconds (a string that is
//   not one is DataCorrupted "Bad date <text>");
// - enumerations with a WireEnum table take exactly one of their wire texts (DataCorrupted otherwise);
// - QList<T> takes an array, QMap<QString, T> an object; records take an object;
// - keys not read are ignored.
//
// Thread-safety: a decoder is a short-lived local; distinct decoders may run on any threads.
#include "Shared/DecodingError.h"
#include "Shared/JSONValue.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <concepts>
#include <expected>
#include <optional>
#include <type_traits>
#include <utility>

namespace Pelorin {

// An enumeration that travels as text specialises WireEnum with a table of its cases, in the order
// of its list of all cases:
//   template<> struct WireEnum<MetricRange> {
//       static constexpr std::array cases{std::pair{MetricRange::Hour, "1h"}, ...};
//   };
template<class E> struct WireEnum;

template<class E>
concept WireEnumeration = std::is_enum_v<E> && requires
{
    WireEnum<E>::cases;
};

template<WireEnumeration E> QString wireText(E value)
{
    for (const auto &[item, text] : WireEnum<E>::cases) {
        if (item == value)
            return QString::fromLatin1(text);
    }
    return {};
}

// Exact and case-sensitive; nothing for any other text.
template<WireEnumeration E> std::optional<E> fromWireText(QStringView text)
{
    for (const auto &[item, wire] : WireEnum<E>::cases) {
        if (text == QLatin1StringView(wire))
            return item;
    }
    return std::nullopt;
}

template<WireEnumeration E> QList<E> allCases()
{
    QList<E> result;
    for (const auto &entry : WireEnum<E>::cases)
        result.append(entry.first);
    return result;
}

class CloudDecoder;

// A record decodes through a static `T decode(CloudDecoder &)` that reads its fields from an object.
template<class T>
concept DecodableRecord = requires(CloudDecoder &decoder)
{
    {
        T::decode(decoder)
        } -> std::same_as<T>;
};

namespace Internal {
template<class T> struct IsList : std::false_type
{
};
template<class T> struct IsList<QList<T>> : std::true_type
{
    using Element = T;
};
template<class T> struct IsTextMap : std::false_type
{
};
template<class T> struct IsTextMap<QMap<QString, T>> : std::true_type
{
    using Element = T;
};
template<class> inline constexpr bool alwaysFalse = false;
} // namespace Internal

class CloudDecoder
{
public:
    explicit CloudDecoder(const JSONValue &value);
    CloudDecoder(const CloudDecoder &) = delete;
    CloudDecoder &operator=(const CloudDecoder &) = delete;

    // Decodes a whole value as T: a record, a list, an enumeration or a scalar.
    template<class T> static std::expected<T, DecodingError> decode(const JSONValue &value)
    {
        CloudDecoder decoder(value);
        T result = decoder.read<T>();
        if (decoder.m_error->has_value())
            return std::unexpected(**decoder.m_error);
        return result;
    }

    // Parses UTF-8 JSON text first; text that is not JSON (empty included) is DataCorrupted at the
    // top level.
    template<class T> static std::expected<T, DecodingError> decode(QByteArrayView utf8)
    {
        const auto value = JSONValue::parse(utf8);
        if (!value)
            return std::unexpected(notJSON());
        return decode<T>(*value);
    }

    template<class T> T required(const QString &key)
    {
        if (failed())
            return T {};
        if (!m_value.isObject() || !m_value.contains(key)) {
            failKeyNotFound(key);
            return T {};
        }
        CloudDecoder child(m_value[key], *this, key);
        return child.read<T>();
    }

    template<class T> std::optional<T> optional(const QString &key)
    {
        if (failed())
            return std::nullopt;
        const JSONValue member = m_value[key];
        if (member.isNull())
            return std::nullopt;
        CloudDecoder child(member, *this, key);
        T result = child.read<T>();
        if (failed())
            return std::nullopt;
        return result;
    }

    template<class T> QList<T> requiredArray(const QString &key) { return required<QList<T>>(key); }
    template<class T> std::optional<QList<T>> optionalArray(const QString &key)
    {
        return optional<QList<T>>(key);
    }

    // Reads this decoder's own value as T; null is ValueNotFound.
    template<class T> T read();

    // Records a failure at this decoder's path unless one is already recorded; for rules of a record
    // that the field readers cannot know.
    void fail(DecodingError::Kind kind, const QString &debugDescription);

    bool failed() const { return m_error->has_value(); }
    const std::optional<DecodingError> &error() const { return *m_error; }
    const JSONValue &value() const { return m_value; }
    const QStringList &path() const { return m_path; }

    static DecodingError notJSON();

private:
    CloudDecoder(const JSONValue &value, CloudDecoder &parent, const QString &key);

    void failKeyNotFound(const QString &key);
    void failTypeMismatch(const char *expected);
    bool expectPresent(const char *expected);

    QString readString();
    bool readBool();
    double readDouble();
    qint64 readInt64();
    QDateTime readDate();
    // Nothing after recording the failure.
    std::optional<QString> readWireText();

    JSONValue m_value;
    QStringList m_path;
    std::optional<DecodingError> m_ownError;
    std::optional<DecodingError> *m_error;
};

template<class T> T CloudDecoder::read()
{
    if (failed())
        return T {};
    if constexpr (std::is_same_v<T, JSONValue>) {
        return m_value;
    } else if constexpr (std::is_same_v<T, QString>) {
        return readString();
    } else if constexpr (std::is_same_v<T, bool>) {
        return readBool();
    } else if constexpr (std::is_same_v<T, double>) {
        return readDouble();
    } else if constexpr (std::is_same_v<T, qint64>) {
        return readInt64();
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return readDate();
    } else if constexpr (WireEnumeration<T>) {
        const auto text = readWireText();
        if (!text)
            return T {};
        const auto item = fromWireText<T>(*text);
        if (!item) {
            fail(DecodingError::Kind::DataCorrupted,
                QStringLiteral("Cannot initialize enumeration from invalid text value ") + *text);
            return T {};
        }
        return *item;
    } else if constexpr (Internal::IsList<T>::value) {
        using Element = typename Internal::IsList<T>::Element;
        if (!expectPresent("an array"))
            return T {};
        if (!m_value.isArray()) {
            failTypeMismatch("an array");
            return T {};
        }
        T result;
        const QList<JSONValue> elements = m_value.elements();
        result.reserve(elements.size());
        for (qsizetype i = 0; i < elements.size(); ++i) {
            CloudDecoder child(elements.at(i), *this, QString::number(i));
            result.append(child.read<Element>());
            if (failed())
                return T {};
        }
        return result;
    } else if constexpr (Internal::IsTextMap<T>::value) {
        using Element = typename Internal::IsTextMap<T>::Element;
        if (!expectPresent("an object"))
            return T {};
        if (!m_value.isObject()) {
            failTypeMismatch("an object");
            return T {};
        }
        T result;
        for (const auto &[key, member] : m_value.members()) {
            CloudDecoder child(member, *this, key);
            result.insert(key, child.read<Element>());
            if (failed())
                return T {};
        }
        return result;
    } else if constexpr (DecodableRecord<T>) {
        if (!expectPresent("an object"))
            return T {};
        if (!m_value.isObject()) {
            failTypeMismatch("an object");
            return T {};
        }
        T result = T::decode(*this);
        if (failed())
            return T {};
        return result;
    } else {
        static_assert(Internal::alwaysFalse<T>, "type has no cloud decoding");
    }
}

} // namespace Pelorin

// Defines a record's `static std::expected<Type, DecodingError> decode(const JSONValue &)` in its .cpp,
// on top of its `static Type decode(CloudDecoder &)`.
#define PELORIN_DEFINE_CLOUD_DECODE(Type)                                                                    \
    std::expected<Type, ::Pelorin::DecodingError> Type::decode(const ::Pelorin::JSONValue &value)            \
    {                                                                                                        \
        return ::Pelorin::CloudDecoder::decode<Type>(value);                                                 \
    }
