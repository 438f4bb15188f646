/*
 * Builds client error reports for three kinds of runner failure and passes them to the installed
 * delivery. The three report functions check enabled() before building anything, then share
 * deliver(), which adds the "runner" label and the user agent.
 */
#include "ErrorReporting.h"

#include "Shared/AppInfo.h"
#include "Shared/Redaction.h"
#include "Shared/UserDefaults.h"

namespace Pelorin::ErrorReporting {

namespace {

// A function-local static is constructed at first use, so it is ready however early a caller
// installs a check.
std::function<bool()> &enabledCheck()
{
    static std::function<bool()> check;
    return check;
}

Delivery &delivery()
{
    static Delivery deliver;
    return deliver;
}

void deliver(const QString &name, const QString &message, std::optional<QString> stack)
{
    const ClientErrorReport report(
        name, message, std::move(stack), QStringLiteral("runner"), AppInfo::userAgent());
    if (delivery())
        delivery()(report);
}

// Passed as the report's stack text, which these failures use for the restart count.
QString restartsText(int restarts)
{
    return u"restarts so far: " % QString::number(restarts);
}

} // namespace

bool enabled()
{
    // An installed check replaces the stored setting entirely, even when it returns true and the
    // setting is off.
    return enabledCheck() ? enabledCheck()() : UserDefaults::standard().get(errorReportsEnabled);
}

void setEnabledCheck(std::function<bool()> isEnabled)
{
    enabledCheck() = std::move(isEnabled);
}

void setDelivery(Delivery handOff)
{
    delivery() = std::move(handOff);
}

void reportRunnerExit(const QString &description, int restarts)
{
    if (!enabled())
        return;
    deliver(QStringLiteral("RunnerExit"),
        u"Runner sidecar exited unexpectedly: " % Diagnostics::redact(description), restartsText(restarts));
}

void reportRunnerWatchdog(const QString &reason, int restarts)
{
    if (!enabled())
        return;
    deliver(QStringLiteral("RunnerUnresponsive"), u"Runner sidecar restarted by the watchdog: " % reason,
        restartsText(restarts));
}

void reportRunner(const RunnerError &error)
{
    // A server error of status 499 is dropped and one of 500 is reported; isServer() is tested
    // before the status is read.
    if (!enabled() || !error.isServer() || error.status() < 500)
        return;
    deliver(QStringLiteral("RunnerError"),
        u"Runner HTTP " % QString::number(error.status()) % u": " % Diagnostics::redact(error.message()),
        std::nullopt);
}

} // namespace Pelorin::ErrorReporting
