#pragma once
// Reads records out of a JSONValue, in one of two modes, and knows the key path that led to each value.
//
// Strict (the cloud): the first failure is kept with its kind and key path, and every later read returns
// a default without looking, so a decode reads its fields in a straight line and checks error() once.
// - a required key must be present and not null: a missing key is KeyNotFound (path = the object, key =
//   the missing key), a null is ValueNotFound (path includes the key);
// - an optional key may be missing or null; a present value of the wrong type still fails;
// - strings, booleans and numbers are strict JSON types: no "yes", no "12" for a number;
// - qint64 and int take only integral numbers within their range (a fraction or an overflow is
//   DataCorrupted, another JSON type is TypeMismatch);
// - QDateTime takes an ISO 8601 date-time string, with or without fractional seconds (a string that is
//   not one is DataCorrupted "Bad date <text>");
// - enumerations with a WireEnum table take exactly one of their wire texts (DataCorrupted otherwise);
// - QList<T> takes an array, QMap<QString, T> an object; records take an object;
// - keys not read are ignored.
//
// Runner: the runner's records as its reading goes. Scalars (text, numbers, booleans, dates) are read
// through JSONValue's lenient accessors: a number from numeric text (truncated for an integer), a
// boolean from "yes", "1" or a non-zero number, a text from a number or a boolean in its text form, a
// date from epoch seconds or ISO 8601 text. A scalar member that is missing, null or unreadable keeps
// its record's default (an optional one reads as absent), and so does a list of scalars (whose
// elements without a text or number form are passed over, though a list that is there must be a
// list), so a record never fails on one. What stays strict is the shape: a list of records must be an array
// of whole records, a record an object, a required JSONValue, list or record member must be there; and an
// identity form (`static constexpr bool identity`) takes only a non-empty string or a number (as its
// decimal text), never a made-up default.
//
// Lenient: nothing fails. A member that is missing, null or unreadable keeps the default of its
// record; scalars are read as in Runner mode; list and map entries that cannot be read are skipped.
//
// A record is read through its field table (JSONRecord.h) or, for rules a table cannot state, through a
// static `T decode(JSONDecoder &)` that reads its fields with required<T>(key) and optional<T>(key).
//
// Thread-safety: a decoder is a short-lived local; distinct decoders may run on any threads.
#include "Shared/DecodingError.h"
#include "Shared/JSONValue.h"

#include <QAnyStringView>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <concepts>
#include <expected>
#include <functional>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace Pelorin {

class Outside; // Shared/Outside.h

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

class JSONDecoder;

// A record with a field table: `static constexpr FieldTable fields{field("id", &T::id), ...}`.
template<class T>
concept TableRecord = requires
{
    T::fields;
};

// A record with its own rules reads its fields from an object through `static T decode(JSONDecoder &)`.
template<class T>
concept DecodableRecord = requires(JSONDecoder &decoder)
{
    {
        T::decode(decoder)
        } -> std::same_as<T>;
};

// A whole value of type std::optional<T> is none when it is null (an action's empty answer), else T.
//
// A value read as its record when it is an object, and as no record when it is anything else (null,
// nothing at all, a text, a list): an answer the reading takes as "the object's member when it is an
// object holding it, else …". An object that is not a whole record still fails.
//   using Tested = IfObject<GitHubLogin>;   // reply->record: the login, or none
template<class Record> struct IfObject
{
    std::optional<Record> record;
};

namespace Wire {
// The form a member's type implies: text, number, boolean, ISO date, wire text, array, object.
struct ByType
{
};
} // namespace Wire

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
template<class T> struct IsOptional : std::false_type
{
};
template<class T> struct IsIfObject : std::false_type
{
};
template<class Record> struct IsIfObject<IfObject<Record>> : std::true_type
{
};
template<class T> struct IsOptional<std::optional<T>> : std::true_type
{
};
template<class> inline constexpr bool alwaysFalse = false;

// A record read from whatever value it is given, not only an object (`static constexpr bool
// anyValue = true`): its decode() sees the value; its field table reads each member of what is no
// object as missing.
template<class T>
concept AnyValueRecord = (DecodableRecord<T> || TableRecord<T>)&&requires
{
    requires T::anyValue;
};

