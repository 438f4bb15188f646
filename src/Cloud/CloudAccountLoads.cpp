#include "Cloud/CloudAccountLoads.h"

#include "AppModel/AppModel.h"

namespace Pelorin {

std::function<QString(const CloudError &)> cloudAccountHandler(AppModel &app)
{
    return [app = &app](const CloudError &error) { return app->cloudErrorHandler(error); };
}

void loadOnCloudVersion(
    QObject *owner, AppModel &app, TaskRunner &runner, std::function<QCoro::Task<>(CancellationToken)> load)
{
    const auto keyed = [&runner, load = std::move(load)] { runner.start(load); };
    QObject::connect(&app, &AppModel::cloudVersionChanged, owner, keyed);
    keyed();
}

} // namespace Pelorin
