#pragma once
// Reports of runner failures to Pelorin Cloud's client error log. Each call returns at once and
// never fails; the report is handed on in its own task. Nothing is sent while error reporting is
// switched off. Main thread.
#include "Runner/RunnerError.h"
#include "Shared/ClientErrorReport.h"

#include <QString>
#include <functional>

namespace Pelorin::ErrorReporting {

// The user's switch, `errorReportsEnabled` in the standard settings store, unless a test
// installs its own check (an empty one goes back to the store).
bool enabled();
void setEnabledCheck(std::function<bool()> isEnabled);

// "RunnerExit": the runner exited without being asked to.
void reportRunnerExit(const QString &description, int restarts);
// "RunnerUnresponsive": the watchdog restarted the runner ("startup timeout", "unresponsive").
void reportRunnerWatchdog(const QString &reason, int restarts);
// "RunnerError": only a server error of status 500 or above; every other error is ignored.
void reportRunner(const RunnerError &error);

// Where built reports go: the application hands them to the cloud's client error reporter; with
// no delivery installed they are dropped. Tests install their own to see what would be sent.
using Delivery = std::function<void(const ClientErrorReport &)>;
void setDelivery(Delivery delivery);

} // namespace Pelorin::ErrorReporting
