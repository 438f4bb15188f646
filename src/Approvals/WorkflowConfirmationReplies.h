#pragma once
// The runner's replies the AI-step approvals read: a run's waiting steps, and its workflow's name.
#include "Approvals/WFPendingConfirmation.h"
#include "Shared/JSONRecord.h"

#include <algorithm>

namespace Pelorin {

// GET /runs/<id>/pending-confirmations: every row names its step.
struct PendingStepRows
{
    QList<WFPendingRow> pendingConfirmations;

    static PendingStepRows decode(JSONDecoder &decoder)
    {
        PendingStepRows rows;
        rows.pendingConfirmations = decoder.required<QList<WFPendingRow>>("pendingConfirmations");
        if (std::any_of(rows.pendingConfirmations.cbegin(), rows.pendingConfirmations.cend(),
                [](const WFPendingRow &row) { return !row.stepIndex; }))
            decoder.fail(DecodingError::Kind::KeyNotFound, QStringLiteral("A row without its stepIndex"));
        return rows;
    }
    friend bool operator==(const PendingStepRows &, const PendingStepRows &) = default;
};

// GET /runs/<id>: the run's workflow name, for the notice.
struct NamedRun
{
    Outside id;
    std::optional<Outside> workflowName;

    QString identity() const { return id.wire(); }
    PELORIN_JSON_READ_RECORD(NamedRun)
    static constexpr FieldTable fields {
        field("id", &NamedRun::id, Wire::Id {}),
        field("workflowName", &NamedRun::workflowName),
    };
};

} // namespace Pelorin
