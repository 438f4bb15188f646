/*
 * Words the side panel's app switcher, account rows and runner row from values the caller passes
 * in. No state is kept, and the time comes in as an argument, so the same input gives the same
 * liveness. currentApp returns the optional app that switcherTitle and switcherTooltip take, and
 * switcherEntry asks isLive whether to add the dot. App names, emails and user names go in through
 * OutsideText or their own row() and shown() forms.
 */
#include "App/SidebarText.h"

#include "Shared/CountedWords.h"
#include "Shared/OutsideText.h"

#include <QLocale>

namespace Pelorin::SidebarText {

bool isLive(const std::optional<QDateTime> &lastSeenAt, const QDateTime &now)
{
    // The isValid check matters because msecsTo gives 0 for an invalid date, which would read as
    // live. For a time ahead of now the difference is negative and so passes.
    return lastSeenAt && lastSeenAt->isValid() && lastSeenAt->msecsTo(now) < 900'000;
}

std::optional<RGB> swatch(const QString &color)
{
    return hexRGB(color);
}

std::optional<MonitoredApp> currentApp(
    const QList<MonitoredApp> &apps, const std::optional<QString> &pinnedAppId)
{
    if (!pinnedAppId)
        return std::nullopt;
    for (const MonitoredApp &app : apps) {
        if (app.id == *pinnedAppId)
            return app;
    }
    return std::nullopt;
}

QString switcherTitle(const std::optional<MonitoredApp> &current)
{
    return current ? current->name.row() : QStringLiteral("All apps");
}

QString switcherTooltip(const std::optional<MonitoredApp> &current)
{
    return current ? OutsideText::sentence(QStringLiteral("Showing %1 · switch app"), current->name)
                   : QStringLiteral("Switch app");
}

ShownText switcherEntry(const MonitoredApp &app, const QDateTime &now)
{
    return isLive(app.lastSeenAt, now) ? OutsideText::sentence(QStringLiteral("%1  ●"), app.name)
                                       : app.name.row();
}

QString allAppsTitle(qsizetype count)
{
    return u"All " + counted(count, u"app", u"apps") + u" →";
}

QString accountTitle(bool creditsMode)
{
    return creditsMode ? QStringLiteral("Credits") : QStringLiteral("Pelorin Cloud");
}

QString accountSubtitle(const std::optional<Outside> &email, const std::optional<Outside> &name)
{
    // Presence decides, not content: an email that is set but empty still wins over the name.
    if (email)
        return email->shown();
    if (name)
        return name->shown();
    return QStringLiteral("Account");
}

QString balance(double amount)
{
    return PLFormat::credits(amount);
}

QString runnerTitle(const RunnerSupervisor::Phase &phase)
{
    return u"Runner " + phase.label().toLower();
}

QString runnerSubtitle(
    const RunnerSupervisor::Phase &phase, RunnerSupervisor::Ownership ownership, int port, int runningJobs)
{
    if (phase.kind() != RunnerSupervisor::Phase::Kind::Running)
        return u"127.0.0.1:" + QString::number(port);
    const QString owner = ownership == RunnerSupervisor::Ownership::Managed ? QStringLiteral("Managed")
                                                                            : QStringLiteral("Attached");
    return owner + u" · :" + QString::number(port) + u" · " + QString::number(runningJobs) + u" running";
}

QString runnerTooltip(const std::optional<QString> &executableDescription, int port)
{
    return executableDescription ? *executableDescription
                                 : u"Local runner on 127.0.0.1:" + QString::number(port);
}

} // namespace Pelorin::SidebarText
