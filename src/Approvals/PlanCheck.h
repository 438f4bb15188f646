#pragma once
// What the runner says of a queued AI step's plan when asked again before an answer.
#include "Approvals/WFPendingConfirmation.h"

namespace Pelorin {

struct PlanCheck
{
    enum class Kind {
        Changed, // the runner waits for the step with another plan: `row` is its current row
        Current, // the same plan, or nothing to compare
        Gone, // the runner no longer waits for the step
        Unknown, // the request failed
    };
    Kind kind = Kind::Unknown;
    WFPendingRow row;

    static PlanCheck changed(WFPendingRow row) { return { Kind::Changed, std::move(row) }; }
    static PlanCheck of(Kind kind) { return { kind, {} }; }
    friend bool operator==(const PlanCheck &, const PlanCheck &) = default;
};

} // namespace Pelorin
