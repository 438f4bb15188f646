#pragma once
// Whole-document edits that build their result in one pass. JSONValue::array and ::object copy
// their elements into a new document, so an edit that rebuilds container by container copies
// a deep member once for every container above it; these copy each node at most once.
#include "Shared/JSONValue.h"

#include <QStringList>

namespace Pelorin {

// `value` without the object members whose key is one of `keys` (compared exactly), at any depth.
// When none occurs, `value` itself comes back, sharing its storage; otherwise one new document.
JSONValue removingMembers(const JSONValue &value, const QStringList &keys);

} // namespace Pelorin
