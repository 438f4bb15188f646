#pragma once
// The two shapes most replies take, so each folder names its reply instead of writing it again:
//
//   using BetaRunsReply = ListUnder<"runs", BetaRun>;   // {"runs": [run, ...]}: reply->items
//   using BetaRunReply = RecordUnder<"run", BetaRun>;   // {"run": {...}}: reply->record
//
// Both decode from a one-field table (JSONRecord.h) whose key is required in every mode: the list whole
// or not at all (a list of the runner's texts keeps the ones it can read, as stringArray() does, but a
// missing list or one that is not an array fails), the record with every member it requires. A record that
// has an identity (its own identity(), or an `id`) gives the reply identity() too, so
// RunnerClient::get<Reply>(request, id) refuses a record of another id.
#include "Shared/JSONRecord.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <concepts>
#include <cstddef>

namespace Pelorin {

// A reply's key as a template argument: ListUnder<"runs", BetaRun>.
template<std::size_t Size> struct ReplyKey
{
    char text[Size] {};

    constexpr ReplyKey(const char (&key)[Size]) { std::copy_n(key, Size, text); }
};

namespace Internal {

template<class T>
concept OwnIdentity = requires(const T &record)
{
    {
        record.identity()
        } -> std::convertible_to<QString>;
};
template<class T>
concept WireIdentity = requires(const T &record)
{
    {
        record.id.wire()
        } -> std::convertible_to<QString>;
};
template<class T>
concept TextIdentity = requires(const T &record)
{
    {
        record.id
        } -> std::convertible_to<QString>;
};
template<class T>
concept RecordWithIdentity = OwnIdentity<T> || WireIdentity<T> || TextIdentity<T>;

template<RecordWithIdentity T> QString identityOf(const T &record)
{
    if constexpr (OwnIdentity<T>)
        return record.identity();
    else if constexpr (WireIdentity<T>)
        return record.id.wire();
    else
        return record.id;
}

} // namespace Internal

namespace Wire {
// A reply's own list or record: there and of its shape in every mode, never a default.
struct Whole
{
    template<class T> bool decode(JSONDecoder &decoder, T &out) const { return decoder.readValue(out); }
    template<class T> JSONValue encode(const T &item) const { return JSONEncoder::value(item); }
};
} // namespace Wire

// {"<Key>": [T, ...]}: fails unless the key holds a list of whole records.
template<ReplyKey Key, class T> struct ListUnder
{
    QList<T> items;

    PELORIN_JSON_READ_RECORD(ListUnder)
    static constexpr FieldTable fields { field(Key.text, &ListUnder::items, Wire::Whole {}) };
};

// {"<Key>": T}: fails unless the key holds a whole record.
template<ReplyKey Key, class T> struct RecordUnder
{
    T record;

    QString identity() const requires Internal::RecordWithIdentity<T> { return Internal::identityOf(record); }

    PELORIN_JSON_READ_RECORD(RecordUnder)
    static constexpr FieldTable fields { field(Key.text, &RecordUnder::record, Wire::Whole {}) };
};

} // namespace Pelorin
