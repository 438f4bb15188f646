#pragma once
// Text forms and structural edits of JSON values, and workflow identifiers. Pure; any thread.
#include "Shared/JSONValue.h"

#include <QSet>
#include <QString>
#include <optional>

namespace Pelorin {

// One line: scalars as plain text (strings unquoted, 3.0 as 3), containers as compact JSON with
// sorted keys and "/" written "\/". Empty when the value cannot be written (a non-finite number).
QString wfInline(const JSONValue &value);
// The canonical text of library and export files: pretty, keys sorted by code point, two-space
// indent, " : " after keys, "/" as "\/", no trailing newline. Empty when the value cannot be written.
QString wfPrettyText(const JSONValue &value);

// A copy of the object (an empty one for any other value) with `key` set to `value`, or removed
// when `value` is absent or null.
JSONValue wfSetting(const JSONValue &value, const QString &key, const std::optional<JSONValue> &member);
// The members of that object, for a caller that builds it another way.
QList<JSONValue::Member> wfSettingMembers(
    const JSONValue &value, const QString &key, const std::optional<JSONValue> &member);
// The value without the members named in `keys`, at every depth. A value that holds none of them
// comes back as it is (shared, not copied).
JSONValue wfRemovingKeys(const JSONValue &value, const QSet<QString> &keys);

// 1 to 100 characters, each an ASCII letter, digit, "_" or "-".
bool wfIsValidID(QStringView id);
// `prefix`, "_", and 12 letters and digits from the system's secure random source.
QString wfNewID(const QString &prefix = QStringLiteral("wf"));

} // namespace Pelorin
