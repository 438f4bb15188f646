#pragma once
// JSON written into a test: a fixture that does not parse is the test's own fault, so it stops the run.
#include "Shared/JSONValue.h"

#include <QByteArray>

namespace Pelorin::Test {

inline JSONValue json(const QByteArray &text)
{
    auto value = JSONValue::parse(text);
    if (!value)
        qFatal("fixture is not JSON: %s", text.constData());
    return *value;
}

} // namespace Pelorin::Test
