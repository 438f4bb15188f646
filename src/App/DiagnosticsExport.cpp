/*
 * Takes what it needs from the model, has the report written on a worker thread, then asks for a
 * target, copies the report there and shows the copy. Asking, showing an error and showing the
 * copy each go to their hook when it is set, otherwise to a dialog, an alert or the file manager.
 * A failed write or copy ends in fail(); an empty target ends the export silently.
 */
#include "App/DiagnosticsExport.h"

#include "AppModel/AppModel.h"
#include "AppModel/DiagnosticsReport.h"
#include "PelorinKit/CloudSession.h"
#include "Platform/FileReveal.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/Log.h"
#include "Widgets/PlainMessageBox.h"

#include <QCoroFuture>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>
#include <QtConcurrentRun>

#include <memory>

namespace Pelorin {

namespace {

void fail(const QString &reason, const DiagnosticsExportHooks &hooks, QWidget *parent)
{
    Log::app().error(u"Diagnostics export failed: " % reason);
    if (hooks.showError)
        hooks.showError(reason);
    else {
        // The reason is the system's or the runner's words: plain text.
        const std::unique_ptr<QMessageBox> box(plainMessageBox(parent, QMessageBox::Critical,
            ShownText::ours(QStringLiteral("The diagnostics report couldn't be saved.")),
            Outside(reason).detail()));
        box->setWindowTitle(QStringLiteral("Export Diagnostics"));
        box->exec();
    }
}

} // namespace

QCoro::Task<> exportDiagnostics(AppModel &model, QWidget *parent, DiagnosticsExportHooks hooks)
{
    // Read before the await, on the calling thread: the worker gets its own strings and never
    // touches the model.
    const QString appendix = Diagnostics::runnerAppendix(model.supervisor().logs().exportText());
    const auto user = model.cloud().user();
    const std::optional<QString> userID = user ? std::optional<QString>(user->id.wire()) : std::nullopt;
    // The window may be closed while the worker runs. The guard is then null, and so is the parent
    // taken from it after the await.
    QPointer guard(parent);
    // Reading the log and crash reports and redacting them all takes a while on a long launch.
    // Named, not awaited as a temporary: see Gcc12Coroutines.h.
    QFuture<std::expected<QString, QString>> writing
        = QtConcurrent::run([userID, appendix] { return Diagnostics::reportFile(userID, {}, appendix); });
    const std::expected<QString, QString> written = co_await writing;
    parent = guard;
    if (!written) {
        fail(written.error(), hooks, parent);
        co_return;
    }
    const QString name = QFileInfo(*written).fileName();
    QString target;
    if (hooks.chooseLocation) {
        target = hooks.chooseLocation(name);
    } else {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        target = QFileDialog::getSaveFileName(parent, QStringLiteral("Export Diagnostics"),
            QDir(documents).filePath(name), QStringLiteral("Plain text (*.txt)"));
    }
    if (target.isEmpty())
        co_return;
    // QFile::copy refuses to overwrite, so a file already at the chosen place has to go first.
    // When there is none, this does nothing and its result doesn't matter.
    QFile::remove(target);
    QFile source(*written);
    if (!source.copy(target)) {
        fail(source.errorString(), hooks, parent);
        co_return;
    }
    if (hooks.reveal) {
        hooks.reveal(target);
        co_return;
    }
    const QString folder = QFileInfo(target).absolutePath();
    revealFile(target, [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
}

} // namespace Pelorin