// A value the runner's reading takes leniently: a scalar, read through JSONValue's accessors.
template<class T>
concept RunnerScalar
    = std::is_same_v<T, QString> || std::is_same_v<T, Outside> || std::is_same_v<T, bool> || std::is_same_v<T,
        double> || std::is_same_v<T, qint64> || std::is_same_v<T, int> || std::is_same_v<T, QDateTime>;

// A form that reads an identity, which is never defaulted.
template<class Form>
concept IdentityForm = requires
{
    requires Form::identity;
};
} // namespace Internal

class JSONDecoder
{
public:
    enum class Mode { Strict, Lenient, Runner };

    explicit JSONDecoder(const JSONValue &value, Mode mode = Mode::Strict);
    JSONDecoder(const JSONDecoder &) = delete;
    JSONDecoder &operator=(const JSONDecoder &) = delete;

    // Decodes a whole value as T: a record, a list, an enumeration or a scalar. Lenient decoding
    // never fails; a value it cannot read gives T's default.
    template<class T>
    static std::expected<T, DecodingError> decode(const JSONValue &value, Mode mode = Mode::Strict)
    {
        JSONDecoder decoder(value, mode);
        T result {};
        decoder.readValue(result);
        if (decoder.failed())
            return std::unexpected(*decoder.error());
        return result;
    }

    // Parses UTF-8 JSON text first; text that is not JSON (empty included) is DataCorrupted at the
    // top level, in both modes.
    template<class T>
    static std::expected<T, DecodingError> decode(QByteArrayView utf8, Mode mode = Mode::Strict)
    {
        const auto value = JSONValue::parse(utf8);
        if (!value)
            return std::unexpected(notJSON());
        return decode<T>(*value, mode);
    }

    template<class T> T required(QAnyStringView key)
    {
        T result {};
        readMember(key, result);
        return result;
    }

    template<class T> std::optional<T> optional(QAnyStringView key)
    {
        std::optional<T> result;
        readMember(key, result);
        return result;
    }

    template<class T> QList<T> requiredArray(QAnyStringView key) { return required<QList<T>>(key); }
    template<class T> std::optional<QList<T>> optionalArray(QAnyStringView key)
    {
        return optional<QList<T>>(key);
    }

    // Reads member `key` of this object into `out` (a std::optional for an optional key) through a wire
    // form. `out` changes only when the read succeeds, so a lenient read keeps the record's default.
    // A form with `static constexpr bool keepsDefault = true` also reads a missing required key as
    // "keep the default" instead of failing.
    template<class T, class Form = Wire::ByType>
    bool readMember(QAnyStringView key, T &out, const Form &form = {});

    // Reads this decoder's own value into `out`; null is ValueNotFound. `out` changes only on success.
    template<class T> bool readValue(T &out);
    bool readValue(JSONValue &out);
    bool readValue(QString &out);
    bool readValue(bool &out);
    bool readValue(double &out);
    bool readValue(qint64 &out);
    bool readValue(int &out);
    bool readValue(QDateTime &out);
    bool readValue(Outside &out); // a string, as strict and lenient as QString

    // An identity's text: a string or, from the runner, a number as its decimal text; a boolean or any
    // other type fails, in every mode but Lenient.
    bool readIdentityText(QString &out);

    // Records a failure at this decoder's path unless one is already recorded (strict mode only); for
    // rules of a record that the field readers cannot know.
    void fail(DecodingError::Kind kind, const QString &debugDescription);

    bool failed() const { return m_error->has_value(); }
    Mode mode() const { return m_mode; }
    const std::optional<DecodingError> &error() const { return *m_error; }
    const JSONValue &value() const { return m_value; }

    static DecodingError notJSON();

    // For tests that hold what a reply is read as to a table of its records: while one lives, told of
    // each record this thread decodes, by its type, its value and whether it read. None in the
    // application.
    class RecordWatch
    {
    public:
        using Told = std::function<void(const std::type_info &type, const JSONValue &value, bool read)>;
        explicit RecordWatch(Told told);
        ~RecordWatch();
        RecordWatch(const RecordWatch &) = delete;
        RecordWatch &operator=(const RecordWatch &) = delete;

