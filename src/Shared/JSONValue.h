#pragma once
// The one dynamic JSON value of the client. Immutable: a copy shares the same storage (O(1)), and a
// value may be read from any thread. Lookups never fail: a missing key, or a key looked up on a
// non-object, yields null, so chains like v["a"]["b"].string() are safe. The lenient accessors
// (string(), boolValue(), doubleValue(), intValue(), date(), stringArray()) define how tolerant the
// client is of the runner's data.
#include "Shared/Gcc12Coroutines.h"
#include "Shared/Outside.h"
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <coroutine>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace Pelorin {

class JSONValue
{
public:
    // Case order matters for nothing but readability; hashing uses its own discriminator.
    enum class Type : quint8 { Bool, Number, String, Array, Object, Null };

    using Member = std::pair<QString, JSONValue>;

    JSONValue() noexcept; // null
    JSONValue(std::nullptr_t) noexcept
        : JSONValue()
    { }
    JSONValue(bool value);
    JSONValue(int value);
    JSONValue(qint64 value);
    JSONValue(const char *utf8);
    JSONValue(const QString &text);
    JSONValue(QStringView text);

    // Fractional numbers are written explicitly: JSONValue::number(2.5).
    static JSONValue number(double value);
    static JSONValue array(QList<JSONValue> elements);
    static JSONValue array(std::initializer_list<JSONValue> elements);
    // When a key is repeated, the later value wins.
    static JSONValue object(QList<Member> members);
    static JSONValue object(std::initializer_list<Member> members);
    static JSONValue emptyObject(); // {}
    static JSONValue strings(const QStringList &texts);
    static JSONValue list(const QStringList &texts) { return strings(texts); }
    // A typed free-text field: the text without white space and line breaks at both ends, or null
    // when nothing is left, so clearing a field sends null rather than "".
    static JSONValue optionalString(QStringView text);

    // Parses UTF-8 JSON text; any value is allowed at the top level. Nothing for malformed text,
    // truncated input or invalid UTF-8.
    static std::optional<JSONValue> parse(QByteArrayView utf8);
    // The type of the value at a path of object members (the later of repeated keys, as parse()
    // keeps it), without building the document: for a look into a large text. Nothing when the
    // text does not parse or the path leads nowhere.
    static std::optional<Type> typeAt(QByteArrayView utf8, std::initializer_list<std::string_view> path);

    enum class Format { Compact, Pretty };
    enum class KeyOrder { Unsorted, Sorted };
    // Document: " : " between key and value in pretty output, and "/" written as "\/"; the form of
    // workflow files and the texts shown of them. Request bodies stay Plain.
    enum class Style { Plain, Document };
    // Nothing when the value holds a number that is not finite (JSON cannot carry it).
    std::optional<QByteArray> serialize(Format format = Format::Compact, KeyOrder order = KeyOrder::Unsorted,
        Style style = Style::Plain) const;

    Type type() const noexcept;
    bool isNull() const noexcept { return type() == Type::Null; }
    bool isBool() const noexcept { return type() == Type::Bool; }
    bool isNumber() const noexcept { return type() == Type::Number; }
    bool isString() const noexcept { return type() == Type::String; }
    bool isArray() const noexcept { return type() == Type::Array; }
    bool isObject() const noexcept { return type() == Type::Object; }

    // Member lookup; null when missing or when this is not an object.
    JSONValue operator[](QStringView key) const;
    JSONValue operator[](const char *key) const
    {
        return member(key ? std::string_view(key) : std::string_view());
    }
    JSONValue operator[](const QString &key) const { return (*this)[QStringView(key)]; }
    bool contains(QStringView key) const;

    // Payloads. Arrays: count()/at()/elements(); objects: count()/keys()/members().
    qsizetype count() const noexcept;
    JSONValue at(qsizetype index) const; // null when out of range or not an array
    QList<JSONValue> elements() const;
    QStringList keys() const;
    QList<Member> members() const;

    // Lenient accessors.
    std::optional<QString> string() const;
    // The same text as an outside text, for what is shown: it reaches the screen only through its
    // shown forms (Shared/Outside.h).
    std::optional<Outside> text() const;
    // A string's text as the document holds it, in UTF-8, without a copy: valid while this value or
    // a copy of it lives. Nothing for any other type (no number is written out).
    std::optional<std::string_view> utf8() const;
    std::optional<bool> boolValue() const;
    std::optional<double> doubleValue() const;
    std::optional<qint64> intValue() const;
    std::optional<QDateTime> date() const; // UTC
    QStringList stringArray() const;
    // An object's members whose values have a string() form; empty for anything but an object.
    QMap<QString, QString> stringDictionary() const;

    // How many elements two arrays share at their front, then at their back (the two runs never
    // overlap), compared as operator== does but without copying an element: what an edit of a long
    // list left alone. (0, 0) unless both are arrays.
    static std::pair<qsizetype, qsizetype> commonEnds(const JSONValue &a, const JSONValue &b);

    // One is a copy of the other (the same node of the same arena): what operator== answers first,
    // without ever walking two trees.
    static bool same(const JSONValue &a, const JSONValue &b) noexcept
    {
        return a.m_storage == b.m_storage && a.m_node == b.m_node;
    }
    // Both are parts of one parsed document (or built value): a part read out of an answer is told
    // from another answer's without walking either.
    static bool sameDocument(const JSONValue &a, const JSONValue &b) noexcept
    {
        return a.m_storage && a.m_storage == b.m_storage;
    }
    friend bool operator==(const JSONValue &a, const JSONValue &b);
    friend bool operator!=(const JSONValue &a, const JSONValue &b) { return !(a == b); }
    friend size_t qHash(const JSONValue &value, size_t seed = 0) noexcept { return hash(value, seed); }

    // Member lookup by a UTF-8 key, without building a QString.
    JSONValue member(std::string_view utf8Key) const;
    // member(utf8Key).utf8(), without a copy of the member: for what is read of every frame of
    // a stream. Valid while this value or a copy of it lives.
    std::optional<std::string_view> memberUtf8(std::string_view utf8Key) const;

    // One arena per document: a flat node vector and one UTF-8 text buffer; sub-values share it.
    struct Storage;

private:
    JSONValue(std::shared_ptr<const Storage> storage, quint32 node) noexcept;
    static size_t hash(const JSONValue &value, size_t seed) noexcept;
    std::shared_ptr<const Storage> m_storage; // null for the null value
    quint32 m_node = 0;
    friend struct Storage;
    friend struct JSONValueAccess;
};

// Double to 64-bit integer that never fails: NaN gives 0, values at or beyond ±9.2e18 saturate.
qint64 saturatingInt64(double value) noexcept;

// The shortest decimal text that reads back as the same double; integral values in the 64-bit range
// are written as integers (3.0 -> "3", -0.0 -> "0").
QString numberToText(double value);

// The number when the whole text is one finite decimal number: an optional sign, digits with an
// optional fraction and exponent (no whitespace, not empty). The hexadecimal, infinity and NaN forms
// strtod also reads, and a number too large for a double, are none.
std::optional<double> numericText(QStringView text);

} // namespace Pelorin

template<> struct std::hash<Pelorin::JSONValue>
{
    size_t operator()(const Pelorin::JSONValue &value) const noexcept { return qHash(value); }
};
