#pragma once
// The application: owns the root model for the whole process, builds the main and settings
// windows on demand, keeps the tray item and its panel, runs the launch sequence and decides every
// quit. It is the model's window host. Main thread; one instance per process.
//
// Quitting: Ctrl+Q, the tray's Quit, SIGTERM/SIGINT and the session's end all reach requestQuit().
// The answer is Now (exit at once), Cancel, or Later: the managed runner is stopped and the event
// stream disconnected first, then the application exits. While that runs, a further request exits
// at once after killing a managed runner's process group, so no runner outlives us unowned. But for
// a signal, the page on screen first asks about its own unsaved edits (Cancel while it asks; the quit
// goes on once the user lets them go), then the unsaved-workflow alert asks.
#include "App/PelorinCommands.h"
#include "AppModel/AppModel.h"
#include "AppModel/AppServices.h"
#include "AppModel/QuitPrompt.h"
#include "Shared/Clock.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>

class QSessionManager;

namespace Pelorin {

class AppModel;
class HangWatchdog;
class MainWindow;
class MenuBarContent;
class MenuBarLabel;
class SettingsWindow;
class TrayPanel;

class PelorinApp : public QObject, public WindowHost, public ShellActions
{
    Q_OBJECT
public:
    enum class QuitSource { User, Signal, Session };
    enum class QuitReply { Now, Cancel, Later };

    struct Options
    {
        Clock *clock = &Clock::system();
        // Whether the desktop shows tray items; nothing: ask Qt.
        std::optional<bool> trayAvailable;
        // Shows the unsaved-edits alert and returns the chosen outcome; empty: a QMessageBox.
        std::function<QuitPrompt::Outcome(const QuitPrompt &)> askQuit;
        // Ends the event loop; empty: QCoreApplication::quit().
        std::function<void()> exitApplication;
        // Posts notifications to the desktop's server on the session bus.
        bool desktopNotifications = true;
        // Turns earlier crash records into reports at launch and watches for hangs.
        bool collectCrashes = true;
        // Runs the report of earlier crashes; empty: the crash collection's own.
        std::function<void(bool enabled)> reportEarlierCrashes;
    };

    static constexpr std::chrono::seconds errorReportingDelay { 1 };
    // Fusion with our light or dark palette; System follows the desktop's colour scheme.
    static void applyAppearance(Appearance appearance);
    static constexpr std::chrono::seconds crashReportDelay { 3 };
    // The runner's link and the earlier crash records wait for the first frame, or this when that
    // frame is never painted.
    static constexpr std::chrono::seconds firstPaintLimit { 1 };

    explicit PelorinApp(std::unique_ptr<AppModel> model);
    PelorinApp(std::unique_ptr<AppModel> model, Options options);
    ~PelorinApp() override;

    AppModel &model() const { return *m_model; }
    PelorinCommands &commands() const { return *m_commands; }
    MenuBarLabel &label() const { return *m_label; }
    // The tray's panel (a popup at the tray, or the window shown while "main" is closed without a
    // tray host), built on first use.
    QWidget *panel();
    MenuBarContent *panelContent()
    {
        ensurePanel();
        return m_content;
    }
    Pelorin::MainWindow *mainWindowWidget() const;
    SettingsWindow *settingsWindow() const;
    bool isTerminating() const { return m_terminating; }

    // Where this process records a fatal signal (CrashRecorder), under the XDG data home.
    static QString crashRecordFolder();

    // The launch sequence: diagnostics, error reporting (after 1 s), the report of earlier crashes
    // (after 3 s), the model's launch, then the main window. Nothing here waits.
    void launch();

    QuitReply requestQuit(QuitSource source);
    // The session is ending (QGuiApplication::commitDataRequest).
    void commitData(QSessionManager &manager);

    // Shows the panel near `anchor` (the tray item's centre or the cursor).
    void showPanel(QPoint anchor);

    // WindowHost
    WindowHost::MainWindow mainWindow() const override;
    void showMainWindow(bool activate) override;
    void activateApplication() override;
    bool isApplicationActive() const override;
    void requestAttention() override;

    // ShellActions
    void openMainWindow() override;
    void openSettings() override;
    void quit() override;
    void showAbout() override;
    void exportDiagnostics() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // The shutdown finished (runner stopped, events disconnected) and the application exits.
    void exiting();
    // Once, on the turn after the main window's first paint: work that the first frame does not show
    // can start.
    void mainWindowPainted();

private:
    void beginShutdown();
    QCoro::Task<> shutdown();
    QCoro::Task<> saveThenQuit();
    void killManagedRunner();
    void exitNow();
    void goTo(SidebarItem item);
    void syncNoTrayPanel();
    TrayPanel *ensurePanel();
    void reportEarlierCrashesLater();
    void afterFirstPaint();

    std::unique_ptr<AppModel> m_model;
    Options m_options;
    HangWatchdog *m_watchdog = nullptr;
    bool m_trayAvailable = false;
    bool m_terminating = false;
    CancellationSource m_delayedStarts; // the delayed install and crash report end with the application
    bool m_exited = false;
    bool m_mainPainted = false;
    PelorinCommands *m_commands = nullptr;
    MenuBarLabel *m_label = nullptr;
    TrayPanel *m_panel = nullptr;
    MenuBarContent *m_content = nullptr;
    QPointer<Pelorin::MainWindow> m_main;
    QByteArray m_mainGeometry; // of the main window when last closed
    QPointer<SettingsWindow> m_settings;
};

} // namespace Pelorin
