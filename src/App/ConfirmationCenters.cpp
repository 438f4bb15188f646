/*
 * Both start functions have empty bodies, so calling them changes nothing; the shared center is
 * built on first use.
 */
#include "App/ConfirmationCenters.h"

namespace Pelorin {

void DesktopConfirmationCenter::start(AppModel &)
{ }

WorkflowConfirmationCenter &WorkflowConfirmationCenter::shared()
{
    static WorkflowConfirmationCenter center;
    return center;
}

void WorkflowConfirmationCenter::start(AppModel &)
{ }

} // namespace Pelorin
