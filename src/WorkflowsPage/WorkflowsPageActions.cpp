// The page's operations that change the library, call the runner or write files.
#include "WorkflowsPageModel.h"

#include "Runner/RunnerClient.h"
#include "Shared/JSONRecord.h"
#include "Shared/OutsideText.h"
#include "Workflows/WFRunner.h"
#include "Workflows/WorkflowJSON.h"

#include <QClipboard>
#include <QCoroFuture>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QtConcurrentRun>

namespace Pelorin {

namespace {

// The part of the runner's reply to a project creation that the page uses: saveProject() filters
// on this id, and leaves the filter alone when there is none.
struct CreatedProject
{
    std::optional<Outside> projectId;
    static constexpr FieldTable fields { field("projectId", &CreatedProject::projectId, Wire::Id {}) };
};

} // namespace

namespace {

// The singular is returned as it stands and needs no placeholder; any other count, zero included,
// fills %1 in the plural: 3 gives "Imported 3 workflows."
QString plural(qsizetype count, const QString &one, const QString &many)
{
    return count == 1 ? one : many.arg(count);
}

// Spaces and tabs only: a name's line breaks are the runner's to judge.
QString trimmedOfBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    // The range runs from begin up to, not including, end. Two blanks, "a b" and a tab stop at 2
    // and 5, giving "a b". For text of blanks alone begin reaches end, the second loop does
    // nothing and the result is empty.
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

// --- Running ------------------------------------------------------------------------------------

void WorkflowsPageModel::start(const WorkflowItem &item)
{
    // A workflow that declares inputs is not started here: its item is stored so the values can be
    // asked for first. Without inputs the run starts at once and nobody waits for its result.
    if (!item.inputs.isEmpty()) {
        setInputsFor(item);
        return;
    }
    detach(run(item, {}));
}

// Returns the failure text, which has also been shown as a warning, or nothing when the run
// started or the model is gone. The arguments are taken by value because the coroutine still uses
// them after it has been suspended.
QCoro::Task<std::optional<ShownText>> WorkflowsPageModel::run(
    WorkflowItem item, QMap<QString, JSONValue> inputs)
{
    // The model can be destroyed while a call is awaited. This pointer is checked after each
    // co_await before a member is touched; the other coroutines below follow the same pattern.
    QPointer self(this);
    const WFRunnerLink runner = m_host.runner();
    const auto startFailed = [&item](const ShownText &text) {
        return OutsideText::sentence(tr("Couldn't start \u201c%1\u201d: %2"), item.name, text);
    };
    auto definition = co_await m_library.definition(item, runner);
    if (!self)
        co_return std::nullopt;
    if (!definition) {
        const ShownText failed = startFailed(WFRunner::message(definition.error()));
        warn(failed);
        co_return failed;
    }
    // The result has two layers: an error means the definition couldn't be fetched, an empty value
    // means the fetch worked but there is no stored document. Each gets its own message.
    if (!*definition) {
        const ShownText failed = OutsideText::sentence(
            tr("The runner has no stored definition for \u201c%1\u201d. Import its JSON file to run it."),
            item.name);
        warn(failed);
        co_return failed;
    }
    QList<JSONValue::Member> body {
        { QStringLiteral("workflow"),
            WorkflowLibrary::runnerPayload(WorkflowLibrary::normalized(**definition)) },
    };
    // The "inputs" member is left out altogether when no values were given, so such a body holds
    // only "workflow".
    if (!inputs.isEmpty()) {
        QList<JSONValue::Member> values;
        for (auto it = inputs.cbegin(); it != inputs.cend(); ++it)
            values.append({ it.key(), it.value() });
        body.append({ QStringLiteral("inputs"), JSONValue::object(values) });
    }
    HttpRequest request { "POST", "/runs", {}, JSONValue::object(body) };
    auto reply = co_await WFRunner::get<IfObject<WFStartedRun>>(runner, std::move(request));
    if (!self)
        co_return std::nullopt;
    if (!reply) {
        const ShownText failed = startFailed(WFRunner::message(reply.error()));
        warn(failed);
        co_return failed;
    }
    // An accepted start whose reply carries no readable run id still counts as started; there is
    // just no run to open.
    if (reply->record && reply->record->runId)
        openRun(*reply->record->runId);
    co_return std::nullopt;
}

// --- Projects -----------------------------------------------------------------------------------

void WorkflowsPageModel::newProject()
{
    // The name is set before the sheet, so the sheet opens with an empty field and not with the
    // name of an earlier edit.
    setProjectName(QString());
    setProjectSheet(ProjectEdit::create());
}

void WorkflowsPageModel::renameProject(const WFProject &project)
{
    setProjectName(project.name.wire());
    setProjectSheet(ProjectEdit::renaming(project));
}

QCoro::Task<> WorkflowsPageModel::saveProject()
{
    QPointer self(this);
    // The name and the edit are copied first, because closing the sheet clears the edit. The sheet
    // closes in every case; a name of blanks only then ends here without a request.
    const QString name = trimmedOfBlanks(m_projectName);
    const std::optional<ProjectEdit> edit = m_projectSheet;
    setProjectSheet(std::nullopt);
    if (name.isEmpty() || !edit)
        co_return;
    const WFRunnerLink runner = m_host.runner();
    const JSONValue body = JSONValue::object({ { QStringLiteral("name"), JSONValue(name) } });
    HttpRequest request;
    // A rename carries the project it changes and is a PUT to that project's path; a new project
    // is a POST to the collection. Both send the same body.
    if (edit->rename)
        request
            = { "PUT", UrlPath::segments({ QStringLiteral("projects"), edit->rename->id.wire() }), {}, body };
    else
        request = { "POST", "/projects", {}, body };
    auto reply = co_await WFRunner::get<IfObject<CreatedProject>>(runner, std::move(request));
    if (!self)
        co_return;
    // An answer that doesn't read as a project made is still a save done.
    if (!reply && !reply.error().isUnreadableAnswer()) {
        warn(WFRunner::message(reply.error()));
        co_return;
    }
    co_await m_library.reloadProjects(runner);
    if (!self || edit->rename)
        co_return;
    // The new project is picked when the reply names it; the list shows it either way.
    if (reply && reply->record && reply->record->projectId)
        setProjectFilter(WFProjectFilter::project(reply->record->projectId->wire()));
}

void WorkflowsPageModel::confirmProjectDeletion()
{
    // Copied before the confirmation is cleared, since clearing it empties the member. With
    // nothing awaiting confirmation the call does nothing.
    const std::optional<WFProject> project = m_confirmDeleteProject;
    setConfirmDeleteProject(std::nullopt);
    if (project)
        detach(deleteProject(*project));
}

// The runner deletes the project first; only when it agrees are the workflows detached from it,
// the filter reset and the library loaded again. A refusal leaves the workflows as they were.
QCoro::Task<> WorkflowsPageModel::deleteProject(WFProject project)
{
    QPointer self(this);
    const WFRunnerLink runner = m_host.runner();
    // A project the runner gave no id has no path: the request is refused unsent.
    HttpRequest request { "DELETE", UrlPath::segments({ QStringLiteral("projects"), project.id.wire() }) };
    auto reply = co_await WFRunner::act(runner, std::move(request));
    if (!self)
        co_return;
    if (!reply) {
        const RunnerError &error = reply.error();
        // 409 is the HTTP status for a conflict; here it is reported as testing projects still in
        // the way, with the project's name. Other errors show the runner client's own message.
        if (error.isServer() && error.status() == 409)
            warn(OutsideText::sentence(
                tr("\u201c%1\u201d still has app or beta testing projects. Move or delete them first."),
                project.name));
        else
            warn(WFRunner::message(error));
        co_return;
    }
    // The loop works on a copy because the library's list can change while each update is awaited.
    const QList<WorkflowItem> snapshot = m_library.items();
    for (const WorkflowItem &item : snapshot) {
        if (item.projectId != project.id.key())
            continue;
        auto cleared = co_await m_library.setProject(std::nullopt, item, runner);
        if (!self)
            co_return;
        // A workflow left holding the deleted project's id is reported, not hidden.
        if (!cleared)
            warn(cleared.error());
    }
    // The deleted project can no longer be filtered on, so the list goes back to all projects
    // before the reload.
    setProjectFilter(WFProjectFilter::all());
    co_await m_library.load(runner);
}

// --- Import -------------------------------------------------------------------------------------

QCoro::Task<> WorkflowsPageModel::importFiles(QStringList paths)
{
    QPointer self(this);
    // No paths means nothing was picked, which ends quietly and without a message.
    if (paths.isEmpty())
        co_return;
    // Picked files may be large or hostile: they are read off the main thread, within the limits.
    auto future = QtConcurrent::run([paths] { return WorkflowLibrary::documents(paths); });
    const WorkflowLibrary::Imported imported = co_await future;
    if (!self)
        co_return;
    QStringList names;
    // The label uses file names without their folders, in the order picked: two files give
    // "a.json, b.zip".
    for (const QString &path : paths)
        names.append(QFileInfo(path).fileName());
    const QString label = names.join(QStringLiteral(", "));
    if (imported.docs.isEmpty()) {
        warn(OutsideText::sentence(
            tr("No workflows found in %1. A workflow is a JSON object with a \"steps\" array."), label));
        co_return;
    }
    // Reached when at least one document was found, so a partly readable pick still opens the
    // sheet and the skipped files are reported beside it.
    setImportSheet(WFImportRequest { QUuid::createUuid(), imported.docs, label });
    if (!imported.skipped.isEmpty())
        warn(OutsideText::sentence(tr("Skipped: %1"), imported.skipped.join(QStringLiteral(", "))));
}

void WorkflowsPageModel::reviewOldAppImport()
{
    // A request without documents stands for the previous desktop app's import; importFinished()
    // tells the two kinds apart by the same absence.
    setImportSheet(WFImportRequest {});
}

void WorkflowsPageModel::dismissImportBanner()
{
    // The dismissal is written to the user defaults, so it outlasts this page, and the count is
    // zeroed for the banner now on screen.
    m_host.defaults().set(tauriWorkflowImportDismissed, true);
    setTauriFound(0);
}

void WorkflowsPageModel::importFinished(const WFImportRequest &request, int imported)
{
    // An import that brought in nothing leaves the current message alone. The `false` marks the
    // message as a result, not a warning.
    if (imported > 0)
        setMessage(PageMessage {
            ShownText::ours(plural(imported, tr("Imported 1 workflow."), tr("Imported %1 workflows."))),
            false });
    if (!request.docs)
        setTauriFound(0);
}

// --- Row actions --------------------------------------------------------------------------------

QCoro::Task<> WorkflowsPageModel::duplicate(WorkflowItem item)
{
    QPointer self(this);
    auto copy = co_await m_library.duplicate(item, m_host.runner());
    if (!self)
        co_return;
    if (!copy) {
        warn(copy.error());
        co_return;
    }
    // No error but no copy either: there is nothing to select or announce.
    if (!*copy)
        co_return;
    // The selection moves from the original to the copy, found by the id in the copy's own
    // document.
    setSelection({ (**copy)["id"].string().value_or(QString()) });
    setMessage(PageMessage { OutsideText::sentence(tr("Duplicated \u201c%1\u201d."), item.name), false });
}

QString WorkflowsPageModel::proposedExportName(const QList<WorkflowItem> &items, const QDate &utcToday)
{
    // A single workflow lends the archive its name, made fit for a file name. Any other number,
    // zero included, gets the fixed prefix and the UTC day, written year-month-day.
    const QString base = items.size() == 1
        ? WFFiles::safeFileName(items.first().name.wire())
        : QStringLiteral("pelorin-workflows-") + utcToday.toString(Qt::ISODate);
    return base + QStringLiteral(".zip");
}

// A selection wins; without one everything the filters leave visible is exported, not the whole
// library.
QList<WorkflowItem> WorkflowsPageModel::exportTargets() const
{
    const QList<WorkflowItem> selected = selectedItems();
    return selected.isEmpty() ? visible() : selected;
}

QCoro::Task<> WorkflowsPageModel::exportItems(QList<WorkflowItem> items, FileChooser chooseFile)
{
    QPointer self(this);
    // The archive is made before a file is asked for, so a failed export is reported without first
    // sending the user through a file dialog.
    auto archive = co_await m_library.exportZip(items, m_host.runner());
    if (!self)
        co_return;
    if (!archive) {
        warn(OutsideText::sentence(tr("Export failed: %1"), archive.error().errorDescription()));
        co_return;
    }
    const std::optional<QString> path
        = chooseFile(proposedExportName(items, QDateTime::currentDateTimeUtc().date()));
    // The model is checked again because it may have gone while the chooser was open. No path, or
    // an empty one, means the user cancelled and gets no message.
    if (!self || !path || path->isEmpty())
        co_return;
    // The message counts the documents the archive holds, not the workflows asked for.
    const auto entries = WFFiles::unzip(*archive);
    // If 5 workflows were asked for and the archive holds 4, the message says 4. Should the
    // archive not read back, the number asked for is used.
    const qsizetype written = entries ? entries->size() : items.size();
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failure
    // leaves an existing file as it was. The condition stops at the first failing step and treats
    // a short write as a failure too.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*archive) != archive->size() || !file.commit()) {
        warn(OutsideText::sentence(
            tr("Export failed: %1"), OutsideText::Ours { file.errorString() })); // Qt's words
        co_return;
    }
    const QString name = QFileInfo(*path).fileName();
    // One pass over both values: a file name holding "%1" is shown as it stands, isolated.
    setMessage(
        PageMessage { written == 1 ? OutsideText::sentence(tr("Exported 1 workflow to %1."), name)
                                   : OutsideText::sentence(tr("Exported %1 workflows to %2."), written, name),
            false });
}

QCoro::Task<> WorkflowsPageModel::moveToProject(QList<WorkflowItem> items, std::optional<QString> projectId)
{
    QPointer self(this);
    const WFRunnerLink runner = m_host.runner();
    // Workflows are moved one after another, each awaited before the next. An empty projectId
    // takes them out of their project.
    for (const WorkflowItem &item : items) {
        auto moved = co_await m_library.setProject(projectId, item, runner);
        if (!self)
            co_return;
        // The others still move; the failure is said, so a workflow left behind is no surprise.
        if (!moved)
            warn(moved.error());
    }
}

QCoro::Task<> WorkflowsPageModel::copyJSON(WorkflowItem item)
{
    QPointer self(this);
    auto definition = co_await m_library.definition(item, m_host.runner());
    // A failed fetch or a missing definition leaves the clipboard untouched.
    if (!self || !definition || !*definition)
        co_return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(wfPrettyText(**definition));
}

void WorkflowsPageModel::copyWorkflowId(const WorkflowItem &item)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(item.id);
}