    private:
        friend class JSONDecoder;
        Told m_told;
        RecordWatch *m_outer;
        static inline thread_local RecordWatch *s_current = nullptr;
    };

private:
    JSONDecoder(const JSONValue &value, const JSONDecoder &parent, QAnyStringView key, qsizetype index = -1);

    template<class T, class Form> bool readWith(T &out, const Form &form);
    // Reads `item` (member `key`) into `out` in a child whose failure stays its own: the runner's
    // scalar that keeps its default.
    template<class T, class Form>
    bool readDefaulting(const JSONValue &item, QAnyStringView key, T &out, const Form &form);
    template<class T, class Form> static constexpr bool defaultsInRunner()
    {
        if constexpr (Internal::IsList<T>::value) // a list of texts or numbers, as stringArray() reads one
            return Internal::RunnerScalar<
                       typename Internal::IsList<T>::Element> && std::is_same_v<Form, Wire::ByType>;
        else
            return Internal::RunnerScalar<T> && !Internal::IdentityForm<Form>;
    }
    bool strict() const { return m_mode != Mode::Lenient; }
    // Scalars take JSON's own types only (the cloud).
    bool strictScalars() const { return m_mode == Mode::Strict; }
    QStringList path() const;
    JSONValue member(QAnyStringView key) const;
    bool hasMember(QAnyStringView key) const;
    void failKeyNotFound(QAnyStringView key);
    void failTypeMismatch(const char *expected);
    // False, with ValueNotFound in strict mode, when the value is null.
    bool expectPresent(const char *expected);
    // False, with the failure in strict mode, unless the value is present and of the given type.
    bool expect(JSONValue::Type type, const char *expected);
    template<class T>
    bool readScalar(T &out, JSONValue::Type type, const char *expected,
        std::optional<T> (JSONValue::*lenientRead)() const);
    template<WireEnumeration E> bool readEnum(E &out);
    template<class T> bool readRecord(T &out);

    JSONValue m_value;
    Mode m_mode;
    // The key or index that led here from the parent; the path is built only for a failure.
    const JSONDecoder *m_parent = nullptr;
    QAnyStringView m_key;
    qsizetype m_index = -1;
    std::optional<DecodingError> m_ownError;
    std::optional<DecodingError> *m_error;
};

template<class T, class Form> bool JSONDecoder::readMember(QAnyStringView key, T &out, const Form &form)
{
    if (failed())
        return false;
    const JSONValue item = member(key);
    if constexpr (Internal::IsOptional<T>::value) {
        if (item.isNull())
            return false;
        if constexpr (defaultsInRunner<typename T::value_type, Form>()) {
            if (m_mode == Mode::Runner) {
                typename T::value_type value {};
                if (!readDefaulting(item, key, value, form))
                    return false;
                out = std::move(value);
                return true;
            }
        }
        JSONDecoder child(item, *this, key);
        typename T::value_type value {};
        if (!child.readWith(value, form))
            return false;
        out = std::move(value);
        return true;
    } else {
        if constexpr (defaultsInRunner<T, Form>()) {
            if (m_mode == Mode::Runner)
                return readDefaulting(item, key, out, form);
        }
        if (item.isNull() && !hasMember(key)) {
            // A form that keeps the member's default reads a missing key as absent.
            if constexpr (requires { Form::keepsDefault; })
                return false;
            failKeyNotFound(key);
            return false;
        }
        JSONDecoder child(item, *this, key);
        return child.readWith(out, form);
    }
}

template<class T, class Form>
bool JSONDecoder::readDefaulting(const JSONValue &item, QAnyStringView key, T &out, const Form &form)
{
    if (item.isNull())
        return false;
    JSONDecoder child(item, *this, key);
    // A list of scalars that is no list reads as none, as stringArray() does; a reply's own list
    // is read whole (Wire::WholeList) and fails instead.
    child.m_error = &child.m_ownError;
    T value {};
    if (!child.readWith(value, form) || child.failed())
        return false;
    out = std::move(value);
    return true;
}

