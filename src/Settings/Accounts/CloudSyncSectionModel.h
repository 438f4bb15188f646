#pragma once
// The cloud sync section of the Accounts pane: links this computer's runner to the signed-in cloud
// account and shows what the runner reports of the link. The runner does the syncing; this model
// only reads its status (polled while the section is shown: 5 s while linked, 30 s otherwise, on the
// application's clock) and asks it to link, unlink or upload now.
//
// The runner holds the truth: `connected` is always read from the last status. `busy` keeps a second
// action from starting; status reads of the poll go on meanwhile. Actions are meant to finish even
// when the section closes: the view keeps the model alive through a shared pointer until they end.
// Main thread only; changed() follows every change of status, busy, error or unsupported.
#include "Shared/Cancellation.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONValue.h"
#include "Shared/KeptFor.h"
#include "Shared/NamedColor.h"
#include "Shared/TaskRunner.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <chrono>
#include <optional>

namespace Pelorin {

class AppModel;
class RunnerError;

// The runner's cloud link as it reports it; `connected` is required, as the switch acts on it.
struct CloudSyncStatus
{
    struct Account
    {
        std::optional<QString> id;
        std::optional<QString> email;
        std::optional<QString> name;
        PELORIN_JSON_READ_RECORD(Account)
        static constexpr FieldTable fields {
            field("id", &Account::id),
            field("email", &Account::email),
            field("name", &Account::name),
        };
    };
    struct Bridge
    {
        std::optional<QString> state;
        std::optional<QString> detail;
        PELORIN_JSON_READ_RECORD(Bridge)
        static constexpr FieldTable fields {
            field("state", &Bridge::state),
            field("detail", &Bridge::detail),
        };
    };
    struct Sync
    {
        std::optional<QString> state;
        std::optional<QDateTime> lastSuccessAt;
        std::optional<qint64> pendingArtifacts;
        std::optional<qint64> rowsSent;
        std::optional<qint64> artifactsUploaded;
        std::optional<QString> lastError;
        PELORIN_JSON_READ_RECORD(Sync)
        static constexpr FieldTable fields {
            field("state", &Sync::state),
            field("lastSuccessAt", &Sync::lastSuccessAt, Wire::RunnerDate {}),
            field("pendingArtifacts", &Sync::pendingArtifacts),
            field("rowsSent", &Sync::rowsSent),
            field("artifactsUploaded", &Sync::artifactsUploaded),
            field("lastError", &Sync::lastError),
        };
    };
    struct Live
    {
        std::optional<QString> lastError;
        PELORIN_JSON_READ_RECORD(Live)
        static constexpr FieldTable fields { field("lastError", &Live::lastError) };
    };

    bool connected = false;
    std::optional<Account> account;
    std::optional<QString> baseUrl;
    std::optional<Bridge> bridge;
    std::optional<Sync> sync;
    std::optional<Live> live;
    PELORIN_JSON_READ_RECORD(CloudSyncStatus)
    static constexpr FieldTable fields {
        field("connected", &CloudSyncStatus::connected),
        field("account", &CloudSyncStatus::account),
        field("baseUrl", &CloudSyncStatus::baseUrl),
        field("bridge", &CloudSyncStatus::bridge),
        field("sync", &CloudSyncStatus::sync),
        field("live", &CloudSyncStatus::live),
    };
};

class CloudSyncSectionModel : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds linkedPollInterval { 5 };
    static constexpr std::chrono::seconds unlinkedPollInterval { 30 };

    enum class Content { RunnerNotRunning, RunnerSignedOut, Ready };

    // The rows shown under the switch while linked.
    struct Details
    {
        QString bridgeState; // "off" when absent
        std::optional<QString> bridgeDetail; // non-empty only
        QString syncState; // "idle" when absent
        std::optional<QDateTime> lastSuccessAt;
        qint64 pendingArtifacts = 0;
        qint64 rowsSent = 0;
        qint64 artifactsUploaded = 0;
        std::optional<QString> lastError; // non-empty only
    };

    explicit CloudSyncSectionModel(AppModel &app, QObject *parent = nullptr);

    const std::optional<CloudSyncStatus> &status() const { return m_status; }
    bool busy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    bool unsupported() const { return m_unsupported; }
    // error() is that of a failed status read, which a read may try again.
    bool readFailed() const { return m_readFailed; }

    Content content() const;
    bool connected() const;
    QString toggleDetail() const;
    // A linked runner can always be unlinked; linking needs a personal token.
    bool toggleEnabled() const;
    static Details details(const CloudSyncStatus &status);

    QCoro::Task<> setLinked(bool on);
    QCoro::Task<> refresh();
    QCoro::Task<> syncNow();

    // The poll of a shown section: restarted whenever the runner's readiness or the cloud user
    // changes, stopped with stopPolling() or the model.
    void startPolling();
    void stopPolling();
    QString pollKey() const;

    static QString label(const QString &state);
    static QString symbol(const QString &state);
    static NamedColor color(const QString &state);
    // The line under the switch after a failed link or unlink.
    static QString linkFailureText(const RunnerError &error);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> poll(CancellationToken cancel);
    void restartPollIfKeyChanged();
    // The status as read, with the answer it came in (the agent id is kept from it).
    void setStatus(std::optional<CloudSyncStatus> status, JSONValue answer = {});
    void setBusy(bool busy);
    void setError(std::optional<QString> error, bool readFailed = false);

    AppModel &m_app;
    std::optional<CloudSyncStatus> m_status;
    JSONValue m_statusAnswer;
    KeptFor m_statusFor; // the runner account and cloud user of m_status
    bool m_busy = false;
    std::optional<QString> m_error;
    bool m_unsupported = false;
    bool m_readFailed = false;
    bool m_polling = false;
    QString m_pollKey;
    TaskRunner m_poll;
};

} // namespace Pelorin
