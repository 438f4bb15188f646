#pragma once
// Whether the runner holds a secret it never sends back: it answers with a sentinel, any other
// text, or a flag member that says so.
#include "Shared/JSONValue.h"

namespace Pelorin::Masked {

// Decided by `flag` when it is a text ("true", "1", "yes" in any case), a number (non-zero) or a
// Boolean; otherwise by `value` having a non-empty text form. Panes without a flag pass null.
bool isSet(const JSONValue &value, const JSONValue &flag);

// The runner's two stand-ins for a stored secret, "__ZKCZFYB_JYPJJA__" and "__masked__".
bool isSentinel(QStringView text);
// A typed secret as it is sent: fully trimmed, and empty (keep the stored one) when it is a sentinel.
QString typed(QStringView text);

} // namespace Pelorin::Masked