template<class T, class Form> bool JSONDecoder::readWith(T &out, const Form &form)
{
    if constexpr (std::is_same_v<Form, Wire::ByType>)
        return readValue(out);
    else
        return form.decode(*this, out);
}

template<class T> bool JSONDecoder::readValue(T &out)
{
    if (failed())
        return false;
    if constexpr (Internal::IsOptional<T>::value) {
        // A whole value that may be none: null is none, anything else is read as its type.
        if (m_value.isNull()) {
            out = std::nullopt;
            return true;
        }
        typename T::value_type value {};
        if (!readValue(value))
            return false;
        out = std::move(value);
        return true;
    } else if constexpr (Internal::IsIfObject<T>::value) {
        T result;
        if (m_value.isObject()) {
            typename decltype(result.record)::value_type record {};
            if (!readRecord(record))
                return false;
            result.record = std::move(record);
        }
        out = std::move(result);
        return true;
    } else if constexpr (WireEnumeration<T>) {
        return readEnum(out);
    } else if constexpr (Internal::IsList<T>::value) {
        if (!expect(JSONValue::Type::Array, "an array"))
            return false;
        const QList<JSONValue> elements = m_value.elements();
        T result;
        result.reserve(elements.size());
        using Element = typename Internal::IsList<T>::Element;
        for (qsizetype i = 0; i < elements.size(); ++i) {
            JSONDecoder child(elements.at(i), *this, {}, i);
            // A list of the runner's scalars keeps those it can read, as stringArray() does.
            if constexpr (Internal::RunnerScalar<Element>) {
                if (m_mode == Mode::Runner)
                    child.m_error = &child.m_ownError;
            }
            Element element {};
            if (child.readValue(element))
                result.append(std::move(element));
            else if (failed())
                return false;
        }
        out = std::move(result);
        return true;
    } else if constexpr (Internal::IsTextMap<T>::value) {
        if (!expect(JSONValue::Type::Object, "an object"))
            return false;
        T result;
        using Element = typename Internal::IsTextMap<T>::Element;
        for (const auto &[key, item] : m_value.members()) {
            JSONDecoder child(item, *this, key);
            // A map of the runner's scalars keeps those it can read, as a list of them does.
            if constexpr (Internal::RunnerScalar<Element>) {
                if (m_mode == Mode::Runner)
                    child.m_error = &child.m_ownError;
            }
            Element element {};
            if (child.readValue(element))
                result.insert(key, std::move(element));
            else if (failed())
                return false;
        }
        out = std::move(result);
        return true;
    } else if constexpr (TableRecord<T> || DecodableRecord<T>) {
        return readRecord(out);
    } else {
        static_assert(Internal::alwaysFalse<T>, "type has no JSON decoding");
    }
}

template<WireEnumeration E> bool JSONDecoder::readEnum(E &out)
{
    std::optional<QString> text;
    if (!strict())
        text = m_value.string();
    else if (expect(JSONValue::Type::String, "an enumeration text"))
        text = m_value.string();
    if (!text)
        return false;
    const auto item = fromWireText<E>(*text);
    if (!item) {
        QStringList texts;
        for (const auto &[value, wire] : WireEnum<E>::cases)
            texts.append(QString::fromLatin1(wire));
        fail(DecodingError::Kind::DataCorrupted,
            QStringLiteral("Cannot initialize enumeration from invalid text value ") + *text
                + QStringLiteral("; one of: ") + texts.join(QStringLiteral(", ")));
        return false;
    }
    out = *item;
    return true;
}

template<class T> bool JSONDecoder::readRecord(T &out)
{
    if constexpr (!Internal::AnyValueRecord<T>) {
        if (!expect(JSONValue::Type::Object, "an object"))
            return false;
    }
    T result {};
    if constexpr (TableRecord<T>) {
        T::fields.apply(
            [&](const auto &...field) { (readMember(field.key, result.*field.member, field.form), ...); });
    } else {
        result = T::decode(*this);
    }
    if (RecordWatch *watch = RecordWatch::s_current) [[unlikely]]
        watch->m_told(typeid(T), m_value, !failed());
    if (failed())
        return false;
    out = std::move(result);
    return true;
}

} // namespace Pelorin
