#pragma once
// How every relay record reads its members: leniently. A member that is missing, null or of another
// JSON type is absent (or keeps its default) instead of failing the reply; only identifying members
// are required. The relay passes on what each computer's runner reported, so shapes vary by kind and
// runner version.
//
// Two ways in, with the same rules:
// - wire forms for field tables (Shared/JSONRecord.h): field("online", &T::online, Relay::FlexBool {});
//   a missing key keeps the member's default;
// - functions on a member's value for records with alternative keys: lenient<QString>(object["id"]).
//
// Dates: ISO 8601 text with or without fractional seconds, or epoch numbers (seconds; milliseconds
// above 1e11), as numbers or number texts. Not the runner's JSONValue accessors: their rules differ.
// Pure functions; any thread.
#include "PelorinKit/AgentJSON.h"
#include "PelorinKit/Relay/RunStatus.h"
#include "PelorinKit/RunKind.h"
#include "Shared/DecodingError.h"
#include "Shared/JSONDecoder.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONValue.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

namespace Pelorin::Relay {

using Pelorin::RunKind;

namespace Internal {
template<class T>
concept DecodesItself = requires(const JSONValue &value)
{
    {
        T::decode(value)
        } -> std::same_as<std::expected<T, DecodingError>>;
};
} // namespace Internal

// The value as a T, or nothing: null, another JSON type or a T that fails to read.
template<class T> std::optional<T> lenient(const JSONValue &value);

template<> std::optional<QString> lenient<QString>(const JSONValue &value);
template<> std::optional<bool> lenient<bool>(const JSONValue &value);
template<> std::optional<double> lenient<double>(const JSONValue &value);
template<> std::optional<RunKind> lenient<RunKind>(const JSONValue &value);
template<> std::optional<RunStatus> lenient<RunStatus>(const JSONValue &value);
template<> std::optional<AgentJSON> lenient<AgentJSON>(const JSONValue &value);
// A list of texts, whole: one element that is not text makes it absent.
template<> std::optional<QStringList> lenient<QStringList>(const JSONValue &value);

template<class T> std::optional<T> lenient(const JSONValue &value)
{
    static_assert(Internal::DecodesItself<T>, "a relay record reads itself with decode(JSONValue)");
    if (value.isNull())
        return std::nullopt;
    auto record = T::decode(value);
    if (!record)
        return std::nullopt;
    return std::move(*record);
}

// JSON true/false; a number is true above 0; a text is true only for "true" or "1".
std::optional<bool> flexBool(const JSONValue &value);
// A number, or a text that is wholly one number (no blanks, no grouping, no decimal comma).
std::optional<double> flexDouble(const JSONValue &value);
// ISO 8601 text (with fractional seconds, else without), else a number text, else a number.
std::optional<QDateTime> flexDate(const JSONValue &value);
// flexDouble rounded half away from zero, when it lies in the signed 64-bit range.
std::optional<qint64> flexWholeNumber(const JSONValue &value);
// The epoch date of a number: milliseconds above 1e11, else seconds; nothing out of range.
std::optional<QDateTime> epochDate(double number);

// Every element that reads as T, in order; the rest dropped. Not an array: empty.
template<class T> QList<T> lossyArray(const JSONValue &value)
{
    QList<T> result;
    if (!value.isArray())
        return result;
    const QList<JSONValue> elements = value.elements();
    result.reserve(elements.size());
    for (const JSONValue &element : elements) {
        if (std::optional<T> item = lenient<T>(element))
            result.append(std::move(*item));
    }
    return result;
}

// Nothing when the text is empty or only white space and line breaks; else the text, untrimmed.
std::optional<QString> nilIfBlank(const QString &text);
std::optional<QString> nilIfBlank(const std::optional<QString> &text);

// A free-form value for display: Yes/No, whole numbers below 10^15 in plain digits, other numbers in
// the current locale with at most two fraction digits, texts as they are, null as "—", arrays and
// objects as compact JSON.
QString runnerDisplay(const AgentJSON &value);

namespace RunnerNumberInput {
// A number typed in `locale`, trimmed; nothing when it is not wholly one finite number.
std::optional<double> parse(const QString &text, const QLocale &locale = QLocale());
} // namespace RunnerNumberInput

// ---- Wire forms of the field tables ---------------------------------------------------------------

struct Lenient
{
    static constexpr bool keepsDefault = true;
    template<class T> bool decode(JSONDecoder &decoder, T &out) const
    {
        std::optional<T> value = lenient<T>(decoder.value());
        if (!value)
            return false;
        out = std::move(*value);
        return true;
    }
};

// Lenient text, then nilIfBlank.
struct NonBlank
{
    static constexpr bool keepsDefault = true;
    bool decode(JSONDecoder &decoder, QString &out) const;
};

struct FlexBool
{
    static constexpr bool keepsDefault = true;
    bool decode(JSONDecoder &decoder, bool &out) const;
};

struct FlexDouble
{
    static constexpr bool keepsDefault = true;
    bool decode(JSONDecoder &decoder, double &out) const;
};

struct FlexDate
{
    static constexpr bool keepsDefault = true;
    bool decode(JSONDecoder &decoder, QDateTime &out) const;
};

struct WholeNumber
{
    static constexpr bool keepsDefault = true;
    bool decode(JSONDecoder &decoder, qint64 &out) const;
};

struct LossyArray
{
    static constexpr bool keepsDefault = true;
    template<class T> bool decode(JSONDecoder &decoder, QList<T> &out) const
    {
        out = lossyArray<T>(decoder.value());
        return true;
    }
};

} // namespace Pelorin::Relay

// A relay record with a field table: decode(JSONValue) (strict for the table's plain fields, lenient
// through its relay forms), == and qHash over the table. Relay records are never written.
#define PELORIN_RELAY_RECORD(Type) PELORIN_JSON_READ_RECORD(Type)

// A relay record with its own reading rules: `static Type decode(JSONDecoder &)` beside this.
// A template like the record macros' functions, so that only a file that decodes pays for it.
#define PELORIN_RELAY_DECODE(Type)                                                                           \
    template<class Self = Type>                                                                              \
    static std::expected<Self, ::Pelorin::DecodingError> decode(const ::Pelorin::JSONValue &value)           \
    {                                                                                                        \
        return ::Pelorin::JSONDecoder::decode<Self>(value);                                                  \
    }
