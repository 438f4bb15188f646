#include "PelorinKit/Relay/TransientErrors.h"

namespace Pelorin::Relay {

bool isTransientRunnerError(const CloudError &error)
{
    // A cancelled call is never worth repeating, whatever failed underneath.
    if (error.isCancellation())
        return false;
    switch (error.kind()) {
    case CloudError::Kind::Server:
        return error.status() == 408 || error.status() == 429 || error.status() >= 500;
    case CloudError::Kind::Transport:
        return true;
    case CloudError::Kind::PaymentRequired:
    case CloudError::Kind::Decoding:
    case CloudError::Kind::Unauthorized:
    case CloudError::Kind::NotSent: // it would be refused again
        return false;
    }
    return false;
}

} // namespace Pelorin::Relay
