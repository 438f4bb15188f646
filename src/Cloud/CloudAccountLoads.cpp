#include "Cloud/CloudAccountLoads.h"

#include "AppModel/AppModel.h"
#include "PelorinKit/CloudSession.h"

namespace Pelorin {

std::function<ShownText(const CloudError &)> cloudAccountHandler(AppModel &app)
{
    return [app = &app](const CloudError &error) { return app->cloudErrorHandler(error); };
}

void loadOnCloudVersion(
    QObject *owner, AppModel &app, TaskRunner &runner, std::function<QCoro::Task<>(CancellationToken)> load)
{
    const auto keyed = [&runner, load = std::move(load)] { runner.start(load); };
    QObject::connect(&app, &AppModel::cloudVersionChanged, owner, keyed);
    // The page kept for its user through an ended session: what that session was loading was
    // dropped with it, and what it failed with spoke of it.
    QObject::connect(&app.cloud(), &CloudSession::sessionResumed, owner, keyed);
    keyed();
}

} // namespace Pelorin
