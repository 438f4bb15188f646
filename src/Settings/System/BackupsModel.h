#pragma once
// The Backups pane's state: the runner's copies of its database, its automatic backup schedule
// (the form beside the values last received) and the restore flow. The runner makes, prunes and
// restores the copies; this asks it to over /backup, /backup/settings and /backup/restore.
// Main thread.
#include "Panes/PaneState.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <optional>

namespace Pelorin {

class AppModel;

// What a backup's POST answers: the copy it made, as far as it says.
struct BackupMade
{
    std::optional<Outside> filename;
    std::optional<double> size;
    PELORIN_JSON_READ_RECORD(BackupMade)
    static constexpr FieldTable fields {
        field("filename", &BackupMade::filename),
        field("size", &BackupMade::size),
    };
};

// Its `backup` is read only when it is an object: any other says nothing of the copy, which the
// runner made all the same.
struct BackupMadeReply
{
    std::optional<BackupMade> backup;

    static BackupMadeReply decode(JSONDecoder &decoder)
    {
        BackupMadeReply reply;
        if (const auto backup = decoder.optional<JSONValue>("backup"); backup && backup->isObject())
            reply.backup = decoder.optional<BackupMade>("backup");
        return reply;
    }
};

struct BackupMessage
{
    std::optional<Outside> message;
    PELORIN_JSON_READ_RECORD(BackupMessage)
    static constexpr FieldTable fields { field("message", &BackupMessage::message) };
};

// One copy the runner holds; its file name is its identity.
struct SysBackup
{
    Outside filename; // required: a restore names it
    std::optional<double> size;
    std::optional<QDateTime> createdAt;

    const QString &id() const { return filename.wire(); }
    friend bool operator==(const SysBackup &, const SysBackup &) = default;
    PELORIN_JSON_READ_RECORD(SysBackup)
    static constexpr FieldTable fields {
        field("filename", &SysBackup::filename, Wire::Id {}),
        field("size", &SysBackup::size),
        field("createdAt", &SysBackup::createdAt, Wire::RunnerDate {}),
    };
};

class BackupsModel : public QObject
{
    Q_OBJECT
public:
    // The automatic backup settings as the form edits them; values are held as the runner gives them.
    // One the runner leaves out reads as off, 10 copies, no folder: what a runner without a schedule
    // has.
    struct Settings
    {
        Outside schedule = Outside(QStringLiteral("disabled"));
        qint64 retentionCount = 10;
        Outside backupDir; // the runner's, or one the user chose; sent back as it is
        std::optional<QDateTime> lastBackupAt; // shown, never edited

        friend bool operator==(const Settings &a, const Settings &b)
        {
            return a.schedule == b.schedule && a.retentionCount == b.retentionCount
                && a.backupDir == b.backupDir;
        }
        static constexpr FieldTable fields {
            field("schedule", &Settings::schedule),
            field("retentionCount", &Settings::retentionCount),
            field("backupDir", &Settings::backupDir),
            field("lastBackupAt", &Settings::lastBackupAt, Wire::RunnerDate {}),
        };
    };

    static constexpr std::chrono::seconds copyTimeout { 600 };

    explicit BackupsModel(AppModel &app, QObject *parent = nullptr);

    AppModel &app() const { return m_app; }
    PaneState &state() const { return *m_state; }

    const QList<SysBackup> &backups() const { return m_backups; }
    bool warnNoBackup() const { return m_warnNoBackup; }
    const std::optional<QDateTime> &lastBackupAt() const { return m_lastBackupAt; }
    const Settings &settings() const { return m_settings; }
    const Settings &saved() const { return m_saved; }
    void setSettings(const Settings &settings);
    bool hasChanges() const { return m_settings != m_saved; }
    bool restoredNeedsRestart() const { return m_restoredNeedsRestart; }
    // Hides the restart notice and restarts the runner.
    void restartRunner();

    // Why the form's folder cannot be saved, or nothing. `home`: the user's home folder.
    static std::optional<QString> dirProblem(const QString &backupDir, const QString &home = {});
    std::optional<QString> dirProblem() const { return dirProblem(m_settings.backupDir.wire()); }
    // The restore confirmation: "RESTORE" with blanks and tabs around it, nothing else.
    static bool confirms(const QString &typed);
    // Where a backup's file would be: the saved folder and its name as one segment; nothing for a
    // name that is not a plain file name.
    std::optional<QString> backupPath(const SysBackup &backup) const;

    QCoro::Task<> load(CancellationToken cancel = {});
    // Reads the answer whole: its `backups` list and its `settings` object must be there, else it is
    // unreadable and nothing changes.
    PaneResult apply(const JSONValue &answer);
    void backUpNow();
    void saveSettings();
    void restore(const SysBackup &backup);

Q_SIGNALS:
    void changed();

private:
    struct Answer;
    PaneResult show(Answer answer);
    QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel);
    QCoro::Task<PaneResult> backUpOperation(RunnerClient client, CancellationToken cancel);
    QCoro::Task<PaneResult> saveOperation(RunnerClient client, CancellationToken cancel, JSONValue body);
    QCoro::Task<PaneResult> restoreOperation(RunnerClient client, CancellationToken cancel, QString filename);
    QCoro::Task<> restoreTask(SysBackup backup);

    AppModel &m_app;
    PaneState *m_state;
    QList<SysBackup> m_backups;
    bool m_warnNoBackup = false;
    std::optional<QDateTime> m_lastBackupAt;
    // Before the first answer, which the gate waits for.
    Settings m_settings { .schedule = Outside(QStringLiteral("daily")) };
    Settings m_saved = m_settings;
    bool m_restoredNeedsRestart = false;
};

} // namespace Pelorin
