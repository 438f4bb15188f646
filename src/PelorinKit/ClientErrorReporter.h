#pragma once
// Best-effort delivery of client error reports to Pelorin Cloud: queues reports until a sender is
// installed, limits how many leave the process, and drops repeats.
//
// Main thread only: every member is called on the thread the reporter lives on (the main thread
// for shared()). Reports are handed to the sender in the order send() is called; while one
// delivery is awaited, further calls are processed (and may be delivered) at once.
//
//   detach(ClientErrorReporter::shared().report(cloudError, u"apps"_s));   // fire and forget
//
// The user's switch ("Send error reports") is read when a report is about to be handed on; when it
// is off the report counts as handed on but the sender is not called. The switch is
// `errorReportsEnabled` in the standard settings store unless a test installs its own check.
#include "PelorinKit/CloudError.h"
#include "Shared/AppInfo.h"
#include "Shared/ClientErrorReport.h"
#include "Shared/Clock.h"
#include "Shared/Log.h"

#include <QCoroTask>
#include <QHash>
#include <QNetworkReply>
#include <QObject>
#include <deque>
#include <expected>
#include <functional>
#include <optional>

namespace Pelorin {

class ClientErrorReporter : public QObject
{
    Q_OBJECT
public:
    // Delivers one report; a failure is logged and the report is lost (no retry).
    using Sender = std::function<QCoro::Task<std::expected<void, CloudError>>(ClientErrorReport)>;

    static constexpr int maxPending = 10;
    static constexpr int maxSent = 25;
    static constexpr qint64 repeatWindowMs = 600'000;
    static constexpr int recentKeysBeforePruning = 200;

    explicit ClientErrorReporter(Clock &clock = Clock::system(), QObject *parent = nullptr);

    // The one reporter of the process.
    static ClientErrorReporter &shared();

    // Replaces the sender, then sends the reports that waited for one, oldest first.
    QCoro::Task<> configure(Sender sender);

    // Queues (no sender yet: at most 10 wait, later ones are dropped), limits (25 per process),
    // drops a repeat of the same name and message within 600 s, then awaits the sender.
    QCoro::Task<> send(ClientErrorReport report);

    // Sends a report built from `error` when shouldReport() accepts it.
    template<typename E> QCoro::Task<> report(const E &error, std::optional<QString> path = std::nullopt)
    {
        if (!shouldReport(error))
            return nothing();
        return send(reportFor(error, std::move(path)));
    }

    // Worth reporting: not a cancellation, not a cloud error the user caused or can fix
    // (unauthorized, payment required, transport, server below 500).
    static bool shouldReport(const CloudError &error);
    static bool shouldReport(QNetworkReply::NetworkError error);
    template<typename E> static bool shouldReport(const E &error)
    {
        if constexpr (requires {
                          {
                              error.isCancellation()
                              } -> std::convertible_to<bool>;
                      })
            return !error.isCancellation();
        else
            return true;
    }

    // The report for `error`: its message ("HTTP <status>: <message>" for a cloud server error,
    // "Decoding: <detail>" for an undecodable reply, else Log::describe), its type name, its
    // domain and code as stack, the path, and the user agent as source.
    static ClientErrorReport reportFor(const CloudError &error, std::optional<QString> path);
    template<typename E> static ClientErrorReport reportFor(const E &error, std::optional<QString> path)
    {
        return ClientErrorReport(errorTypeName(error), Log::describe(error), stackFor(error), std::move(path),
            AppInfo::userAgent());
    }

    // The user's switch, read at delivery time. Empty: the standard settings store.
    void setEnabledCheck(std::function<bool()> isEnabled);

private:
    template<typename E> static QString stackFor(const E &error)
    {
        return errorDomain(error) % u' ' % QString::number(errorCode(error));
    }
    static QCoro::Task<> nothing();

    Clock *m_clock;
    Sender m_sender;
    std::function<bool()> m_isEnabled;
    std::deque<ClientErrorReport> m_pending;
    int m_sent = 0;
    QHash<QString, qint64> m_recent; // key -> monotonic ms when last handed on
};

} // namespace Pelorin
