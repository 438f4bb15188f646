#pragma once
// The text of an editable form field filled from a runner settings value: a stored secret comes
// back as one of the runner's masked sentinels and fills nothing. Pure; any thread.
#include "Shared/JSONValue.h"

#include <QString>

namespace Pelorin::ConnMask {

// The value's text form (a number as its digits when integral, a Boolean as "true"/"false"; null,
// arrays and objects as ""), or "" when that text is exactly a masked sentinel.
QString text(const JSONValue &value);

} // namespace Pelorin::ConnMask
