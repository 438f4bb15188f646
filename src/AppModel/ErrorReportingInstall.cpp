/*
 * Joins the runner's error reports to the cloud reporter in two steps. prepare() sets the switch
 * and the route for reports; install() later gives the reporter its client from a detached
 * coroutine.
 */
#include "AppModel/ErrorReportingInstall.h"

#include "PelorinKit/CloudAPI.h"
#include "PelorinKit/CloudClient.h"
#include "PelorinKit/CloudSession.h"
#include "Runner/ErrorReporting.h"
#include "Shared/TaskRunner.h"

#include <QPointer>

namespace Pelorin::ErrorReporting {

void prepare(std::function<bool()> isEnabled, ClientErrorReporter &reporter)
{
    // Copied here and moved on the next line; in the opposite order this call would get a
    // moved-from function.
    setEnabledCheck(isEnabled);
    reporter.setEnabledCheck(std::move(isEnabled));
    setDelivery([reporter = QPointer(&reporter)](const ClientErrorReport &report) {
        if (reporter)
            detach(reporter->send(report));
    });
}

namespace {

// Parameters are taken by value because the coroutine outlives install(). The clock is a bare
// pointer and must last through the delay.
QCoro::Task<> installLater(std::shared_ptr<CloudAPI> client, std::chrono::milliseconds delay, Clock *clock,
    QPointer<ClientErrorReporter> reporter, CancellationToken cancel)
{
    if (delay.count() > 0) {
        const bool elapsed = co_await clock->sleep(delay, cancel);
        if (!elapsed)
            co_return;
    }
    // The reporter may have been destroyed during the sleep, and without a delay this is the sole
    // check of the token.
    if (reporter && !cancel.isCancelled())
        co_await configureReporter(*reporter, std::move(client));
}

} // namespace

void install(CloudSession &cloud, std::chrono::milliseconds delay, Clock &clock, CancellationToken cancel)
{
    install(cloud, delay, clock, ClientErrorReporter::shared(), std::move(cancel));
}

void install(CloudSession &cloud, std::chrono::milliseconds delay, Clock &clock,
    ClientErrorReporter &reporter, CancellationToken cancel)
{
    detach(installLater(std::make_shared<CloudClient>(cloud.client()), delay, &clock, QPointer(&reporter),
        std::move(cancel)));
}

} // namespace Pelorin::ErrorReporting
