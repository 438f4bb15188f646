/*
 * Reads relay values that may arrive in more than one JSON form and formats values for display.
 * The lenient readers convert nothing between JSON types, while the flex readers do, for instance
 * from a number or a numeric text to a date. The decode methods at the end wrap these functions
 * for the field tables: on failure they return false and leave the output as it was. An empty
 * result or false is the whole error report; no reason is recorded.
 */
#include "PelorinKit/Relay/RelayRead.h"

#include "Shared/ISODate.h"

#include <cmath>

namespace Pelorin::Relay {

namespace {

// 2^63: the first double past the largest qint64.
constexpr double relayInt64Limit = 9223372036854775808.0;

} // namespace

template<> std::optional<QString> lenient<QString>(const JSONValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.string();
}

template<> std::optional<bool> lenient<bool>(const JSONValue &value)
{
    if (!value.isBool())
        return std::nullopt;
    return value.boolValue();
}

template<> std::optional<double> lenient<double>(const JSONValue &value)
{
    if (!value.isNumber())
        return std::nullopt;
    return value.doubleValue();
}

template<> std::optional<RunKind> lenient<RunKind>(const JSONValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return runKindFromRawValue(value.string().value_or(QString()));
}

template<> std::optional<RunStatus> lenient<RunStatus>(const JSONValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return RunStatus(value.string().value_or(QString()));
}

template<> std::optional<AgentJSON> lenient<AgentJSON>(const JSONValue &value)
{
    // A JSON null counts as absent, so it never reaches the caller as a null AgentJSON.
    if (value.isNull())
        return std::nullopt;
    return AgentJSON::fromJSONValue(value);
}

template<> std::optional<QStringList> lenient<QStringList>(const JSONValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList texts;
    for (const JSONValue &element : value.elements()) {
        // One element that is not a text discards the whole list; nothing is returned in part.
        if (!element.isString())
            return std::nullopt;
        texts.append(element.string().value_or(QString()));
    }
    return texts;
}

std::optional<bool> flexBool(const JSONValue &value)
{
    switch (value.type()) {
    case JSONValue::Type::Bool:
        return value.boolValue();
    case JSONValue::Type::Number:
        // A positive number is true; 0 and negative ones are false.
        return value.doubleValue().value_or(0) > 0;
    case JSONValue::Type::String: {
        const QString text = value.string().value_or(QString());
        // Other texts are false, not unreadable: "yes" gives false, so a caller's value_or()
        // default is not used.
        return text == u"true" || text == u"1";
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> flexDouble(const JSONValue &value)
{
    if (value.isNumber())
        return value.doubleValue();
    if (value.isString())
        return numericText(value.string().value_or(QString()));
    return std::nullopt;
}

std::optional<QDateTime> epochDate(double number)
{
    // Numbers above 1e11 are taken as milliseconds, others as seconds: 1700000000 is multiplied to
    // 1700000000000, and that larger number sent directly gives the same moment. Negative numbers
    // always count as seconds.
    const double millis = number > 1e11 ? number : number * 1000;
    // Within the years QDateTime and the ISO texts share; anything beyond is no real date.
    if (!std::isfinite(millis) || std::fabs(millis) >= 8.0e15)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(millis)), Qt::UTC);
}

std::optional<QDateTime> flexDate(const JSONValue &value)
{
    if (value.isString()) {
        const QString text = value.string().value_or(QString());
        if (std::optional<QDateTime> date = ISODate::parse(text))
            return date;
        // A text that is no ISO date gets a second try as an epoch number, under the same seconds
        // or milliseconds rule.
        if (std::optional<double> number = numericText(text))
            return epochDate(*number);
        return std::nullopt;
    }
    if (value.isNumber())
        return epochDate(value.doubleValue().value_or(0));
    return std::nullopt;
}

std::optional<qint64> flexWholeNumber(const JSONValue &value)
{
    const std::optional<double> number = flexDouble(value);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    // Range-checked before the conversion: a double past the 64-bit range is no number here.
    const double rounded = std::round(*number);
    // The limits are uneven because -2^63 fits a qint64 and 2^63 does not. Halves were rounded
    // away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (rounded < -relayInt64Limit || rounded >= relayInt64Limit)
        return std::nullopt;
    return qint64(rounded);
}

std::optional<QString> nilIfBlank(const QString &text)
{
    // Trimming serves the test alone; a text with outer spaces is returned with them.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> nilIfBlank(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return nilIfBlank(*text);
}

QString runnerDisplay(const AgentJSON &value)
{
    switch (value.kind()) {
    case AgentJSON::Kind::Bool:
        return value.boolean().value_or(false) ? QStringLiteral("Yes") : QStringLiteral("No");
    case AgentJSON::Kind::Number: {
        const double number = value.number().value_or(0);
        // Whole numbers below 1e15 show no decimals and no digit grouping, and the bound keeps the
        // conversion to qint64 in range.
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 1e15)
            return QString::number(qint64(number));
        // Below 1e13 the value is rounded to two decimals, so 3.14159 shows as 3.14 with the
        // locale's decimal mark; larger ones are not rounded.
        const double shown = std::fabs(number) < 1e13 ? std::round(number * 100) / 100 : number;
        return QLocale().toString(shown, 'f', QLocale::FloatingPointShortest);
    }
    case AgentJSON::Kind::String:
        return value.string().value_or(QString());
    case AgentJSON::Kind::Null:
        return QStringLiteral("—");
    case AgentJSON::Kind::Array:
    case AgentJSON::Kind::Object:
        return QString::fromUtf8(value.toJSONValue().serialize().value_or(QByteArray()));
    }
    return QString();
}

std::optional<double> RunnerNumberInput::parse(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The locale decides what the marks mean: "1,5" is 1.5 under a German one.
    const double number = locale.toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

bool NonBlank::decode(JSONDecoder &decoder, QString &out) const
{
    // Fails for a blank text as well as for a non-text; a text that passes keeps its outer spaces.
    std::optional<QString> text = nilIfBlank(lenient<QString>(decoder.value()));
    if (!text)
        return false;
    out = std::move(*text);
    return true;
}

bool FlexBool::decode(JSONDecoder &decoder, bool &out) const
{
    const std::optional<bool> value = flexBool(decoder.value());
    if (!value)
        return false;
    out = *value;
    return true;
}

bool FlexDouble::decode(JSONDecoder &decoder, double &out) const
{
    const std::optional<double> value = flexDouble(decoder.value());
    if (!value)
        return false;
    out = *value;
    return true;
}

bool FlexDate::decode(JSONDecoder &decoder, QDateTime &out) const
{
    std::optional<QDateTime> value = flexDate(decoder.value());
    if (!value)
        return false;
    out = std::move(*value);
    return true;
}

bool WholeNumber::decode(JSONDecoder &decoder, qint64 &out) const
{
    // Fractions are rounded, not refused: 2.6 is stored as 3.
    const std::optional<qint64> value = flexWholeNumber(decoder.value());
    if (!value)
        return false;
    out = *value;
    return true;
}

} // namespace Pelorin::Relay
