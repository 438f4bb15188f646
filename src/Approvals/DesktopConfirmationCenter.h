#pragma once
// The queue of desktop actions the runner's agent waits to have allowed or denied, and the one path
// that sends the user's answer. Fed by runner events, rebuilt from the runner whenever it becomes
// ready or the event socket connects or drops, cleared when the runner stops being ready; a request
// leaves after 120 s (the runner denies it then). Time-outs never allow anything.
//
// Main thread. Owned by the application model for its whole life; start() runs once. Setters notify
// only on change. `resolving` is the one guard: one answer in flight per center.
#include "Approvals/DesktopConfirmation.h"
#include "Shared/ShownText.h"
#include "Shared/TaskRunner.h"

#include <QObject>
#include <QSet>
#include <chrono>
#include <memory>

namespace Pelorin {

class ApprovalHost;
class RunnerEvent;
template<typename T> class StateObserver;

class DesktopConfirmationCenter : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds lifetime { 120 };
    // The runner's events of the queue: a request waits; a request was answered or dropped.
    static constexpr char requiredEvent[] = "desktop_confirmation_required";
    static constexpr char resolvedEvent[] = "desktop_confirmation_resolved";

    explicit DesktopConfirmationCenter(QObject *parent = nullptr);
    ~DesktopConfirmationCenter() override;

    // Starts the event task, the sync on readiness and socket changes, and the expiry loop; later
    // calls do nothing. `host` must outlive the center.
    void start(ApprovalHost &host);

    const QList<DesktopConfirmation> &pending() const { return m_pending; }
    const std::optional<QString> &resolving() const { return m_resolving; }
    const std::optional<ShownText> &lastError() const { return m_lastError; }
    const std::optional<ShownText> &notice() const { return m_notice; }
    void setLastError(std::optional<ShownText> error);
    void setNotice(std::optional<ShownText> notice);

    // Replaces the queue with the runner's list, less the requests answered while it was on its
    // way; empties it while the runner is not ready. A newer sync cancels an older one still
    // waiting. Never fails.
    QCoro::Task<> sync();
    // Applies one runner event; `announce` alerts the user of a new request.
    void receive(const RunnerEvent &event, bool announce = true);
    // Drops requests 120 s old or older, except the one being answered; only the first gives a notice.
    void expire(const QDateTime &now);
    // Sends the user's answer for `item`. Does nothing while another answer is in flight. An allow
    // for a request past its time sends nothing. Never fails.
    QCoro::Task<> resolve(DesktopConfirmation item, bool approve);

Q_SIGNALS:
    void pendingChanged();
    void resolvingChanged();
    void lastErrorChanged();
    void noticeChanged();

private:
    QCoro::Task<> listen(CancellationToken cancel);
    QCoro::Task<> expiryLoop(CancellationToken cancel);
    QCoro::Task<> syncNow(CancellationToken cancel);
    void setPending(QList<DesktopConfirmation> pending);
    void setResolving(std::optional<QString> token);
    void removeToken(const QString &token);
    // The runner took the answer (or no longer knew the request).
    void answered(const QString &token);
    bool isExpired(const DesktopConfirmation &item, const QDateTime &now) const;

    ApprovalHost *m_host = nullptr;
    QList<DesktopConfirmation> m_pending;
    std::optional<QString> m_resolving;
    std::optional<ShownText> m_lastError;
    std::optional<ShownText> m_syncError; // the last list's failure, while it stands as lastError
    std::optional<ShownText> m_notice;
    QSet<QString> m_answeredWhileListing; // not to be brought back by the list in flight
    std::unique_ptr<StateObserver<QString>> m_observer;
    TaskRunner m_events;
    TaskRunner m_expiry;
    TaskRunner m_sync;
};

} // namespace Pelorin
