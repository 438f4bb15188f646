#include "App/PelorinMain.h"

#include "App/PelorinApp.h"
#include "AppModel/AppModel.h"
#include "AppModel/ErrorReportingInstall.h"
#include "PelorinKit/ClientErrorReporter.h"
#include "PelorinKit/CloudSession.h"
#include "Platform/CrashRecorder.h"
#include "Platform/FontconfigWarmup.h"
#include "Platform/QuitSignals.h"
#include "Platform/SecretServiceKeychain.h"
#include "Platform/SingleInstance.h"
#include "Shared/UserDefaults.h"

#include <QDesktopServices>
#include <QSessionManager>
#include <QTimer>

namespace Pelorin {

namespace {
constexpr std::chrono::seconds keychainHoldLimit { 1 };
} // namespace

int runPelorin(QApplication &app, const std::function<void(PelorinApp &)> &launched)
{
    // A launch by the scheme handler hands its pelorin: URL to the running instance and ends here.
    SingleInstance instance;
    if (instance.start(app.arguments()) == SingleInstance::Role::Forwarded)
        return 0;

    CrashRecorder::install(PelorinApp::crashRecordFolder());
    ErrorReporting::prepare(
        [] { return UserDefaults::standard().get(errorReportsEnabled); }, ClientErrorReporter::shared());
    QuitSignals quitSignals;

    // The secret store's libraries load with its first job: after the first window is on screen,
    // or a little later when that window is never painted.
    SecretServiceKeychain::hold();
    QTimer::singleShot(keychainHoldLimit, &SecretServiceKeychain::release);

    AppModel::Dependencies deps = AppModel::configured();
    deps.applyAppearance = PelorinApp::applyAppearance;
    deps.openBrowser = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    deps.openExternal = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    PelorinApp shell(std::make_unique<AppModel>(std::move(deps)));

    auto open = [&shell](const QUrl &url) {
        if (url.host() == u"auth")
            shell.model().cloud().handleCallback(url);
        else
            shell.model().open(url);
    };
    QObject::connect(&shell, &PelorinApp::mainWindowPainted, &SecretServiceKeychain::release);
    // Fontconfig's start-up worker has long finished by then.
    QObject::connect(&shell, &PelorinApp::mainWindowPainted, &FontconfigWarmup::wait);
    QObject::connect(&instance, &SingleInstance::urlReceived, &shell, open);
    QObject::connect(
        &instance, &SingleInstance::activationRequested, &shell, [&shell] { shell.showMainWindow(true); });
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &shell,
        [&shell] { shell.requestQuit(PelorinApp::QuitSource::Signal); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &shell,
        [&shell](QSessionManager &manager) { shell.commitData(manager); });

    shell.launch();
    if (launched)
        launched(shell);
    if (const QUrl url = SingleInstance::urlArgument(app.arguments()); url.isValid() && !url.isEmpty())
        open(url);
    const int status = app.exec();
    CrashRecorder::uninstall();
    return status;
}

} // namespace Pelorin
