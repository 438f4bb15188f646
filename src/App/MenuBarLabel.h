#pragma once
// The tray item: the runner's state as a symbol and the number of running jobs drawn into the
// icon. Lives from launch to quit. Without a tray host on the desktop there is no icon and the
// shell shows the panel as a window instead (PelorinApp). Main thread.
#include "Runner/RunnerSupervisor.h"

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <functional>

class QSystemTrayIcon;

namespace Pelorin {

class AppModel;

class MenuBarLabel : public QObject
{
    Q_OBJECT
public:
    // Installs `openMainWindow` on the model now and whenever the tray item is shown again.
    MenuBarLabel(
        AppModel &model, std::function<void()> openMainWindow, bool useTray, QObject *parent = nullptr);

    // "eye.circle.fill", "eye.circle", "circle.dotted", "exclamationmark.triangle", "eye.slash".
    static QString symbol(RunnerSupervisor::Phase::Kind phase, int runningJobs);
    QString symbol() const;
    // The job count shown beside the symbol; empty with no job.
    QString text() const;
    // The symbol with the count drawn in; `size` in device-independent pixels.
    static QIcon icon(const QString &symbol, const QString &text, const QColor &color, int size = 32);

    QSystemTrayIcon *trayIcon() const { return m_tray; }

Q_SIGNALS:
    // The user clicked the tray item; `anchor` is the item's centre, else the cursor.
    void clicked(QPoint anchor);

private:
    void refresh();

    AppModel &m_model;
    std::function<void()> m_openMainWindow;
    QSystemTrayIcon *m_tray = nullptr;
};

} // namespace Pelorin
