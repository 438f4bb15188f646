// The application as main() runs it, with one of its modal dialogs or sheets opened once the
// runner is healthy. Prints "modal <class>: <title and texts>" when the dialog is up, so a test can then end
// the process as the session would.
//
// Usage: pelorin-modal-app <about|update|diagnostics|recovery-key|recovery-key-save|setup-wizard|
//                          desktop-approval|workflow-approval>
#include "App/PelorinApp.h"
#include "App/PelorinMain.h"
#include "AppModel/AppModel.h"
#include "Approvals/DesktopConfirmationCenter.h"
#include "Approvals/WFPendingConfirmation.h"
#include "Approvals/WorkflowConfirmationCenter.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerEvent.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/JSONValue.h"
#include "Update/AppUpdater.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

JSONValue parsed(QByteArrayView text)
{
    return JSONValue::parse(text).value_or(JSONValue());
}

void open(PelorinApp &shell, const QString &which)
{
    AppModel &model = shell.model();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (which == u"about") {
        shell.showAbout();
    } else if (which == u"update") {
        UpdateCheckResult result;
        result.outcome = UpdateCheckResult::Outcome::Available;
        result.version = Outside(u"99.0"_s);
        result.page = QUrl(u"https://pelorin.invalid/releases"_s);
        Q_EMIT model.updater().checkFinished(result);
    } else if (which == u"diagnostics") {
        shell.exportDiagnostics();
    } else if (which == u"recovery-key" || which == u"recovery-key-save") {
        model.auth().setPendingRecoveryKey(u"ABCD-EFGH-IJKL-MNOP"_s);
        if (which == u"recovery-key-save") {
            // The file panel opens over the sheet, inside the button's click.
            QTimer::singleShot(200, [] {
                for (auto *button : QApplication::activeModalWidget()->findChildren<QPushButton *>()) {
                    if (button->text().startsWith(u"Save to File"))
                        button->click();
                }
            });
        }
    } else if (which == u"setup-wizard") {
        model.auth().setState(RunnerAuth::State::signedIn(u"Ada"_s));
        model.auth().setOnboardingActive(true);
    } else if (which == u"desktop-approval") {
        if (!model.desktopConfirmations().pending().isEmpty())
            return;
        model.desktopConfirmations().receive(RunnerEvent::fromPayload(
            parsed(R"({"type":"desktop_confirmation_required","token":"t","action":"click"})"), now));
    } else if (which == u"workflow-approval") {
        if (!model.workflowConfirmations().pending().isEmpty())
            return;
        model.workflowConfirmations().add(WFPendingConfirmation::fromEvent(
            u"run-1"_s, parsed(R"({"stepIndex":0,"plan":{"action":"click"}})"), now));
    } else {
        std::fprintf(stderr, "unknown dialog %s\n", qPrintable(which));
        std::exit(2);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Pelorin"_s);
    QApplication::setOrganizationDomain(u"pelorin.ai"_s);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString which = app.arguments().value(1);

    return runPelorin(app, [which](PelorinApp &shell) {
        auto *watch = new QTimer(&shell);
        watch->setInterval(50);
        bool opened = false;
        QObject::connect(watch, &QTimer::timeout, &shell, [&shell, which, watch, opened]() mutable {
            if (!opened) {
                if (shell.model().supervisor().phase().kind() != RunnerSupervisor::Phase::Kind::Running)
                    return;
                opened = true;
                // From a fresh turn: a dialog that runs its own event loop returns only when closed.
                QTimer::singleShot(0, &shell, [&shell, which] { open(shell, which); });
                return;
            }
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) {
                // The runner's first answers may replace an approval received before them.
                if (which.endsWith(u"-approval"))
                    open(shell, which);
                return;
            }
            // The save panel opens over the recovery key sheet: wait for the panel itself.
            if (which == u"recovery-key-save" && !modal->inherits("QFileDialog"))
                return;
            QStringList texts { modal->windowTitle() };
            for (auto *label : modal->findChildren<QLabel *>())
                texts.append(label->text().left(60));
            std::printf("modal %s: %s\n", modal->metaObject()->className(), qPrintable(texts.join(u" | ")));
            std::fflush(stdout);
            watch->stop();
        });
        watch->start();
    });
}
