/*
 * Asks the runner to copy, schedule and restore its database, and holds what the pane shows.
 * Operations run as coroutines through PaneState, which hands them the client and a cancellation
 * token. A backup and a save both end by fetching the whole answer again, so show is the one place
 * that puts runner data into the model. The form, m_settings, is kept beside m_saved, and a
 * difference between them is an unsaved edit. Coroutines that use the model after a wait hold a
 * QPointer to it and stop if it is gone.
 */
#include "Settings/System/BackupsModel.h"

#include "AppModel/AppModel.h"
#include "Settings/System/SysRunner.h"
#include "Shared/JSONRecord.h"
#include "Shared/OutsideText.h"
#include "Shared/StandardizedPath.h"
#include "Shared/TaskRunner.h"
#include "Shared/TextTrim.h"

#include <QDir>
#include <QPointer>
#include <algorithm>

namespace Pelorin {

namespace {

PaneResult backupsFailure(const RunnerError &error)
{
    return std::unexpected(PaneError(error));
}

// "Backed up <the runner's file name> (<size>)."
ShownText backedUpNotice(const BackupMadeReply &reply)
{
    // A reply that doesn't describe the copy reads as one with neither name nor size, and the
    // notice becomes "Backed up the database (—)."
    const BackupMade backup = reply.backup.value_or(BackupMade());
    const QString sizeText
        = backup.size ? Fmt::byteCount(saturatingInt64(*backup.size)) : QStringLiteral("—");
    if (backup.filename)
        return OutsideText::sentence(
            QStringLiteral("Backed up %1 (%2)."), *backup.filename, OutsideText::Ours { sizeText });
    return ShownText::ours(QStringLiteral("Backed up the database (%1).").arg(sizeText));
}

} // namespace

// The whole answer of GET /backup.
struct BackupsModel::Answer
{
    QList<SysBackup> backups;
    BackupsModel::Settings settings;
    std::optional<bool> warnNoBackup;
    PELORIN_JSON_READ_RECORD(Answer)
    static constexpr FieldTable fields {
        field("backups", &Answer::backups),
        field("settings", &Answer::settings),
        field("warnNoBackup", &Answer::warnNoBackup),
    };
};

BackupsModel::BackupsModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_state(new PaneState(app, this))
{
    // PaneState gets a function and not a flag, so the form is compared with the saved values at
    // the time of asking.
    m_state->trackEdited([this] { return hasChanges(); });
}

void BackupsModel::setSettings(const Settings &settings)
{
    // Equality leaves lastBackupAt out, so settings that differ only in that date count as
    // unchanged and aren't stored.
    if (settings == m_settings)
        return;
    m_settings = settings;
    Q_EMIT changed();
}

void BackupsModel::restartRunner()
{
    // Once the edits it drops are let go; the supervisor outlives the pane and runs the restart to
    // its end on its own.
    QPointer self(this);
    m_app.edits().leave(EditGuard::Scope::place(EditGuard::Place::Runner), [self] {
        if (!self)
            return;
        self->m_restoredNeedsRestart = false;
        Q_EMIT self->changed();
        detach(self->m_app.supervisor().restart());
    });
}

std::optional<QString> BackupsModel::dirProblem(const QString &backupDir, const QString &home)
{
    const QString path = standardizedPath(backupDir, home);
    if (path.isEmpty())
        return QStringLiteral("Choose a backup folder.");
    // An empty home, the default argument, means the home folder of the user running the app.
    const QString base = home.isEmpty() ? QDir::homePath() : home;
    // The added slash keeps out neighbours that share a prefix: with home /home/me,
    // /home/me/copies passes and /home/me2/copies doesn't. The home folder itself passes too.
    if (path == base || path.startsWith(base + u'/'))
        return std::nullopt;
    return QStringLiteral("The backup folder must be inside your home folder.");
}

bool BackupsModel::confirms(const QString &typed)
{
    // Case counts: " RESTORE " passes, "restore" doesn't.
    return trimmedHorizontallyView(typed) == u"RESTORE";
}

std::optional<QString> BackupsModel::backupPath(const SysBackup &backup) const
{
    const QString &name = backup.filename.wire();
    // A runner-given name joins the folder only as one plain segment.
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') || name.contains(QChar(0)))
        return std::nullopt;
    // Built on the saved folder, not the form's: a folder chosen but not yet saved is one the
    // runner hasn't been told of.
    return QDir(m_saved.backupDir.wire()).filePath(name);
}

QCoro::Task<> BackupsModel::load(CancellationToken cancel)
{
    return m_state->load(
        [this](RunnerClient client, CancellationToken token) { return fetch(std::move(client), token); },
        cancel);
}

QCoro::Task<PaneResult> BackupsModel::fetch(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    HttpRequest request;
    request.path = UrlPath("/backup");
    request.cancel = cancel;
    auto call = client.get<Answer>(std::move(request));
    auto reply = co_await std::move(call);
    // The model may have been destroyed during the wait. An empty result ends the coroutine
    // without touching any member.
    if (!self)
        co_return PaneResult();
    if (!reply)
        co_return backupsFailure(reply.error());
    co_return show(std::move(*reply));
}

// Takes an answer already in hand through the same decoding and show as fetch, with no request. A
// failed decode returns before show, so the model keeps its values.
PaneResult BackupsModel::apply(const JSONValue &answer)
{
    auto read = RunnerClient::decode<Answer>(answer);
    if (!read)
        return backupsFailure(read.error());
    return show(std::move(*read));
}

PaneResult BackupsModel::show(Answer answer)
{
    QList<SysBackup> backups = std::move(answer.backups);
    // Newest first; undated copies after every dated one, in the runner's order.
    std::stable_sort(backups.begin(), backups.end(), [](const SysBackup &a, const SysBackup &b) {
        // True only for a dated copy before an undated one. Two undated copies compare as equal,
        // and the stable sort keeps their order: undated A, day 3, undated B, day 5 becomes day 5,
        // day 3, A, B.
        if (!a.createdAt || !b.createdAt)
            return a.createdAt.has_value() && !b.createdAt.has_value();
        return *a.createdAt > *b.createdAt;
    });
    m_backups = std::move(backups);
    m_warnNoBackup = answer.warnNoBackup.value_or(false);
    m_settings = answer.settings;
    // The form and the saved values are made equal before changed goes out, so a listener that
    // asks hasChanges then gets false.
    m_saved = m_settings;
    m_lastBackupAt = answer.settings.lastBackupAt;
    Q_EMIT changed();
    return PaneResult();
}

void BackupsModel::backUpNow()
{
    // No notice is given here, since its text depends on the reply; backUpOperation flashes it
    // itself. The key "backup" is the one the pane passes to isBusy.
    m_state->start(
        QStringLiteral("backup"), std::nullopt, [this](RunnerClient client, CancellationToken cancel) {
            return backUpOperation(std::move(client), cancel);
        });
}

QCoro::Task<PaneResult> BackupsModel::backUpOperation(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    HttpRequest request;
    request.method = "POST";
    request.path = UrlPath("/backup");
    request.body = JSONValue::object({});
    // 600 seconds, as the copy is made while the request is open. The same limit serves a restore.
    request.timeout = copyTimeout;
    request.cancel = cancel;
    auto call = sysAction<BackupMadeReply>(client, std::move(request));
    auto made = co_await std::move(call);
    if (!self)
        co_return PaneResult();
    if (!made)
        co_return backupsFailure(made.error());
    // The list is read again before the notice appears. If that read fails, its failure becomes
    // the operation's result and no notice is flashed.
    auto reloaded = co_await fetch(client, cancel);
    if (!self || !reloaded)
        co_return reloaded;
    m_state->flash(backedUpNotice(*made));
    co_return PaneResult();
}

void BackupsModel::saveSettings()
{
    // The pane disables its save button for the same reason; this check also covers other callers.
    if (dirProblem())
        return;
    // The values at the moment of the press, whatever the form holds later.
    const JSONValue body = JSONValue::object({
        { QStringLiteral("schedule"), JSONValue(m_settings.schedule.wire()) },
        { QStringLiteral("retentionCount"), JSONValue::number(double(m_settings.retentionCount)) },
        { QStringLiteral("backupDir"), JSONValue(standardizedPath(m_settings.backupDir.wire())) },
    });
    // The body carries the folder in standardized form, as dirProblem tests it, and leaves out
    // lastBackupAt, which isn't edited.
    m_state->start(QStringLiteral("settings"), ShownText::ours(QStringLiteral("Backup schedule saved.")),
        [this, body](RunnerClient client, CancellationToken cancel) {
            return saveOperation(std::move(client), cancel, body);
        });
}

QCoro::Task<PaneResult> BackupsModel::saveOperation(
    RunnerClient client, CancellationToken cancel, JSONValue body)
{
    QPointer self(this);
    HttpRequest request;
    request.method = "PUT";
    request.path = UrlPath("/backup/settings");
    request.body = std::move(body);
    request.cancel = cancel;
    auto call = client.act(std::move(request));
    auto sent = co_await std::move(call);
    if (!self)
        co_return PaneResult();
    if (!sent)
        co_return backupsFailure(sent.error());
    // Reading the settings back makes m_saved what the runner now holds, which also ends the
    // unsaved edit.
    co_return co_await fetch(client, cancel);
}

void BackupsModel::restore(const SysBackup &backup)
{
    detach(restoreTask(backup));
}

// Takes the backup by value: the caller's reference may point into m_backups, which a later answer
// replaces while this coroutine waits.
QCoro::Task<> BackupsModel::restoreTask(SysBackup backup)
{
    QPointer self(this);
    const QString filename = backup.filename.wire();
    // Uses run rather than start because the outcome is needed: the restart notice may appear only
    // after a restore that succeeded.
    auto ran = m_state->run(QStringLiteral("restore"), std::nullopt,
        [this, filename](RunnerClient client, CancellationToken cancel) {
            return restoreOperation(std::move(client), cancel, filename);
        });
    const bool ok = co_await std::move(ran);
    if (!self || !ok)
        co_return;
    m_restoredNeedsRestart = true;
    Q_EMIT changed();
}

QCoro::Task<PaneResult> BackupsModel::restoreOperation(
    RunnerClient client, CancellationToken cancel, QString filename)
{
    QPointer self(this);
    HttpRequest request;
    request.method = "POST";
    request.path = UrlPath("/backup/restore");
    request.body = JSONValue::object({ { QStringLiteral("filename"), JSONValue(filename) } });
    request.timeout = copyTimeout;
    request.cancel = cancel;
    auto call = sysAction<BackupMessage>(client, std::move(request));
    auto answer = co_await std::move(call);
    if (!self)
        co_return PaneResult();
    if (!answer)
        co_return backupsFailure(answer.error());
    // An answer without a message still counts as a restore, so a fixed sentence stands in for it.
    m_state->flash(
        answer->message ? answer->message->shown() : ShownText::ours(QStringLiteral("Database restored.")));
    co_return PaneResult();
}

} // namespace Pelorin

#include "moc_BackupsModel.cpp"
