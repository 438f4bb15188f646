/*
 * Reads typed values out of parsed JSON and records the first failure together with the path to
 * it. A root decoder has its own error slot and a child made for a key shares its parent's, so a
 * failure deep down shows at the root. Readers return a plain default or nullopt when they fail,
 * so a caller can read a whole object in one go but must check for failure before using the
 * values. Null is tested before the type, which makes it ValueNotFound and not TypeMismatch.
 */
#include "PelorinKit/CloudDecoder.h"
#include "Shared/ISODate.h"

#include <cmath>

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

} // namespace

CloudDecoder::CloudDecoder(const JSONValue &value)
    : m_value(value)
    , m_error(&m_ownError)
{ }

// The key is added to a copy of the parent's path, so siblings do not see it: apps, then 0, then
// name gives the path apps, 0, name. A child must not outlive the root, whose error slot it writes
// to.
CloudDecoder::CloudDecoder(const JSONValue &value, CloudDecoder &parent, const QString &key)
    : m_value(value)
    , m_path(parent.m_path)
    , m_error(parent.m_error)
{
    m_path.append(key);
}

DecodingError CloudDecoder::notJSON()
{
    return DecodingError { DecodingError::Kind::DataCorrupted, {}, QStringList(),
        QStringLiteral("The given data was not valid JSON.") };
}

void CloudDecoder::fail(DecodingError::Kind kind, const QString &debugDescription)
{
    // Keeps the first failure: later ones may just follow from the default values returned after
    // it.
    if (failed())
        return;
    *m_error = DecodingError { kind, {}, m_path, debugDescription };
}

void CloudDecoder::failKeyNotFound(const QString &key)
{
    if (failed())
        return;
    // The path names the object that lacks the key, as the key itself is not there.
    *m_error = DecodingError { DecodingError::Kind::KeyNotFound, key, m_path,
        QStringLiteral("No value associated with key ") + key };
}

void CloudDecoder::failTypeMismatch(const char *expected)
{
    fail(DecodingError::Kind::TypeMismatch,
        QStringLiteral("Expected %1 but found %2")
            .arg(QLatin1StringView(expected), QLatin1StringView(typeName(m_value.type()))));
}

bool CloudDecoder::expectPresent(const char *expected)
{
    if (!m_value.isNull())
        return true;
    fail(DecodingError::Kind::ValueNotFound,
        QStringLiteral("Expected %1 but found null").arg(QLatin1StringView(expected)));
    return false;
}

QString CloudDecoder::readString()
{
    if (!expectPresent("a string"))
        return {};
    if (!m_value.isString()) {
        failTypeMismatch("a string");
        return {};
    }
    return m_value.string().value_or(QString());
}

bool CloudDecoder::readBool()
{
    if (!expectPresent("a boolean"))
        return false;
    if (!m_value.isBool()) {
        failTypeMismatch("a boolean");
        return false;
    }
    return m_value.boolValue().value_or(false);
}

double CloudDecoder::readDouble()
{
    if (!expectPresent("a number"))
        return 0;
    if (!m_value.isNumber()) {
        failTypeMismatch("a number");
        return 0;
    }
    return m_value.doubleValue().value_or(0);
}

qint64 CloudDecoder::readInt64()
{
    if (!expectPresent("an integer"))
        return 0;
    if (!m_value.isNumber()) {
        failTypeMismatch("an integer");
        return 0;
    }
    const double number = m_value.doubleValue().value_or(0);
    // Must come before the cast, which is undefined for a double out of range. 3.0 passes and
    // gives 3, and 3.5 fails as trunc() gives 3. The bounds differ because -2^63 is a valid qint64
    // while 2^63 is one too large.
    if (!std::isfinite(number) || std::trunc(number) != number || number < -int64Limit
        || number >= int64Limit) {
        fail(DecodingError::Kind::DataCorrupted,
            QStringLiteral("Parsed JSON number does not fit in a 64-bit integer"));
        return 0;
    }
    // JSON numbers are held as doubles: integers beyond 2^53 arrive already rounded.
    return static_cast<qint64>(number);
}

QDateTime CloudDecoder::readDate()
{
    if (!expectPresent("a date string"))
        return {};
    if (!m_value.isString()) {
        failTypeMismatch("a date string");
        return {};
    }
    const QString text = m_value.string().value_or(QString());
    auto date = ISODate::parse(text);
    if (!date) {
        fail(DecodingError::Kind::DataCorrupted, QStringLiteral("Bad date ") + text);
        return {};
    }
    return *date;
}

// Returns nullopt on failure where readString() returns an empty text, so an empty text in the
// JSON can be told from a failed read.
std::optional<QString> CloudDecoder::readWireText()
{
    if (!expectPresent("an enumeration text"))
        return std::nullopt;
    if (!m_value.isString()) {
        failTypeMismatch("an enumeration text");
        return std::nullopt;
    }
    return m_value.string().value_or(QString());
}

} // namespace Pelorin
