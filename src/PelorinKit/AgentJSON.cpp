/*
 * Holds a JSON value as a variant and converts it from and to JSONValue by walking the tree
 * recursively; parse() is the shared parser followed by that conversion. The accessors look at the
 * stored alternative and return a copy or nothing. Equality and hash() must agree, so a change to
 * one needs a look at the other. The SSEDecoder at the end is independent of the value type: it
 * gathers data lines in its list until an empty line or flush() hands them out.
 */
#include "PelorinKit/AgentJSON.h"

#include <cmath>

namespace Pelorin {

namespace {

// 2^53: whole numbers below it in magnitude are exact in a double and written as integers.
constexpr double agentJSONExactLimit = 9007199254740992.0;
// 2^63: the first double past the largest qint64.
constexpr double agentJSONInt64Limit = 9223372036854775808.0;

// The finite test is needed because infinity equals its own truncation. 3.0 and -0.0 pass, 3.5 and
// 2^53 itself do not; whatever passes can be cast to qint64 without loss of magnitude.
bool agentJSONIsExactWhole(double value)
{
    return std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < agentJSONExactLimit;
}

} // namespace

// The alternative stored here is also the kind: kind() casts the variant's index, so the variant's
// types and the Kind values must stay in the same order.
AgentJSON::AgentJSON(bool value)
    : m_value(value)
{ }

AgentJSON::AgentJSON(double value)
    : m_value(value)
{ }

AgentJSON::AgentJSON(const QString &text)
    : m_value(text)
{ }

AgentJSON::AgentJSON(Array elements)
    : m_value(std::move(elements))
{ }

AgentJSON::AgentJSON(Object members)
    : m_value(std::move(members))
{ }

std::optional<AgentJSON> AgentJSON::parse(QByteArrayView utf8)
{
    const std::optional<JSONValue> value = JSONValue::parse(utf8);
    if (!value)
        return std::nullopt;
    return fromJSONValue(*value);
}

AgentJSON AgentJSON::fromJSONValue(const JSONValue &value)
{
    switch (value.type()) {
    case JSONValue::Type::Null:
        return AgentJSON();
    case JSONValue::Type::Bool:
        return AgentJSON(value.boolValue().value_or(false));
    case JSONValue::Type::Number:
        return AgentJSON(value.doubleValue().value_or(0));
    case JSONValue::Type::String:
        return AgentJSON(value.string().value_or(QString()));
    case JSONValue::Type::Array: {
        Array elements;
        const QList<JSONValue> items = value.elements();
        elements.reserve(items.size());
        for (const JSONValue &item : items)
            elements.append(fromJSONValue(item));
        return AgentJSON(std::move(elements));
    }
    case JSONValue::Type::Object: {
        Object members;
        // insert() replaces an earlier entry, so of repeated keys the last one listed stays.
        for (const auto &[key, item] : value.members())
            members.insert(key, fromJSONValue(item));
        return AgentJSON(std::move(members));
    }
    }
    return AgentJSON();
}

JSONValue AgentJSON::toJSONValue() const
{
    switch (kind()) {
    case Kind::Null:
        return JSONValue();
    case Kind::Bool:
        return JSONValue(std::get<bool>(m_value));
    case Kind::Number: {
        const double number = std::get<double>(m_value);
        // 2.0 goes out as the integer 2, and -0.0 as 0, losing its sign.
        if (agentJSONIsExactWhole(number))
            return JSONValue(qint64(number));
        return JSONValue::number(number);
    }
    case Kind::String:
        return JSONValue(std::get<QString>(m_value));
    case Kind::Array: {
        QList<JSONValue> elements;
        for (const AgentJSON &item : std::get<Array>(m_value))
            elements.append(item.toJSONValue());
        return JSONValue::array(std::move(elements));
    }
    case Kind::Object: {
        // The map iterates in ascending key order, so members are written sorted, not in the order
        // they were received.
        QList<JSONValue::Member> members;
        const Object &object = std::get<Object>(m_value);
        for (auto it = object.cbegin(); it != object.cend(); ++it)
            members.append({ it.key(), it.value().toJSONValue() });
        return JSONValue::object(std::move(members));
    }
    }
    return JSONValue();
}

std::optional<AgentJSON> AgentJSON::operator[](QStringView key) const
{
    const Object *object = std::get_if<Object>(&m_value);
    if (!object)
        return std::nullopt;
    // A member holding null is found and returned as a null value; only a missing key gives
    // nothing.
    const auto it = object->constFind(key.toString());
    if (it == object->cend())
        return std::nullopt;
    return *it;
}

std::optional<QString> AgentJSON::string() const
{
    if (const QString *text = std::get_if<QString>(&m_value))
        return *text;
    return std::nullopt;
}

std::optional<double> AgentJSON::number() const
{
    if (const double *number = std::get_if<double>(&m_value))
        return *number;
    return std::nullopt;
}

std::optional<qint64> AgentJSON::integer() const
{
    const double *number = std::get_if<double>(&m_value);
    // The bounds differ on purpose: -2^63 fits a qint64, but 2^63 does not, and casting it would
    // be undefined. Unlike the writer, this accepts whole numbers beyond 2^53, such as 1e18.
    if (!number || !std::isfinite(*number) || std::trunc(*number) != *number || *number < -agentJSONInt64Limit
        || *number >= agentJSONInt64Limit)
        return std::nullopt;
    return qint64(*number);
}

std::optional<bool> AgentJSON::boolean() const
{
    if (const bool *value = std::get_if<bool>(&m_value))
        return *value;
    return std::nullopt;
}

std::optional<AgentJSON::Object> AgentJSON::object() const
{
    if (const Object *object = std::get_if<Object>(&m_value))
        return *object;
    return std::nullopt;
}

std::optional<AgentJSON::Array> AgentJSON::array() const
{
    if (const Array *array = std::get_if<Array>(&m_value))
        return *array;
    return std::nullopt;
}

std::optional<QString> AgentJSON::display() const
{
    switch (kind()) {
    case Kind::Bool:
        return std::get<bool>(m_value) ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Number: {
        const double number = std::get<double>(m_value);
        // 7.0 shows as "7". A whole number of 2^53 or more takes the other branch.
        if (agentJSONIsExactWhole(number))
            return QString::number(qint64(number));
        return numberToText(number);
    }
    case Kind::String: {
        const QString &text = std::get<QString>(m_value);
        if (text.isEmpty())
            return std::nullopt;
        return text;
    }
    case Kind::Null:
    case Kind::Array:
    case Kind::Object:
        return std::nullopt;
    }
    return std::nullopt;
}

bool operator==(const AgentJSON &a, const AgentJSON &b)
{
    // Doubles compare as numbers: 0 equals -0.
    return a.m_value == b.m_value;
}

// Each kind mixes the seed differently, so that false, 0 and an empty text tend to hash apart.
// Containers feed the running hash into the next item, which makes the order of elements count.
size_t AgentJSON::hash(size_t seed) const noexcept
{
    const AgentJSON &value = *this;
    switch (value.kind()) {
    case AgentJSON::Kind::Null:
        return ::qHash(0, seed);
    case AgentJSON::Kind::Bool:
        return ::qHash(std::get<bool>(value.m_value) ? 1 : 2, seed);
    case AgentJSON::Kind::Number: {
        const double number = std::get<double>(value.m_value);
        // 0 and -0 compare equal, so both are hashed as 0.0.
        return ::qHash(number == 0 ? 0.0 : number, seed ^ 3);
    }
    case AgentJSON::Kind::String:
        return ::qHash(std::get<QString>(value.m_value), seed ^ 4);
    case AgentJSON::Kind::Array: {
        size_t hash = seed ^ 5;
        for (const AgentJSON &item : std::get<AgentJSON::Array>(value.m_value))
            hash = qHash(item, hash * 31);
        return hash;
    }
    case AgentJSON::Kind::Object: {
        size_t hash = seed ^ 6;
        const AgentJSON::Object &object = std::get<AgentJSON::Object>(value.m_value);
        // Equal maps iterate in the same key order, so they reach the same hash however they were
        // filled. Each key's hash seeds that of its value, tying the two together.
        for (auto it = object.cbegin(); it != object.cend(); ++it)
            hash = qHash(it.value(), ::qHash(it.key(), hash * 31));
        return hash;
    }
    }
    return seed;
}

std::optional<QString> SSEDecoder::feed(QStringView line)
{
    if (line.isEmpty())
        return flush();
    if (line.startsWith(u':'))
        return std::nullopt;
    const qsizetype colon = line.indexOf(u':');
    const QStringView name = colon < 0 ? line : line.left(colon);
    if (name != u"data")
        return std::nullopt;
    // A bare "data" line without a colon still adds an empty entry, which counts as a line of the
    // event.
    QStringView value = colon < 0 ? QStringView() : line.mid(colon + 1);
    // Only one space is dropped: "data: x" gives "x", while a second space would stay part of the
    // data.
    if (value.startsWith(u' '))
        value = value.mid(1);
    data.append(value.toString());
    return std::nullopt;
}

std::optional<QString> SSEDecoder::flush()
{
    // Tests the number of lines, not their text: an event with a single empty data line gives an
    // empty string, an event with none gives nothing.
    if (data.isEmpty())
        return std::nullopt;
    // The usual single line is moved out instead of joined. Either way the list is cleared, so the
    // next event starts empty.
    if (data.size() == 1) {
        QString only = std::move(data.first());
        data.clear();
        return only;
    }
    QString joined = data.join(u'\n');
    data.clear();
    return joined;
}

} // namespace Pelorin
