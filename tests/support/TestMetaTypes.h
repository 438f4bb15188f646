#pragma once
// Value types that many tests put in data tables, declared once: a type may be declared only once in a
// batch of test files compiled together.
#include "Shared/JSONValue.h"

#include <QMetaType>
#include <QString>
#include <optional>

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(Pelorin::JSONValue)
