#pragma once
// A raw, authenticated GET of bytes from the runner, for replies that are not JSON (recording
// frames, thumbnails, exported files); JSON goes through RunnerClient::send. The endpoint and the
// session token are read afresh on every call, so a runner on a new port or a new sign-in counts
// from the next call. Main thread.
//
//   auto reply = co_await RunnerFetch::data(supervisor, auth, UrlPath::segments({ "recordings", id,
//       "frame" }), 15s, token);
//   if (!self) co_return;
//   if (!reply) { if (!isCancellation(reply.error())) show(reply.error().errorDescription()); ... }
#include "Runner/RunnerError.h"
#include "Shared/Cancellation.h"
#include "Shared/HttpCall.h"
#include "Shared/Outside.h"
#include "Shared/UrlPath.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <chrono>
#include <expected>
#include <optional>

namespace Pelorin {

class RunnerAuth;
class RunnerSupervisor;

namespace RunnerFetch {

struct Reply
{
    QByteArray body;
    std::optional<Outside> contentType; // the "Content-Type" header; nothing when the reply had none
};

// GET <api><path> with the session token when one is held. A 2xx answer gives its bytes (empty
// for a 204). A 401 first forgets the local runner session (`auth` returns to the sign-in form),
// then fails as unauthorized; another status fails as a server error whose message is the reply's
// "error" member or the status phrase ("Not Found"); no answer fails as unreachable. Cancelling
// `cancel` aborts the request; the error then satisfies isCancellation(). Nothing is retried or
// reported. `auth` may go away while the request is in flight. `query` items go out sorted by name.
QCoro::Task<std::expected<Reply, RunnerError>> data(RunnerSupervisor &supervisor, RunnerAuth &auth,
    UrlPath path, std::chrono::milliseconds timeout, CancellationToken cancel = {},
    QList<HttpQueryItem> query = {});

} // namespace RunnerFetch
} // namespace Pelorin
