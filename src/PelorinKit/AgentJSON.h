#pragma once
// The free-form JSON value of the cloud agent chat and of the relay's free-form fields. A value of its
// own, separate from the runner's JSONValue: every number is a double, the accessors never convert
// between cases (a text of digits has no number), and an object keeps no member order. Read and
// written through JSONValue's parser and writer.
//
//   auto value = AgentJSON::parse(R"({"stepIndex": 2})");
//   qint64 step = (*value)[u"stepIndex"].value_or(AgentJSON()).integer().value_or(0);
//
// A plain value: copies share nothing observable; any thread may read one.
#include "Shared/JSONValue.h"

#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <variant>

namespace Pelorin {

class AgentJSON
{
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };
    using Array = QList<AgentJSON>;
    using Object = QMap<QString, AgentJSON>;

    AgentJSON() = default; // null
    explicit AgentJSON(bool value);
    explicit AgentJSON(double value);
    explicit AgentJSON(const QString &text);
    explicit AgentJSON(Array elements);
    explicit AgentJSON(Object members);

    // The whole text as one JSON document; nothing when it is not valid JSON.
    static std::optional<AgentJSON> parse(QByteArrayView utf8);
    static AgentJSON fromJSONValue(const JSONValue &value);
    // Whole numbers of magnitude below 2^53 are written as integers, every other number as a double.
    JSONValue toJSONValue() const;

    Kind kind() const noexcept { return Kind(m_value.index()); }
    bool isNull() const noexcept { return kind() == Kind::Null; }

    // The member of that name when this is an object that has it (a JSON null member is null, not
    // nothing); nothing for any other case or a missing key.
    std::optional<AgentJSON> operator[](QStringView key) const;

    std::optional<QString> string() const;
    std::optional<double> number() const;
    // A number that is a whole number within the signed 64-bit range, exactly.
    std::optional<qint64> integer() const;
    std::optional<bool> boolean() const;
    std::optional<Object> object() const;
    std::optional<Array> array() const;
    // A short text of a scalar: "true"/"false", a whole number's digits or the shortest decimal text,
    // a non-empty text; nothing for an empty text, null, arrays and objects.
    std::optional<QString> display() const;

    friend bool operator==(const AgentJSON &a, const AgentJSON &b);
    friend size_t qHash(const AgentJSON &value, size_t seed = 0) noexcept { return value.hash(seed); }

private:
    size_t hash(size_t seed) const noexcept;

    std::variant<std::monostate, bool, double, QString, Array, Object> m_value;
};

// The data lines of server-sent events, one line (without its terminator) at a time: feed() returns
// an event's data (its "data" lines joined by "\n") on the empty line that closes it; comments and
// every other field are ignored. flush() at the end of the body hands out an event no empty line
// closed (a reader that must drop it, as the standard says, does not call it).
struct SSEDecoder
{
    QStringList data;

    std::optional<QString> feed(QStringView line);
    std::optional<QString> flush();
};

} // namespace Pelorin
