#pragma once
// The process-wide HTTP session and the one way to await a reply with cancellation. REST calls go
// through HttpCall, which builds on these; use them directly only for other kinds of transfer.
//
//   QNetworkReply *reply = sharedNetwork().get(request);
//   co_await awaitReply(reply, token);          // cancelling `token` aborts the reply at once
//   if (wasCancelled(reply, token)) ...          // cancelled by us, not a transport failure
//
// Cancellation surfaces as a transport error (QNetworkReply::OperationCanceledError). The reply's
// error code alone cannot tell a cancel from a transfer time-out (Qt aborts timed-out replies with
// the same code), so "was this cancelled?" is asked of the token: wasCancelled() below, or
// isCancellation() on the error value of the client that made the call (RunnerError, CloudError).
#include "Cancellation.h"

#include <QCoroTask>

class QNetworkAccessManager;
class QNetworkReply;

namespace Pelorin {

// One session for every request of the process, so connections are reused. Main thread only.
QNetworkAccessManager &sharedNetwork();

// Completes once `reply` has finished, always on a later turn of the event loop than the one that
// finished it (a cancel inside a destructor never resumes the caller inside that destructor).
// When `token` is cancelled first, the reply is aborted at once. The caller keeps ownership of
// the reply and must keep it alive until this completes.
QCoro::Task<> awaitReply(QNetworkReply *reply, CancellationToken token = {});

// True when `reply` ended because `token` was cancelled.
bool wasCancelled(const QNetworkReply *reply, const CancellationToken &token);

// How many replies awaitReply() has been given since launch, and how many of those it has handed
// back to their callers. Tests wait on them for every request in flight to be answered and handled.
struct AwaitedReplies
{
    quint64 awaited = 0;
    quint64 handedBack = 0;
    quint64 inFlight() const { return awaited - handedBack; }
};
AwaitedReplies awaitedReplies();

} // namespace Pelorin
