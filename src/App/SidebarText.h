#pragma once
// What the side panel's cloud pieces and footer show, as pure functions of the model's values.
#include "PelorinKit/MonitoredApp.h"
#include "PelorinKit/PLFormat.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace Pelorin::SidebarText {

inline constexpr int appListLimit = 8;

// Reported within the last 15 minutes (exactly 900 s is not live; a future time is).
bool isLive(const std::optional<QDateTime> &lastSeenAt, const QDateTime &now);
// The app's colour, or nothing where the accent colour stands in.
std::optional<RGB> swatch(const QString &color);
// The first app with the pinned id; nothing when none is pinned or it is not in the list.
std::optional<MonitoredApp> currentApp(
    const QList<MonitoredApp> &apps, const std::optional<QString> &pinnedAppId);
QString switcherTitle(const std::optional<MonitoredApp> &current); // name or "All apps"
QString switcherTooltip(const std::optional<MonitoredApp> &current);
// A switcher menu entry: the name, then two spaces and "●" when live.
ShownText switcherEntry(const MonitoredApp &app, const QDateTime &now);
QString allAppsTitle(qsizetype count); // "All 9 apps →"

// Footer.
QString accountTitle(bool creditsMode); // "Credits" or "Pelorin Cloud"
QString accountSubtitle(const std::optional<Outside> &email, const std::optional<Outside> &name);
QString balance(double amount); // 0 to 2 fraction digits, the current locale
QString runnerTitle(const RunnerSupervisor::Phase &phase); // "Runner running"
QString runnerSubtitle(
    const RunnerSupervisor::Phase &phase, RunnerSupervisor::Ownership ownership, int port, int runningJobs);
QString runnerTooltip(const std::optional<QString> &executableDescription, int port);

} // namespace Pelorin::SidebarText
