#pragma once
// The Permissions pane's two flags, read from the desktop when the pane is shown and every two
// seconds while it stays on screen. Requests change nothing here: the next read shows the outcome.
//
// Main thread only. start() begins (or restarts, with an immediate read) the loop; stop() and
// destruction end it. changed() fires only when a flag changes value.
#include "Platform/PlatformPermissions.h"
#include "Shared/Clock.h"
#include "Shared/TaskRunner.h"

#include <QObject>
#include <chrono>

namespace Pelorin {

class PermissionsModel : public QObject
{
    Q_OBJECT
public:
    using Permission = PlatformPermissions::Permission;
    static constexpr std::chrono::seconds refreshInterval { 2 };

    // `platform` and `clock` must outlive the model.
    PermissionsModel(PlatformPermissions &platform, Clock &clock, QObject *parent = nullptr);

    bool isGranted(Permission permission) const
    {
        return permission == Permission::Accessibility ? m_accessibility : m_screenRecording;
    }
    // Whether a first read has completed since start().
    bool hasRead() const { return m_read; }

    void start();
    void stop() { m_loop.cancel(); }
    bool isRunning() const { return m_loop.isRunning(); }

    void request(Permission permission) { m_platform.request(permission); }
    void openSettings(Permission permission) { m_platform.openSettings(permission); }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> poll(CancellationToken cancel);

    PlatformPermissions &m_platform;
    Clock &m_clock;
    bool m_accessibility = false;
    bool m_screenRecording = false;
    bool m_read = false;
    TaskRunner m_loop;
};

} // namespace Pelorin
