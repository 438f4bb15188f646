#pragma once
// The run as GET /runs/<id> answers it, read by the detail page.
#include "Shared/JSONDecoder.h"
#include "Shared/Outside.h"
#include "Workflows/RunRecords.h"

namespace Pelorin {

// The run, with the names of its artifacts: each a name in its text form, or an object with its
// "name". An element that names nothing is no artifact, and without a list there are none.
struct DetailRunReply
{
    WorkflowRun run;
    QList<Outside> artifacts;

    QString identity() const { return run.id.wire(); }
    static DetailRunReply decode(JSONDecoder &decoder)
    {
        DetailRunReply out;
        out.run = WorkflowRun::decode(decoder);
        const std::optional<JSONValue> list = decoder.optional<JSONValue>("artifacts");
        for (const JSONValue &element : list ? list->elements() : QList<JSONValue>()) {
            std::optional<Outside> name = element.text();
            if (!name && element.isObject())
                name = element["name"].text();
            if (name)
                out.artifacts.append(std::move(*name));
        }
        return out;
    }
    friend bool operator==(const DetailRunReply &, const DetailRunReply &) = default;
};

} // namespace Pelorin
