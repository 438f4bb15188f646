#pragma once
// Wire forms of the testing records' field tables, beside those of Shared/JSONRecord.h. Both read
// strictly when the member is there; they differ from a plain member only in what a missing one means.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONRecord.h"

#include <QDateTime>
#include <QString>

namespace Pelorin::TestingWire {

// A member the runner may leave out, shown with the record's own default then ("—", 0, off); when
// present it must be of its type, so a wrong-typed value fails the record instead of reading as the
// default.
struct OrDefault
{
    static constexpr bool keepsDefault = true;
    template<class T> bool decode(JSONDecoder &decoder, T &out) const
    {
        if (decoder.value().isNull())
            return false;
        return decoder.readValue(out);
    }
    template<class T> JSONValue encode(const T &item) const { return JSONEncoder::value(item); }
};

// An id the runner may leave out: missing or null reads as none (the empty text), anything else as
// Wire::Id. A request for a record without one gets an empty path segment and is refused unsent, so
// no id of ours ever reaches the runner.
struct GivenId
{
    static constexpr bool keepsDefault = true;
    bool decode(JSONDecoder &decoder, QString &out) const
    {
        if (decoder.value().isNull())
            return false;
        return Wire::Id {}.decode(decoder, out);
    }
    JSONValue encode(const QString &item) const { return JSONValue(item); }
};

// A date in any form the runner writes one (ISO 8601, epoch seconds or milliseconds, as number or
// text); a value that is none of them fails.
struct Date
{
    bool decode(JSONDecoder &decoder, QDateTime &out) const
    {
        const std::optional<QDateTime> date = decoder.value().date();
        if (!date) {
            decoder.fail(DecodingError::Kind::DataCorrupted, QStringLiteral("Not a date"));
            return false;
        }
        out = *date;
        return true;
    }
};

} // namespace Pelorin::TestingWire
