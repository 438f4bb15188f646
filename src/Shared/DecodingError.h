#pragma once
// A failure of the strict decoding of a cloud record. It carries the kind and the key path of the
// failure (items.2.id) so Log::describe can name where decoding failed without the offending value.
#include <QString>
#include <QStringList>
#include <optional>

namespace Pelorin {

struct DecodingError
{
    enum class Kind { TypeMismatch, ValueNotFound, KeyNotFound, DataCorrupted, Unknown };

    Kind kind = Kind::Unknown;
    // The missing key, for KeyNotFound.
    QString key;
    // Keys from the root to the failure; array indices are written in decimal. Absent only for
    // Unknown, which carries no context.
    std::optional<QStringList> path;
    // For developers; never logged and never shown.
    QString debugDescription;

    // "DecodingError.keyNotFound(id) at items.2"; the path is "?" without context and empty (the
    // text then ends with " at ") at the top level. Never the offending value (Log::describe).
    QString logDescription() const;

    friend bool operator==(const DecodingError &, const DecodingError &) = default;
};

} // namespace Pelorin
