#include "App/PelorinApp.h"
#include "Shared/OutsideText.h"

#include "App/DiagnosticsExport.h"
#include "App/MainWindow.h"
#include "App/MenuBarContent.h"
#include "App/MenuBarLabel.h"
#include "AppModel/AppModel.h"
#include "AppModel/CrashReports.h"
#include "AppModel/ErrorReportingInstall.h"
#include "AppModel/Notifier.h"
#include "PelorinKit/ClientErrorReporter.h"
#include "PelorinKit/CloudSession.h"
#include "Platform/CrashRecorder.h"
#include "Platform/HangWatchdog.h"
#include "Runner/ErrorReporting.h"
#include "Runner/EventStream.h"
#include "Shared/AppInfo.h"
#include "Shared/Log.h"
#include "Shared/TaskRunner.h"
#include "Update/AppUpdater.h"
#include "Widgets/PlainMessageBox.h"
#include "Widgets/SystemColorScheme.h"
#include "Widgets/Theme.h"
#include "WorkflowEditor/WFEditorDrafts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

#include <csignal>

namespace Pelorin {

// The tray's panel as a top-level: a popup at the tray, or a normal window without a tray host,
// whose closing asks to quit.
class TrayPanel : public QWidget
{
public:
    TrayPanel(bool popup, std::function<bool()> onClose)
        : QWidget(nullptr, popup ? Qt::Popup : Qt::Window)
        , m_onClose(std::move(onClose))
    {
        setObjectName(QStringLiteral("trayPanel"));
        setWindowTitle(QStringLiteral("Pelorin"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (m_onClose && !m_onClose())
            event->ignore();
    }

private:
    std::function<bool()> m_onClose;
};

PelorinApp::PelorinApp(std::unique_ptr<AppModel> model)
    : PelorinApp(std::move(model), Options {})
{ }

PelorinApp::PelorinApp(std::unique_ptr<AppModel> model, Options options)
    : m_model(std::move(model))
    , m_options(std::move(options))
{
    m_trayAvailable = m_options.trayAvailable.value_or(QSystemTrayIcon::isSystemTrayAvailable());
    m_model->setWindowHost(this);
    if (m_options.desktopNotifications)
        m_model->notifier().setService(new DesktopNotifications(QDBusConnection::sessionBus(), this));
    m_commands = new PelorinCommands(*m_model, *this, this);
    m_label = new MenuBarLabel(
        *m_model, [this] { openMainWindow(); }, m_trayAvailable, this);
    connect(m_label, &MenuBarLabel::clicked, this, &PelorinApp::showPanel);

    connect(&m_model->updater(), &AppUpdater::checkFinished, this, [this](const UpdateCheckResult &result) {
        if (!result.userInitiated && result.outcome != UpdateCheckResult::Outcome::Available)
            return;
        switch (result.outcome) {
        case UpdateCheckResult::Outcome::Available: {
            // The version and the page come from the feed: plain text, and only a web page opens.
            QMessageBox box(QMessageBox::Information, QStringLiteral("Software Update"),
                OutsideText::sentence(QStringLiteral("Pelorin %1 is available."), result.version),
                QMessageBox::Open | QMessageBox::Close);
            box.setTextFormat(Qt::PlainText);
            if (box.exec() == QMessageBox::Open)
                m_model->openInBrowser(result.page);
            break;
        }
        case UpdateCheckResult::Outcome::UpToDate:
            QMessageBox::information(nullptr, QStringLiteral("Software Update"),
                u"You're up to date. Pelorin " % AppInfo::version() % u" is the newest version.");
            break;
        case UpdateCheckResult::Outcome::Failed:
            QMessageBox::warning(nullptr, QStringLiteral("Software Update"),
                QStringLiteral("Couldn't check for updates. Try again later."));
            break;
        }
    });
}

PelorinApp::~PelorinApp()
{
    if (m_watchdog)
        m_watchdog->stop();
    delete m_main;
    delete m_settings;
    delete m_panel;
    m_model->setWindowHost(nullptr);
    m_model->openMainWindow = {};
}

void PelorinApp::applyAppearance(Appearance appearance)
{
    // Built on first use: the portal answers asynchronously and keeps telling us of changes.
    static SystemColorScheme *scheme = nullptr;
    static Appearance current = Appearance::System;
    current = appearance;
    if (!scheme) {
        scheme
            = new SystemColorScheme(QDBusConnection::sessionBus(), SystemColorScheme::defaultTimeout, qApp);
        QObject::connect(scheme, &SystemColorScheme::changed, qApp, [](bool dark) {
            if (current == Appearance::System)
                Theme::apply(dark);
        });
    }
    switch (appearance) {
    case Appearance::System:
        Theme::apply(scheme->isDark());
        break;
    case Appearance::Light:
        Theme::apply(false);
        break;
    case Appearance::Dark:
        Theme::apply(true);
        break;
    }
}

// Built when first shown: most launches never open it, and the first paint need not wait for it.
TrayPanel *PelorinApp::ensurePanel()
{
    if (m_panel)
        return m_panel;
    const bool popup = m_trayAvailable;
    m_panel = new TrayPanel(popup, [this, popup] {
        // The popup just hides; the window stands for the whole application, so closing it quits.
        if (popup || m_terminating)
            return true;
        return requestQuit(QuitSource::User) != QuitReply::Cancel;
    });
    MenuBarContent::Actions actions;
    actions.goTo = [this](SidebarItem item) { goTo(item); };
    actions.openMain = [this] {
        // A window the user closed comes back on its page; a first or open one goes to the overview.
        if (!m_main && !m_mainGeometry.isEmpty()) {
            openMainWindow();
            activateApplication();
        } else {
            goTo(SidebarItem::Overview);
        }
    };
    actions.askAgent = [this] {
        m_model->setAgentOpen(true);
        openMainWindow();
        activateApplication();
    };
    actions.openSettings = [this] { openSettings(); };
    actions.quit = [this] { quit(); };
    m_content = new MenuBarContent(*m_model, std::move(actions), m_panel);
    m_panel->layout()->addWidget(m_content);
    if (popup)
        connect(m_content, &MenuBarContent::commandTriggered, m_panel, &QWidget::hide);

    return m_panel;
}

MainWindow *PelorinApp::mainWindowWidget() const
{
    return m_main;
}

SettingsWindow *PelorinApp::settingsWindow() const
{
    return m_settings;
}

QWidget *PelorinApp::panel()
{
    return ensurePanel();
}

QString PelorinApp::crashRecordFolder()
{
    return SystemCrashReports::directory() + u"/Records";
}

void PelorinApp::launch()
{
    if (m_options.collectCrashes) {
        m_watchdog = new HangWatchdog(this);
        m_watchdog->onHang = [](qint64 silentMs) { CrashCollector::shared().hangStarted(silentMs); };
        connect(m_watchdog, &HangWatchdog::hangEnded, this, [](qint64 silentMs) {
            CrashCollector::shared().hangEnded(silentMs, ClientErrorReporter::shared());
        });
        m_watchdog->start();
    }
    Log::app().notice(u"Launch " % AppInfo::userAgent());
    ErrorReporting::install(m_model->cloud(), errorReportingDelay, *m_options.clock, m_delayedStarts.token());
    reportEarlierCrashesLater();
    m_model->launch(AppModel::RunnerBoot::Later);
    afterFirstPaint();
    openMainWindow();
}

// Work the first frame does not show. The runner's probe, its client and what its answer sets off:
// until the first health check answers, the shell shows no runner found yet either way. Earlier
// crash records: their reports go out only after crashReportDelay.
void PelorinApp::afterFirstPaint()
{
    auto done = std::make_shared<bool>(false);
    auto work = [this, done] {
        if (std::exchange(*done, true))
            return;
        if (m_options.collectCrashes) {
            const CrashRecorder::ReportHeader header { AppInfo::bundleID(), AppInfo::version(),
                AppInfo::build(), AppInfo::osVersion(), SystemCrashReports::executableName() };
            CrashRecorder::collect(crashRecordFolder(), SystemCrashReports::directory(), header);
        }
        m_model->supervisor().boot();
    };
    connect(this, &PelorinApp::mainWindowPainted, this, work);
    auto later = [](Clock *clock, std::function<void()> work, CancellationToken cancel) -> QCoro::Task<> {
        if (co_await clock->sleep(firstPaintLimit, cancel))
            work();
    };
    detach(later(m_options.clock, work, m_delayedStarts.token()));
}

void PelorinApp::reportEarlierCrashesLater()
{
    auto report = m_options.reportEarlierCrashes;
    if (!report && m_options.collectCrashes) {
        report = [defaults = &m_model->defaults(), clock = m_options.clock](bool enabled) {
            SystemCrashReports::ReportContext context;
            context.defaults = defaults;
            context.clock = clock;
            detach(SystemCrashReports::reportNew(enabled, std::move(context)));
        };
    }
    if (!report)
        return;
    auto later
        = [](Clock *clock, std::function<void(bool)> report, CancellationToken cancel) -> QCoro::Task<> {
        // Cancelled when the application ends first: the report's context goes with it.
        if (co_await clock->sleep(crashReportDelay, cancel))
            report(ErrorReporting::enabled());
    };
    detach(later(m_options.clock, std::move(report), m_delayedStarts.token()));
}

// ---- windows ----

WindowHost::MainWindow PelorinApp::mainWindow() const
{
    if (!m_main)
        return MainWindow::None;
    if (m_main->isMinimized())
        return MainWindow::Minimised;
    return m_main->isVisible() ? MainWindow::Visible : MainWindow::None;
}

void PelorinApp::showMainWindow(bool activate)
{
    if (!m_main) {
        openMainWindow();
    } else {
        if (m_main->isMinimized())
            m_main->showNormal();
        m_main->show();
        m_main->raise();
    }
    if (activate)
        activateApplication();
}

void PelorinApp::openMainWindow()
{
    if (!m_main) {
        m_main = new Pelorin::MainWindow(*m_model, *m_commands);
        // Opened again while we run, it comes back where and as large as it was closed.
        if (!m_mainGeometry.isEmpty())
            m_main->restoreGeometry(m_mainGeometry);
        m_main->installEventFilter(this);
        connect(
            m_main, &QObject::destroyed, this, [this] { syncNoTrayPanel(); }, Qt::QueuedConnection);
    }
    if (m_main->isMinimized())
        m_main->showNormal();
    m_main->show();
    m_main->raise();
    syncNoTrayPanel();
}

bool PelorinApp::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: the window's own teardown sends events while it is no longer a MainWindow.
    if (event->type() == QEvent::Close && watched == m_main)
        m_mainGeometry = m_main->saveGeometry();
    if (event->type() == QEvent::Paint && watched == m_main && !std::exchange(m_mainPainted, true))
        // Its children paint in this same pass: tell on the next turn.
        QTimer::singleShot(0, this, &PelorinApp::mainWindowPainted);
    return QObject::eventFilter(watched, event);
}

void PelorinApp::activateApplication()
{
    QWidget *window = m_main ? static_cast<QWidget *>(m_main) : m_panel;
    if (!window || !window->isVisible())
        return;
    window->activateWindow();
    // Wayland compositors may refuse to move focus; ask for attention instead.
    if (QGuiApplication::platformName().startsWith(u"wayland") && !window->isActiveWindow())
        QApplication::alert(window);
}

bool PelorinApp::isApplicationActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void PelorinApp::requestAttention()
{
    QWidget *window = m_main ? static_cast<QWidget *>(m_main) : m_panel;
    if (window)
        QApplication::alert(window, 0);
}

void PelorinApp::openSettings()
{
    if (!m_settings)
        m_settings = new SettingsWindow(*m_model, *m_commands);
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}

void PelorinApp::showAbout()
{
    QMessageBox::about(m_main, QStringLiteral("About Pelorin"),
        u"<b>Pelorin</b><br>Version " % AppInfo::version() % u" (" % AppInfo::build() % u")");
}

void PelorinApp::exportDiagnostics()
{
    detach(Pelorin::exportDiagnostics(*m_model, m_main));
}

void PelorinApp::goTo(SidebarItem item)
{
    m_model->setSelection(item);
    openMainWindow();
    activateApplication();
}

void PelorinApp::showPanel(QPoint anchor)
{
    ensurePanel();
    m_panel->adjustSize();
    const QSize size = m_panel->sizeHint();
    QScreen *screen = QGuiApplication::screenAt(anchor);
    const QRect area = screen ? screen->availableGeometry() : QRect(anchor, size);
    // Below a tray at the top of the screen, above one at the bottom.
    QPoint at(anchor.x() - size.width() / 2,
        anchor.y() < area.center().y() ? anchor.y() + 8 : anchor.y() - size.height() - 8);
    at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - size.width())));
    at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() - size.height())));
    m_panel->move(at);
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
}

