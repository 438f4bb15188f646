#pragma once
// A JSON value kept as its compact text: one block of memory however many nodes the document has
// (none for a short one), read back when asked for. For values held by the thousand and seldom read, like the
// payloads of a run's live event rows; a parsed document costs several blocks and keeps its whole source
// alive. A value JSON text cannot carry (a number that is not finite) is kept as it is.
#include "Shared/JSONValue.h"

#include <QByteArray>
#include <variant>

namespace Pelorin {

class JSONText
{
public:
    JSONText() = default; // null
    JSONText(const JSONValue &value);

    // Equal to the value it was made from.
    JSONValue value() const;
    bool isNull() const;

    // Equal when their values are.
    friend bool operator==(const JSONText &a, const JSONText &b) { return a.value() == b.value(); }
    friend size_t qHash(const JSONText &text, size_t seed = 0) noexcept { return qHash(text.value(), seed); }

private:
    // A short text sits in place, no block of its own: most payloads of step events are that short.
    struct Short
    {
        char bytes[22];
        quint8 size;
    };
    // Empty text stands for null.
    std::variant<QByteArray, Short, JSONValue> m_kept;
};

} // namespace Pelorin
