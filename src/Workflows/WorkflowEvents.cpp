/*
 * Sorts workflow events by the prefix of their type and reads step, outcome and error from their
 * JSON, with a fallback where a member is absent. The functions share no state and can be called
 * in any order.
 */
#include "WorkflowEvents.h"

namespace Pelorin::WorkflowEvents {

bool isRunEvent(QStringView type)
{
    return type.startsWith(QLatin1StringView(RunPrefix));
}

bool isStepEvent(QStringView type)
{
    return type.startsWith(QLatin1StringView(StepPrefix));
}

bool isWorkflowEvent(QStringView type)
{
    return type.startsWith(QLatin1StringView(WorkflowPrefix));
}

std::optional<qint64> stepIndex(const JSONValue &event)
{
    return event[Member::StepIndex].intValue();
}

// The event's own index wins over the payload's; with neither, the first step is assumed.
qint64 approvalStepIndex(const JSONValue &event)
{
    if (const std::optional<qint64> index = stepIndex(event))
        return *index;
    return event[Member::Payload][Payload::Step].intValue().value_or(0);
}

std::optional<QString> runOutcome(QStringView type, const JSONValue &event)
{
    if (type == QLatin1StringView(RunComplete))
        return event[Member::Status].string().value_or(QStringLiteral("completed"));
    for (const char *ended : { RunCompleted, RunFailed, RunStopped, RunTimedOut }) {
        // sizeof counts the closing null, hence the - 1. It gives the prefix's length only while
        // RunPrefix is an array, not a pointer.
        if (type == QLatin1StringView(ended))
            return type.mid(qsizetype(sizeof(RunPrefix)) - 1).toString();
    }
    return std::nullopt;
}

std::optional<QString> runError(const JSONValue &event)
{
    if (std::optional<QString> error = event[Member::Error].string())
        return error;
    return event[Member::Payload][Payload::Error].string();
}

} // namespace Pelorin::WorkflowEvents
