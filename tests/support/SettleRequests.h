#pragma once
// Waits, without moving any clock, until every reply the process awaits has been answered and
// handed back to its caller, then turns the event loop until a whole pass sends nothing more: what
// the answers' handlers queue for a later turn runs, and a request it sends is waited for too. The
// tests that show that nothing more is sent or changed assert after it.
//
//   QVERIFY(Test::settleRequests({ &runner, &cloud.server() }));
//
// Requests the given servers keep unanswered on purpose (neverAnswer(), a held() one not yet
// released) stay waiting. Counted are the replies awaited through awaitReply() (every HttpCall);
// streamed answers and WebSockets are not requests here.
#include "FakeServer.h"
#include "Shared/Network.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <initializer_list>

namespace Pelorin::Test {

// False when requests are still unanswered after `timeoutMs`.
[[nodiscard]] inline bool settleRequests(
    std::initializer_list<const FakeServer *> servers, int timeoutMs = 30'000)
{
    const auto answered = [servers] {
        quint64 kept = 0;
        for (const FakeServer *server : servers)
            kept += quint64(server->keptWaiting());
        return awaitedReplies().inFlight() == kept;
    };
    // Everything ready now, and what that queues: at least a few turns, as a dispatcher need not
    // count posted events as work.
    const auto turnUntilQuiet = [] {
        for (int turn = 0; turn < 1000; ++turn) {
            const bool worked = QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!worked && turn >= 2)
                return;
        }
    };

    const QDeadlineTimer deadline(timeoutMs);
    QTimer expiry; // wakes the wait below at the deadline, should nothing else happen
    expiry.setSingleShot(true);
    expiry.start(timeoutMs);
    for (;;) {
        while (!answered()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        const quint64 sent = awaitedReplies().awaited;
        turnUntilQuiet();
        if (awaitedReplies().awaited == sent && answered())
            return true;
    }
}

} // namespace Pelorin::Test
