#pragma once
// JSON written into a test: a fixture that does not parse is the test's own fault, so it stops the run.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONValue.h"

#include <QByteArray>
#include <QtGlobal>
#include <concepts>

namespace Pelorin::Test {

inline JSONValue json(const QByteArray &text)
{
    auto value = JSONValue::parse(text);
    if (!value)
        qFatal("fixture is not JSON: %s", text.constData());
    return *value;
}

// The runner's record a fixture decodes to, strictly as RunnerClient::decode() reads it: one that
// does not is the test's own fault too.
template<class T> T decoded(const QByteArray &text)
{
    auto record = JSONDecoder::decode<T>(json(text), JSONDecoder::Mode::Runner);
    if (!record)
        qFatal("fixture does not decode: %s", text.constData());
    return std::move(*record);
}

// The same of a value already parsed (a member of a larger fixture).
template<class T, class Value>
requires std::same_as<Value, JSONValue> T decoded(const Value &value)
{
    auto record = JSONDecoder::decode<T>(value);
    if (!record)
        qFatal("fixture does not decode: %s", qPrintable(record.error().logDescription()));
    return std::move(*record);
}

} // namespace Pelorin::Test
