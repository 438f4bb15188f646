#include "Settings/System/BackupsModel.h"

#include "AppModel/AppModel.h"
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
QString backedUpNotice(const JSONValue &reply)
{
    const JSONValue backup = reply["backup"];
    const std::optional<double> size = backup["size"].doubleValue();
    const QString sizeText = size ? Fmt::byteCount(saturatingInt64(*size)) : QStringLiteral("—");
    if (const std::optional<QString> name = backup["filename"].string())
        return OutsideText::sentence(
            QStringLiteral("Backed up %1 (") + sizeText + QStringLiteral(")."), *name);
    return QStringLiteral("Backed up the database (") + sizeText + QStringLiteral(").");
}

} // namespace

SysBackup SysBackup::fromJSON(const JSONValue &value)
{
    SysBackup backup;
    backup.filename = value["filename"].string().value_or(QStringLiteral("backup"));
    backup.size = value["size"].doubleValue();
    backup.createdAt = value["createdAt"].date();
    return backup;
}

BackupsModel::Settings BackupsModel::Settings::fromJSON(const JSONValue &value)
{
    Settings settings;
    settings.schedule = value["schedule"].string().value_or(QStringLiteral("disabled"));
    settings.retentionCount = value["retentionCount"].intValue().value_or(10);
    settings.backupDir = value["backupDir"].string().value_or(QString());
    return settings;
}

BackupsModel::BackupsModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_state(new PaneState(app, this))
{
    m_state->trackEdited([this] { return hasChanges(); });
}

void BackupsModel::setSettings(const Settings &settings)
{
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
    const QString base = home.isEmpty() ? QDir::homePath() : home;
    if (path == base || path.startsWith(base + u'/'))
        return std::nullopt;
    return QStringLiteral("The backup folder must be inside your home folder.");
}

bool BackupsModel::confirms(const QString &typed)
{
    return trimmedHorizontallyView(typed) == u"RESTORE";
}

std::optional<QString> BackupsModel::backupPath(const SysBackup &backup) const
{
    const QString &name = backup.filename;
    // A runner-given name joins the folder only as one plain segment.
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') || name.contains(QChar(0)))
        return std::nullopt;
    return QDir(m_saved.backupDir).filePath(name);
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
    auto reply = co_await client.send(std::move(request));
    if (!self)
        co_return PaneResult();
    if (!reply)
        co_return backupsFailure(reply.error());
    co_return apply(*reply);
}

PaneResult BackupsModel::apply(const JSONValue &answer)
{
    const auto list = RunnerClient::listIn(answer, "backups");
    if (!list)
        return backupsFailure(list.error());
    const auto settings = RunnerClient::objectIn(answer, "settings");
    if (!settings)
        return backupsFailure(settings.error());
    QList<SysBackup> backups;
    for (const JSONValue &element : list->elements())
        backups.append(SysBackup::fromJSON(element));
    // Newest first; undated copies after every dated one, in the runner's order.
    std::stable_sort(backups.begin(), backups.end(), [](const SysBackup &a, const SysBackup &b) {
        if (!a.createdAt || !b.createdAt)
            return a.createdAt.has_value() && !b.createdAt.has_value();
        return *a.createdAt > *b.createdAt;
    });
    m_backups = std::move(backups);
    m_warnNoBackup = answer["warnNoBackup"].boolValue().value_or(false);
    m_settings = Settings::fromJSON(*settings);
    m_saved = m_settings;
    m_lastBackupAt = (*settings)["lastBackupAt"].date();
    Q_EMIT changed();
    return PaneResult();
}

void BackupsModel::backUpNow()
{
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
    request.timeout = copyTimeout;
    request.cancel = cancel;
    auto made = co_await client.send(std::move(request));
    if (!self)
        co_return PaneResult();
    if (!made)
        co_return backupsFailure(made.error());
    auto reloaded = co_await fetch(client, cancel);
    if (!self || !reloaded)
        co_return reloaded;
    m_state->flash(backedUpNotice(*made));
    co_return PaneResult();
}

void BackupsModel::saveSettings()
{
    if (dirProblem())
        return;
    // The values at the moment of the press, whatever the form holds later.
    const JSONValue body = JSONValue::object({
        { QStringLiteral("schedule"), JSONValue(m_settings.schedule) },
        { QStringLiteral("retentionCount"), JSONValue::number(double(m_settings.retentionCount)) },
        { QStringLiteral("backupDir"), JSONValue(standardizedPath(m_settings.backupDir)) },
    });
    m_state->start(QStringLiteral("settings"), QStringLiteral("Backup schedule saved."),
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
    auto sent = co_await client.send(std::move(request));
    if (!self)
        co_return PaneResult();
    if (!sent)
        co_return backupsFailure(sent.error());
    co_return co_await fetch(client, cancel);
}

void BackupsModel::restore(const SysBackup &backup)
{
    detach(restoreTask(backup));
}

QCoro::Task<> BackupsModel::restoreTask(SysBackup backup)
{
    QPointer self(this);
    const QString filename = backup.filename;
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
    auto answer = co_await client.send(std::move(request));
    if (!self)
        co_return PaneResult();
    if (!answer)
        co_return backupsFailure(answer.error());
    m_state->flash((*answer)["message"].string().value_or(QStringLiteral("Database restored.")));
    co_return PaneResult();
}

} // namespace Pelorin

#include "moc_BackupsModel.cpp"
