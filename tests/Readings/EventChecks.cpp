// The payloads of the runner's events, read by the program's own readings of them.
#include "ReadingChecks.h"
#include "Runner/RunnerEventPayloads.h"

namespace Pelorin::Test::RecordReadings {

namespace {

// As the pages read a payload where its event arrives.
template<class T> Check payload()
{
    return check(Reader<T> { readPayload<T> });
}

} // namespace

Checks eventChecks()
{
    return {
        { u"AppTestEndedPayload"_s, payload<AppTestEndedPayload>() },
        { u"BetaTestEndedPayload"_s, payload<BetaTestEndedPayload>() },
        { u"WorkflowEndedPayload"_s, payload<WorkflowEndedPayload>() },
        { u"AutoTestLogPayload"_s, payload<AutoTestLogPayload>() },
        { u"LoadTestProgressPayload"_s, payload<LoadTestProgressPayload>() },
        { u"StressTestProgressPayload"_s, payload<StressTestProgressPayload>() },
        { u"BetaTwoFAPayload"_s, payload<BetaTwoFAPayload>() },
        { u"BetaScreenshotPayload"_s, payload<BetaScreenshotPayload>() },
        { u"AgentEventPayload"_s, payload<AgentEventPayload>() },
        { u"AIConfirmationPayload"_s, payload<AIConfirmationPayload>() },
        { u"WorkflowEventPayload"_s, payload<WorkflowEventPayload>() },
        { u"VariableSnapshotPayload"_s, payload<VariableSnapshotPayload>() },
        { u"WorkflowRunEventPayload"_s, payload<WorkflowRunEventPayload>() },
    };
}

} // namespace Pelorin::Test::RecordReadings
