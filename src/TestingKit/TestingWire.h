#pragma once
// The testing records' former names of the shared wire forms (Shared/JSONRecord.h, Shared/RowId.h),
// kept while pages still name them.
#include "Shared/JSONRecord.h"

#include <QString>

namespace Pelorin::TestingWire {

using OrDefault = Wire::OrDefault;
using Date = Wire::RunnerDate;

// An id reference the runner may leave out: missing or null reads as none (the empty text), anything
// else as Wire::Id. A request built from an empty segment is refused unsent.
struct GivenId
{
    static constexpr bool keepsDefault = true;
    static constexpr bool identity = true;
    template<class Text> bool decode(JSONDecoder &decoder, Text &out) const
    {
        if (decoder.value().isNull())
            return false;
        return Wire::Id {}.decode(decoder, out);
    }
    JSONValue encode(const QString &item) const { return JSONValue(item); }
    JSONValue encode(const Outside &item) const { return JSONValue(item.wire()); }
};

} // namespace Pelorin::TestingWire
