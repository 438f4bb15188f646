/*
 * Turns runner and event stream states into the wording shown to the user; each function depends
 * on its arguments alone, except that the executable text may need a lookup by the locator.
 */
#include "Settings/RunnerSettingsText.h"

#include "Runner/RunnerLocator.h"
#include "Shared/Outside.h"

using namespace Qt::StringLiterals;

namespace Pelorin::RunnerSettingsText {

QString ownership(RunnerSupervisor::Ownership ownership)
{
    switch (ownership) {
    case RunnerSupervisor::Ownership::Managed:
        return u"Managed by this app"_s;
    case RunnerSupervisor::Ownership::Attached:
        return u"Attached to an existing runner"_s;
    // None leaves the switch and shares the final return with any value outside the enumeration.
    case RunnerSupervisor::Ownership::None:
        break;
    }
    return u"Not connected"_s;
}

QString health(const RunnerHealth &health)
{
    return OutsideText::sentence(
        u"%1 · database %2 · %3 active runs"_s, health.status, health.database, health.activeRuns);
}

QString liveEvents(EventStream::State state, qint64 eventCount)
{
    if (state == EventStream::State::connected)
        return u"Connected ("_s % QString::number(eventCount) % u" received)"_s;
    // Every state other than connected reads the same, and the event count is then left out.
    return u"Disconnected"_s;
}

QString connectionMode(RunnerSupervisor::ConnectionMode mode)
{
    if (mode == RunnerSupervisor::ConnectionMode::AttachOnly)
        return u"Attach only (development: run the runner yourself)"_s;
    return u"Attach if running, otherwise launch the bundled runner"_s;
}

QString executable(const std::optional<QString> &description, const QString &pathOverride)
{
    // A description from the supervisor wins, so a changed override does not alter the text while
    // one is present. The lookup runs only without it.
    if (description)
        return *description;
    if (const auto found = RunnerLocator::resolve(pathOverride))
        return found->source % u": "_s % found->executable;
    return u"Not found"_s;
}

} // namespace Pelorin::RunnerSettingsText
