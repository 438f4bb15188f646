#pragma once
// The runner's answer kept whole, as it came, for the few readers of their own: a document a page
// sends back with the members it doesn't read, an answer a sheet reads later with its own decoder.
// Everything else reads a record (RunnerClient::get<Reply>()). A page that reads members of this by
// hand reads them its own way, so scripts/check-layers lets only the files it lists include this
// header: a new hand reader is a choice made where it shows, not a habit.
#include "Runner/RunnerClient.h"

namespace Pelorin {

struct WholeAnswer
{
    JSONValue value; // null when the runner said nothing

    static constexpr bool anyValue = true;
    static WholeAnswer decode(JSONDecoder &decoder) { return { decoder.value() }; }
};

// A record read from the answer with the answer kept whole beside it: a settings document a pane
// saves back, whose members it does not show go back as they came.
template<class Record> struct RecordAndWhole
{
    Record record;
    JSONValue whole;

    static RecordAndWhole decode(JSONDecoder &decoder)
    {
        RecordAndWhole reply;
        reply.whole = decoder.value();
        decoder.readValue(reply.record);
        return reply;
    }
};

} // namespace Pelorin