// Without a tray host the panel stands in for the tray item while no main window is open, so the
// application never runs unseen.
void PelorinApp::syncNoTrayPanel()
{
    if (m_trayAvailable || m_terminating)
        return;
    if (!m_main)
        ensurePanel()->show();
    else if (m_panel)
        m_panel->hide();
}

// ---- quit ----

void PelorinApp::quit()
{
    if (requestQuit(QuitSource::User) == QuitReply::Now)
        exitNow();
}

PelorinApp::QuitReply PelorinApp::requestQuit(QuitSource source)
{
    if (m_terminating) {
        killManagedRunner();
        exitNow();
        return QuitReply::Now;
    }
    // Every unsaved edit (pages, sheets, popovers, in any window) asks first; once the user lets
    // them go, the quit goes on from here (without asking again).
    if (source != QuitSource::Signal) {
        QPointer self(this);
        if (m_model->edits().ask(EditGuard::Scope::everything(), [self, source] {
                if (self)
                    self->requestQuit(source);
            }))
            return QuitReply::Cancel;
    }
    // The signed-in runner account's drafts only: another account's are never offered for saving.
    const std::shared_ptr<WFEditorDrafts> drafts = WFEditorDrafts::of(m_model->auth());
    const QStringList titles = drafts->unsavedTitles();
    if (titles.isEmpty() || source == QuitSource::Signal) {
        beginShutdown();
        return QuitReply::Later;
    }

    auto *open = drafts->open();
    const bool canSave = open && open->isDirty && open->isDirty();
    const QuitPrompt prompt = QuitPrompt::build(titles, canSave);
    QuitPrompt::Outcome outcome = QuitPrompt::Outcome::Cancel;
    if (m_options.askQuit) {
        outcome = m_options.askQuit(prompt);
    } else {
        QMessageBox alert(
            QMessageBox::Warning, QStringLiteral("Pelorin"), prompt.message, QMessageBox::NoButton, m_main);
        alert.setTextFormat(Qt::PlainText);
        setPlainInformativeText(&alert, prompt.informative);
        QList<QAbstractButton *> buttons;
        for (qsizetype i = 0; i < prompt.buttons.size(); ++i) {
            const auto role = prompt.outcomes[i] == QuitPrompt::Outcome::Quit ? QMessageBox::DestructiveRole
                : prompt.outcomes[i] == QuitPrompt::Outcome::Save             ? QMessageBox::AcceptRole
                                                                              : QMessageBox::RejectRole;
            buttons.append(alert.addButton(prompt.buttons[i], role));
        }
        alert.setDefaultButton(static_cast<QPushButton *>(buttons.first()));
        alert.exec();
        // A signal's quit ended the alert's loop: the shutdown is under way.
        if (m_terminating)
            return QuitReply::Later;
        const auto chosen = buttons.indexOf(alert.clickedButton());
        if (chosen >= 0)
            outcome = prompt.outcomes[chosen];
    }

    switch (outcome) {
    case QuitPrompt::Outcome::Save:
        detach(saveThenQuit());
        return QuitReply::Later;
    case QuitPrompt::Outcome::Cancel:
        m_model->setSelection(SidebarItem::Workflows);
        m_model->showMainWindow(true);
        return QuitReply::Cancel;
    case QuitPrompt::Outcome::Quit:
        break;
    }
    beginShutdown();
    return QuitReply::Later;
}

