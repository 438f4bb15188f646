#include "ErrorReporting.h"

namespace Pelorin::ErrorReporting {

namespace {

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

void deliver(Report report)
{
    if (!enabled())
        return;
    if (delivery())
        delivery()(report);
}

QString restartsText(int restarts)
{
    return u"restarts so far: " % QString::number(restarts);
}

} // namespace

bool enabled()
{
    return !enabledCheck() || enabledCheck()();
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
    deliver({QStringLiteral("RunnerExit"), u"Runner sidecar exited unexpectedly: " % description,
             restartsText(restarts), QStringLiteral("runner")});
}

void reportRunnerWatchdog(const QString &reason, int restarts)
{
    deliver({QStringLiteral("RunnerUnresponsive"), u"Runner sidecar restarted by the watchdog: " % reason,
             restartsText(restarts), QStringLiteral("runner")});
}

void reportRunner(const RunnerError &error)
{
    if (!error.isServer() || error.status() < 500)
        return;
    deliver({QStringLiteral("RunnerError"), u"Runner HTTP " % QString::number(error.status()) % u": " % error.message(),
             QString(), QStringLiteral("runner")});
}

} // namespace Pelorin::ErrorReporting
