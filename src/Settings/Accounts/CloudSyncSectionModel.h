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
#include "AppModel/CloudSyncStatus.h"
#include "Shared/Cancellation.h"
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
        Outside bridgeState; // "off" when absent
        std::optional<Outside> bridgeDetail; // non-empty only
        Outside syncState; // "idle" when absent
        std::optional<QDateTime> lastSuccessAt;
        qint64 pendingArtifacts = 0;
        qint64 rowsSent = 0;
        qint64 artifactsUploaded = 0;
        std::optional<Outside> lastError; // non-empty only
    };

    explicit CloudSyncSectionModel(AppModel &app, QObject *parent = nullptr);

    const std::optional<CloudSyncStatus> &status() const { return m_status; }
    bool busy() const { return m_busy; }
    const std::optional<ShownText> &error() const { return m_error; }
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

    static QString label(const Outside &state);
    static QString symbol(const Outside &state);
    static NamedColor color(const Outside &state);
    // The line under the switch after a failed link or unlink.
    static ShownText linkFailureText(const RunnerError &error);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> poll(CancellationToken cancel);
    void restartPollIfKeyChanged();
    void setStatus(std::optional<CloudSyncStatus> status);
    void setBusy(bool busy);
    void setError(std::optional<ShownText> error, bool readFailed = false);

    AppModel &m_app;
    std::optional<CloudSyncStatus> m_status;
    KeptFor m_statusFor; // the runner account and cloud user of m_status
    bool m_busy = false;
    std::optional<ShownText> m_error;
    bool m_unsupported = false;
    bool m_readFailed = false;
    bool m_polling = false;
    QString m_pollKey;
    TaskRunner m_poll;
};

} // namespace Pelorin
