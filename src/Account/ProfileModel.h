#pragma once
// The Profile page of the local runner account: who is signed in, the display name, the password,
// the two-factor rows, the data export and the deletion. The runner does everything; this model
// asks it over /auth/... and keeps what the page shows.
//
// Owned by the page through a shared pointer: actions started by the user (rename, passwords,
// export, deletion) keep the model, and its PaneState, alive until they end, so leaving the page
// never cuts a runner or account step short. Passwords live only in memory (the fields, the
// sign-in-again prompt, RunnerAuth::pendingSetPassword) and are never logged. Main thread;
// changed() follows every change of the page's own state.
#include "AppModel/CloudSyncStatus.h"
#include "Panes/PaneState.h"
#include "Shared/JSONDecoder.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace Pelorin {

// The local account as the runner reports it: its id, required, and what the page shows of it.
struct AccountProfile
{
    Outside id;
    std::optional<Outside> name;
    std::optional<QDateTime> createdAt;

    PELORIN_JSON_READ_RECORD(AccountProfile)
    static constexpr FieldTable fields {
        // Only shown, so in any of the runner's forms; left out, the reply holds no account.
        field("id", &AccountProfile::id, Wire::Sent {}),
        field("name", &AccountProfile::name),
        field("createdAt", &AccountProfile::createdAt, Wire::RunnerDate {}),
    };
};

// Whether two-factor sign-in is on: one switch or the other must be there, so a status of neither
// reads as unknown rather than off.
struct AccountTwoFactor
{
    std::optional<bool> enabled;
    std::optional<bool> totpEnabled;

    static AccountTwoFactor decode(JSONDecoder &decoder);
};

class AppModel;

class ProfileModel : public QObject, public std::enable_shared_from_this<ProfileModel>
{
    Q_OBJECT
public:
    // Where the export goes, asked before it downloads: a path, or nothing when the user cancelled.
    // The page shows a save dialog; tests write where they like.
    using SaveExport = std::function<std::optional<QString>(const QString &suggestedName)>;

    static constexpr int maximumNameLength = 200;

    explicit ProfileModel(AppModel &app, QObject *parent = nullptr);

    AppModel &app() const { return m_app; }
    PaneState &state() const { return *m_state; }
    void setSaveExport(SaveExport save) { m_saveExport = std::move(save); }

    const Outside &userId() const { return m_userId; }
    const QString &name() const { return m_name; }
    void setName(const QString &name);
    const Outside &savedName() const { return m_savedName; }
    const std::optional<QDateTime> &createdAt() const { return m_createdAt; }
    std::optional<bool> mfaEnabled() const { return m_mfaEnabled; }
    const QString &currentPassword() const { return m_currentPassword; }
    const QString &newPassword() const { return m_newPassword; }
    const QString &confirmPassword() const { return m_confirmPassword; }
    void setPasswords(const QString &current, const QString &fresh, const QString &confirm);
    std::optional<double> exportProgress() const { return m_exportProgress; }
    const std::optional<QString> &reauthForPassword() const { return m_reauthForPassword; }
    // The sign-in-again prompt closed without "Sign In Again".
    void dismissReauth();

    // The load of the pane gate: profile and two-factor status together, then a pending password.
    QCoro::Task<> load(CancellationToken cancel = {});

    // The display name trimmed of spaces and tabs, when it can be saved.
    bool canRename() const;
    void rename();
    void forgetThisMac();
    // Stores the Security pane as the settings tab and shows the Settings page.
    void openSecuritySettings();

    // --- passwords ---
    std::optional<QString> passwordIssue() const;
    void setPassword();
    QCoro::Task<> submitSetPassword(QString password);
    void signInAgainToSetPassword();
    bool canChangePassword() const;
    void changePassword();
    // "Sign in again" prompt text for the runner's current port.
    QString reauthMessage() const;

    // --- session, relink, export ---
    // After `refused` (a 401 that may mean a wrong password): whether the session still holds; when
    // it doesn't, the session `refused` went out under ends.
    QCoro::Task<bool> sessionStillValid(RunnerError refused);
    QCoro::Task<> relinkCloud(std::optional<CloudSyncStatus> earlier);
    void startExport();
    QCoro::Task<> exportData();
    static QString exportFileName(const QDateTime &now);

    // --- deletion ---
    // Nothing when the sheet is to close (deleted, or the session ended), else the sheet's text.
    QCoro::Task<std::optional<ShownText>> deleteAccount(QString password);

    static QString trimmedName(const QString &name);

Q_SIGNALS:
    void changed();

private:
    RunnerClient client() const;
    QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel);
    QCoro::Task<PaneResult> renameOperation(RunnerClient client, CancellationToken cancel, QString name);
    QCoro::Task<> renameTask(QString name);
    QCoro::Task<> forgetTask();
    QCoro::Task<PaneResult> setPasswordOperation(
        RunnerClient client, CancellationToken cancel, QString password);
    QCoro::Task<> changeTask(JSONValue body);
    QCoro::Task<PaneResult> changeOperation(RunnerClient client, CancellationToken cancel, JSONValue body);
    QCoro::Task<> completePendingPassword();
    void passwordStored();
    void setExportProgress(std::optional<double> progress);
    void emitChanged() { Q_EMIT changed(); }
    // Runs `task` to its end with this model kept alive.
    void keepAlive(QCoro::Task<> task);

    AppModel &m_app;
    PaneState *m_state;
    SaveExport m_saveExport;
    Outside m_userId;
    QString m_name;
    Outside m_savedName;
    std::optional<QDateTime> m_createdAt;
    std::optional<bool> m_mfaEnabled;
    QString m_currentPassword;
    QString m_newPassword;
    QString m_confirmPassword;
    std::optional<double> m_exportProgress;
    std::optional<QString> m_reauthForPassword;
};

// The download of the account's export: GET /auth/export with the session token, 300 s, the
// bytes unchanged, handed to `write` piece by piece as they arrive (false stops the download); the
// byte count when all arrived. `progress` gets the received fraction at most once per 64 KiB
// received, at the same points whatever the chunking, and only when the length was announced.
namespace ProfileExport {
inline constexpr std::chrono::seconds timeout { 300 };
inline constexpr qint64 reportStep = 65'536;
QCoro::Task<std::expected<qint64, RunnerError>> download(
    RunnerClient client, std::function<void(double)> progress, std::function<bool(QByteArrayView)> write);
} // namespace ProfileExport

} // namespace Pelorin