void PelorinApp::commitData(QSessionManager &manager)
{
    const bool interactive = manager.allowsInteraction();
    const auto reply = requestQuit(interactive ? QuitSource::Session : QuitSource::Signal);
    if (interactive)
        manager.release();
    if (reply == QuitReply::Cancel)
        manager.cancel();
}

QCoro::Task<> PelorinApp::saveThenQuit()
{
    QPointer self(this);
    const std::shared_ptr<WFEditorDrafts> drafts = WFEditorDrafts::of(m_model->auth());
    auto *open = drafts->open();
    bool saved = false;
    if (open && open->save)
        saved = co_await open->save();
    if (!self)
        co_return;
    if (!saved) {
        m_model->showMainWindow(true);
        co_return;
    }
    beginShutdown();
}

void PelorinApp::beginShutdown()
{
    m_terminating = true;
    detach(shutdown());
}

QCoro::Task<> PelorinApp::shutdown()
{
    QPointer self(this);
    co_await m_model->supervisor().shutdownForQuit();
    if (!self)
        co_return;
    m_model->events().disconnect();
    exitNow();
}

void PelorinApp::killManagedRunner()
{
    const auto &supervisor = m_model->supervisor();
    if (supervisor.ownership() != RunnerSupervisor::Ownership::Managed)
        return;
    // The runner leads its own process group; the whole group goes.
    if (const auto pid = supervisor.pid(); pid && *pid > 1)
        ::kill(-pid_t(*pid), SIGKILL);
}

void PelorinApp::exitNow()
{
    if (m_exited)
        return;
    m_exited = true;
    Q_EMIT exiting();
    if (m_options.exitApplication)
        m_options.exitApplication();
    else
        // Not quit(): it first asks every window to close and gives up when a sheet refuses (the
        // recovery key's does), leaving the process running with its runner stopped. exit() also
        // ends the event loops of open dialogs, so any modal state ends here.
        QCoreApplication::exit(0);
}

} // namespace Pelorin

#include "moc_PelorinApp.cpp"
