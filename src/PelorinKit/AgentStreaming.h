#pragma once
// The transport of the agent chat: one turn posted, the reply's body handed back line by line.
//
//   QCoro::AsyncGenerator<AgentLine> lines = api->agentStream(request, cancel);
//   for (auto it = co_await lines.begin(); it != lines.end(); co_await ++it) { ... }
//
// Each element is one line without its terminator (empty lines included), or, as the last element,
// the CloudError that ended the call (a cancelled call ends with a transport error whose
// isCancellation() is true). A body that simply ends yields no error. Lines wait unread without
// limit; dropping the generator, or cancelling `cancel`, aborts the transfer. Main thread.
#include "PelorinKit/AgentRequest.h"
#include "PelorinKit/CloudError.h"
#include "Shared/Cancellation.h"

#include <QCoroAsyncGenerator>
#include <QString>

#include <expected>

namespace Pelorin {

using AgentLine = std::expected<QString, CloudError>;

class AgentStreaming
{
public:
    virtual ~AgentStreaming() = default;
    virtual QCoro::AsyncGenerator<AgentLine> agentStream(AgentRequest request, CancellationToken cancel = {})
        = 0;
};

} // namespace Pelorin
