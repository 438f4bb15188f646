#pragma once
// What the Permissions pane asks of the desktop: whether the two permissions desktop automation
// needs are held, a way to ask for each, and the desktop's settings for each. The pane holds one
// through this interface, so tests give it a fake.
//
// Main thread only. The answers of the two reads may come on a later turn of the event loop; a
// read never fails (a desktop that cannot tell counts as "not granted"). A cancelled read ends at
// once, as "not granted": its answer may take seconds, and nothing of it may outlive the pane that
// asked. After a read has been awaited, the coroutine touches nothing of the object, so an owner
// may destroy it meanwhile.
#include "Shared/Cancellation.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace Pelorin {

class PlatformPermissions
{
public:
    enum class Permission { Accessibility, ScreenRecording };

    virtual ~PlatformPermissions() = default;

    virtual QCoro::Task<bool> isGranted(Permission permission, CancellationToken cancel) = 0;
    // Asks the desktop for the permission; the outcome shows only through later reads.
    virtual void request(Permission permission) = 0;
    // Starts the desktop's settings program on the matching page; does nothing on a desktop
    // whose settings program we do not know.
    virtual void openSettings(Permission permission) = 0;

    // The layer of this Linux desktop (AT-SPI, the ScreenCast portal, XDG_CURRENT_DESKTOP).
    static std::unique_ptr<PlatformPermissions> forThisDesktop();
};

// A program and its arguments; never a shell string.
struct SettingsCommand
{
    QString program; // looked up in PATH
    QStringList arguments;
    friend bool operator==(const SettingsCommand &, const SettingsCommand &) = default;
};

// The settings program for `permission` under `currentDesktop` (XDG_CURRENT_DESKTOP: names
// separated by ':', the first known one wins, case ignored); none for a desktop we do not know.
std::optional<SettingsCommand> settingsCommand(
    const QString &currentDesktop, PlatformPermissions::Permission permission);

} // namespace Pelorin
