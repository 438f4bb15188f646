#pragma once
// The Runner pane's values: how the application connects to the runner (kept by the supervisor),
// another runner executable and the finished-run notifications (both store keys). Everything else
// the pane shows it reads from the supervisor, the event stream and the notifier. Holds no state.
#include "Panes/PaneValue.h"
#include "Runner/RunnerSupervisor.h"

#include <QObject>

namespace Pelorin {

class AppModel;

class RunnerSettingsModel : public QObject
{
    Q_OBJECT
public:
    explicit RunnerSettingsModel(AppModel &app, QObject *parent = nullptr);

    // Automatic, then attach only. Stored at once; the supervisor acts on it at its next start.
    PaneChoice<RunnerSupervisor::ConnectionMode> connectionMode() const;
    // Stored as typed: the locator passes over a path that names no executable file.
    PaneValue<QString> overridePath() const;
    PaneValue<bool> notificationsEnabled() const;
    // What runs, or what the next launch would use with the current override.
    QString executable() const;

private:
    AppModel &m_app;
};

} // namespace Pelorin
