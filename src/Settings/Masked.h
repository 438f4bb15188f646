#pragma once
// Whether the runner holds a secret it never sends back: it answers with a sentinel, any other
// text, or a flag member that says so.
#include "Shared/JSONValue.h"

namespace Pelorin::Masked {

// Decided by `flag` when it is a text ("true", "1", "yes" in any case), a number (non-zero) or a
// Boolean; otherwise by `value` having a non-empty text form. Panes without a flag pass null.
bool isSet(const JSONValue &value, const JSONValue &flag);

} // namespace Pelorin::Masked
