#pragma once
// The texts of the Runner pane, from the values the supervisor and the event stream publish.
// Pure functions, except executable(), which looks at the file system through the locator.
#include "Runner/EventStream.h"
#include "Runner/RunnerHealth.h"
#include "Runner/RunnerSupervisor.h"

#include <QString>
#include <optional>

namespace Pelorin::RunnerSettingsText {

// "Managed by this app", "Attached to an existing runner", "Not connected".
QString ownership(RunnerSupervisor::Ownership ownership);
// "ok · database connected · 2 active runs".
QString health(const RunnerHealth &health);
// "Connected (12 received)" while connected, "Disconnected" otherwise.
QString liveEvents(EventStream::State state, qint64 eventCount);
// The connection picker's label of a mode.
QString connectionMode(RunnerSupervisor::ConnectionMode mode);
// The supervisor's description of the runner it launched or attached to; before it has one, what
// the next launch would use with `pathOverride` ("Settings override: /opt/runner"), or "Not found".
QString executable(const std::optional<QString> &description, const QString &pathOverride);

} // namespace Pelorin::RunnerSettingsText
