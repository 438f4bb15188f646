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

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkReply>
#include <QString>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

namespace Pelorin {

// One session for every request of the process, so connections are reused. Main thread only.
QNetworkAccessManager &sharedNetwork();

// Sends `request` as `verb` with `body` (nothing: no body). Qt's HTTP layer sends a request again
// when its connection closes before an answer; only a read (GET, HEAD, OPTIONS) may go out twice
// that way, as a second "start run" would start a second run. Any other verb's body (an empty one
// when there is none) goes as a device Qt cannot rewind, so Qt ends the reply with
// ContentReSendError instead of sending it again: replyError() reads that as the dropped connection.
// The reply owns the device. Main thread only.
QNetworkReply *sendRequest(QNetworkAccessManager &session, const QNetworkRequest &request,
    const QByteArray &verb, const std::optional<QByteArray> &body);

// A finished reply's error and Qt's text of it, with a resend that sendRequest() refused read as
// what happened: RemoteHostClosedError, "The connection closed before an answer came".
struct ReplyError
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString text;
};
ReplyError replyError(const QNetworkReply *reply);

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