void WorkflowsPageModel::showRuns(const WorkflowItem &item)
{
    m_host.showRuns(item.id, item.name);
}

void WorkflowsPageModel::askTrash(const QList<WorkflowItem> &items)
{
    QList<WorkflowItem> files;
    // Only workflows with a file can go to the Trash. Of 5 selected with 3 files, the question is
    // about those 3, and its count matches what trashConfirmed() will move.
    for (const WorkflowItem &item : items) {
        if (item.fileURL)
            files.append(item);
    }
    setConfirmTrash(files);
}

void WorkflowsPageModel::trashSelection()
{
    askTrash(selectedItems());
}

QString WorkflowsPageModel::trashTitle(const QList<WorkflowItem> &items)
{
    if (items.size() == 1)
        return OutsideText::sentence(tr("Move \u201c%1\u201d to the Trash?"), items.first().name);
    return tr("Move %1 workflows to the Trash?").arg(items.size());
}

void WorkflowsPageModel::trashConfirmed()
{
    // Copied because the confirmation list is cleared below. One failure is reported and the rest
    // are still moved; the selection is dropped afterwards, as it may name workflows that are
    // gone.
    const QList<WorkflowItem> items = m_confirmTrash;
    for (const WorkflowItem &item : items) {
        const auto trashed = m_library.trash(item);
        if (!trashed)
            warn(trashed.error());
    }
    setConfirmTrash({});
    setSelection({});
}

