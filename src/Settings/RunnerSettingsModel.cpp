/*
 * Hands out the pane's editable values as bindings to where they live, the supervisor for the
 * connection mode and the defaults store for the other two, so each call builds a fresh binding
 * and no copy can go stale.
 */
#include "Settings/RunnerSettingsModel.h"

#include "AppModel/AppModel.h"
#include "AppModel/Notifier.h"
#include "Runner/RunnerLocator.h"
#include "Settings/RunnerSettingsText.h"

namespace Pelorin {

RunnerSettingsModel::RunnerSettingsModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
{ }

PaneChoice<RunnerSupervisor::ConnectionMode> RunnerSettingsModel::connectionMode() const
{
    using Mode = RunnerSupervisor::ConnectionMode;
    QList<std::pair<Mode, QString>> options;
    // The order here is the order of the choices offered.
    for (Mode mode : { Mode::Automatic, Mode::AttachOnly })
        options.append({ mode, RunnerSettingsText::connectionMode(mode) });
    // Reading, writing and change notice all go through the supervisor, which stays the one owner
    // of the mode.
    return { PaneValue<Mode>::member(&m_app.supervisor(), &RunnerSupervisor::connectionMode,
                 &RunnerSupervisor::setConnectionMode, &RunnerSupervisor::changed),
        options };
}

PaneValue<QString> RunnerSettingsModel::overridePath() const
{
    return PaneValue<QString>::setting(m_app.defaults(), RunnerLocator::runnerPathOverride);
}

PaneValue<bool> RunnerSettingsModel::notificationsEnabled() const
{
    return PaneValue<bool>::setting(m_app.defaults(), Notifier::notificationsEnabledSetting);
}

QString RunnerSettingsModel::executable() const
{
    // The override is read anew at each call, but it matters only while the supervisor has no
    // description.
    return RunnerSettingsText::executable(m_app.supervisor().executableDescription(), overridePath().get());
}

} // namespace Pelorin

#include "moc_RunnerSettingsModel.cpp"
