/*
 * Connects the error-reporting functions to one ClientErrorReporter: prepare() sets the enabled
 * check and the delivery route, install() configures the reporter with an API client after the
 * delay. The reporter is held weakly, so a report or an install that comes after its end is
 * dropped.
 */
#include "App/ErrorReportingInstall.h"

#include "PelorinKit/CloudAPI.h"
#include "PelorinKit/CloudClient.h"
#include "PelorinKit/CloudSession.h"
#include "Runner/ErrorReporting.h"
#include "Shared/TaskRunner.h"

#include <QPointer>

namespace Pelorin::ErrorReporting {

void prepare(std::function<bool()> isEnabled, ClientErrorReporter &reporter)
{
    // Copied here and moved on the next line; the other order would pass on an empty check.
    setEnabledCheck(isEnabled);
    reporter.setEnabledCheck(std::move(isEnabled));
    setDelivery([reporter = QPointer(&reporter)](const ClientErrorReport &report) {
        if (reporter)
            detach(reporter->send(report));
    });
}

namespace {

QCoro::Task<> installLater(std::shared_ptr<CloudAPI> client, std::chrono::milliseconds delay, Clock *clock,
    QPointer<ClientErrorReporter> reporter)
{
    // An interrupted sleep still installs.
    if (delay.count() > 0)
        co_await clock->sleep(delay);
    if (reporter)
        co_await configureReporter(*reporter, std::move(client));
}

} // namespace

void install(CloudSession &cloud, std::chrono::milliseconds delay, Clock &clock)
{
    install(cloud, delay, clock, ClientErrorReporter::shared());
}

void install(
    CloudSession &cloud, std::chrono::milliseconds delay, Clock &clock, ClientErrorReporter &reporter)
{
    // The clock travels as a bare pointer and has to outlive the sleep.
    detach(installLater(std::make_shared<CloudClient>(cloud.client()), delay, &clock, QPointer(&reporter)));
}

} // namespace Pelorin::ErrorReporting