QCoro::Task<std::optional<ShownText>> WorkflowsPageModel::saveTags(WorkflowItem item, QStringList tags)
{
    QPointer self(this);
    auto saved = co_await m_library.setTags(tags, item, m_host.runner());
    // Success returns nothing; a failure goes both to the page's warning and back to the caller.
    // The result belongs to this coroutine, so it can be returned even when the model is gone, and
    // only warn() needs the check.
    if (saved)
        co_return std::nullopt;
    if (self)
        warn(saved.error());
    co_return saved.error();
}

QCoro::Task<> WorkflowsPageModel::create(JSONValue document, QString label)
{
    QPointer self(this);
    JSONValue normalized = WorkflowLibrary::normalized(document);
    // A workflow made while a project is filtered on is put into that project, so it shows up in
    // the list the user is looking at. Otherwise the document's own project is kept.
    if (const auto project = m_projectFilter.projectId())
        normalized = wfSetting(normalized, QStringLiteral("projectId"), JSONValue(*project));
    // Read from the normalized document, the one that is saved, so the editor opens the same
    // workflow that was stored.
    const QString id = normalized["id"].string().value_or(QString());
    auto saved
        = co_await m_library.save(normalized, label, WorkflowLibrary::SaveOrigin {}, false, m_host.runner());
    if (!self)
        co_return;
    if (!saved) {
        warn(OutsideText::sentence(tr("Couldn't create the workflow: %1"), saved.error().errorDescription()));
        co_return;
    }
    // The whole route stack is replaced by the editor, so going back leads to the list and not to
    // the page the workflow was created from. A failed save returns earlier and leaves the stack
    // alone.
    m_path.setRoutes(
        { QVariant::fromValue(WorkflowRoute::editor({ id, std::nullopt, false, std::nullopt })) });
}

} // namespace Pelorin
