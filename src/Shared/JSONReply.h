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
#include <optional>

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

// An element of a list that is read without the elements that are no T, where a list of records
// goes on without one it can't read. Each is read alone, in its list's mode; `kept()` gives the
// ones read, and fails a list of which none could be read, so a list of junk is no empty list.
template<class T> struct Skipping
{
    std::optional<T> item;
    static constexpr bool anyValue = true; // an element that is no object is one to leave out too

    static Skipping decode(JSONDecoder &decoder)
    {
        auto read = JSONDecoder::decode<T>(decoder.value(), decoder.mode());
        if (!read)
            return {};
        return { std::move(*read) };
    }
};

template<class T> std::optional<QList<T>> kept(QList<Skipping<T>> list)
{
    QList<T> out;
    out.reserve(list.size());
    for (Skipping<T> &element : list)
        if (element.item)
            out.append(std::move(*element.item));
    if (!list.isEmpty() && out.isEmpty())
        return std::nullopt;
    return out;
}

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
