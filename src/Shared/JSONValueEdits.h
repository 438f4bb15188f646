#pragma once
// Whole-document edits that build their result in one pass. JSONValue::array and ::object copy
// their elements into a new document, so an edit that rebuilds container by container copies
// a deep member once for every container above it; these copy each node at most once.
#include "Shared/JSONValue.h"

#include <QStringList>

namespace Pelorin {

// An array or object that shares the arrays and objects among `elements` or `members` with the
// documents they come from rather than copying them, so an edit of a large document costs what
// it changes, and an unchanged part compares equal to itself at once. The result keeps those
// documents alive: for documents edited in place (an editor's undo history holds them anyway),
// not for a small piece kept from a large reply. Repeated keys: the later value wins.
JSONValue sharingArray(const QList<JSONValue> &elements);
JSONValue sharingObject(const QList<JSONValue::Member> &members);

// `value` without the object members whose key is one of `keys` (compared exactly), at any depth.
// When none occurs, `value` itself comes back, sharing its storage; otherwise one new document.
JSONValue removingMembers(const JSONValue &value, const QStringList &keys);

} // namespace Pelorin
