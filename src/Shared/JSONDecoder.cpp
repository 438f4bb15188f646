/*
 * Reads typed C++ values out of a JSONValue, with the mode deciding how much conversion is
 * accepted and whether a failure is recorded. Decoders form a chain through parent pointers: the
 * root owns the one error slot, its children write to the same slot, and the chain yields the path
 * for the error. The read functions return false on failure and write their output only on
 * success, and once the decoder has failed, further reads stop at once.
 */
#include "Shared/JSONDecoder.h"
#include "Shared/ISODate.h"
#include "Shared/Outside.h"

#include <cmath>
#include <limits>

namespace Pelorin {

namespace {

// 2^63: the first double past the largest qint64.
constexpr double int64Limit = 9223372036854775808.0;

const char *typeName(JSONValue::Type type)
{
    switch (type) {
    case JSONValue::Type::Bool:
        return "a boolean";
    case JSONValue::Type::Number:
        return "a number";
    case JSONValue::Type::String:
        return "a string";
    case JSONValue::Type::Array:
        return "an array";
    case JSONValue::Type::Object:
        return "an object";
    case JSONValue::Type::Null:
        return "null";
    }
    return "an unknown value";
}

// Assigns a lenient accessor's answer, if it has one.
template<class T> bool assign(T &out, std::optional<T> value)
{
    // Without an answer `out` keeps its old value.
    if (!value)
        return false;
    out = std::move(*value);
    return true;
}

} // namespace

JSONDecoder::JSONDecoder(const JSONValue &value, Mode mode)
    : m_value(value)
    , m_mode(mode)
    , m_error(&m_ownError)
{ }

// Parent and error slot are held by address, so the parent and the root must outlive this decoder.
JSONDecoder::JSONDecoder(
    const JSONValue &value, const JSONDecoder &parent, QAnyStringView key, qsizetype index)
    : m_value(value)
    , m_mode(parent.m_mode)
    , m_parent(&parent)
    , m_key(key)
    , m_index(index)
    , m_error(parent.m_error)
{ }

DecodingError JSONDecoder::notJSON()
{
    return DecodingError { DecodingError::Kind::DataCorrupted, {}, QStringList(),
        QStringLiteral("The given data was not valid JSON.") };
}

// Watches nest like a stack: each remembers the one it replaces and puts it back when destroyed,
// so they must end in reverse order of their creation.
JSONDecoder::RecordWatch::RecordWatch(Told told)
    : m_told(std::move(told))
    , m_outer(s_current)
{
    s_current = this;
}

JSONDecoder::RecordWatch::~RecordWatch()
{
    s_current = m_outer;
}

// Built from the root down by recursion; the root itself adds nothing. A child with key "items",
// its child with index 2 and that one's child with key "name" give "items", "2", "name". An index
// of 0 or more takes precedence over the key.
QStringList JSONDecoder::path() const
{
    if (!m_parent)
        return {};
    QStringList result = m_parent->path();
    result.append(m_index >= 0 ? QString::number(m_index) : m_key.toString());
    return result;
}

JSONValue JSONDecoder::member(QAnyStringView key) const
{
    return key.visit([this](auto view) {
        using View = decltype(view);
        // Latin-1 must not reach the last branch: its characters above 0x7F are encoded
        // differently in UTF-8, so such a key would not be found.
        if constexpr (std::is_same_v<View, QStringView>)
            return m_value[view];
        else if constexpr (std::is_same_v<View, QLatin1StringView>)
            return m_value[view.toString()];
        else // keys spelled in code are UTF-8 literals and need no conversion
            return m_value.member(
                std::string_view(reinterpret_cast<const char *>(view.data()), size_t(view.size())));
    });
}

bool JSONDecoder::hasMember(QAnyStringView key) const
{
    return m_value.contains(key.toString());
}

// The first failure wins, as later ones are often its consequences. Outside the strict modes
// nothing is recorded, and the caller learns of the failure only from the false its read returns.
void JSONDecoder::fail(DecodingError::Kind kind, const QString &debugDescription)
{
    if (failed() || !strict())
        return;
    *m_error = DecodingError { kind, {}, path(), debugDescription };
}

void JSONDecoder::failKeyNotFound(QAnyStringView key)
{
    if (failed() || !strict())
        return;
    // The path names the object that lacks the key, as the key itself is not there.
    const QString name = key.toString();
    *m_error = DecodingError { DecodingError::Kind::KeyNotFound, name, path(),
        QStringLiteral("No value associated with key ") + name };
}

void JSONDecoder::failTypeMismatch(const char *expected)
{
    fail(DecodingError::Kind::TypeMismatch,
        QStringLiteral("Expected %1 but found %2")
            .arg(QLatin1StringView(expected), QLatin1StringView(typeName(m_value.type()))));
}

bool JSONDecoder::expectPresent(const char *expected)
{
    if (!m_value.isNull())
        return true;
    fail(DecodingError::Kind::ValueNotFound,
        QStringLiteral("Expected %1 but found null").arg(QLatin1StringView(expected)));
    return false;
}

// Null is tested first, so it is reported as ValueNotFound and not as a type mismatch.
bool JSONDecoder::expect(JSONValue::Type type, const char *expected)
{
    if (!expectPresent(expected))
        return false;
    if (m_value.type() == type)
        return true;
    failTypeMismatch(expected);
    return false;
}

bool JSONDecoder::readValue(JSONValue &out)
{
    if (failed())
        return false;
    out = m_value;
    return true;
}

// Strict scalars must already have the wanted JSON type. Runner mode refuses only null up front
// and takes whatever the accessor can convert; the mismatch at the end is for values it cannot.
template<class T>
bool JSONDecoder::readScalar(
    T &out, JSONValue::Type type, const char *expected, std::optional<T> (JSONValue::*lenientRead)() const)
{
    if (failed())
        return false;
    if (strictScalars() && !expect(type, expected))
        return false;
    if (m_mode == Mode::Runner && !expectPresent(expected))
        return false;
    // Of the right type, the lenient accessor reads exactly the JSON value.
    if (assign(out, (m_value.*lenientRead)()))
        return true;
    failTypeMismatch(expected);
    return false;
}

bool JSONDecoder::readValue(QString &out)
{
    return readScalar(out, JSONValue::Type::String, "a string", &JSONValue::string);
}

bool JSONDecoder::readValue(bool &out)
{
    return readScalar(out, JSONValue::Type::Bool, "a boolean", &JSONValue::boolValue);
}

bool JSONDecoder::readValue(double &out)
{
    return readScalar(out, JSONValue::Type::Number, "a number", &JSONValue::doubleValue);
}

bool JSONDecoder::readValue(qint64 &out)
{
    if (failed())
        return false;
    if (!strict())
        return assign(out, m_value.intValue());
    if (m_mode == Mode::Runner) {
        // Numeric text too, truncated toward zero as the lenient accessor does.
        if (!expectPresent("an integer"))
            return false;
        if (assign(out, m_value.intValue()))
            return true;
        failTypeMismatch("an integer");
        return false;
    }
    if (!expect(JSONValue::Type::Number, "an integer"))
        return false;
    const double number = m_value.doubleValue().value_or(0);
    // Tested before the cast, because converting an out-of-range double to an integer is
    // undefined. The bounds are uneven on purpose: -2^63 fits a qint64, 2^63 does not. So 3.0
    // reads as 3, while 3.5 is DataCorrupted.
    if (!std::isfinite(number) || std::trunc(number) != number || number < -int64Limit
        || number >= int64Limit) {
        fail(DecodingError::Kind::DataCorrupted,
            QStringLiteral("Parsed JSON number does not fit in a 64-bit integer"));
        return false;
    }
    // JSON numbers are held as doubles: integers beyond 2^53 arrive already rounded.
    out = static_cast<qint64>(number);
    return true;
}

bool JSONDecoder::readIdentityText(QString &out)
{
    if (failed())
        return false;
    // Narrows what Runner mode accepts to text and numbers, so a boolean, array or object never
    // reaches the converting accessor.
    if (m_mode == Mode::Runner && !m_value.isString() && !m_value.isNumber()) {
        // expectPresent() records the failure for null itself; the mismatch is left for the other
        // types.
        if (expectPresent("an identity"))
            failTypeMismatch("an identity");
        return false;
    }
    return readValue(out);
}

bool JSONDecoder::readValue(Outside &out)
{
    QString text;
    if (!readValue(text))
        return false;
    out = Outside(std::move(text));
    return true;
}

bool JSONDecoder::readValue(int &out)
{
    qint64 wide = 0;
    if (!readValue(wide))
        return false;
    // Reading through qint64 lets the range be checked before narrowing: 3000000000 is above
    // 2147483647 and fails instead of wrapping.
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
        fail(DecodingError::Kind::DataCorrupted, QStringLiteral("Parsed JSON number does not fit in int"));
        return false;
    }
    out = int(wide);
    return true;
}

// Runner mode takes any form the value's own date accessor understands, provided the date is
// valid; the stricter path below takes only a string that ISODate::parse() accepts, so a number
// fails there as a type mismatch.
bool JSONDecoder::readValue(QDateTime &out)
{
    if (failed())
        return false;
    if (!strict())
        return assign(out, m_value.date());
    if (m_mode == Mode::Runner) {
        if (!expectPresent("a date"))
            return false;
        const std::optional<QDateTime> date = m_value.date();
        if (!date || !date->isValid()) {
            fail(DecodingError::Kind::DataCorrupted, QStringLiteral("Bad date"));
            return false;
        }
        out = *date;
        return true;
    }
    if (!expect(JSONValue::Type::String, "a date string"))
        return false;
    const QString text = m_value.string().value_or(QString());
    if (!assign(out, ISODate::parse(text))) {
        fail(DecodingError::Kind::DataCorrupted, QStringLiteral("Bad date ") + text);
        return false;
    }
    return true;
}

} // namespace Pelorin
