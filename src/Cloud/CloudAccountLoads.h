#pragma once
// What the billing, developers and projects page models share: the handler their stores report
// cloud errors through, and the page's load keyed on the cloud version.
#include "Shared/Cancellation.h"
#include "Shared/ShownText.h"
#include "Shared/TaskRunner.h"

#include <QCoroTask>
#include <QString>
#include <functional>

class QObject;

namespace Pelorin {

class AppModel;
class CloudError;

// Hands the error to the cloud session (a 401 signs out) and returns its user text.
std::function<ShownText(const CloudError &)> cloudAccountHandler(AppModel &app);

// Runs `load` in `runner` now and again whenever the cloud version changes or the same user's
// session begins again, the newer load cancelling the older; `owner` ends the reaction.
void loadOnCloudVersion(
    QObject *owner, AppModel &app, TaskRunner &runner, std::function<QCoro::Task<>(CancellationToken)> load);

} // namespace Pelorin
